#pragma once
// The block loop of a normal run: per block the keys, the periodic redraw, the stop requests, the
// partner instances, the stop test, the next move from the interpreter, tool changes, G92 blocks
// and the real moves handed to the move stepper. It returns when the run pauses (the window
// procedure then returns to the message loop) or after the end of the run.

#include "platform/host.h"

namespace kx {

// How far a normal run got into its program: cleared at its fresh start, kept over pauses and
// read at its end, which tells a program that ran from one that never did.
struct ProgramReach {
    int startLine = 0;        // main-program line where the run met the start code, 0 when it did not
    int blockAfterStart = 0;  // a line that is not blank was read after that start code
    int realMove = 0;         // a real move was made
};
extern ProgramReach g_programReach;

void RunBlockLoop(platform::WindowId window);

// The whole picture rebuilt at once: lattice, shaded model, copy of the view to the window.
void RebuildWholePicture();

// Tool changes: 1 when the tool file defines tool n.
bool ToolDefined(int n);
// Changes the cutting tool to n (the block loop's tool change).
void ChangeToTool(platform::WindowId window, int n, bool wait2);

}  // namespace kx
