#pragma once
// What Linux tells about the machine: the system's name, the processors the process may use,
// the memory figures, and pinning the calling thread to one processor. The readers of files take
// the text as a parameter so that fixture files stand in for /proc and /etc.

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::platform {

// "PRETTY_NAME" of an os-release text (or NAME and VERSION), unquoted; empty when it has none.
std::string OsReleaseName(std::string_view osRelease);
// The system's short name: the os-release name and the kernel release, or the kernel's name and
// release without an os-release; cut to maxBytes on a UTF-8 character boundary.
std::string SystemName(std::string_view osRelease, std::string_view kernelName,
                       std::string_view kernelRelease, std::size_t maxBytes);
// The same from /etc/os-release (or /usr/lib/os-release) and uname.
std::string ReadSystemName(std::size_t maxBytes);

// Processors in the calling process's CPU affinity; at least 1.
int AffinityProcessorCount();
// Binds the calling thread to the n-th processor of the process's affinity (from 0); false when
// there is no such processor or the system refused. The processors the thread had before are
// kept for the threads it starts later (UseProcessProcessors).
bool PinCurrentThreadToProcessor(int n);
// Gives the calling thread the processors the process had before a thread was bound to one: a
// thread inherits the binding of the thread that started it, and only that one was meant. Nothing
// happens while no thread was bound.
void UseProcessProcessors();
// The processors the calling thread may run on.
int CurrentThreadProcessorCount();

// Memory figures in KB, each a full 64-bit count.
struct MemoryFacts {
    std::uint64_t totalPhysicalKb = 0;
    std::uint64_t freePhysicalKb = 0;
    std::uint64_t totalSwapKb = 0;
    std::uint64_t freeSwapKb = 0;
    std::uint64_t totalAddressKb = 0;
    std::uint64_t freeAddressKb = 0;
};
// Fills the physical and swap figures from a /proc/meminfo text ("MemTotal", "MemAvailable" or
// else "MemFree", "SwapTotal", "SwapFree"); false when MemTotal is missing or a figure is unreadable.
bool ParseMeminfo(std::string_view text, MemoryFacts& facts);
// The address-space figures: the limit (the address-space rlimit, or the user address space when
// unlimited) and what the process's size leaves of it ("VmSize" of a /proc/self/status text).
void SetAddressSpace(std::uint64_t limitKb, std::string_view selfStatus, MemoryFacts& facts);
// Everything from /proc and getrlimit; zeros where a source cannot be read.
MemoryFacts ReadMemoryFacts();

}  // namespace kx::platform
