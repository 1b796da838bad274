#pragma once
// Named shared memory: regions that other processes of the same user can open by name (the
// workpiece grid in share mode). Backed by POSIX shared memory objects, readable and writable by
// the owner only. Region names are the program's own names (for example "KIRVEXDMF_TOP"); the
// system object carries a per-user prefix so that two users never meet each other's regions, and
// a name may not contain a path separator.

#include <cstddef>
#include <string>
#include <string_view>

namespace kx::platform {

// Regions that GuardAgainstTruncation can watch at one time.
constexpr int kMaxGuardedRegions = 8;

// Longest region name accepted (the system object name adds the prefix).
constexpr std::size_t kMaxSharedMemoryNameLength = 200;

// True for a name a region may carry: not empty, at most kMaxSharedMemoryNameLength bytes, no
// "/" or "\" and no control characters.
bool IsValidSharedMemoryName(std::string_view name);

// The system object name of a region: "/kirvex-<uid>-" followed by the name. Another program
// that wants to read a region opens this name with shm_open.
std::string SharedMemoryObjectName(std::string_view name);

enum class SharedMemoryStatus {
    ok,
    badName,   // the name fails IsValidSharedMemoryName
    missing,   // OpenExisting: no region of that name
    tooSmall,  // the region exists and holds fewer bytes than asked for
    notOwner,  // the object exists but belongs to another user or is open to others
    failed,    // the system refused to create, size or map it
};

// Who removes a region's name. Processes that still have the region mapped keep their view
// either way; the name decides whether a process that comes later meets the same region.
enum class SharedMemoryLifetime {
    creator,   // the object that created the region removes the name when it closes
    lastUser,  // every holder keeps the name alive (a shared lock on the object); the last one to
               // close removes it, whether it created the region or not
};

// One mapped region. Closing it unmaps it, and removes the name as its lifetime says.
class SharedMemoryRegion {
  public:
    SharedMemoryRegion() = default;
    ~SharedMemoryRegion();
    SharedMemoryRegion(const SharedMemoryRegion&) = delete;
    SharedMemoryRegion& operator=(const SharedMemoryRegion&) = delete;
    SharedMemoryRegion(SharedMemoryRegion&& other) noexcept;
    SharedMemoryRegion& operator=(SharedMemoryRegion&& other) noexcept;

    // Creates the region with exactly size bytes (zero-filled), read-write; when a region of
    // that name exists already (another process holds it) it is opened instead, and fails with
    // tooSmall when it holds fewer than size bytes. Maps size bytes read-write. A region that
    // this object held before is closed first.
    SharedMemoryStatus CreateOrOpen(std::string_view name, std::size_t size,
                                    SharedMemoryLifetime lifetime = SharedMemoryLifetime::creator);

    // Opens a region that exists, as another process does to read the grid; fails with missing
    // or tooSmall. Maps size bytes, read-only unless writable. With lastUser the region's name
    // stays while this object holds it (see SharedMemoryLifetime).
    SharedMemoryStatus OpenExisting(std::string_view name, std::size_t size, bool writable = false,
                                    SharedMemoryLifetime lifetime = SharedMemoryLifetime::creator);

    void Close();

    // Lets the region survive another process cutting its object short (ftruncate) while it is
    // mapped: an access beyond the object's new end would raise SIGBUS and end the program. With
    // the guard, such an access finds zeros in private memory put in the region's place, and the
    // region counts as lost from then on. At most kMaxGuardedRegions regions at a time.
    void GuardAgainstTruncation();
    // False once the region has been cut short by another process: the guard caught an access,
    // or the object holds fewer bytes than were mapped (a lastUser region, whose descriptor stays
    // open, is measured).
    bool Intact() const;

    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool isOpen() const { return data_ != nullptr; }
    // True when this object created the region (and so removes its name on Close).
    bool created() const { return created_; }

  private:
    SharedMemoryStatus Map(int fd, std::size_t size, bool writable);
    // lastUser: takes the shared lock on fd and keeps fd open; false when the name no longer
    // names that object (its last user removed it meanwhile), so the caller starts again.
    bool HoldName(int& fd, const std::string& object);

    void* data_ = nullptr;
    std::size_t size_ = 0;
    int guard_ = -1;  // the region's entry among the guarded ones
    bool created_ = false;
    int holdFd_ = -1;  // lastUser: the descriptor that carries the shared lock
    std::string objectName_;
};

}  // namespace kx::platform
