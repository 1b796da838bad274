#pragma once
// Values the settings reader keeps or fills for the rest of the program: the tool display's state
// and the controller-link answer the tool and machine file readers use; what the command line
// already fixed (the settings then leave it alone); the values of the dialogs (offset, thinning,
// difference painting, block skip, editors); the load rotation and the output work file, set by
// the rotary dialog, the save dialog and the command line and used by the DMF reader, the STL
// import and the exports.

#include <cstddef>
#include <string>

#include "model/run_settings.h"
#include "model/view_settings.h"

namespace kx {

extern int g_shownTool;                // the tool shown by the tool display dialog
extern int g_toolView;                 // the picture state of that dialog (0, 1, 2)
extern int g_initialToolArg;           // the tool number given on the command line, 0 when none
extern int g_controllerLinkSupported;  // set by the controller-link plug-in after the machine NAME

// set by the command line (dialogs and integration), read by the settings reader.

extern std::string g_iniFileArg;  // settings file name, "kirvex.ini"
extern std::string g_ctcFileArg;  // colour file name
extern int g_ctcGiven;
extern int g_ttlGiven;  // the given paths are already in g_defFiles
extern int g_ctlGiven;
extern int g_mtlGiven;
extern int g_workFileGiven;
extern int g_workBoxGiven;
extern std::string g_basicModelPath;  // also the Basic Model the settings name
extern int g_basicModelGiven;         // a Basic Model file is fixed
extern int g_cmdWindowGiven;
extern int g_cmdWindowRect[4];  // x, y, height, width; also [Save] X, Y, HEIGHT, WIDE
extern int g_jobDiffPaint;      // difference painting asked: the DIFFERENCE keys are not read
extern int g_startPosGiven;     // CONTROL POINT is not read
extern int g_jobOffset;         // OFFSET VALUE is not read

// used by the workpiece edits (offset, thinning, difference painting), the NC line source (block
// skip, editor), the tool display and the settings reader.

extern float g_offsetValue;
extern int g_thinCount;  // at least 2
extern int g_thinXEdge;  // 1 = keep the last column
extern int g_thinYEdge;  // 1 = keep the last row

// DifferencePaintSettings.
extern int g_diffArea;  // 1 plus, -1 minus
extern double g_diffMargin;
extern int g_diffDirection;  // 0 height, 1 normal
extern int g_diffUsePen;
extern int g_diffPen;         // 1 to 7
extern int g_diffKeepColour;  // 0 keeps the cells' colour
extern double g_diffWidth;

// SOUND is a run setting (model/run_settings.h).
extern int g_toolDialogVisible;

// Block skip: switch 0 for a plain "/", 1-9 for "/1".."/9"; the CTL file sets them too.
extern int g_blockSkipSwitches[10];
extern int g_blockSkipAny;  // any switch on (g_blockSkipOn to the block-skip dialog)

// EditorSettings.
constexpr std::size_t kEditorTextSize = 256;
extern std::string g_editorProgram;
extern std::string g_editorOption;
extern int g_editorMacroNo;
extern std::string g_editorMacroName;
extern int g_editorSelectOpen;  // choose the file before opening it in the editor
extern int g_editorCloseEnd;    // close the editor at the end
extern std::string g_ttlEditorProgram;
extern std::string g_ctlEditorProgram;
extern std::string g_mtlEditorProgram;
extern std::string g_iniEditorProgram;
extern std::string g_defEditorProgram;
extern std::string g_cutDataViewer;  // the message-file editor (EXEC_MON_EDITOR)
extern int g_editorKind;             // 99 when the editor-link plug-in took the editor
extern int g_editorWindowOpen;
extern int g_editorCanJump;

// Editor-link plug-in entries (null when absent): each may rewrite the 256-byte text in place.
struct EditorPluginEntries {
    void (*execProgram)(char* text) = nullptr;  // KXEDITOREXECPROGRAM
    void (*execOption)(char* text) = nullptr;   // KXEDITOREXECOPTION
};
extern EditorPluginEntries g_editorPlugin;

// used by the DMF reader (rotated load), the STL import and the STL/VRML export; set by the rotary
// dialog, the save dialog and the command line.

extern int g_rotaryLoad;      // 1: rotate the next load
extern int g_rotaryAxis;      // 0 X, 1 Y, 2 (or any other value) Z
extern double g_rotaryAngle;  // degrees; set it with SetRotaryAngle
extern double g_rotarySin;    // sine and cosine of g_rotaryAngle
extern double g_rotaryCos;
extern double g_rotaryCentre[3];
extern int g_reverseLoad;             // 1: the next load is reversed (no STL outline then)
extern std::string g_outputWorkPath;  // the output work file of the exports and the save command

// Stores the angle with its sine and cosine.
void SetRotaryAngle(double degrees);

// Resets the values of the sections above (called by ResetServices).
void ResetSettingsServices();

}  // namespace kx
