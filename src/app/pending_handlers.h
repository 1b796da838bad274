#pragma once
// Handlers of the main window whose work is built elsewhere in the main window and run control:
// each is the entry the dispatch calls, with the arguments it needs. Until its work lands a
// handler does nothing (the commands table and the timers already reach it).

#include "platform/host.h"

namespace kx {

using platform::LParam;
using platform::WindowId;

// Timers.
void HandleJogTimer(WindowId window);               // jog repeat of the status panel
void HandleTurnTimer(WindowId window, bool light);  // keeps turning the view or the light
void HandleWheelSettleTimer(WindowId window);       // full redraw after a wheel series

// NC program (the selection, 32771 and 32772, is in nc_selection.h).
void WriteVerifyReportCommand(WindowId window, LParam lParam);  // 32773
void OpenNcInEditor(WindowId window);                           // 32813

// Workpiece (load, definition and save are in work_load.h and work_define_save.h).
void WorkEditCommand(WindowId window, unsigned id,
                     LParam lParam);  // 32895, 32826, 32827, 32788, 32817, 32896
void MarkingCommand(WindowId window, unsigned id,
                    LParam lParam);      // 32789, 32790, 32820, 32894, 32822, 32851, 32893, 32889
void PrintViewCommand(WindowId window);  // 32815
void RunModifierPlugin(WindowId window, int slot, LParam lParam);  // 32911 + slot

// Runs.
void StartFastRun(WindowId window, unsigned id, LParam lParam);      // 32881, 32882
void RunSimPluginCommand(WindowId window, int slot, LParam lParam);  // 32941 + slot

// Display and tools.
void RefreshToolImage(WindowId window);                   // the shared "tool image refresh" step
void RebuildShadeRamps();                                 // colour mode change
void DrawMarkerLinesCommand(WindowId window, bool show);  // 32828
void DrawStopModeButtons(WindowId window);                // stop mode commands
void RedrawButtonCell(WindowId window, int cell);         // a status panel button cell, raised
void ControlPointCommand(WindowId window);                // 154 after its dialog
void PointPathOutput(WindowId window);                    // 32793
void ToggleNcComPlugin(WindowId window);                  // 32931
void ChooseDefinitionFile(WindowId window, unsigned id);  // 32781 TTL, 32782 CTL, 32783 MTL
void PitchCommand(WindowId window);                       // 138 after its dialog
void DrawEditPointCells(WindowId window);                 // the picked-point cells of the panel
void SetModeCursor(WindowId window);                      // the cursor of the current mouse mode
// Sounds from memory (played asynchronously when sound is on) and stopping the one playing.
void PlaySoundFromMemory(const char* name);
void StopSound();

}  // namespace kx
