/*
 * Tests named shared memory regions against the real POSIX objects behind them. Several regions in
 * one process play the creator, its partners and viewers, while direct shm_open calls inspect an
 * object or tamper with it. The order of the Close calls matters in most tests, because it decides
 * when the name disappears: with the creator by default, with the last holder under the lastUser
 * lifetime.
 */
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace kx::platform {
namespace {

// The process id keeps test runs at the same time apart, and the tag keeps the tests of one run
// from meeting each other's objects.
std::string TestName(const char* tag) {
    return std::string("KXSHM") + tag + std::to_string(::getpid());
}

TEST(SharedMemoryTest, NamesMayNotHoldSeparators) {
    EXPECT_TRUE(IsValidSharedMemoryName("KIRVEXDMF_TOP"));
    EXPECT_FALSE(IsValidSharedMemoryName(""));
    EXPECT_FALSE(IsValidSharedMemoryName("a/b"));
    EXPECT_FALSE(IsValidSharedMemoryName("Global\\KIRVEX"));
    EXPECT_FALSE(IsValidSharedMemoryName(std::string("a\nb")));
    EXPECT_FALSE(IsValidSharedMemoryName(std::string(kMaxSharedMemoryNameLength + 1, 'x')));
    const std::string object = SharedMemoryObjectName("X_TOP");
    // The effective user id is part of the object name, so the same region name used by two users
    // leads to two different objects.
    EXPECT_EQ(object, "/kirvex-" + std::to_string(::geteuid()) + "-X_TOP");

    SharedMemoryRegion r;
    EXPECT_EQ(r.CreateOrOpen("a/b", 8), SharedMemoryStatus::badName);
    EXPECT_EQ(r.OpenExisting("..\\b", 8), SharedMemoryStatus::badName);
}

TEST(SharedMemoryTest, CreatedOwnerOnlyWithTheExactSize) {
    const std::string name = TestName("a");
    SharedMemoryRegion r;
    ASSERT_EQ(r.CreateOrOpen(name, 1000), SharedMemoryStatus::ok);
    EXPECT_TRUE(r.created());
    EXPECT_EQ(r.size(), 1000u);
    // Byte 999 is the last of 1000: it shows that the mapping reaches the full size and that a new
    // area starts as zeros.
    EXPECT_EQ(static_cast<unsigned char*>(r.data())[999], 0);

    // Opened past the class, so that mode, size and owner come from the kernel and not from what
    // the region reports about itself.
    const int fd = ::shm_open(SharedMemoryObjectName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 1000);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // A second opener sees the same bytes; one asking for more than exists is refused.
    std::memcpy(r.data(), "grid", 4);
    SharedMemoryRegion other;
    ASSERT_EQ(other.OpenExisting(name, 1000), SharedMemoryStatus::ok);
    EXPECT_EQ(std::memcmp(other.data(), "grid", 4), 0);
    EXPECT_FALSE(other.created());
    SharedMemoryRegion greedy;
    // The size asked for is a minimum: 1001 bytes against an object of 1000 is refused, 500 is
    // accepted. CreateOrOpen does not enlarge an area that already has bytes in it.
    EXPECT_EQ(greedy.OpenExisting(name, 1001), SharedMemoryStatus::tooSmall);
    EXPECT_EQ(greedy.CreateOrOpen(name, 1001), SharedMemoryStatus::tooSmall);
    EXPECT_FALSE(greedy.isOpen());
    ASSERT_EQ(greedy.CreateOrOpen(name, 500), SharedMemoryStatus::ok);  // opened, not created
    EXPECT_FALSE(greedy.created());

    // Closing the creator takes the name away; the other views stay readable.
    r.Close();
    // Unlinking removes only the name; memory that is already mapped lives on until its last
    // mapping goes. A new opener therefore finds nothing while this view still reads "grid".
    EXPECT_EQ(std::memcmp(other.data(), "grid", 4), 0);
    SharedMemoryRegion late;
    EXPECT_EQ(late.OpenExisting(name, 4), SharedMemoryStatus::missing);
}

TEST(SharedMemoryTest, ObjectOpenToOthersIsRefused) {
    const std::string name = TestName("b");
    const std::string object = SharedMemoryObjectName(name);
    const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64), 0);
    // The size fits and the owner is the same user, so the mode alone causes the refusal. The
    // status notOwner thus also covers an object of our own that others may read.
    ASSERT_EQ(::fchmod(fd, 0644), 0);
    ::close(fd);
    SharedMemoryRegion r;
    EXPECT_EQ(r.CreateOrOpen(name, 64), SharedMemoryStatus::notOwner);
    EXPECT_EQ(r.OpenExisting(name, 64), SharedMemoryStatus::notOwner);
    ::shm_unlink(object.c_str());
}

TEST(SharedMemoryTest, MovedRegionKeepsItsMapping) {
    SharedMemoryRegion a;
    ASSERT_EQ(a.CreateOrOpen(TestName("c"), 16), SharedMemoryStatus::ok);
    void* p = a.data();
    // The move hands over the mapping at the same address together with the created flag. Pointers
    // taken from data() before the move stay usable as long as b holds the region.
    SharedMemoryRegion b(std::move(a));
    EXPECT_EQ(b.data(), p);
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(b.created());
}

TEST(SharedMemoryTest, LastUserRegionOutlivesItsCreatorWhilePartnersHoldIt) {
    const std::string name = TestName("d");
    constexpr auto kShared = SharedMemoryLifetime::lastUser;
    SharedMemoryRegion creator, partner, viewer, later;
    ASSERT_EQ(creator.CreateOrOpen(name, 9, kShared), SharedMemoryStatus::ok);
    ASSERT_TRUE(creator.created());
    ASSERT_EQ(partner.CreateOrOpen(name, 9, kShared), SharedMemoryStatus::ok);
    EXPECT_FALSE(partner.created());
    ASSERT_EQ(viewer.OpenExisting(name, 9, true, kShared), SharedMemoryStatus::ok);
    // A marker in the last byte. A region opened later that reads 2 here has met the old area,
    // since a new one would hold 0.
    static_cast<unsigned char*>(creator.data())[8] = 2;
    creator.Close();
    // The creator has gone; a partner that starts now still meets the same area.
    ASSERT_EQ(later.CreateOrOpen(name, 9, kShared), SharedMemoryStatus::ok);
    EXPECT_FALSE(later.created());
    EXPECT_EQ(static_cast<unsigned char*>(later.data())[8], 2);
    later.Close();
    partner.Close();
    SharedMemoryRegion probe;
    EXPECT_EQ(probe.OpenExisting(name, 9), SharedMemoryStatus::ok);  // the viewer still holds it
    probe.Close();
    viewer.Close();
    // The last holder took the name with it.
    EXPECT_EQ(probe.OpenExisting(name, 9), SharedMemoryStatus::missing);
}

TEST(SharedMemoryTest, AGuardedRegionCutShortByAnotherProcessIsLostNotFatal) {
    // Another program truncates the object to nothing while both regions are mapped: a read or
    // write of the guarded one finds zeros instead of raising SIGBUS, and it is no longer intact.
    const std::string name = TestName("e");
    constexpr auto kShared = SharedMemoryLifetime::lastUser;
    SharedMemoryRegion guarded;
    ASSERT_EQ(guarded.CreateOrOpen(name, 9, kShared), SharedMemoryStatus::ok);
    guarded.GuardAgainstTruncation();
    // Volatile makes each access reach the memory. Without it the compiler could answer the later
    // read of bytes[3] with the 7 it has just stored, and the truncation would go unnoticed.
    auto* bytes = static_cast<volatile unsigned char*>(guarded.data());
    bytes[3] = 7;
    EXPECT_TRUE(guarded.Intact());
    const int fd = ::shm_open(SharedMemoryObjectName(name).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ::close(fd);
    EXPECT_FALSE(guarded.Intact());  // measured before any access
    EXPECT_EQ(bytes[3], 0);
    // A write after the loss still lands and reads back as 2, so the bytes themselves do not tell
    // that the area is gone. Only Intact() does, and it stays false.
    bytes[8] = 2;
    EXPECT_EQ(bytes[8], 2);
    EXPECT_FALSE(guarded.Intact());
    guarded.Close();
    // Its last holder took the name: the next start creates the area anew.
    SharedMemoryRegion next;
    ASSERT_EQ(next.CreateOrOpen(name, 9, kShared), SharedMemoryStatus::ok);
    EXPECT_TRUE(next.created());
    EXPECT_TRUE(next.Intact());
}

TEST(SharedMemoryTest, AStaleEmptyAreaOfOursIsTakenOverAndOneOfOthersRefused) {
    // An empty object that nobody holds: what a holder killed after a truncation leaves behind.
    struct Case {
        const char* tag;
        mode_t mode;
        SharedMemoryStatus status;
    };
    const Case cases[] = {
        {"f", 0600, SharedMemoryStatus::ok},
        {"g", 0644, SharedMemoryStatus::notOwner},  // open to others: planted, never used
        {"h", 0660, SharedMemoryStatus::notOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string name = TestName(c.tag);
        const std::string object = SharedMemoryObjectName(name);
        const int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // fchmod is not subject to the umask, whereas 0660 passed to shm_open under a umask of 022
        // would come out as 0640. No ftruncate follows, so the object keeps its size of zero.
        ASSERT_EQ(::fchmod(fd, c.mode), 0);
        ::close(fd);
        SharedMemoryRegion r;
        EXPECT_EQ(r.CreateOrOpen(name, 9, SharedMemoryLifetime::lastUser), c.status);
        if (c.status == SharedMemoryStatus::ok) {
            // Taking over an empty object counts as creating it: the region sizes it from 0 to 9
            // bytes, finds zeros in it and reports created().
            EXPECT_TRUE(r.created());
            EXPECT_EQ(r.size(), 9u);
            EXPECT_EQ(static_cast<unsigned char*>(r.data())[8], 0);
            struct stat st {};
            const int check = ::shm_open(object.c_str(), O_RDONLY, 0);
            ASSERT_GE(check, 0);
            ASSERT_EQ(::fstat(check, &st), 0);
            ::close(check);
            EXPECT_EQ(st.st_size, 9);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            // A partner that starts now shares it.
            SharedMemoryRegion partner;
            ASSERT_EQ(partner.CreateOrOpen(name, 9, SharedMemoryLifetime::lastUser), SharedMemoryStatus::ok);
            EXPECT_FALSE(partner.created());
            static_cast<unsigned char*>(r.data())[4] = 3;
            EXPECT_EQ(static_cast<unsigned char*>(partner.data())[4], 3);
            partner.Close();
            r.Close();
            // The partner closed first, so r was the last holder and its Close removed the name.
            EXPECT_EQ(r.OpenExisting(name, 9), SharedMemoryStatus::missing);
        } else {
            // A refused region maps nothing. The object was made by the test, which therefore
            // unlinks it itself.
            EXPECT_FALSE(r.isOpen());
            ::shm_unlink(object.c_str());
        }
    }
}

}  // namespace
}  // namespace kx::platform
