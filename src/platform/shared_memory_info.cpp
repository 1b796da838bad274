/*
 * Opens the named object read-only and reports the size fstat gives, mapping nothing; a bad name,
 * a failed open or a failed fstat each come back as nullopt.
 */
#include "platform/shared_memory_info.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/shared_memory.h"

namespace kx::platform {

std::optional<std::size_t> SharedMemoryRegionSize(std::string_view name) {
    if (!IsValidSharedMemoryName(name)) return std::nullopt;
    const std::string object = SharedMemoryObjectName(name);
    const int fd = ::shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
    ::close(fd);
    // The descriptor is already closed here, so neither way out leaks it.
    if (!ok) return std::nullopt;
    return static_cast<std::size_t>(st.st_size);
}

}  // namespace kx::platform
