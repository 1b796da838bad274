#pragma once
// State the two table dialogs (offset memories, work coordinates) share.

namespace kx {

// "Modify CTL-File": OK writes a changed table back into the controller definition file. On at
// start-up, kept while the program runs, never saved.
extern int g_modifyCtlFile;

void ResetTableDialogs();

}  // namespace kx
