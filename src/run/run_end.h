#pragma once
// The end of a normal run, whatever ended it (end of program, NC error, abort key, interference
// or overload verdict, a partner's end): the run's resources are released, the control point is
// left where the user should see it, the final picture is drawn, the one alarm that sums up the
// run is chosen and shown (a box, or the run's log line in unattended runs), every output file is
// closed and the results the user asked to see are opened.

#include <string>

#include "platform/host.h"

namespace kx {

// The last unattended run failed without machining anything of its program: the program was
// missing, its start code never came or nothing followed it, or an NC error, the abort key or a
// partner ended it before its first move. The batch then saves no workpiece: an unmachined one
// must not stand in the output file as the result.
extern int g_runFailedUnmachined;
// The last automatic run ended aborted, on an NC error or without running its program, after
// machining or not: its workpiece is partial and the batch saves none.
extern int g_automaticRunFailed;

void FinishRun(platform::WindowId window);

// "Tool n is not defined in the tool file." in the language of the interface.
std::string UndefinedToolMessage(int tool);

// Closes "alarm.txt" (opening it for the user when the controller asks) and clears the pending
// radius-offset alarm.
void CloseAlarmLog(platform::WindowId window);
// Clears the interference kinds of the last event and closes the interference log.
void CloseInterferenceLog(platform::WindowId window);

// Closes the NC source of the run: the reader plug-in's close entry or the built-in stream.
void CloseRunNcSource();
// 1 when any of ARBOR CHECK, HEIGHT CHECK and CHIP-W CHECK is OUTPUT.
int AnyRequirementCheckIsOutput();

}  // namespace kx
