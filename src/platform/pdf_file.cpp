/*
 * Builds a PDF in memory, then hands the finished bytes to the file writer. The picture is
 * unpacked to RGB triples, compressed with zlib and stored once; the pages all refer to that one
 * object, so further copies add little. Objects are written in number order while their byte
 * offsets are collected, because the cross-reference table at the end is made from those offsets.
 * An empty string means failure.
 */
#include "platform/pdf_file.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace kx::platform {

namespace {

// A4 in points (1/72 inch).
constexpr double kA4Short = 595.0;
constexpr double kA4Long = 842.0;
constexpr int kMaxPages = 999;

// Fixed notation matters here, as PDF numbers have no exponent form; 480 becomes "480.000".
std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

// A literal string: backslashes and parentheses escaped, controls and non-ASCII bytes dropped.
std::string Literal(const std::string& text) {
    std::string out = "(";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Testing the unsigned value keeps bytes above 0x7F from turning negative where char is
        // signed. "a(b)" comes out as "(a\(b\))".
        if (u < 0x20 || u > 0x7E) continue;
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out + ")";
}

}  // namespace

std::string MakePicturePdf(const Surface& picture, const PdfPages& layout) {
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0 || layout.pages < 1 || layout.pages > kMaxPages || layout.width <= 0 ||
        layout.height <= 0 || layout.dpiX <= 0 || layout.dpiY <= 0)
        return {};
    std::vector<unsigned char> rgb;
    // The cast comes first so that the product is computed in size_t and not in int.
    rgb.reserve(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // PDF image samples run from the top row down, left to right, so the rows need no
            // flipping.
            const Colour c = picture.GetPixel(x, y);
            rgb.push_back(static_cast<unsigned char>(ColourRed(c)));
            rgb.push_back(static_cast<unsigned char>(ColourGreen(c)));
            rgb.push_back(static_cast<unsigned char>(ColourBlue(c)));
        }
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, rgb.data(),
                  static_cast<uLong>(rgb.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    // compress2 has replaced the upper bound with the real length; the surplus must go, since
    // /Length is taken from this string.
    packed.resize(packedSize);

    const double pageW = layout.landscape ? kA4Long : kA4Short;
    const double pageH = layout.landscape ? kA4Short : kA4Long;
    const double drawW = layout.width * 72.0 / layout.dpiX;
    const double drawH = layout.height * 72.0 / layout.dpiY;
    // An image fills a unit square, which cm scales and moves. PDF measures y from the bottom
    // edge, hence pageH - drawH: 2000 pixels at 300 dpi are 480 points, so on a 595-point page the
    // picture starts at 115.
    const std::string content =
        "q " + Number(drawW) + " 0 0 " + Number(drawH) + " 0 " + Number(pageH - drawH) + " cm /Im0 Do Q\n";

    // Objects: 1 catalogue, 2 page tree, 3 picture, 4 information, then a page and its contents
    // for each copy.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Entry i belongs to object i + 1, so begin must be called with 1, 2, 3 and so on, without
    // gaps.
    std::vector<std::size_t> offsets;
    auto begin = [&](int number) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(number) + " 0 obj\n";
    };
    begin(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    begin(2);
    pdf += "<< /Type /Pages /Count " + std::to_string(layout.pages) + " /Kids [";
    // Three pages are objects 5, 7 and 9, with their contents in 6, 8 and 10.
    for (int i = 0; i < layout.pages; ++i) pdf += std::to_string(5 + 2 * i) + " 0 R ";
    pdf += "] >>\nendobj\n";
    begin(3);
    pdf += "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
           std::to_string(packed.size()) + " >>\nstream\n";
    pdf += packed;
    pdf += "\nendstream\nendobj\n";
    begin(4);
    pdf += "<< /Title " + Literal(layout.title) + " /Producer (kirvex) >>\nendobj\n";
    for (int i = 0; i < layout.pages; ++i) {
        begin(5 + 2 * i);
        pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(pageW) + " " + Number(pageH) +
               "] /Resources << /XObject << /Im0 3 0 R >> >> /Contents " + std::to_string(6 + 2 * i) +
               " 0 R >>\nendobj\n";
        begin(6 + 2 * i);
        pdf += "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "endstream\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The count includes entry 0, the head of the free list, which has no object.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t o : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, with the blank before the line feed counted,
        // because readers find entries by multiplication.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

bool WritePicturePdf(const std::string& path, const Surface& picture, const PdfPages& layout) {
    const std::string bytes = MakePicturePdf(picture, layout);
    // Returning here leaves an existing file untouched when nothing could be built.
    if (bytes.empty()) return false;
    return WriteWholeFile(path, bytes) == WriteStatus::ok;
}

}  // namespace kx::platform
