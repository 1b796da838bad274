#pragma once

namespace kx {

// Puts every value of the NC interpreter back to its start-up default: the line source (files
// closed, index freed), the modal state, the current and saved moves, the errors and the plug-in
// tool flags. Tests call it in their fixtures.
void ResetNcSubsystem();

// Installs the interpreter's calls that the definitions make (the controller definition frees the
// subprogram state through it). Start-up calls it once; ResetNcSubsystem installs it too.
void InstallNcHooks();

}  // namespace kx
