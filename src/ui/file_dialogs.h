#pragma once
// File dialogs and the small path operations that the dialogs, the command line and dropped files
// share.

#include <string>
#include <string_view>

namespace kx {

// ---- path operations ---------------------------------------------------------------------------

// The folder of a path: everything before its last separator ("\" or "/"), without it; "" for a
// path without a separator.
std::string DirectoryPart(std::string_view path);

// A shortcut target holds at most 260 characters.
constexpr std::size_t kShortcutTargetMax = 260;

// Replaces path, which names a shortcut, by the shortcut's target. On this system a shortcut is a
// symbolic link; a relative target is taken from the link's folder. Returns 1 on success; 0 (path
// unchanged) when path is not a link, cannot be read, or its target is longer than 260 characters.
int ResolveShortcut(std::string& path);

}  // namespace kx
