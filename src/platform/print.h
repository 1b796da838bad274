#pragma once
// Printing a picture: the printer's set-up as the print dialog leaves it, and one document of
// pages that each show the same picture stretched to a size in printer pixels. Each back end
// prints its own way (the headless one records the document); scripts answer the dialog.

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/surface.h"

namespace kx::platform {

struct PrintSetup {
    bool landscape = true;
    int copies = 1;
    std::string printer;     // the printer's name; empty for the default one
    std::string outputFile;  // set when the printer writes a file (PDF)
    int dpiX = 300;          // printer pixels per inch
    int dpiY = 300;
    bool raster = true;  // the printer takes pictures (bit-block transfer or stretching)
};

struct PrintJob {
    std::string documentName;
    const Surface* picture = nullptr;
    int width = 0;  // printer pixels of the stretched picture at the page's top-left corner
    int height = 0;
};

// Answers of the print dialog for scripts and unattended runs, taken in order; the dialog is
// cancelled when none is left. A file name sends the pages to that file (PDF where the back end
// can write one).
struct ScriptedPrintAnswer {
    bool ok = true;
    int copies = 1;
    std::string outputFile;
};
void ScriptPrintAnswer(ScriptedPrintAnswer answer);
bool TakeScriptedPrintAnswer(ScriptedPrintAnswer& answer);
bool ScriptedPrintAnswerPending();
void ResetScriptedPrintAnswers();

// The printer calls of the window host (through the installed back end).
bool PrintDefaults(PrintSetup& setup);
bool PrintDialog(WindowId owner, PrintSetup& setup);
int PrintPicture(const PrintSetup& setup, const PrintJob& job);

}  // namespace kx::platform
