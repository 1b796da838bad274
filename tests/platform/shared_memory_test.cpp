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
    EXPECT_EQ(static_cast<unsigned char*>(r.data())[999], 0);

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
    EXPECT_EQ(greedy.OpenExisting(name, 1001), SharedMemoryStatus::tooSmall);
    EXPECT_EQ(greedy.CreateOrOpen(name, 1001), SharedMemoryStatus::tooSmall);
    EXPECT_FALSE(greedy.isOpen());
    ASSERT_EQ(greedy.CreateOrOpen(name, 500), SharedMemoryStatus::ok);  // opened, not created
    EXPECT_FALSE(greedy.created());

    // Closing the creator takes the name away; the other views stay readable.
    r.Close();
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

}  // namespace
}  // namespace kx::platform
