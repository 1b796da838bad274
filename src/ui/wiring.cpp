#include "ui/wiring.h"

#include <cstring>
#include <functional>

#include "app/alarms.h"
#include "app/app_services.h"
#include "app/definition_refresh.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/mouse.h"
#include "app/mouse_reference.h"
#include "app/point_path.h"
#include "app/print_drop.h"
#include "run/run_observer.h"
#include "app/run_outputs.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "run/sync_run.h"
#include "app/system_info.h"
#include "app/view_overlays.h"
#include "app/work_edits.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/height_probes.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/definition_reload.h"
#include "definitions/settings_writer.h"
#include "definitions/tool_tables.h"
#include "display/cursors.h"
#include "display/display_services.h"
#include "display/shaded_render.h"
#include "model/repair_tools.h"
#include "model/picked_points.h"
#include "model/service_hooks.h"
#include "model/work_grid.h"
#include "nc/nc_reset.h"
#include "nc/rapid_path.h"
#include "platform/process.h"
#include "ui/batch.h"
#include "ui/command_menu.h"
#include "ui/command_line.h"
#include "ui/dialog_runner.h"
#include "ui/external_editor.h"
#include "ui/file_dialogs.h"
#include "ui/info_dialogs.h"
#include "ui/plugin_loader.h"
#include "ui/seam_records.h"
#include "ui/tool_display.h"

namespace kx {

namespace {

// ---- the seams no part fills yet, by the feature that will fill them -------------------------
// This is the one list of what the program does not do yet behind a seam: each entry does the
// neutral thing (nothing, or "none") until its feature lands. A main-window entry that waits is
// listed by its bare name. Every seam has its feature today, so the list is empty; the start-up
// test keeps it honest when a new seam is added.

struct AwaitingFeature {
    const char* subject;
    std::vector<const char*> seams;  // "table.entry", or a main-window entry by its name
};

const std::vector<AwaitingFeature> kAwaitingSeams = {};

// ---- the services installed here that have no installer of their own ----------------------

int OpenDialogService(platform::WindowId, int type, std::string& folder, std::string& path) {
    return ShowOpenDialog(type, folder, path);
}
int SaveDialogService(platform::WindowId, int type, std::string& folder, std::string& path) {
    return ShowSaveDialog(type, folder, path);
}
int OpenNcDialogService(platform::WindowId, std::string& folder, std::string& patternOrPath) {
    return ShowOpenNcDialog(folder, patternOrPath);
}

// A load that changed the pitch keeps the current tool's footprint in step with it.
void ReselectToolForPitch() {
    SelectCurrentTool(g_currentToolNo, 0, g_workGrid.pitch);
}

// A tool a plug-in delivered shows in the tool display at once when the window is up.
void InvalidateShownToolDisplay() {
    if (g_toolDialog != platform::NO_WINDOW && platform::IsWindowVisible(g_toolDialog))
        platform::InvalidateRect(g_toolDialog, nullptr, true);
}

// The view's cursors are shown by the window host: the program's own by their number, the
// system's arrow and hourglass by their slots.
void ShowCursorResource(int resource) {
    if (resource == display::kSystemHourglass)
        platform::SetCursor(platform::IDC_WAIT);
    else if (resource < 0)
        platform::SetCursor(platform::IDC_ARROW);
    else
        platform::SetCursor(resource);
}

// Help pages and pictures open in the desktop's program for them.
bool ShellOpenService(const std::string& target) {
    return platform::OpenWithAssociatedProgram(target);
}

// A new tool file invalidates the contact record's tool.
void ResetContactTool() {
    g_contact.toolNo = -1;
}

// The repair tools and the brush and spatula work where the pointer is now (the main window keeps
// it in g_lastMouse on every mouse message).
void RepairToolAtPointer(int kind, float amount, float width) {
    ApplyRepairTool(g_mainWindow, kind, amount, width, g_lastMouse.x, g_lastMouse.y);
}
// The release ends the stroke: the last edit point lifts its pen and the grinder forgets its level.
void EndRepairStroke() {
    if (g_pathPointCount > 0 && g_pathPointCount <= kPathPointCapacity && g_pathPenFlags != nullptr)
        g_pathPenFlags[g_pathPointCount - 1] = 0;
    g_grinderLevel = kGrinderLevelUnset;
}
// The repair tools' sounds: once, or looped while the grinder works.
void MouseSound(const char* name, int loop) {
    if (loop)
        PlaySoundLoop(name);
    else
        PlaySoundFromMemory(name);
}
void PathPointAtPointer(float width) {
    AddPickedPathPoint(g_mainWindow, width, g_lastMouse.x, g_lastMouse.y);
}

// ---- the table of every seam -------------------------------------------------------------------

struct SeamEntry {
    const char* table;
    const char* name;
    std::function<bool()> installed;
};

// An entry of a record of hooks: filled when its pointer is not null.
template <typename Fn>
SeamEntry Seam(const char* table, const char* name, Fn* const* field) {
    return SeamEntry{table, name, [field] { return *field != nullptr; }};
}

std::vector<SeamEntry> AllSeams() {
    return {
        Seam("g_appServices", "describeWindows", &g_appServices.describeWindows),
        Seam("g_appServices", "getProcessorCount", &g_appServices.getProcessorCount),
        Seam("g_appServices", "setMainThreadIdealProcessor", &g_appServices.setMainThreadIdealProcessor),
        Seam("g_appServices", "detectDesktopComposition", &g_appServices.detectDesktopComposition),
        Seam("g_appServices", "allocThreadBuffers", &g_appServices.allocThreadBuffers),
        Seam("g_appServices", "freeThreadBuffers", &g_appServices.freeThreadBuffers),
        Seam("g_appServices", "freeThemeLibrary", &g_appServices.freeThemeLibrary),
        Seam("g_appServices", "loadPlugins", &g_appServices.loadPlugins),
        Seam("g_appServices", "initPlugins", &g_appServices.initPlugins),
        Seam("g_appServices", "releasePlugins", &g_appServices.releasePlugins),
        Seam("g_appServices", "unloadPlugins", &g_appServices.unloadPlugins),
        Seam("g_appServices", "parseCommandLine", &g_appServices.parseCommandLine),
        Seam("g_appServices", "runBatch", &g_appServices.runBatch),
        Seam("g_appServices", "loadSounds", &g_appServices.loadSounds),
        Seam("g_appServices", "freeSounds", &g_appServices.freeSounds),
        Seam("g_appServices", "runDialog", &g_appServices.runDialog),
        Seam("g_appServices", "createCommandMenu", &g_appServices.createCommandMenu),
        Seam("g_appServices", "showOpenDialog", &g_appServices.showOpenDialog),
        Seam("g_appServices", "showSaveDialog", &g_appServices.showSaveDialog),
        Seam("g_appServices", "showOpenNcDialog", &g_appServices.showOpenNcDialog),
        Seam("g_appServices", "openInEditor", &g_appServices.openInEditor),
        Seam("g_appServices", "closeEditor", &g_appServices.closeEditor),
        Seam("g_appServices", "shellOpen", &g_appServices.shellOpen),
        Seam("g_appServices", "saveSettings", &g_appServices.saveSettings),
        Seam("g_appServices", "reloadChangedDefinitions", &g_appServices.reloadChangedDefinitions),
        Seam("g_appServices", "createToolDisplay", &g_appServices.createToolDisplay),
        Seam("g_appServices", "freeToolOutline", &g_appServices.freeToolOutline),
        Seam("g_appServices", "handleDropFiles", &g_appServices.handleDropFiles),
        Seam("g_appServices", "handleKey", &g_appServices.handleKey),
        Seam("g_appServices", "handleMouse", &g_appServices.handleMouse),
        Seam("g_serviceHooks", "projectPoint", &g_serviceHooks.projectPoint),
        Seam("g_serviceHooks", "setLatticeStep", &g_serviceHooks.setLatticeStep),
        Seam("g_serviceHooks", "redrawDirtyRegion", &g_serviceHooks.redrawDirtyRegion),
        Seam("g_serviceHooks", "centreViewOnModel", &g_serviceHooks.centreViewOnModel),
        Seam("g_serviceHooks", "startProgress", &g_serviceHooks.startProgress),
        Seam("g_serviceHooks", "updateProgress", &g_serviceHooks.updateProgress),
        Seam("g_serviceHooks", "endProgress", &g_serviceHooks.endProgress),
        Seam("g_serviceHooks", "updateMainTitle", &g_serviceHooks.updateMainTitle),
        Seam("g_serviceHooks", "showAlarm", &g_serviceHooks.showAlarm),
        Seam("g_serviceHooks", "messageBox", &g_serviceHooks.messageBox),
        Seam("g_serviceHooks", "logLine", &g_serviceHooks.logLine),
        Seam("g_serviceHooks", "allocToolOutline", &g_serviceHooks.allocToolOutline),
        Seam("g_serviceHooks", "setToolTopColour", &g_serviceHooks.setToolTopColour),
        Seam("g_serviceHooks", "syncGetName", &g_serviceHooks.syncGetName),
        Seam("g_serviceHooks", "reselectCurrentTool", &g_serviceHooks.reselectCurrentTool),
        Seam("g_serviceHooks", "repaintToolDisplay", &g_serviceHooks.repaintToolDisplay),
        Seam("g_serviceHooks", "drawMarkPolyline", &g_serviceHooks.drawMarkPolyline),
        Seam("g_serviceHooks", "editorFollowLine", &g_serviceHooks.editorFollowLine),
        Seam("g_serviceHooks", "editorJumpToLine", &g_serviceHooks.editorJumpToLine),
        Seam("g_serviceHooks", "resetInterferenceLogState", &g_serviceHooks.resetInterferenceLogState),
        Seam("g_currentToolHooks", "buildToolOutline", &g_currentToolHooks.buildToolOutline),
        Seam("g_controllerFileHooks", "resetSubprogramState", &g_controllerFileHooks.resetSubprogramState),
        Seam("g_controllerFileHooks", "addJobFiles", &g_controllerFileHooks.addJobFiles),
        Seam("g_definitionReloadHooks", "refreshDependants", &g_definitionReloadHooks.refreshDependants),
        Seam("g_toolFileHooks", "resetContactTool", &g_toolFileHooks.resetContactTool),
        Seam("g_rapidPathHooks", "findCellAboveZ", &g_rapidPathHooks.findCellAboveZ),
        Seam("g_paintHooks", "drawInfoPanel", &display::g_paintHooks.drawInfoPanel),
        Seam("g_paintHooks", "drawBasicDifference", &display::g_paintHooks.drawBasicDifference),
        Seam("g_paintHooks", "drawToolImage", &display::g_paintHooks.drawToolImage),
        Seam("g_paintHooks", "drawAxisTriad", &display::g_paintHooks.drawAxisTriad),
        Seam("g_paintHooks", "firstPaintSound", &display::g_paintHooks.firstPaintSound),
        Seam("g_runObserver", "evaluateInterference", &g_runObserver.evaluateInterference),
        Seam("g_runObserver", "writeInterferenceEntry", &g_runObserver.writeInterferenceEntry),
        Seam("g_runObserver", "openInterference2Log", &g_runObserver.openInterference2Log),
        Seam("g_runObserver", "writeInterference2Entry", &g_runObserver.writeInterference2Entry),
        Seam("g_runObserver", "openRunOutputs", &g_runObserver.openRunOutputs),
        Seam("g_runObserver", "closeRunOutputs", &g_runObserver.closeRunOutputs),
        Seam("g_runObserver", "recordOptimisedStep", &g_runObserver.recordOptimisedStep),
        Seam("g_runObserver", "writeG92Block", &g_runObserver.writeG92Block),
        Seam("g_runObserver", "writeOptimisedWords", &g_runObserver.writeOptimisedWords),
        Seam("g_runObserver", "writeCutDataTool", &g_runObserver.writeCutDataTool),
        Seam("g_runObserver", "optimiseDialog", &g_runObserver.optimiseDialog),
        Seam("g_runObserver", "openNeededLengthFile", &g_runObserver.openNeededLengthFile),
        Seam("g_runObserver", "writeToolRequirementLine", &g_runObserver.writeToolRequirementLine),
        Seam("g_runObserver", "closeNeededLengthFile", &g_runObserver.closeNeededLengthFile),
        Seam("g_runObserver", "waitAtSyncPoint", &g_runObserver.waitAtSyncPoint),
        Seam("g_runObserver", "clearSyncBlock", &g_runObserver.clearSyncBlock),
        Seam("g_runObserver", "publishMapFileBlock", &g_runObserver.publishMapFileBlock),
        Seam("g_runObserver", "endSync", &g_runObserver.endSync),
        Seam("g_runObserver", "endMapFile", &g_runObserver.endMapFile),
        Seam("g_runObserver", "mapFileCleared", &g_runObserver.mapFileCleared),
        Seam("g_runObserver", "syncControlByte", &g_runObserver.syncControlByte),
        Seam("g_runObserver", "drawNcDataCell", &g_runObserver.drawNcDataCell),
        Seam("g_runObserver", "drawControlPointCells", &g_runObserver.drawControlPointCells),
        Seam("g_runObserver", "drawStopModeButtons", &g_runObserver.drawStopModeButtons),
        Seam("g_runObserver", "drawGoEscCells", &g_runObserver.drawGoEscCells),
        Seam("g_runObserver", "moveToolImage", &g_runObserver.moveToolImage),
        Seam("g_runObserver", "drawToolOutlineAt", &g_runObserver.drawToolOutlineAt),
        Seam("g_runObserver", "drawMovePath", &g_runObserver.drawMovePath),
        Seam("g_runObserver", "playLoop", &g_runObserver.playLoop),
        Seam("g_runObserver", "stopSounds", &g_runObserver.stopSounds),
        Seam("g_runObserver", "playToEnd", &g_runObserver.playToEnd),
        Seam("g_runObserver", "playOnce", &g_runObserver.playOnce),
        Seam("g_runObserver", "openWithProgram", &g_runObserver.openWithProgram),
        Seam("g_runObserver", "enableMenusOnResume", &g_runObserver.enableMenusOnResume),
        Seam("g_runObserver", "greyMenusWhilePaused", &g_runObserver.greyMenusWhilePaused),
        Seam("g_runObserver", "updateMainTitle", &g_runObserver.updateMainTitle),
        Seam("g_runObserver", "startRunProgress", &g_runObserver.startRunProgress),
        Seam("g_runObserver", "updateRunProgress", &g_runObserver.updateRunProgress),
        Seam("g_runObserver", "endRunProgress", &g_runObserver.endRunProgress),
        Seam("g_runObserver", "openLog", &g_runObserver.openLog),
        Seam("g_runObserver", "logLineOpen", &g_runObserver.logLineOpen),
        Seam("g_runObserver", "writeLog", &g_runObserver.writeLog),
        Seam("g_runObserver", "writeLogText", &g_runObserver.writeLogText),
        Seam("g_runObserver", "writeLogEvent", &g_runObserver.writeLogEvent),
        Seam("g_runObserver", "showAlarm", &g_runObserver.showAlarm),
        Seam("g_runObserver", "showAlarmText", &g_runObserver.showAlarmText),
        Seam("g_runObserver", "showNcMissing", &g_runObserver.showNcMissing),
        Seam("g_runObserver", "showBox", &g_runObserver.showBox),
        Seam("g_runObserver", "beginWindowDraw", &g_runObserver.beginWindowDraw),
        Seam("g_runObserver", "endWindowDraw", &g_runObserver.endWindowDraw),
        Seam("g_runObserver", "setDragCursor", &g_runObserver.setDragCursor),
        Seam("g_runObserver", "endMouseDrag", &g_runObserver.endMouseDrag),
        Seam("g_runObserver", "runDeferredDefinitionCheck", &g_runObserver.runDeferredDefinitionCheck),
        Seam("g_runObserver", "noteRunEnd", &g_runObserver.noteRunEnd),
        Seam("g_runObserver", "shellOpen", &g_runObserver.shellOpen),
        Seam("display", "g_showCursorHook", &display::g_showCursorHook),
        Seam("g_mouseSeams", "applyRepairTool", &g_mouseSeams.applyRepairTool),
        Seam("g_mouseSeams", "endRepairStroke", &g_mouseSeams.endRepairStroke),
        Seam("g_mouseSeams", "addPickedPathPoint", &g_mouseSeams.addPickedPathPoint),
        Seam("g_mouseSeams", "openOriginPopup", &g_mouseSeams.openOriginPopup),
        Seam("g_mouseSeams", "loadBasicModel", &g_mouseSeams.loadBasicModel),
        Seam("g_mouseSeams", "measureBasicModelAtCell", &g_mouseSeams.measureBasicModelAtCell),
        Seam("g_mouseSeams", "playSound", &g_mouseSeams.playSound),
        Seam("g_mouseSeams", "stopSound", &g_mouseSeams.stopSound),
    };
}

// A record that grows an entry must grow this table too: its size gives it away.
constexpr std::size_t kFn = sizeof(void (*)());
static_assert(sizeof(AppServices) == 30 * kFn, "a new entry of AppServices belongs in AllSeams");
static_assert(sizeof(ServiceHooks) == 20 * kFn, "a new entry of ServiceHooks belongs in AllSeams");
static_assert(sizeof(RunObserver) == 55 * kFn, "a new entry of RunObserver belongs in AllSeams");
static_assert(sizeof(CurrentToolHooks) == 1 * kFn && sizeof(ControllerFileHooks) == 2 * kFn &&
                  sizeof(DefinitionReloadHooks) == 1 * kFn && sizeof(ToolFileHooks) == 1 * kFn &&
                  sizeof(RapidPathHooks) == 1 * kFn,
              "a new hook entry belongs in AllSeams");
static_assert(IsSeamRecordOf<display::PaintHooks, 5>, "a new entry of PaintHooks belongs in AllSeams");
static_assert(IsSeamRecordOf<MouseSeams, 8>, "a new entry of MouseSeams belongs in AllSeams");

}  // namespace

void InstallServices() {
    // Display, into the core's seams.
    display::InstallDisplayServices();
    // Main window and run control: progress, title, boxes, the log, alarms, the long-job pump.
    InstallRunControlServices();
    InstallStatusPanel();
    InstallKeyboard();
    InstallMouse();
    // The tool image, the axis icon, the markers and the run's paths, drawn by the display.
    InstallViewOverlays();
    InstallPrintAndDrop(ResolveShortcut);
    g_appServices.shellOpen = ShellOpenService;
    display::g_showCursorHook = ShowCursorResource;
    // The NC interpreter's records that the controller file reader resets.
    InstallNcHooks();
    // The run's outputs: interference logs, optimised NC and cutting data, requirement lists.
    InstallRunOutputServices();
    // Partner instances in step and the map-file handshake, into the run's sync points.
    InstallSyncRun();
    // Definitions and cutting engine, into the seams of the work grid and the tool file reader.
    g_serviceHooks.reselectCurrentTool = ReselectToolForPitch;
    g_serviceHooks.repaintToolDisplay = InvalidateShownToolDisplay;
    g_toolFileHooks.resetContactTool = ResetContactTool;
    // Cutting engine, into the interpreter's rapid-path model: rapids are tested against the work.
    g_rapidPathHooks.findCellAboveZ = FindCellAboveZ;
    // The settings written back at shutdown; definition files re-read when they change, with what
    // depends on them refreshed by the main window.
    g_appServices.saveSettings = SaveSettings;
    g_appServices.reloadChangedDefinitions = ReloadChangedDefinitions;
    g_definitionReloadHooks.refreshDependants = RefreshAfterDefinitionReload;
    // Dialogs and integration, into the main window's seams.
    InstallCommandLineService();
    InstallBatchService();
    InstallPluginServices();
    InstallEditorServices();
    g_appServices.showOpenDialog = OpenDialogService;
    g_appServices.showSaveDialog = SaveDialogService;
    g_appServices.showOpenNcDialog = OpenNcDialogService;
    InstallDialogs();
    // The system's name, its processors and the -G binding; the worker threads' room.
    InstallSystemInfoServices();
    // Sounds from memory, into the main window, the run, the first paint and the mouse.
    InstallSoundServices();
    g_mouseSeams.playSound = MouseSound;
    g_mouseSeams.stopSound = StopSound;
    // The workpiece edits, into the view's paint.
    display::g_paintHooks.drawBasicDifference = DrawBasicDifferenceOnPaint;
    // The workpiece's repair tools and the point path, into the mouse handling.
    g_mouseSeams.applyRepairTool = RepairToolAtPointer;
    g_mouseSeams.endRepairStroke = EndRepairStroke;
    g_mouseSeams.addPickedPathPoint = PathPointAtPointer;
    // The Basic Model, into the inspection mode's pick.
    g_mouseSeams.loadBasicModel = LoadBasicModelForPick;
    g_mouseSeams.measureBasicModelAtCell = MeasureBasicModelAtPick;
    // The origin popup of the right button.
    g_mouseSeams.openOriginPopup = OpenOriginPopup;
    InstallToolDisplay();
    InstallCommandMenu();
}

std::vector<SeamInfo> DescribeSeams() {
    std::vector<SeamInfo> seams;
    for (const SeamEntry& e : AllSeams()) {
        SeamInfo info{e.table, e.name, e.installed(), ""};
        const std::string full = info.table + "." + info.name;
        for (const AwaitingFeature& f : kAwaitingSeams)
            for (const char* s : f.seams)
                if (full == s) info.waitsFor = f.subject;
        seams.push_back(std::move(info));
    }
    // The main window's own entries that wait for a feature: never installed, always listed.
    for (const AwaitingFeature& f : kAwaitingSeams)
        for (const char* s : f.seams)
            if (std::strchr(s, '.') == nullptr) seams.push_back(SeamInfo{"main window", s, false, f.subject});
    return seams;
}

std::vector<std::string> ListedSeamsNotFound() {
    std::vector<std::string> missing;
    const std::vector<SeamEntry> seams = AllSeams();
    for (const AwaitingFeature& f : kAwaitingSeams) {
        for (const char* s : f.seams) {
            if (std::strchr(s, '.') == nullptr) continue;
            bool found = false;
            for (const SeamEntry& e : seams) found = found || std::string(e.table) + "." + e.name == s;
            if (!found) missing.emplace_back(s);
        }
    }
    return missing;
}

}  // namespace kx
