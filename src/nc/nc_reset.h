#pragma once

namespace kx {

// Puts every value of the NC interpreter back to its start-up default: the line source (files
// closed, index freed), the modal state, the current and saved moves, the errors and the plug-in
// tool flags. Tests call it in their fixtures.
void ResetNcSubsystem();

}  // namespace kx
