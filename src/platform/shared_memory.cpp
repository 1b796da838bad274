#include "platform/shared_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>

namespace kx::platform {
namespace {

// Closes a descriptor when it goes out of scope.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

// The object must be a plain one of ours that nobody else may open.
bool OwnedPrivately(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// True while object still names the very object open on fd.
bool NameStillNames(int fd, const std::string& object) {
    const int check = ::shm_open(object.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (check < 0) return false;
    struct stat mine {}, named {};
    const bool same = ::fstat(fd, &mine) == 0 && ::fstat(check, &named) == 0 && mine.st_dev == named.st_dev &&
                      mine.st_ino == named.st_ino;
    ::close(check);
    return same;
}

// Rounds of open-or-create before giving up: a round is lost only when another holder removes
// the name, or is still sizing a region it just created, at that very moment.
constexpr int kOpenRounds = 64;

// The mapped ranges that a SIGBUS may hit without ending the program, page-rounded.
struct GuardedRange {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<int> lost{0};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free, "the SIGBUS handler reads these");
GuardedRange s_guarded[kMaxGuardedRegions];
struct sigaction s_previousBusAction {};
bool s_busHandlerInstalled = false;

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardedRange& g : s_guarded) {
        const std::uintptr_t begin = g.begin.load(), end = g.end.load();
        if (begin == 0 || address < begin || address >= end) continue;
        // Another process cut the object short: private zero pages take the place of the pages
        // it no longer backs, and the access that faulted is made again and succeeds. The raw
        // call, since a library's mmap need not be safe in a signal handler.
        const long mapped = ::syscall(SYS_mmap, begin, end - begin, PROT_READ | PROT_WRITE,
                                      MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != -1) {
            g.lost.store(1);
            return;
        }
        break;
    }
    // Not one of ours: what would have happened without this handler.
    const struct sigaction& before = s_previousBusAction;
    if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
        before.sa_sigaction(signal, info, context);
        return;
    }
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
        return;
    }
    // The default action: the access faults again on return and ends the program.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGBUS, &standard, nullptr);
}

}  // namespace

bool IsValidSharedMemoryName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSharedMemoryNameLength) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

std::string SharedMemoryObjectName(std::string_view name) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "/kirvex-%u-", static_cast<unsigned>(::geteuid()));
    std::string out(prefix);
    out.append(name);
    return out;
}

SharedMemoryRegion::~SharedMemoryRegion() {
    Close();
}

SharedMemoryRegion::SharedMemoryRegion(SharedMemoryRegion&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guard_(std::exchange(other.guard_, -1)),
      created_(std::exchange(other.created_, false)),
      holdFd_(std::exchange(other.holdFd_, -1)),
      objectName_(std::move(other.objectName_)) {}

SharedMemoryRegion& SharedMemoryRegion::operator=(SharedMemoryRegion&& other) noexcept {
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guard_ = std::exchange(other.guard_, -1);
        created_ = std::exchange(other.created_, false);
        holdFd_ = std::exchange(other.holdFd_, -1);
        objectName_ = std::move(other.objectName_);
    }
    return *this;
}

SharedMemoryStatus SharedMemoryRegion::Map(int fd, std::size_t size, bool writable) {
    const int prot = writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void* p = ::mmap(nullptr, size, prot, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return SharedMemoryStatus::failed;
    data_ = p;
    size_ = size;
    return SharedMemoryStatus::ok;
}

bool SharedMemoryRegion::HoldName(int& fd, const std::string& object) {
    // A holder that closes removes the name only when it can take the lock exclusively, so a
    // shared lock held here keeps the name; the check after it catches a name removed between
    // the open and the lock.
    while (::flock(fd, LOCK_SH) != 0) {
        if (errno != EINTR) return false;
    }
    if (!NameStillNames(fd, object)) return false;
    holdFd_ = std::exchange(fd, -1);
    return true;
}

SharedMemoryStatus SharedMemoryRegion::CreateOrOpen(std::string_view name, std::size_t size,
                                                    SharedMemoryLifetime lifetime) {
    Close();
    if (!IsValidSharedMemoryName(name)) return SharedMemoryStatus::badName;
    if (size == 0 || size > static_cast<std::size_t>(PTRDIFF_MAX)) return SharedMemoryStatus::failed;
    const std::string object = SharedMemoryObjectName(name);
    const bool shared = lifetime == SharedMemoryLifetime::lastUser;

    // More rounds: a region that vanishes between the failed create and the open is created anew.
    for (int attempt = 0; attempt < kOpenRounds; ++attempt) {
        FdGuard guard;
        guard.fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (guard.fd >= 0) {
            if (shared) {
                // The lock before the size: an empty object that nobody holds is then one left
                // behind by a holder that was killed, never one still being made.
                if (!HoldName(guard.fd, object)) continue;
                objectName_ = object;
                created_ = true;
                if (::ftruncate(holdFd_, static_cast<off_t>(size)) != 0) {
                    Close();
                    return SharedMemoryStatus::failed;
                }
                const SharedMemoryStatus st = Map(holdFd_, size, true);
                if (st != SharedMemoryStatus::ok) Close();
                return st;
            }
            // Ours: give it its size, or take the name away again.
            if (::ftruncate(guard.fd, static_cast<off_t>(size)) != 0) {
                ::shm_unlink(object.c_str());
                return SharedMemoryStatus::failed;
            }
            const SharedMemoryStatus st = Map(guard.fd, size, true);
            if (st != SharedMemoryStatus::ok) {
                ::shm_unlink(object.c_str());
                return st;
            }
            created_ = true;
            objectName_ = object;
            return SharedMemoryStatus::ok;
        }
        if (errno != EEXIST) return SharedMemoryStatus::failed;

        // Someone holds a region of this name: open it, provided it is ours alone and big enough.
        guard.fd = ::shm_open(object.c_str(), O_RDWR | O_NOFOLLOW, 0);
        if (guard.fd < 0) {
            if (errno == ENOENT) continue;
            return SharedMemoryStatus::failed;
        }
        struct stat st {};
        if (::fstat(guard.fd, &st) != 0) return SharedMemoryStatus::failed;
        if (!OwnedPrivately(st)) return SharedMemoryStatus::notOwner;
        if (shared && st.st_size == 0) {
            // Its creator holds the lock until it has given it its size. An empty object that
            // nobody holds was left behind (a holder killed after another process cut it short):
            // it is ours, so it is taken over instead of blocking every start until removed.
            if (::flock(guard.fd, LOCK_EX | LOCK_NB) == 0) {
                if (NameStillNames(guard.fd, object) &&
                    ::ftruncate(guard.fd, static_cast<off_t>(size)) == 0 &&
                    Map(guard.fd, size, true) == SharedMemoryStatus::ok) {
                    // From the sole holder to one of many.
                    while (::flock(guard.fd, LOCK_SH) != 0 && errno == EINTR) {
                    }
                    holdFd_ = std::exchange(guard.fd, -1);
                    objectName_ = object;
                    created_ = true;
                    return SharedMemoryStatus::ok;
                }
                ::flock(guard.fd, LOCK_UN);
            }
            std::this_thread::yield();
            continue;
        }
        if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) < size)
            return SharedMemoryStatus::tooSmall;
        const SharedMemoryStatus result = Map(guard.fd, size, true);
        if (result != SharedMemoryStatus::ok) return result;
        if (shared && !HoldName(guard.fd, object)) {
            Close();
            continue;
        }
        objectName_ = object;
        return result;
    }
    return SharedMemoryStatus::failed;
}

SharedMemoryStatus SharedMemoryRegion::OpenExisting(std::string_view name, std::size_t size, bool writable,
                                                    SharedMemoryLifetime lifetime) {
    Close();
    if (!IsValidSharedMemoryName(name)) return SharedMemoryStatus::badName;
    if (size == 0 || size > static_cast<std::size_t>(PTRDIFF_MAX)) return SharedMemoryStatus::failed;
    const std::string object = SharedMemoryObjectName(name);
    for (int attempt = 0; attempt < kOpenRounds; ++attempt) {
        FdGuard guard;
        guard.fd = ::shm_open(object.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW, 0);
        if (guard.fd < 0) return errno == ENOENT ? SharedMemoryStatus::missing : SharedMemoryStatus::failed;
        struct stat st {};
        if (::fstat(guard.fd, &st) != 0) return SharedMemoryStatus::failed;
        if (!OwnedPrivately(st)) return SharedMemoryStatus::notOwner;
        if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) < size)
            return SharedMemoryStatus::tooSmall;
        const SharedMemoryStatus result = Map(guard.fd, size, writable);
        if (result != SharedMemoryStatus::ok) return result;
        if (lifetime == SharedMemoryLifetime::lastUser && !HoldName(guard.fd, object)) {
            Close();
            continue;
        }
        objectName_ = object;
        return result;
    }
    return SharedMemoryStatus::missing;
}

void SharedMemoryRegion::GuardAgainstTruncation() {
    if (data_ == nullptr || guard_ >= 0) return;
    if (!s_busHandlerInstalled) {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        if (::sigaction(SIGBUS, &action, &s_previousBusAction) != 0) return;
        s_busHandlerInstalled = true;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const std::uintptr_t end = begin + (size_ + pageSize - 1) / pageSize * pageSize;
    for (int i = 0; i < kMaxGuardedRegions; ++i) {
        GuardedRange& g = s_guarded[i];
        if (g.begin.load() != 0) continue;
        g.lost.store(0);
        g.end.store(end);
        g.begin.store(begin);
        guard_ = i;
        return;
    }
}

bool SharedMemoryRegion::Intact() const {
    if (data_ == nullptr) return false;
    if (guard_ >= 0 && s_guarded[guard_].lost.load() != 0) return false;
    if (holdFd_ >= 0) {
        struct stat st {};
        if (::fstat(holdFd_, &st) != 0 || st.st_size < 0 || static_cast<std::size_t>(st.st_size) < size_)
            return false;
    }
    return true;
}

void SharedMemoryRegion::Close() {
    if (guard_ >= 0) {
        GuardedRange& g = s_guarded[guard_];
        g.begin.store(0);
        g.end.store(0);
        g.lost.store(0);
        guard_ = -1;
    }
    if (data_ != nullptr) ::munmap(data_, size_);
    if (holdFd_ >= 0) {
        // The last holder is the one that gets the lock to itself.
        if (::flock(holdFd_, LOCK_EX | LOCK_NB) == 0 && !objectName_.empty() &&
            NameStillNames(holdFd_, objectName_))
            ::shm_unlink(objectName_.c_str());
        ::close(holdFd_);
        holdFd_ = -1;
    } else if (created_ && !objectName_.empty()) {
        ::shm_unlink(objectName_.c_str());
    }
    data_ = nullptr;
    size_ = 0;
    created_ = false;
    objectName_.clear();
}

}  // namespace kx::platform
