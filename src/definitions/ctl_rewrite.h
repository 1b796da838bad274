#pragma once
// Writing the offset memories and the work offsets back into the controller definition file, so
// that the next read gives them again. Only the lines of the rewritten kind change; every other
// byte of the file stays. The file is replaced whole or not at all, its previous content is kept
// beside it with ".bak" appended, and its new time is recorded so that the reload of changed files
// does not take the program's own rewrite for an outside change.

namespace kx {

constexpr int CTL_REWRITE_D = 0;  // D radius memories
constexpr int CTL_REWRITE_H = 1;  // H length memories

// Rewrites the D (kind 0) or H (kind 1) memories 1..999 from g_dRadius / g_hLength and their wear.
// 1 when the file was replaced; 0 when it could not be read or written (reported with its path;
// the file is then as it was).
int RewriteCtlOffsetMemory(int kind);

// Rewrites the work offsets 1..200 of g_workOffsets (the external offset is never written).
// Results as above.
int RewriteCtlWorkOffsets();

}  // namespace kx
