#pragma once
// A printed document as a PDF file, for a back end without a printer driver of its own: every
// page shows the same picture, stretched to a size in printer pixels at the page's top-left
// corner, on an A4 sheet. The file is written whole or not at all.

#include <string>

#include "platform/surface.h"

namespace kx::platform {

struct PdfPages {
    std::string title;  // the document's name
    int pages = 1;
    bool landscape = true;
    int width = 0, height = 0;  // the picture's size in printer pixels
    int dpiX = 300, dpiY = 300;
};

// The file's bytes; empty when the picture or the layout is unusable.
std::string MakePicturePdf(const Surface& picture, const PdfPages& layout);
// Writes the file safely (the old file stays when it fails); false on failure.
bool WritePicturePdf(const std::string& path, const Surface& picture, const PdfPages& layout);

}  // namespace kx::platform
