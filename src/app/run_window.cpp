/*
 * Fills slots of g_runObserver with the main window's functions, so that the run reaches menus,
 * title, progress bar, log, alarms and drawing through the observer. The sound slots and the panel
 * cell slots are filled elsewhere, by InstallSoundServices and InstallStatusPanel.
 * InstallRunControlServices calls this early in WinMain, before the command line is parsed.
 */
#include "app/run_window.h"

#include "app/alarms.h"
#include "app/app_services.h"
#include "app/definition_refresh.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/output_files.h"
#include "app/progress.h"
#include "app/startup.h"
#include "app/title.h"
#include "run/run_observer.h"

namespace kx {

void InstallRunObserver() {
    RunObserver& o = g_runObserver;
    o.enableMenusOnResume = EnableMenusOnResume;
    o.greyMenusWhilePaused = GreyMenusWhilePaused;
    // The lambda gives the slot a call with the window alone and drops whatever UpdateMainTitle
    // returns.
    o.updateMainTitle = [](platform::WindowId window) { UpdateMainTitle(window); };
    o.startRunProgress = StartRunProgress;
    o.updateRunProgress = UpdateRunProgress;
    o.endRunProgress = EndRunProgress;
    o.openLog = OpenLog;
    o.logLineOpen = LogLineOpen;
    o.writeLog = WriteLog;
    o.writeLogText = WriteLogText;
    o.writeLogEvent = WriteLogEvent;
    o.showAlarm = [](platform::WindowId window, int logFlag, const std::string& ncPath, int code) {
        ShowAlarm(window, logFlag, ncPath, code);
    };
    o.showAlarmText = ShowAlarmText;
    o.showNcMissing = ShowNcMissing;
    o.showBox = ShowBox;
    o.beginWindowDraw = BeginWindowDraw;
    o.endWindowDraw = EndWindowDraw;
    o.setDragCursor = SetDragCursor;
    o.endMouseDrag = EndMouseDrag;
    o.runDeferredDefinitionCheck = RunDeferredDefinitionCheck;
    o.noteRunEnd = NoteRunEnd;
    o.shellOpen = [](const std::string& target) { services::ShellOpen(target); };
}

}  // namespace kx
