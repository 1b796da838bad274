#include "model/services.h"
#include "model/work_edits.h"

#include <atomic>
#include <cmath>

namespace kx {

int g_runMode = RUN_IDLE;
int g_fastRun = 0;
int g_optimiseRun = 0;
double g_controlPoint[3] = {0, 0, 0};
double g_prevControlPoint[3] = {0, 0, 0};
double g_stepPoint[3] = {0, 0, 0};
double g_movePitch = 0.0;
int g_stepState = 0;
int g_workFileKind = 0;
int g_stopMode = STOP_NONE;
int g_stopRequest = 0;
int g_runPaused = 0;
int g_pumpDuringRun = 0;
int g_englishUi = 0;
int g_reloadCheckState = 0;

int g_noDisplay = 0;
int g_osBuild = 0;
int g_osVersionCode = 0;
int g_processorCount = 1;

DirtyRect g_dirtyRect;
int g_latticeStep = 1;
double g_viewCentre[3] = {0, 0, 0};
double g_eyeDistance = 0.0;
float g_shadeBandBottom = 0.0f;
float g_shadeBandTop = 0.0f;

int g_watchedCell = 1;
float g_watchedCellHeight = 0.0f;
int g_cutPointFirstOnly = 0;
int g_watchedCellCut = 0;

ShortStepLoad g_shortStepLoad;

double g_workOffset[3] = {0, 0, 0};

std::FILE* g_limitFile = nullptr;
int g_limitFileMode = 0;
int g_limitFileLines = 0;

ServiceHooks g_serviceHooks;
ViewProjection g_viewProjection;
int g_visibleCells[4] = {0, 0, 0, 0};
int g_pickedCell[2] = {-1, 0};

int g_shownTool = 1;
int g_toolView = 0;
int g_initialToolArg = 0;
int g_controllerLinkSupported = 0;

namespace {
std::atomic<int> g_progressCount{0};
}

void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy) {
    if (g_serviceHooks.projectPoint != nullptr) {
        g_serviceHooks.projectPoint(x, y, z, &sx, &sy);
    } else {
        sx = 0;
        sy = 0;
    }
}

void SetLatticeStep(int flag) {
    if (g_serviceHooks.setLatticeStep != nullptr) g_serviceHooks.setLatticeStep(flag);
}

void RedrawDirtyRegion(int flag) {
    if (g_serviceHooks.redrawDirtyRegion != nullptr) g_serviceHooks.redrawDirtyRegion(flag);
}

void CentreViewOnModel() {
    if (g_serviceHooks.centreViewOnModel != nullptr) g_serviceHooks.centreViewOnModel();
}

void StartProgress(int mode, int total, const char* path, const char* japanese, const char* english) {
    g_progressCount.store(0);
    if (g_serviceHooks.startProgress != nullptr)
        g_serviceHooks.startProgress(mode, total, path, japanese, english);
}

void StepProgress() {
    g_progressCount.fetch_add(1, std::memory_order_relaxed);
}

void AddProgress(int n) {
    g_progressCount.fetch_add(n, std::memory_order_relaxed);
}

int ProgressCount() {
    return g_progressCount.load(std::memory_order_relaxed);
}

void UpdateProgress(int ignored) {
    if (g_serviceHooks.updateProgress != nullptr) g_serviceHooks.updateProgress(ignored);
}

void EndProgress() {
    if (g_serviceHooks.endProgress != nullptr) g_serviceHooks.endProgress();
}

void UpdateMainTitle() {
    if (g_serviceHooks.updateMainTitle != nullptr) g_serviceHooks.updateMainTitle();
}

void ShowAlarm(int code) {
    if (g_serviceHooks.showAlarm != nullptr) g_serviceHooks.showAlarm(code);
}

int ShowMessageBox(const char* text, const char* caption, int flags) {
    if (g_serviceHooks.messageBox != nullptr) return g_serviceHooks.messageBox(text, caption, flags);
    return 1;
}

void ReselectCurrentTool() {
    if (g_serviceHooks.reselectCurrentTool) g_serviceHooks.reselectCurrentTool();
}

void RepaintToolDisplayWindow() {
    if (g_serviceHooks.repaintToolDisplay) g_serviceHooks.repaintToolDisplay();
}

void DrawMarkPolyline(const std::int16_t* points, int count) {
    if (g_serviceHooks.drawMarkPolyline) g_serviceHooks.drawMarkPolyline(points, count);
}

void AllocToolOutline() {
    if (g_serviceHooks.allocToolOutline) g_serviceHooks.allocToolOutline();
}

void SetToolTopColour(std::uint32_t colour) {
    if (g_serviceHooks.setToolTopColour) g_serviceHooks.setToolTopColour(colour);
}

void WriteLogLine(const char* text) {
    if (g_serviceHooks.logLine != nullptr) g_serviceHooks.logLine(text);
}

void ResetServices() {
    ResetWorkEdits();
    g_runMode = RUN_IDLE;
    g_fastRun = 0;
    g_optimiseRun = 0;
    for (int i = 0; i < 3; ++i)
        g_controlPoint[i] = g_prevControlPoint[i] = g_stepPoint[i] = g_viewCentre[i] = 0.0;
    g_movePitch = 0.0;
    g_stepState = 0;
    g_workFileKind = 0;
    g_stopMode = STOP_NONE;
    g_stopRequest = 0;
    g_runPaused = 0;
    g_pumpDuringRun = 0;
    g_englishUi = 0;
    g_reloadCheckState = 0;
    g_noDisplay = 0;
    g_osBuild = 0;
    g_osVersionCode = 0;
    g_processorCount = 1;
    g_dirtyRect = DirtyRect{};
    g_latticeStep = 1;
    g_eyeDistance = 0.0;
    g_shadeBandBottom = g_shadeBandTop = 0.0f;
    g_watchedCell = 1;
    g_watchedCellHeight = 0.0f;
    g_cutPointFirstOnly = 0;
    g_watchedCellCut = 0;
    g_shortStepLoad = ShortStepLoad{};

    g_workOffset[0] = g_workOffset[1] = g_workOffset[2] = 0.0;
    if (g_limitFile != nullptr) std::fclose(g_limitFile);
    g_limitFile = nullptr;
    g_limitFileMode = 0;
    g_limitFileLines = 0;
    g_serviceHooks = ServiceHooks{};
    g_viewProjection = ViewProjection{};
    for (int& v : g_visibleCells) v = 0;
    g_pickedCell[0] = -1;
    g_pickedCell[1] = 0;
    g_shownTool = 1;
    g_toolView = 0;
    g_initialToolArg = 0;
    g_controllerLinkSupported = 0;
    g_progressCount.store(0);
    ResetSettingsServices();
    ResetNcServices();
    g_rotaryLoad = 0;
    g_rotaryAxis = 0;
    SetRotaryAngle(0.0);
    for (double& c : g_rotaryCentre) c = 0.0;
    g_reverseLoad = 0;
    g_outputWorkPath.clear();
    ResetCommandLineServices();
    g_modelFileKind = 0;
    g_saveWorkKind = 1;
    g_choosingBasicModel = 0;
    g_mergeLoading = 0;
}

// ---- load rotation and output work file ------------------------------------------------------

int g_rotaryLoad = 0;
int g_rotaryAxis = 0;
double g_rotaryAngle = 0.0;
double g_rotarySin = 0.0;
double g_rotaryCos = 1.0;
double g_rotaryCentre[3] = {0, 0, 0};
int g_reverseLoad = 0;
std::string g_outputWorkPath;

void SetRotaryAngle(double degrees) {
    g_rotaryAngle = degrees;
    // Quarter turns get exact values, so that a turned grid keeps its extents to the bit.
    const double quarters = degrees / 90.0;
    if (std::isfinite(quarters) && quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
        static constexpr double sines[4] = {0.0, 1.0, 0.0, -1.0};
        const int q = static_cast<int>(std::fmod(std::fmod(quarters, 4.0) + 4.0, 4.0));
        g_rotarySin = sines[q];
        g_rotaryCos = sines[(q + 1) % 4];
        return;
    }
    const double radians = degrees * (3.14159265358979323846 / 180.0);
    g_rotarySin = std::sin(radians);
    g_rotaryCos = std::cos(radians);
}

// ---- view values, colours, panel, command line, dialog values --------------------------------

double g_lightVector[3] = {0.0, 0.0, 1.0};
double g_lightAngles[2] = {0.0, 0.0};
float g_viewAzimuth = 315.0f;
float g_viewElevation = 45.0f;
float g_homeAngles[2] = {315.0f, 45.0f};
int g_perspective = 1;

const std::array<std::uint32_t, kLiveColourCount> kDefaultColours = {
    MakeColour(127, 127, 255), MakeColour(0, 255, 0),     MakeColour(255, 255, 0),   MakeColour(192, 192, 192),
    MakeColour(191, 191, 0),   MakeColour(191, 0, 191),   MakeColour(0, 191, 191),   MakeColour(255, 0, 127),
    MakeColour(127, 0, 255),   MakeColour(106, 181, 181), MakeColour(0, 127, 255),   MakeColour(255, 127, 0),
    MakeColour(255, 128, 255), MakeColour(255, 0, 128),   MakeColour(255, 0, 128),   MakeColour(128, 128, 192),
    MakeColour(0, 128, 0),     MakeColour(0, 128, 128),   MakeColour(255, 0, 0),     MakeColour(255, 128, 0),
    MakeColour(255, 0, 255),   MakeColour(255, 255, 0),   MakeColour(255, 255, 0),   MakeColour(255, 0, 0),
    MakeColour(255, 255, 255),
};
std::array<std::uint32_t, kLiveColourCount> g_colours = kDefaultColours;
std::array<std::uint32_t, kEditColourCount> g_editColours{};

void CopyColoursToEdit() {
    for (int i = 0; i < kEditColourCount; ++i) g_editColours[i] = g_colours[kEditToLiveColour[i]];
}

void CopyColoursFromEdit() {
    for (int i = 0; i < kEditColourCount; ++i) g_colours[kEditToLiveColour[i]] = g_editColours[i];
}

std::array<PanelRect, kPanelRectCount> g_panelRects{};
int g_ncCellState = 0;

std::string g_iniFileArg = "kirvex.ini";
std::string g_ctcFileArg;
int g_ctcGiven = 0;
int g_ttlGiven = 0;
int g_ctlGiven = 0;
int g_mtlGiven = 0;
int g_workFileGiven = 0;
int g_workBoxGiven = 0;
std::string g_basicModelPath;
int g_basicModelGiven = 0;
int g_cmdWindowGiven = 0;
int g_cmdWindowRect[4] = {-1, -1, -1, -1};
int g_jobDiffPaint = 0;
int g_startPosGiven = 0;
int g_jobOffset = 0;

float g_offsetValue = 5.0f;
int g_thinCount = 5;
int g_thinXEdge = 1;
int g_thinYEdge = 1;

int g_diffArea = 1;
double g_diffMargin = 0.01;
int g_diffDirection = 0;
int g_diffUsePen = 0;
int g_diffPen = 1;
int g_diffKeepColour = 1;
double g_diffWidth = 0.0;

int g_soundsOn = 0;
int g_toolDialogVisible = 0;

int g_blockSkipSwitches[10] = {};
int g_blockSkipAny = 0;

std::string g_editorProgram = "notepad";
std::string g_editorOption = "%1";
int g_editorMacroNo = -1;
std::string g_editorMacroName = "KIRVEXJUMP.MAC";
int g_editorSelectOpen = 0;
int g_editorCloseEnd = 0;
std::string g_ttlEditorProgram = "notepad";
std::string g_ctlEditorProgram = "notepad";
std::string g_mtlEditorProgram = "notepad";
std::string g_iniEditorProgram = "notepad";
std::string g_defEditorProgram = "notepad";
std::string g_cutDataViewer = "notepad";
int g_editorKind = 0;
int g_editorWindowOpen = 0;
int g_editorCanJump = 0;
EditorPluginEntries g_editorPlugin;

void ResetSettingsServices() {
    g_lightVector[0] = 0.0;
    g_lightVector[1] = 0.0;
    g_lightVector[2] = 1.0;
    g_lightAngles[0] = g_lightAngles[1] = 0.0;
    g_viewAzimuth = g_homeAngles[0] = 315.0f;
    g_viewElevation = g_homeAngles[1] = 45.0f;
    g_perspective = 1;
    g_colours = kDefaultColours;
    g_editColours = {};
    g_panelRects = {};
    g_ncCellState = 0;
    g_iniFileArg = "kirvex.ini";
    g_ctcFileArg.clear();
    g_ctcGiven = g_ttlGiven = g_ctlGiven = g_mtlGiven = 0;
    g_workFileGiven = g_workBoxGiven = 0;
    g_basicModelPath.clear();
    g_basicModelGiven = 0;
    g_cmdWindowGiven = 0;
    for (int& v : g_cmdWindowRect) v = -1;
    g_jobDiffPaint = g_startPosGiven = g_jobOffset = 0;
    g_offsetValue = 5.0f;
    g_thinCount = 5;
    g_thinXEdge = g_thinYEdge = 1;
    g_diffArea = 1;
    g_diffMargin = 0.01;
    g_diffDirection = 0;
    g_diffUsePen = 0;
    g_diffPen = 1;
    g_diffKeepColour = 1;
    g_diffWidth = 0.0;
    g_soundsOn = 0;
    g_toolDialogVisible = 0;
    for (int& v : g_blockSkipSwitches) v = 0;
    g_blockSkipAny = 0;
    g_editorProgram = g_ttlEditorProgram = g_ctlEditorProgram = g_mtlEditorProgram = "notepad";
    g_iniEditorProgram = g_defEditorProgram = g_cutDataViewer = "notepad";
    g_editorOption = "%1";
    g_editorMacroNo = -1;
    g_editorMacroName = "KIRVEXJUMP.MAC";
    g_editorSelectOpen = g_editorCloseEnd = 0;
    g_editorKind = g_editorWindowOpen = g_editorCanJump = 0;
    g_editorPlugin = EditorPluginEntries{};
}

// ---- the command-line request -----------------------------------------------------------------

int g_iniGiven = 0;
int g_ncFileGiven = 0;
std::string g_mergeModelPath;
int g_outputWorkKind = 0;
int g_idealProcessor = -1;
int g_reverseDirection = 0;
int g_keepPenki = 0;
int g_keepPenColour = 0;
int g_keepCutDirection = 0;
int g_commandLineRun = 0;
int g_batchFast = 0;
int g_batchSimPlugin = 0;
int g_batchNoOpen = 0;
int g_batchNoOpenLogs = 0;
int g_verifyRequest = 0;
int g_verifyAfterRun = 0;
int g_jobMerge = 0;
int g_jobMove = 0;
int g_jobRotate = 0;
int g_jobPaint = 0;
int g_basicDiffMode = 0;
int g_jobRemovePen = 0;
int g_jobModPlugin = 0;
double g_moveShift[3] = {0, 0, 0};
double g_movePosition[3] = {0, 0, 0};

void ResetCommandLineServices() {
    g_iniGiven = g_ncFileGiven = 0;
    g_mergeModelPath.clear();
    g_outputWorkKind = 0;
    g_idealProcessor = -1;
    g_reverseDirection = g_keepPenki = g_keepPenColour = g_keepCutDirection = 0;
    g_commandLineRun = g_batchFast = g_batchSimPlugin = g_batchNoOpen = g_batchNoOpenLogs = 0;
    g_verifyRequest = g_verifyAfterRun = 0;
    g_jobMerge = g_jobMove = g_jobRotate = g_jobPaint = g_jobRemovePen = g_jobModPlugin = 0;
    g_basicDiffMode = 0;
    for (int i = 0; i < 3; ++i) g_moveShift[i] = g_movePosition[i] = 0.0;
}

// ---- file dialog results and special loads ---------------------------------------------------

int g_modelFileKind = 0;
int g_saveWorkKind = 1;
int g_choosingBasicModel = 0;
int g_mergeLoading = 0;

// ---- file-name suffix lists ------------------------------------------------------------------

int MatchExtensionList(int enabled, std::string_view name, std::string_view list) {
    if (enabled == 0) return 0;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view entry = list.substr(start, end - start);
        if (!entry.empty() && entry.size() <= name.size()) {
            const std::string_view tail = name.substr(name.size() - entry.size());
            bool same = true;
            for (std::size_t i = 0; i < entry.size() && same; ++i) {
                char a = tail[i];
                char b = entry[i];
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
                same = a == b;
            }
            if (same) return 1;
        }
        start = end + 1;
    }
    return 0;
}

// ---- services the NC interpreter uses ---------------------------------------------------------

std::string g_ncPath;
int g_interferenceState = 0;
int g_ncComEnabled = 1;
NcComPluginEntries g_ncComPlugin;
int g_readerPlugin = -1;
std::array<ReaderPluginEntries, kReaderPluginSlots> g_readerPluginSet{};
PluginPathRecord g_readerRecord;
int g_readerLineNo = 0;
int g_pluginPathColour = 0;
std::array<unsigned char, kPluginMoveDataSize> g_pluginMoveData{};

void GetFolderPart(const std::string& path, std::string& folder) {
    const auto pos = path.find_last_of("/\\");
    folder = pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

void EditorFollowLine(int editorKind, int line) {
    if (g_serviceHooks.editorFollowLine != nullptr) g_serviceHooks.editorFollowLine(editorKind, line);
}

void SyncGetName(char* machineName, int* supported) {
    if (g_serviceHooks.syncGetName != nullptr) g_serviceHooks.syncGetName(machineName, supported);
}

void EditorJumpToLine(int editorKind, int line, int flag) {
    if (g_serviceHooks.editorJumpToLine != nullptr) g_serviceHooks.editorJumpToLine(editorKind, line, flag);
}

void ResetInterferenceLogState() {
    if (g_serviceHooks.resetInterferenceLogState != nullptr) g_serviceHooks.resetInterferenceLogState();
}

const ReaderPluginEntries* ActiveReaderPlugin() {
    if (g_readerPlugin < 0 || g_readerPlugin >= kReaderPluginSlots) return nullptr;
    return &g_readerPluginSet[static_cast<std::size_t>(g_readerPlugin)];
}

float* g_pathPoints = nullptr;
std::uint8_t* g_pathPenFlags = nullptr;
int g_pathPointCount = 0;

void ResetNcServices() {
    g_ncPath.clear();
    g_interferenceState = 0;
    g_ncComEnabled = 1;
    g_ncComPlugin = NcComPluginEntries{};
    g_readerPlugin = -1;
    g_readerPluginSet = {};
    g_readerRecord = PluginPathRecord{};
    g_readerLineNo = 0;
    g_pluginPathColour = 0;
    g_pluginMoveData.fill(0);
    g_pathPointCount = 0;
}

}  // namespace kx
