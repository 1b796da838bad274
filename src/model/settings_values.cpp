/*
 * Defines the start-up values of the settings globals and the function that puts them back. The
 * globals are plain shared state with no locking or change notice, so a reader sees whatever was
 * last stored. ResetSettingsServices repeats each initialiser by hand: a default changed in one
 * place must be changed in the other, or a reset program differs from a freshly started one. The
 * rotation angle is the exception to plain assignment, since its sine and cosine have to be stored
 * with it.
 */
#include "model/settings_values.h"

#include <cmath>

namespace kx {

int g_shownTool = 1;
int g_toolView = 0;
int g_initialToolArg = 0;
int g_controllerLinkSupported = 0;

int g_rotaryLoad = 0;
int g_rotaryAxis = 0;
double g_rotaryAngle = 0.0;
double g_rotarySin = 0.0;
// Cosine 1 with sine 0 matches the angle 0, so a rotation applied before any SetRotaryAngle call
// leaves points where they are.
double g_rotaryCos = 1.0;
double g_rotaryCentre[3] = {0, 0, 0};
int g_reverseLoad = 0;
std::string g_outputWorkPath;

void SetRotaryAngle(double degrees) {
    g_rotaryAngle = degrees;
    // Quarter turns get exact values, so that a turned grid keeps its extents to the bit.
    const double quarters = degrees / 90.0;
    // Fractional quarters, non-finite angles and counts of 1e9 or more fall through to the library
    // sine and cosine below.
    if (std::isfinite(quarters) && quarters == std::floor(quarters) && std::fabs(quarters) < 1e9) {
        static constexpr double sines[4] = {0.0, 1.0, 0.0, -1.0};
        // Brings the quarter count into 0 to 3 for negative angles too: -90 degrees gives -1, then
        // 3, so the sine is -1 and the cosine, read one quarter further on, is sines[0] = 0.
        const int q = static_cast<int>(std::fmod(std::fmod(quarters, 4.0) + 4.0, 4.0));
        g_rotarySin = sines[q];
        g_rotaryCos = sines[(q + 1) % 4];
        return;
    }
    const double radians = degrees * (3.14159265358979323846 / 180.0);
    g_rotarySin = std::sin(radians);
    g_rotaryCos = std::cos(radians);
}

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
    g_shownTool = 1;
    g_toolView = 0;
    g_initialToolArg = 0;
    g_controllerLinkSupported = 0;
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
    // A fresh struct has null entries, so the plug-in functions have to be installed again after a
    // reset.
    g_editorPlugin = EditorPluginEntries{};
    g_rotaryLoad = 0;
    g_rotaryAxis = 0;
    // Goes through the setter so that angle, sine and cosine return to 0, 0 and 1 together.
    SetRotaryAngle(0.0);
    for (double& c : g_rotaryCentre) c = 0.0;
    g_reverseLoad = 0;
    g_outputWorkPath.clear();
}

}  // namespace kx
