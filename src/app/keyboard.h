#pragma once
// The main window's single-key commands: view presets and steps, zoom and centring, picture and
// clipboard copies, undo, the Basic Model difference lines, tool image jumps, the definition and
// settings files in their editors, the run keys, and GO and the abort of a paused run. Letters,
// digits and signs are matched by the character the keyboard layout gives for the key.

#include <string>

#include "platform/host.h"

namespace kx {

extern int g_ctrlDown;  // Ctrl is held (the zoom drag of the rotate mode)
extern int g_bandMode;  // the rubber-band zoom is armed
extern platform::Rect g_bandRectScreen;
// Whether the Basic Model difference lines stay on (permanent display) is the settings' and the
// menu's g_differenceMode: the key and the menu share that one state.
extern int g_basicDiffResult;  // the last difference painting's result (1-4 a mismatch)

platform::LResult HandleKeyDown(platform::WindowId window, platform::WParam key, platform::LParam lParam);
platform::LResult HandleKeyUp(platform::WindowId window, platform::WParam key, platform::LParam lParam);

// Before the view is copied out: when the last full picture was thinned (and not a mesh), the
// user may have it redrawn at full precision first.
void OfferDetailRedraw(platform::WindowId window);

// The picture of the view (the back buffer's view rectangle with the tool image and the axis
// icon) written to a new private temporary file; answers its path, empty when it could not be
// written.
std::string SaveViewToTemporaryPng();
// Removes that folder with its picture (at the program's end).
void RemoveTemporaryPictures();

// F1 and the help command: the help file opened with its program, or a box that says why not
// (the file is not there; no program opens it), with the path as caption.
void OpenHelpFile(platform::WindowId window);

// The boxes of keys that have nothing to start or show.
constexpr const char* kHelpMissingEn = "The help file does not exist.";
constexpr const char* kHelpMissingJa = "ヘルプファイルが存在しません";
constexpr const char* kNothingOpensEn = "No program is set up to open this file.";
constexpr const char* kNothingOpensJa = "このファイルを開くプログラムがありません";
constexpr const char* kPictureNotWrittenEn = "The picture could not be written.";
constexpr const char* kPictureNotWrittenJa = "画像を書き込めません";
constexpr const char* kSelfNotStartedEn = "KIRVEX could not be started again.";
constexpr const char* kSelfNotStartedJa = "KIRVEXを起動できません";

// Installs the key handling into the main window's seam.
void InstallKeyboard();
void ResetKeyboard();

}  // namespace kx
