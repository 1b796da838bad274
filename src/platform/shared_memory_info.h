#pragma once
// Facts about a named shared-memory region without mapping it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kx::platform {

// The size in bytes of the region of that name (see shared_memory.h for the naming), or nothing
// when there is none or it cannot be examined.
std::optional<std::size_t> SharedMemoryRegionSize(std::string_view name);

}  // namespace kx::platform
