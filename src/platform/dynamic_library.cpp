#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kx::platform {

namespace {

// A file or folder that someone else could change would let them run code in the program.
std::string OwnershipReason(const struct stat& st, const std::string& what) {
    if (st.st_uid != ::getuid() && st.st_uid != 0) return what + " belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return what + " is writable by others";
    return {};
}

// The descriptors the loaded libraries came through. The system knows a library by the name it
// was loaded under, "/proc/self/fd/N": that descriptor stays open while the library is in memory,
// so that N cannot name another file that a later load would then mistake for this library.
struct LoadedLibrary {
    void* handle = nullptr;
    std::vector<int> fds;  // the first is the name the system knows the library by
    int references = 0;
};
std::vector<LoadedLibrary> g_loaded;

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

std::string UntrustedFolderReason(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "the folder does not exist";
    return OwnershipReason(st, "the folder");
}

void* OpenTrustedLibrary(const std::string& path, std::string& refusal, std::string& error) {
    refusal.clear();
    error.clear();
    if (path.empty() || path.front() != '/') {
        refusal = "the path is not absolute";
        return nullptr;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        refusal = "the file does not exist";
        return nullptr;
    }
    const std::string real(resolved);
    std::free(resolved);
    const std::size_t slash = real.find_last_of('/');
    const std::string folder = real.substr(0, slash + 1);
    const std::string name = real.substr(slash + 1);
    // A link is judged by where it leads: name the real places in the refusal.
    const bool linked = real != path;
    const std::string fileWords = linked ? "its real file " + real : "the file";
    const std::string folderWords = linked ? "the real folder " + folder : "its folder";

    // The folder and the file are examined through descriptors, and the file is loaded through
    // its own: what was checked is what runs.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat dir {};
    if (dirFd < 0 || ::fstat(dirFd, &dir) != 0) {
        if (dirFd >= 0) ::close(dirFd);
        refusal = folderWords + " cannot be examined";
        return nullptr;
    }
    // A sticky folder such as /tmp still lets everyone add files beside it.
    refusal = OwnershipReason(dir, folderWords);
    const int fd =
        refusal.empty() ? ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    ::close(dirFd);
    if (!refusal.empty()) return nullptr;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        refusal = fileWords + " cannot be opened";
        return nullptr;
    }
    if (!S_ISREG(st.st_mode))
        refusal = fileWords + " is not a regular file";
    else
        refusal = OwnershipReason(st, fileWords);
    if (!refusal.empty()) {
        ::close(fd);
        return nullptr;
    }

    ::dlerror();
    void* library = ::dlopen(DescriptorPath(fd).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = ::dlerror();
        error = text != nullptr ? text : "it cannot be loaded";
        ::close(fd);
        return nullptr;
    }
    auto it = std::find_if(g_loaded.begin(), g_loaded.end(),
                           [&](const LoadedLibrary& l) { return l.handle == library; });
    if (it == g_loaded.end()) it = g_loaded.insert(g_loaded.end(), LoadedLibrary{library, {}, 0});
    it->fds.push_back(fd);
    ++it->references;
    return library;
}

void* FindLibrarySymbol(void* library, const char* name) {
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
    if (library == nullptr) return;
    ::dlclose(library);
    auto it = std::find_if(g_loaded.begin(), g_loaded.end(),
                           [&](const LoadedLibrary& l) { return l.handle == library; });
    if (it == g_loaded.end() || --it->references > 0) return;
    // A library the system keeps in memory after the last close (one that asked to stay) keeps its
    // name, and so its descriptors.
    if (void* still = ::dlopen(DescriptorPath(it->fds.front()).c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(still);
        return;
    }
    for (int fd : it->fds) ::close(fd);
    g_loaded.erase(it);
}

}  // namespace kx::platform
