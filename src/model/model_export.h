#pragma once
// Export of the work model as a closed solid for other programs: STL (ASCII, binary, binary with
// big-endian words) and VRML 2.0 (indexed face set or elevation grid). The top surface merges
// runs of flat and singly sloped cells into larger rectangles; four walls run down to the floor
// and the bottom closes the solid, every normal pointing outwards.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/stl_reader.h"
#include "platform/files.h"

namespace kx {

// Export kinds: STL_ASCII 2, STL_BINARY 3 and STL_BINARY_SWAPPED 4 as the reader numbers them,
// then the two VRML forms.
constexpr int VRML_FACES = 5;
constexpr int VRML_GRID = 6;

// Results, as the DMF writer reports them.
constexpr int EXPORT_OK = 1;
constexpr int EXPORT_FAILED = 0;          // "Write Error" / "Disk Over?"
constexpr int EXPORT_STOPPED = -3;        // a signal came while the file was written: the old file stays
constexpr int EXPORT_NO_RESOURCES = -9;   // "Please close some applications and try again!" / "Resource Over!"

// A height grid to export: nx by ny points at pitch from the origin, z row after row.
struct ExportGridView {
    int nx = 0;
    int ny = 0;
    double originX = 0.0;
    double originY = 0.0;
    double pitch = 1.0;
    double floorZ = 0.0;
    double maxX = 0.0;  // the model maximum X and Y (origin + (n - 1) * pitch)
    double maxY = 0.0;
    const float* z = nullptr;
    std::uint32_t workColour = 0;  // red in the low byte, then green, then blue
};

// Writes the grid as kind 2, 3, 4 or 5 to path. title goes into the 80-byte binary header.
int ExportGridModel(int kind, const ExportGridView& grid, const std::string& path, std::string_view title);
// Writes the grid as a VRML elevation grid (CR LF line ends).
int ExportGridElevation(const ExportGridView& grid, const std::string& path);

// The 80-byte header of a binary STL file: blanks with the title copied from the first byte, cut
// to 80 bytes (never inside a UTF-8 character).
void FillStlBinaryHeader(std::string_view title, char header[80]);

// The work model to g_outputWorkPath as kind 2 to 5.
int ExportWorkModel(int kind);
// The work model to g_outputWorkPath as a VRML elevation grid.
int WriteVrmlElevationGrid();

// Maps a writer status to the results above.
int WriteStatusResult(platform::WriteStatus status);

}  // namespace kx
