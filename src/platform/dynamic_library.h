#pragma once
// Shared libraries loaded by absolute path only: the system's search order (the current folder,
// LD_LIBRARY_PATH) never decides which code runs in the program.

#include <string>

namespace kx::platform {

// Why a folder may not give the program code, or "" when it may: it must be a folder owned by
// the user or by root that neither group nor others can write.
std::string UntrustedFolderReason(const std::string& folder);

// Loads the library that path names when its real file may be loaded: links are resolved, and
// the real file must be a regular file owned by the user or by root in a real folder of the same
// owners, neither of them writable by group or others. The file that was checked is the file that
// is loaded: it is opened once and loaded through that open descriptor, so no link, rename or
// swap after the check changes what runs. Null otherwise, with refusal set to why the file may not
// be loaded (nothing of it ran) or error to why the system could not load it.
void* OpenTrustedLibrary(const std::string& path, std::string& refusal, std::string& error);
// The address of an exported name, or null.
void* FindLibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace kx::platform
