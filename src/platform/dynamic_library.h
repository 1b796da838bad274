#pragma once
// Shared libraries loaded by absolute path only: the system's search order (the current folder,
// LD_LIBRARY_PATH) never decides which code runs in the program.

#include <string>

namespace kx::platform {

// Why the file at path may not be loaded, or "" when it may: it must be a regular file owned by
// the user or by root, and neither the file nor its folder may be writable by group or others.
std::string UntrustedLibraryReason(const std::string& path);

// Loads the library at an absolute path; null with error set when it cannot be loaded.
void* OpenLibrary(const std::string& absolutePath, std::string& error);
// The address of an exported name, or null.
void* FindLibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace kx::platform
