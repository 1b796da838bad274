#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

namespace {

// A file or folder that someone else could change would let them run code in the program.
std::string OwnershipReason(const struct stat& st, const std::string& what) {
    if (st.st_uid != ::getuid() && st.st_uid != 0) return what + " belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return what + " is writable by others";
    return {};
}

}  // namespace

std::string UntrustedLibraryReason(const std::string& path) {
    if (path.empty() || path.front() != '/') return "the path is not absolute";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "the file does not exist";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    std::string reason = OwnershipReason(st, "the file");
    if (!reason.empty()) return reason;
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return "its folder cannot be examined";
    // A sticky folder such as /tmp still lets everyone add files beside it.
    return OwnershipReason(dir, "its folder");
}

void* OpenLibrary(const std::string& absolutePath, std::string& error) {
    error.clear();
    if (absolutePath.empty() || absolutePath.front() != '/') {
        error = "the path is not absolute";
        return nullptr;
    }
    ::dlerror();
    void* library = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : "it cannot be loaded";
    }
    return library;
}

void* FindLibrarySymbol(void* library, const char* name) {
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
    if (library != nullptr) ::dlclose(library);
}

}  // namespace kx::platform
