#pragma once
// The cutting data of an optimise run: every sub-step with its position, block, motion, cut
// direction, load per length and the programmed and chosen feeds, as text lines or as a binary
// stream of change records (two flag bytes, then the changed fields, little-endian).

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/host.h"

namespace kx {

struct CutDataRecord {
    std::int16_t tool = 0;
    std::int32_t line = 0;
    std::uint8_t motion = 92;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::int32_t feed = 0;
    std::uint8_t kind = 255;  // cut direction 0-3, 255 none
    float load = 0.0f;
    std::int32_t chosenFeed = 0;
};
// The last record written (the binary stream's reference for its change flags).
extern CutDataRecord g_lastCutRecord;

// Change flags of the first and the second flag byte.
constexpr std::uint8_t CUT_TOOL = 0x01, CUT_LINE = 0x02, CUT_MOTION = 0x04, CUT_X = 0x08, CUT_Y = 0x10,
                       CUT_Z = 0x20, CUT_FEED = 0x40, CUT_KIND = 0x80;
constexpr std::uint8_t CUT_LOAD = 0x01, CUT_CHOSEN_FEED = 0x02;

extern std::string g_cutDataPath;
extern platform::SafeFileWriter* g_cutDataFile;

// "CUTDATA.TXT" / "CUTDATA.BIN", or with AUTO the NC file's title with the TXT or BIN suffix.
std::string MakeCutDataName(bool autoName, int mode);
// True for the text modes (1, 2), false for the binary ones (3, 4).
bool CutDataIsText(int mode);

// Run set-up (with CUT-DATA above 0): the file and, for text, its end-of-record line; the last
// record starts at the control point with the current tool.
void OpenCutData();
// One record of the current sub-step, with the feed chosen for it.
void WriteCutDataRecord(int cutFlag, int step, int chosenFeed);
// A tool change in the text form.
void WriteCutDataTool(int tool);
// A G92 block: the text line, or the binary position.
void WriteCutDataG92(const double point[3]);
// End of the run; false when the file could not be written whole.
bool CloseCutData();

void ResetCutData();

}  // namespace kx
