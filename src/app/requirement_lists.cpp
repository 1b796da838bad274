/*
 * Writes one text line per tool with the dimensions it would have needed, from the values
 * collected in g_needs while the tool was in use. The run reaches the code through three entries
 * in g_runObserver: opening starts a section and clears the measurements, each line written clears
 * them again for the next tool, and closing checks that the data reached the disk. The file
 * pointer, its path and the failure flag are shared, so opening has to come first.
 */
#include "app/requirement_lists.h"

#include <algorithm>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "display/tool_kind_name.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"

namespace kx {

// Null while no list is open, also after a failed opening; the run then goes on without a list.
std::FILE* g_neededLengthFile = nullptr;
std::string g_neededLengthPath;

namespace {

// Limits the failure message to one per list; opening the next list clears it.
bool g_listFailureShown = false;

bool ArborOutput() {
    return g_arborCheckMode == ARBOR_CHECK_OUTPUT;
}
bool HeightOutput() {
    return g_heightCheckMode == TOOL_CHECK_OUTPUT;
}
bool ChipOutput() {
    return g_chipCheckMode == TOOL_CHECK_OUTPUT;
}

void ReportListFailure(bool created) {
    if (g_listFailureShown) return;
    g_listFailureShown = true;
    ReportOutputFailure(g_mainWindow, g_neededLengthPath, created);
}

// Needs an open file and a format with exactly one floating-point conversion.
void Put(const char* format, double value) {
    std::fprintf(g_neededLengthFile, format, value);
}

// The caller has checked that the file is open. Lengths go out with 1.0 added as a margin.
void WriteArborPart() {
    const CurrentTool& ct = g_currentTool;
    const MeasuredNeeds& n = g_needs;
    const int form = ct.lengthRecord.form;
    if (ct.arborRecord.present == 0 && ct.attachment.used == 0) {
        std::fputs(Tr(":ARBOR not defined ", ":ARBOR未定義（算出不能） "), g_neededLengthFile);
    } else {
        // The stick-out is the largest of the measured value and what the neck asks for. With
        // length type 1, form LENGTH_TWO, stick-out 50, neck rise 10 and under-neck length 45, it
        // is max(50, 55) = 55, printed as 56.000.
        double s = n.stickOut;
        if (g_lengthType == 1 && form == LENGTH_TWO) s = std::max(s, static_cast<double>(ct.lengthRecord.neckRise) + n.underNeckLength);
        if (g_lengthType == 1 && form == LENGTH_THREE) s = std::max(s, n.underNeckLength + g_toolEnvelope.neckTopHeight);
        if (g_lengthType == 4 && (form == LENGTH_TWO || form == LENGTH_THREE)) s = std::max(s, n.underNeckLength);
        Put(Tr(":Length=%8.3f", ":突出=%8.3f以上"), s + 1.0);
    }
    if (form != LENGTH_TWO && form != LENGTH_THREE) return;
    // A negative taper length means that no usable value exists, so NG is printed in its place.
    if (n.taperLength >= 0.0) {
        std::fprintf(g_neededLengthFile, Tr(":Lu=%7.3f or Lt=%7.3f", ":首下=%7.3f or Lt=%7.3f以上"),
                     n.underNeckLength + 1.0, n.taperLength + 1.0);
    } else {
        Put(Tr(":Lu=%7.3f or Lt= NG", ":首下=%7.3f or Lt= NG"), n.underNeckLength + 1.0);
    }
}

}  // namespace

// NAMING MODE 2 builds the name from the NC path, 1 always gives length.txt, and other values go
// by the check, holder first when several are set to OUTPUT.
std::string MakeNeededLengthPath() {
    if (g_lengthNaming == 2) {
        const std::string& nc = g_ncPath;
        const auto sep = nc.find_last_of("/\\");
        const auto dot = nc.find_last_of('.');
        // A dot counts only after the last separator: "a.b/prog" has no extension and becomes
        // "a.b/prog_length.txt", not "a_length.txt".
        const bool hasExtension = dot != std::string::npos && (sep == std::string::npos || dot > sep);
        return (hasExtension ? nc.substr(0, dot) : nc) + "_length.txt";
    }
    const char* name = "length.txt";
    if (g_lengthNaming != 1) {
        if (ArborOutput()) {
            name = Tr("length.txt", "突出し長.txt");
        } else if (HeightOutput()) {
            name = Tr("height.txt", "有効刃長.txt");
        } else if (ChipOutput()) {
            name = Tr("chip-w.txt", "チップ幅.txt");
        }
    }
    return JoinPath(g_lengthFolder, name);
}

void OpenNeededLengthFile() {
    // A list left open by an earlier run is closed here, or its stream would leak when the pointer
    // is overwritten.
    if (g_neededLengthFile != nullptr) std::fclose(g_neededLengthFile);
    g_listFailureShown = false;
    g_neededLengthPath = MakeNeededLengthPath();
    g_neededLengthFile = OpenOutputFile(g_lengthAppend != 0, g_neededLengthPath, g_lengthFolder, false);
    if (g_neededLengthFile == nullptr) {
        ReportListFailure(false);
    } else {
        std::fprintf(g_neededLengthFile, "%s\n", g_ncPath.c_str());
    }
    // Done even when the opening failed, so that nothing measured earlier counts for the first
    // tool.
    g_needs = MeasuredNeeds{};
    g_runSession.moveHappened = 0;
}

void WriteToolRequirementLine(int aborted, int alarm) {
    // Without a real move the measurements are left as they are and no line is written.
    if (!(ArborOutput() || HeightOutput() || ChipOutput()) || g_runSession.core.runMode >= RUN_TIP_PATH ||
        g_runSession.moveHappened != 1)
        return;
    if (std::FILE* f = g_neededLengthFile; f != nullptr) {
        const std::string name = ToolKindName(g_currentTool.record);
        if (g_pluginToolActive) {
            std::fprintf(f, "TMP:%s", name.c_str());
        } else {
            std::fprintf(f, "T%02d:%s", g_currentToolNo, name.c_str());
        }
        if (ArborOutput()) WriteArborPart();
        if (HeightOutput()) Put(Tr(":Height=%8.3f", ":刃長=%8.3f以上"), g_needs.fluteLength + 1.0);
        if (ChipOutput()) {
            const int kind = g_currentTool.record.kind;
            if (kind == TOOL_VERTICAL) {
                Put(Tr(":TipW=%8.3f", ":チップ幅=%8.3f以上"), g_needs.tipWidth);
            } else if (kind == TOOL_RADIUS) {
                Put(Tr(":CenterH=%8.3f", ":中心高さ=%8.3f以上"), g_needs.centreHeight);
            } else {
                std::fputs(Tr(":NOT VERTICAL ", ":NOT VERTICAL（算出不能）"), f);
            }
        }
        // The first match wins: an operator's stop hides any alarm. Alarm 7 is tested before the
        // general case, and codes above 100 are NC errors, so 103 gives "NC Error" and 2 gives
        // "Interference etc".
        const char* reason = nullptr;
        if (aborted) {
            reason = Tr(" *Warning*STOP(Operation)", " *警告*中断(操作)");
        } else if (alarm == 7) {
            reason = Tr(" *Warning*STOP(Over Load)", " *警告*中断(過負荷)");
        } else if (alarm > 100) {
            reason = Tr(" *Warning*STOP(NC Error)", " *警告*中断(NCエラー)");
        } else if (alarm > 0) {
            reason = Tr(" *Warning*STOP(Interference etc)", " *警告*中断(干渉など)");
        }
        if (reason != nullptr) std::fputs(reason, f);
        std::fputs("\n", f);
    }
    // Also runs when no file is open, so the next tool starts from fresh values either way.
    g_needs = MeasuredNeeds{};
    g_runSession.moveHappened = 0;
}

void CloseNeededLengthFile(int open) {
    if (g_neededLengthFile == nullptr) return;
    // The error flag must be read before fclose ends the stream. fclose flushes the buffer and can
    // fail by itself, so both results count.
    const bool written = std::ferror(g_neededLengthFile) == 0;
    const bool closed = std::fclose(g_neededLengthFile) == 0;
    g_neededLengthFile = nullptr;
    if (!written || !closed) {
        ReportListFailure(true);
        return;
    }
    if (open) services::ShellOpen(g_neededLengthPath);
}

void InstallRequirementLists() {
    g_runObserver.openNeededLengthFile = OpenNeededLengthFile;
    g_runObserver.writeToolRequirementLine = WriteToolRequirementLine;
    g_runObserver.closeNeededLengthFile = CloseNeededLengthFile;
}

// Closes without reporting a failure or opening a viewer, unlike CloseNeededLengthFile.
void ResetRequirementLists() {
    if (g_neededLengthFile != nullptr) std::fclose(g_neededLengthFile);
    g_neededLengthFile = nullptr;
    g_neededLengthPath.clear();
    g_listFailureShown = false;
}

}  // namespace kx
