/*
 * Records the sub-steps of a run either as readable lines or as a binary stream that stores only
 * what changed. OpenCutData seeds g_lastCutRecord and opens the file, the Write functions append
 * to it, and CloseCutData commits it. In binary mode each record is a difference against
 * g_lastCutRecord, so records depend on those before them and their order matters. The Write
 * functions do nothing while g_cutDataFile is null.
 */
#include "app/cut_data.h"

#include <cstring>
#include <memory>

#include "app/main_window.h"
#include "app/optimised_nc.h"
#include "app/output_files.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "model/run_values.h"
#include "nc/nc_move.h"

namespace kx {

using namespace platform;

CutDataRecord g_lastCutRecord;
std::string g_cutDataPath;
// Borrowed from g_cutDataWriter, which owns the object; whoever resets the writer must clear this
// pointer as well.
SafeFileWriter* g_cutDataFile = nullptr;

namespace {

std::unique_ptr<SafeFileWriter> g_cutDataWriter;

// n is the fill position and moves on by size, so successive calls pack fields without padding. A
// value may have at most 8 bytes because it passes through a 64-bit word.
void PutLe(std::uint8_t* out, std::size_t& n, const void* value, std::size_t size) {
    // Every field goes out little-endian, one byte at a time, whatever the host's order.
    std::uint64_t bits = 0;
    std::memcpy(&bits, value, size);
    for (std::size_t i = 0; i < size; ++i) out[n++] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T>
void Put(std::uint8_t* out, std::size_t& n, T value) {
    PutLe(out, n, &value, sizeof value);
}

// The stream begins with the start position, three 4-byte floats that fill the 12 bytes exactly.
// It is written just before the first record, so a G92 arriving earlier still changes it.
void WriteHeader() {
    std::uint8_t bytes[12];
    std::size_t n = 0;
    Put(bytes, n, g_lastCutRecord.x);
    Put(bytes, n, g_lastCutRecord.y);
    Put(bytes, n, g_lastCutRecord.z);
    g_cutDataFile->Write(bytes, n);
}

// The fields follow the two flag bytes in the order of their bits, and an unchanged field leaves
// no trace but its zero bit. If only X and the feed changed, f1 is 0x08 | 0x40 = 0x48, f2 is 0 and
// the record takes 2 + 4 + 4 = 10 bytes. A record without changes still writes its two zero flag
// bytes.
void WriteBinaryRecord(const CutDataRecord& r) {
    if (g_pendingMove.headerPending) {
        WriteHeader();
        g_pendingMove.headerPending = 0;
    }
    const CutDataRecord& l = g_lastCutRecord;
    std::uint8_t f1 = 0, f2 = 0;
    if (r.tool != l.tool) f1 |= CUT_TOOL;
    if (r.line != l.line) f1 |= CUT_LINE;
    if (r.motion != l.motion) f1 |= CUT_MOTION;
    if (r.x != l.x) f1 |= CUT_X;
    if (r.y != l.y) f1 |= CUT_Y;
    if (r.z != l.z) f1 |= CUT_Z;
    if (r.feed != l.feed) f1 |= CUT_FEED;
    if (r.kind != l.kind) f1 |= CUT_KIND;
    if (r.load != l.load) f2 |= CUT_LOAD;
    if (r.chosenFeed != l.chosenFeed) f2 |= CUT_CHOSEN_FEED;
    // With all fields present a record needs 2 + 32 = 34 bytes; a new field must still fit here.
    std::uint8_t bytes[40];
    std::size_t n = 0;
    bytes[n++] = f1;
    bytes[n++] = f2;
    if (f1 & CUT_TOOL) Put(bytes, n, r.tool);
    if (f1 & CUT_LINE) Put(bytes, n, r.line);
    if (f1 & CUT_MOTION) Put(bytes, n, r.motion);
    if (f1 & CUT_X) Put(bytes, n, r.x);
    if (f1 & CUT_Y) Put(bytes, n, r.y);
    if (f1 & CUT_Z) Put(bytes, n, r.z);
    if (f1 & CUT_FEED) Put(bytes, n, r.feed);
    if (f1 & CUT_KIND) Put(bytes, n, r.kind);
    if (f2 & CUT_LOAD) Put(bytes, n, r.load);
    if (f2 & CUT_CHOSEN_FEED) Put(bytes, n, r.chosenFeed);
    g_cutDataFile->Write(bytes, n);
    // The reference moves on only after the comparison and the write, ready for the next record.
    g_lastCutRecord = r;
}

void WriteEorLine() {
    // A space as the end-of-record character means that no such line is written.
    if (g_eorChar != ' ') g_cutDataFile->Printf("%c\n", g_eorChar);
}

}  // namespace

bool CutDataIsText(int mode) {
    return mode == 1 || mode == 2;
}

std::string MakeCutDataName(bool autoName, int mode) {
    const bool text = CutDataIsText(mode);
    if (!autoName) return text ? "CUTDATA.TXT" : "CUTDATA.BIN";
    return TitleWithSuffix(text ? g_cutDataSuffixTxt : g_cutDataSuffixBin);
}

void OpenCutData() {
    CutDataRecord& l = g_lastCutRecord;
    // Line, motion, feed, direction and loads start at the record's defaults, so the first binary
    // record flags those that differ from them.
    l = CutDataRecord{};
    l.tool = static_cast<std::int16_t>(g_currentToolNo);
    l.x = static_cast<float>(g_runSession.core.controlPoint[0]);
    l.y = static_cast<float>(g_runSession.core.controlPoint[1]);
    l.z = static_cast<float>(g_runSession.core.controlPoint[2]);
    const std::string folder = g_cutDataFolder.empty() ? g_ncFolderSetting : g_cutDataFolder;
    g_cutDataPath = JoinPath(folder, MakeCutDataName(g_cutDataAutoName != 0, g_cutDataMode));
    g_cutDataWriter = std::make_unique<SafeFileWriter>();
    if (!g_cutDataWriter->Open(g_cutDataPath)) {
        g_cutDataWriter.reset();
        ReportOutputFailure(g_mainWindow, g_cutDataPath, false);
        return;
    }
    g_cutDataFile = g_cutDataWriter.get();
    if (CutDataIsText(g_cutDataMode)) WriteEorLine();
}

void WriteCutDataRecord(int, int step, int chosenFeed) {
    if (g_cutDataFile == nullptr) return;
    const NcMove& m = g_move;
    // The conversion cuts off the fraction: a feed of 250.9 is recorded as 250.
    const int feed = static_cast<int>(m.feed);
    if (CutDataIsText(g_cutDataMode)) {
        const double* p = g_runSession.core.controlPoint;
        if (m.motion == MOVE_NURBS) {
            g_cutDataFile->Printf("N%d(%04d)NURBSX%fY%fZ%f", m.lineNo, step, p[0], p[1], p[2]);
        } else {
            g_cutDataFile->Printf("N%d(%04d)G%02dX%fY%fZ%f", m.lineNo, step, m.motion, p[0], p[1], p[2]);
        }
        static constexpr char kLetters[] = {'A', 'V', 'U', 'D'};
        const int dir = g_positionDirection;
        // The direction indexes kLetters, so the range test must come first; outside 0 to 3 the
        // line ends in "(N)" and carries no feeds.
        if (dir >= 0 && dir <= 3) {
            g_cutDataFile->Printf("F%d(%c%fF%d)\n", feed, kLetters[dir], g_runSession.volumePerLength,
                                  chosenFeed);
        } else {
            g_cutDataFile->Printf("(N)\n");
        }
        return;
    }
    CutDataRecord r;
    r.tool = static_cast<std::int16_t>(g_currentToolNo);
    r.line = m.lineNo;
    r.motion = static_cast<std::uint8_t>(m.motion);
    r.x = static_cast<float>(g_runSession.core.controlPoint[0]);
    r.y = static_cast<float>(g_runSession.core.controlPoint[1]);
    r.z = static_cast<float>(g_runSession.core.controlPoint[2]);
    r.feed = feed;
    r.kind = (g_positionDirection >= 0 && g_positionDirection <= 3) ? static_cast<std::uint8_t>(g_positionDirection)
                                                                     : std::uint8_t{255};
    // The record does not say which of the two loads it holds; that depends on g_torqueMode during
    // the run.
    r.load = static_cast<float>(g_torqueMode ? g_runSession.momentPerLength : g_runSession.volumePerLength);
    r.chosenFeed = chosenFeed;
    WriteBinaryRecord(r);
}

void WriteCutDataTool(int tool) {
    // Binary records carry the tool number as a field of their own, so only the text form needs a
    // separate line.
    if (g_cutDataFile == nullptr || !CutDataIsText(g_cutDataMode)) return;
    g_cutDataFile->Printf("T%02d\n", tool);
}

void WriteCutDataG92(const double point[3]) {
    if (g_cutDataFile == nullptr) return;
    if (CutDataIsText(g_cutDataMode)) {
        g_cutDataFile->Printf("G92X%fY%fZ%f\n", point[0] * g_xOutputFactor, point[1], point[2]);
        return;
    }
    // Nothing is written here in binary mode: the new position becomes the reference for the next
    // record, and the header's start position if that is still pending.
    g_lastCutRecord.x = static_cast<float>(point[0]);
    g_lastCutRecord.y = static_cast<float>(point[1]);
    g_lastCutRecord.z = static_cast<float>(point[2]);
}

// Answers true when no file is open, so a second call is harmless. The closing end-of-record line
// has to go in before Commit.
bool CloseCutData() {
    if (g_cutDataFile == nullptr) return true;
    if (CutDataIsText(g_cutDataMode)) WriteEorLine();
    const bool ok = g_cutDataWriter->Commit() == WriteStatus::ok;
    g_cutDataWriter.reset();
    g_cutDataFile = nullptr;
    return ok;
}

// Unlike CloseCutData this drops the writer without a Commit and without the closing line.
void ResetCutData() {
    g_cutDataWriter.reset();
    g_cutDataFile = nullptr;
    g_cutDataPath.clear();
    g_lastCutRecord = CutDataRecord{};
}

}  // namespace kx
