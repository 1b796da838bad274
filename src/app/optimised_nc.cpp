#include "app/optimised_nc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/cut_data.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "cutting/height_probes.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "model/geometry.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"

namespace kx {

using namespace platform;

PendingMove g_pendingMove;
std::string g_optNcPath;
SafeFileWriter* g_optNcFile = nullptr;

namespace {

std::unique_ptr<SafeFileWriter> g_optNcWriter;

// The local shift (G52) each work system has in the written program so far.
std::array<std::array<double, 3>, kWorkOffsetCount> s_writtenLocalShifts{};

constexpr int KIND_ESCAPE = 0;
constexpr int KIND_KEPT = 1;

void Out(const std::string& text) {
    if (g_optNcFile != nullptr) g_optNcFile->Write(text);
}

int Units() {
    return g_unitDivisor > 0 ? g_unitDivisor : 1000;
}

bool IsArcMotion(int motion) {
    return motion == 2 || motion == 3;
}

int MotionOfMove() {
    const int m = g_move.motion;
    return (m >= MOVE_RAPID && m <= MOVE_ARC_CCW) ? m : 1;
}

bool FanucFamily() {
    return g_dialectCode == DIALECT_FANUC;
}

// The work system a new run of the written program starts in.
int StartWorkIndex() {
    return FanucFamily() ? 1 : 0;
}

int ValidWorkIndex(int index) {
    return (index >= 0 && index < kWorkOffsetCount) ? index : StartWorkIndex();
}

// Where work system `index` with local shift `shift` puts program zero, less the external (G92)
// shift that all systems share.
double FrameOffset(int index, const double shift[3], int axis) {
    const auto i = static_cast<std::size_t>(ValidWorkIndex(index));
    if (!FanucFamily()) return g_workOffsets[i][axis];
    return g_workOffsets[0][axis] + g_workOffsets[i][axis] + shift[axis];
}

// The work system and local shift of the current move. Only the FANUC family and OSP select
// work systems by words; the others stay in the start one.
void CurrentFrame(int& index, double shift[3]) {
    index = ValidWorkIndex(g_workIndex);
    if (!FanucFamily() && g_dialectCode != DIALECT_OSP) index = StartWorkIndex();
    for (int a = 0; a < 3; ++a)
        shift[a] = FanucFamily() ? g_localShifts[static_cast<std::size_t>(index)][a] : 0.0;
}

bool PendingFrameIsCurrent() {
    const PendingMove& p = g_pendingMove;
    int index = 0;
    double shift[3];
    CurrentFrame(index, shift);
    return index == p.pendingWorkIndex && shift[0] == p.pendingLocalShift[0] &&
           shift[1] == p.pendingLocalShift[1] && shift[2] == p.pendingLocalShift[2];
}

int ProgrammedFeed() {
    const double f = g_move.feed;
    return (f > 0.0 && f < 2.0e9) ? static_cast<int>(f) : 0;
}

int LargestMachineFeed() {
    return static_cast<int>(
        std::max({g_machine.maxFeedrate[0], g_machine.maxFeedrate[1], g_machine.maxFeedrate[2]}));
}

void StartPending(int kind, int cut) {
    PendingMove& p = g_pendingMove;
    p.pendingKind = kind;
    p.pendingCut = cut;
    p.pendingMotion = MotionOfMove();
    p.pendingFeed = p.stepFeed;
    p.pendingLine = g_lineNo;
    p.pendingPlane = g_planeCode;
    for (int a = 0; a < 3; ++a) {
        p.pendingCentre[a] = g_move.centre[a];
        p.pendingEnd[a] = g_runSession.core.controlPoint[a];
    }
    CurrentFrame(p.pendingWorkIndex, p.pendingLocalShift);
}

void WriteLineEnd() {
    Out("\n");
}

// States the work system and local shift of the points about to be written where the written
// program does not stand in them yet: the work system word, then G52 with the shift when the
// system's shift differs. The position the writer remembers moves into the new frame, as the
// controller re-expresses it.
void WriteFrameWords(int index, const double shift[3]) {
    PendingMove& p = g_pendingMove;
    index = ValidWorkIndex(index);
    auto& written = s_writtenLocalShifts[static_cast<std::size_t>(index)];
    const bool newSystem = index != p.writtenWorkIndex;
    const bool newShift = written[0] != shift[0] || written[1] != shift[1] || written[2] != shift[2];
    if (!newSystem && !newShift) return;
    if (g_optNcFile == nullptr) return;
    double before[3], after[3];
    for (int a = 0; a < 3; ++a) {
        before[a] = FrameOffset(p.writtenWorkIndex,
                                s_writtenLocalShifts[static_cast<std::size_t>(p.writtenWorkIndex)].data(), a);
        after[a] = FrameOffset(index, shift, a);
    }
    if (newSystem) {
        char words[32];
        if (!FanucFamily())
            std::snprintf(words, sizeof words, "G15H%d", index);
        else if (index > 6)
            std::snprintf(words, sizeof words, "G54.1P%d", index - 6);
        else
            std::snprintf(words, sizeof words, "G%d", 53 + index);
        Out(std::string(words) + "\n");
        p.writtenWorkIndex = index;
    }
    if (newShift && FanucFamily()) {
        Out(FormatNcNumber("G52X", CoordinateCount(shift[0]) * g_xOutputFactor) +
            FormatNcNumber("Y", CoordinateCount(shift[1])) + FormatNcNumber("Z", CoordinateCount(shift[2])) +
            "\n");
        for (int a = 0; a < 3; ++a) written[static_cast<std::size_t>(a)] = shift[a];
    }
    for (int a = 0; a < 3; ++a) {
        const double d = before[a] - after[a];
        p.lastPoint[a] += d;
        p.lastCount[a] = CoordinateCount(static_cast<double>(p.lastCount[a]) / Units() + d);
    }
}

void WritePendingFrameWords() {
    const PendingMove& p = g_pendingMove;
    WriteFrameWords(p.pendingWorkIndex, p.pendingLocalShift);
}

// The retract of an escape: above the highest contact along the way over, or straight up to the
// end's height when the escape only rises or falls.
void WriteEscapeRetract() {
    PendingMove& p = g_pendingMove;
    const double units = Units();
    const double shift = g_currentTool.shift;
    const double tip = p.lastCount[2] / units + g_workOffset[2] - shift;
    if (tip > g_workGrid.modelMax[2]) return;
    double z = p.pendingEnd[2];
    if (p.lastPoint[0] != p.pendingEnd[0] || p.lastPoint[1] != p.pendingEnd[1]) {
        // The probe answers in the frame of the grid heights: back to the program frame.
        z = EscapeContactHeight(p.lastPoint, p.pendingEnd) - g_workOffset[2] + shift + g_escapeHeight;
    }
    const long count = CoordinateCount(z);
    Out(FormatNcNumber("Z", count));
    WriteLineEnd();
    p.lastCount[2] = count;
}

void WriteEscape(bool final) {
    PendingMove& p = g_pendingMove;
    if (final) {
        if (p.lastMotion != 0) Out("G00");
        for (int a = 0; a < 3; ++a) p.pendingEnd[a] = g_runSession.core.controlPoint[a];
        p.lastKind = p.pendingKind;
        p.lastCut = p.pendingCut;
        p.lastMotion = p.pendingMotion;
        p.lastLine = p.pendingLine;
        if (WriteXyzWords(false, false, true)) WriteLineEnd();
        if (WriteXyzWords(true, true, false)) WriteLineEnd();
        for (int a = 0; a < 3; ++a) p.lastPoint[a] = p.pendingEnd[a];
        return;
    }
    const bool newLine = p.pendingLine != g_lineNo || p.pendingLine != p.lastLine;
    const bool away = std::fabs(p.pendingEnd[0] - p.lastPoint[0]) > p.mergeTolerance ||
                      std::fabs(p.pendingEnd[1] - p.lastPoint[1]) > p.mergeTolerance;
    if (!newLine && !away) return;
    if (p.lastMotion != 0) Out("G00");
    p.lastKind = p.pendingKind;
    p.lastCut = p.pendingCut;
    p.lastMotion = p.pendingMotion;
    p.lastLine = p.pendingLine;
    WriteEscapeRetract();
    // The move over stays at the retract height; the way down to the next start is the
    // approach of the move that follows.
    const bool retracted = p.lastCount[2] != CoordinateCount(p.lastPoint[2]);
    if (WriteXyzWords(true, true, false)) WriteLineEnd();
    if (!retracted && WriteXyzWords(false, false, true)) WriteLineEnd();
    p.lastMotion = 0;
    p.lastCut = 0;
    p.lastKind = 0;
    for (int a = 0; a < 3; ++a) p.lastPoint[a] = p.pendingEnd[a];
}

// The way back down after an escape: over the start where it changed, 2 mm above it at rapid,
// then down to it at the feed.
void WriteApproach() {
    PendingMove& p = g_pendingMove;
    bool written = false;
    for (int a = 0; a < 2; ++a) {
        const long count = CoordinateCount(p.lastPoint[a]);
        if (count == p.lastCount[a]) continue;
        Out(FormatNcNumber(a == 0 ? "X" : "Y", a == 0 ? count * g_xOutputFactor : count));
        p.lastCount[a] = count;
        written = true;
    }
    const long startZ = CoordinateCount(p.lastPoint[2]);
    if (startZ == p.lastCount[2]) {
        if (written) WriteLineEnd();
        return;
    }
    if (written) WriteLineEnd();
    Out(FormatNcNumber("Z", CoordinateCount(p.lastPoint[2] + 2.0)));
    WriteLineEnd();
    Out("G01");
    Out(FormatNcNumber("Z", startZ));
    p.lastCount[2] = startZ;
    if (p.pendingFeed != p.lastFeed) {
        char f[24];
        std::snprintf(f, sizeof f, "F%d", p.pendingFeed);
        Out(f);
        p.lastFeed = p.pendingFeed;
    }
    WriteLineEnd();
    p.lastMotion = 1;
    p.lastCut = 1;
    p.lastKind = 1;
}

void WriteKept() {
    PendingMove& p = g_pendingMove;
    const bool afterAirEscape = p.pendingCut == 1 && g_optAirCutMode == 1;
    const bool afterCutEscape = p.pendingCut == 0 && g_optCutMode == 2;
    if (p.lastMotion == 0 && (afterAirEscape || afterCutEscape)) WriteApproach();
    // A kept rapid is fed: it is written as G01; only when there is no feed to give it at all (a
    // tool whose minimum feed is 0) it stays a rapid rather than become a block of F0.
    const bool feedless = p.pendingMotion == 0 && p.pendingFeed <= 0;
    const int motion = p.pendingMotion == 0 ? (feedless ? 0 : 1) : p.pendingMotion;
    if (p.pendingKind != p.lastKind || motion != p.lastMotion || p.pendingFeed != p.lastFeed) {
        p.lastCut = p.pendingCut;
        p.lastKind = p.pendingKind;
        if (IsArcMotion(motion) && std::abs(p.pendingPlane) != std::abs(p.lastPlane)) {
            char g[16];
            std::snprintf(g, sizeof g, "G%d", std::abs(p.pendingPlane));
            Out(g);
            p.lastPlane = p.pendingPlane;
        }
        if (motion != p.lastMotion) {
            char g[8];
            std::snprintf(g, sizeof g, "G%02d", motion);
            Out(g);
            p.lastMotion = motion;
        }
    }
    WriteXyzWords(true, true, true);
    if (IsArcMotion(motion)) WriteArcCentreWords();
    if (!feedless && p.pendingFeed != p.lastFeed) {
        char f[24];
        std::snprintf(f, sizeof f, "F%d", p.pendingFeed);
        Out(f);
        p.lastFeed = p.pendingFeed;
    }
    p.lastLine = p.pendingLine;
    WriteLineEnd();
    for (int a = 0; a < 3; ++a) p.lastPoint[a] = p.pendingEnd[a];
}

void WriteEorLine() {
    if (g_eorChar != ' ') {
        char line[4] = {g_eorChar, '\n', '\0', '\0'};
        Out(line);
    }
}

}  // namespace

long CoordinateCount(double value) {
    const double v = value * Units();
    // A coordinate beyond any machine is kept within the count's range rather than wrapped.
    if (!(v > -2.0e9)) return -2000000000L;
    if (!(v < 2.0e9)) return 2000000000L;
    return RoundHalfAway(v);
}

std::string FormatNcNumber(const char* prefix, long count) {
    char buffer[64];
    if (g_decimalPointMode != DECIMAL_POINT_YES && g_decimalPointMode != DECIMAL_POINT_NORMAL) {
        std::snprintf(buffer, sizeof buffer, "%s%ld", prefix, count);
        return buffer;
    }
    if (count == 0) return std::string(prefix) + "0.0";
    const int units = Units();
    int places = units >= 10000 ? 4 : units >= 1000 ? 3 : 2;
    // The fewest decimals that still show the value exactly, at least one.
    for (long c = count; places > 1 && c % 10 == 0; c /= 10) --places;
    std::snprintf(buffer, sizeof buffer, "%s%.*f", prefix, places, static_cast<double>(count) / units);
    return buffer;
}

std::string TitleWithSuffix(const std::string& suffix) {
    std::string title = FileNamePart(g_ncPath);
    if (title.size() > 64) title.resize(64);
    const auto dot = title.find('.');
    if (dot == std::string::npos) return title + "." + suffix;
    return title.substr(0, dot + 1) + suffix;
}

std::string MakeOptimisedNcName(bool autoName) {
    return autoName ? TitleWithSuffix(g_optNcSuffix) : std::string("OPTNC.NC");
}

std::string MakeOptimisedNcName() {
    return MakeOptimisedNcName(g_optNcAutoName != 0);
}

void OpenRunOutputs() {
    if (g_optNcMode > 0) {
        const std::string folder = g_optNcFolder.empty() ? g_ncFolderSetting : g_optNcFolder;
        g_optNcPath = JoinPath(folder, MakeOptimisedNcName());
        g_optNcWriter = std::make_unique<SafeFileWriter>();
        if (g_optNcWriter->Open(g_optNcPath)) {
            g_optNcFile = g_optNcWriter.get();
            WriteEorLine();
        } else {
            g_optNcWriter.reset();
            ReportOutputFailure(g_mainWindow, g_optNcPath, false);
        }
    }
    if (g_cutDataMode > 0) OpenCutData();
    PendingMove& p = g_pendingMove;
    for (int a = 0; a < 3; ++a) p.pendingEnd[a] = p.lastPoint[a] = g_startPoint[a];
    ResetNcWriter();
}

void ResetNcWriter() {
    PendingMove& p = g_pendingMove;
    p.loadPerLength = 0.0;
    p.lastPlane = 17;
    p.lastFeed = p.lastCut = p.lastMotion = p.lastKind = -1;
    p.pendingCut = p.pendingMotion = p.pendingKind = -1;
    p.lastCount[0] = p.lastCount[1] = p.lastCount[2] = 0;
    p.pendingFeed = 0;
    p.headerPending = 1;
    p.mergeTolerance = g_escapeWidth != 0.0f ? static_cast<double>(g_escapeWidth) : 3.0 * g_workGrid.pitch;
    p.writtenWorkIndex = p.pendingWorkIndex = StartWorkIndex();
    for (double& v : p.pendingLocalShift) v = 0.0;
    s_writtenLocalShifts = {};
}

int LookupOptimisedFeed() {
    const FeedOptTable& t = g_currentTool.feedTable;
    int dir = (g_positionDirection >= 0 && g_positionDirection <= 3) ? g_positionDirection : 0;
    if (!t.present[static_cast<std::size_t>(dir)]) dir = 0;
    if (!t.present[0]) return ProgrammedFeed();
    const auto d = static_cast<std::size_t>(dir);
    const int n = std::clamp(t.count[d], 0, kFeedPairs);
    for (int i = 0; i < n; ++i)
        if (static_cast<double>(t.loads[d][static_cast<std::size_t>(i)]) < g_runSession.volumePerLength)
            return static_cast<int>(t.feeds[d][static_cast<std::size_t>(i)]);
    return static_cast<int>(t.feeds[d][static_cast<std::size_t>(n)]);
}

int ChooseOptimisedFeed(int kind) {
    const int F = ProgrammedFeed();
    const bool pendingEscape = g_pendingMove.pendingKind == KIND_ESCAPE;
    const int feedMin = static_cast<int>(g_feedMin);
    if (g_move.motion == MOVE_RAPID) {
        if (kind == KIND_ESCAPE) return F;
        if (g_optCutMode == 0 || pendingEscape) return feedMin;
        // A rapid has no feed of its own: without a feed table the lookup would give F0, a block
        // that never moves, so the cut is fed at the tool's minimum feed as above.
        const int looked = LookupOptimisedFeed();
        return looked > 0 ? looked : feedMin;
    }
    if (kind == KIND_KEPT) {
        if (g_optCutMode == 1) return pendingEscape ? feedMin : LookupOptimisedFeed();
        return F;
    }
    if (g_optAirCutMode == 2)
        return g_currentTool.feedTable.present[0] ? static_cast<int>(g_feedMax) : LargestMachineFeed();
    if (g_optAirCutMode == 3) return LargestMachineFeed();
    return F;
}

void RecordOptimisedStep(int cutFlag, int step) {
    PendingMove& p = g_pendingMove;
    const int kind = cutFlag == 0 ? (g_optAirCutMode == 1 ? KIND_ESCAPE : KIND_KEPT)
                                  : (g_optCutMode == 2 ? KIND_ESCAPE : KIND_KEPT);
    p.stepFeed = ChooseOptimisedFeed(kind);
    if (g_cutDataMode > 0) WriteCutDataRecord(cutFlag, step, p.stepFeed);
    if (g_optNcMode == 0) return;
    if (p.pendingKind == -1) {
        StartPending(kind, cutFlag);
        return;
    }
    // A move in another work system or under another local shift is never merged into one
    // made before the change.
    if (kind == p.pendingKind && PendingFrameIsCurrent()) {
        const bool extends =
            kind == KIND_ESCAPE || (step != 1 && p.stepFeed == p.pendingFeed &&
                                    (!IsArcMotion(MotionOfMove()) || g_planeCode == p.pendingPlane));
        if (extends) {
            for (int a = 0; a < 3; ++a) p.pendingEnd[a] = g_runSession.core.controlPoint[a];
            return;
        }
    }
    WritePendingMove(false);
    StartPending(kind, cutFlag);
}

void WritePendingMove(bool final) {
    PendingMove& p = g_pendingMove;
    if (p.pendingKind == -1) {
        for (int a = 0; a < 3; ++a) p.lastPoint[a] = p.pendingEnd[a];
        return;
    }
    WritePendingFrameWords();
    if (p.pendingKind == KIND_ESCAPE) {
        WriteEscape(final);
        return;
    }
    WriteKept();
}

int WriteXyzWords(bool x, bool y, bool z) {
    PendingMove& p = g_pendingMove;
    const bool wanted[3] = {x, y, z};
    static constexpr const char* kLetters[3] = {"X", "Y", "Z"};
    int written = 0;
    for (int a = 0; a < 3; ++a) {
        if (!wanted[a]) continue;
        const long count = CoordinateCount(p.pendingEnd[a]);
        if (count == p.lastCount[a]) continue;
        Out(FormatNcNumber(kLetters[a], a == 0 ? count * g_xOutputFactor : count));
        p.lastCount[a] = count;
        written = 1;
    }
    return written;
}

void WriteArcCentreWords() {
    const PendingMove& p = g_pendingMove;
    long d[3];
    for (int a = 0; a < 3; ++a) d[a] = CoordinateCount(p.pendingCentre[a] - p.lastPoint[a]);
    const int plane = std::abs(p.pendingPlane);
    // I, J, K by the plane: XY writes I then J, ZX K then I, YZ J then K.
    const int first = plane == 18 ? 2 : plane == 19 ? 1 : 0;
    const int second = plane == 18 ? 0 : plane == 19 ? 2 : 1;
    static constexpr const char* kLetters[3] = {"I", "J", "K"};
    for (int a : {first, second})
        if (d[a] != 0) Out(FormatNcNumber(kLetters[a], d[a]));
}

void FlushPendingMove() {
    PendingMove& p = g_pendingMove;
    WritePendingMove(true);
    p.pendingKind = p.lastKind = -1;
    p.pendingMotion = p.lastMotion = -1;
    p.pendingCut = p.lastCut = -1;
    p.lastFeed = -1;
}

void WriteG92Block() {
    PendingMove& p = g_pendingMove;
    // The move still pending was made before the new frame: it is written first, in the old one.
    if (g_optNcMode > 0) WritePendingMove(false);
    p.pendingKind = p.lastKind = -1;
    const double* point = g_move.prev;
    if (g_optNcMode > 0) {
        // G92 sets the position in the work system in effect: that system is stated first.
        int index = 0;
        double shift[3];
        CurrentFrame(index, shift);
        WriteFrameWords(index, shift);
        for (int a = 0; a < 3; ++a) p.lastCount[a] = CoordinateCount(point[a]);
        Out(FormatNcNumber("G92X", p.lastCount[0] * g_xOutputFactor) + FormatNcNumber("Y", p.lastCount[1]) +
            FormatNcNumber("Z", p.lastCount[2]) + "\n");
    }
    if (g_cutDataMode > 0) WriteCutDataG92(point);
    for (int a = 0; a < 3; ++a)
        p.lastPoint[a] = p.pendingEnd[a] = static_cast<double>(static_cast<float>(point[a]));
}

void WriteOptimisedWords() {
    if (g_optNcMode == 0) return;
    FlushPendingMove();
    char words[64];
    int n = 0;
    long long tool = g_toolWord;
    if (g_machine.tWordSplit == 4 && g_toolWord > 0) {
        // A T word that also names an H number would switch the length offset on again, over the
        // length that every Z written already holds: the tool is written with H 0.
        long long divisor = 1;
        for (int k = 0; k < g_machine.hDigits && divisor <= 100000000; ++k) divisor *= 10;
        tool = static_cast<long long>(g_nextTool) * divisor;
    }
    if (g_toolWord > 0)
        n += std::snprintf(words + n, sizeof words - static_cast<std::size_t>(n), "T%02lld", tool);
    if (g_blockM >= 0)
        n += std::snprintf(words + n, sizeof words - static_cast<std::size_t>(n), "M%02d", g_blockM);
    if (g_spindleSpeed > 0)
        std::snprintf(words + n, sizeof words - static_cast<std::size_t>(n), "S%d", g_spindleSpeed);
    Out(std::string(words) + "\n");
}

void CloseRunOutputs(WindowId window) {
    WritePendingMove(true);
    bool ncWritten = false;
    if (g_optNcFile != nullptr) {
        WriteEorLine();
        ncWritten = g_optNcWriter->Commit() == WriteStatus::ok;
        g_optNcWriter.reset();
        g_optNcFile = nullptr;
        if (!ncWritten) ReportOutputFailure(window, g_optNcPath, true);
    }
    const bool hadCutData = g_cutDataFile != nullptr;
    const bool cutDataWritten = CloseCutData();
    if (hadCutData && !cutDataWritten) ReportOutputFailure(window, g_cutDataPath, true);
    if (g_runSession.automaticRun) return;
    if (ncWritten && g_optNcMode == 2) run::OpenWithProgram(g_editorProgram.c_str(), g_optNcPath.c_str());
    if (hadCutData && cutDataWritten && (g_cutDataMode == 2 || g_cutDataMode == 4))
        run::OpenWithProgram(g_cutDataViewer.c_str(), g_cutDataPath.c_str());
}

float EscapeContactHeight(const double from[3], const double to[3]) {
    return ProbeMoveContactHeight(from, to);
}

void InstallRunOutputs() {
    g_runObserver.openRunOutputs = OpenRunOutputs;
    g_runObserver.closeRunOutputs = CloseRunOutputs;
    g_runObserver.recordOptimisedStep = RecordOptimisedStep;
    g_runObserver.writeG92Block = WriteG92Block;
    g_runObserver.writeOptimisedWords = WriteOptimisedWords;
    g_runObserver.writeCutDataTool = WriteCutDataTool;
}

void ResetOptimisedNc() {
    g_optNcWriter.reset();
    g_optNcFile = nullptr;
    g_optNcPath.clear();
    g_pendingMove = PendingMove{};
    s_writtenLocalShifts = {};
    ResetCutData();
}

}  // namespace kx
