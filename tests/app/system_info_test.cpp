// Naming the Windows version from its facts, and the Linux facts the program runs on.

#include <gtest/gtest.h>

#include <thread>

#include "app/system_info.h"
#include "platform/headless/headless_backend.h"
#include "platform/system_facts.h"
#include "support/test_support.h"

namespace kx {
namespace {

// Starts from a default VersionFacts and sets just the two reported numbers, so each case below
// spells out only where it departs from the defaults.
VersionFacts Nt(int major, int minor) {
    VersionFacts f;
    f.major = major;
    f.minor = minor;
    return f;
}

TEST(SystemInfo, WindowsVersionsGetTheirCodeAndName) {
    struct Case {
        const char* what;
        VersionFacts facts;
        int code;
        int build;
        const char* name;
    };
    // The reported version stays 6.2 while the true one says 10, and the expected name follows the
    // true one: build 19041 gives "10 Ver2004".
    VersionFacts win10 = Nt(6, 2);
    win10.trueVersion = true;
    win10.trueMajor = 10;
    win10.trueBuild = 19041;
    VersionFacts win10Wow = win10;
    win10Wow.wow64 = true;
    VersionFacts win10Later = win10;
    win10Later.trueBuild = 19043;
    // The records are copied from one another, so their order matters: server2019 takes the true
    // version 10 from win10, and server2016 takes productType 3 from server2019. A field added to
    // win10 later in the list would not reach them.
    VersionFacts server2019 = win10;
    server2019.trueBuild = 17763;
    server2019.productType = 3;
    VersionFacts server2016 = server2019;
    server2016.trueBuild = 14393;
    VersionFacts win10Plain = Nt(6, 4);  // the true version is not available
    VersionFacts xp = Nt(5, 1);
    xp.serviceText = "Service Pack 3";
    VersionFacts xpS2 = xp;
    // This key puts "_S2" between the name and the service pack, while the XP key adds nothing on
    // 5.1. On 5.0 the XP key does show, as "2000_XP".
    xpS2.updateKey2003 = true;
    VersionFacts xpXp = xp;
    xpXp.updateKeyXp = true;
    VersionFacts xpHome = Nt(5, 1);
    // With this suite bit the 5.1 record is expected as XP Home, code 24, instead of XP Pro, code
    // 25.
    xpHome.suiteMask = 0x200;
    VersionFacts w2000 = Nt(5, 0);
    w2000.updateKey2000 = true;
    VersionFacts w2000Xp = Nt(5, 0);
    w2000Xp.updateKeyXp = true;
    VersionFacts win7x64 = Nt(6, 1);
    win7x64.buildBits = 64;
    win7x64.wow64 = true;  // never marked in a 64-bit build
    VersionFacts osr2 = Nt(4, 0);
    osr2.nt = false;
    osr2.serviceText = " b";
    VersionFacts noRecord = Nt(6, 1);
    // Without the extended record even 6.1 gets no name: code and build are written as 0 and the
    // name is left as the caller had it.
    noRecord.extendedVersion = false;
    const Case cases[] = {
        {"10 2004 under WOW64", win10Wow, 175, 19041, "10 Ver2004[WOW64]"},
        {"10 2004", win10, 75, 19041, "10 Ver2004"},
        {"10 of an unnamed build", win10Later, 75, 19043, "10 Build19043"},
        {"10 without the true version", win10Plain, 75, 0, "10"},
        {"Server 2019", server2019, 76, 17763, "Server 2019"},
        {"Server 2016", server2016, 71, 14393, "Server 2016"},
        {"XP Pro SP3", xp, 25, 0, "XP Pro(SP3)"},
        {"XP Pro SP3, Server 2003 key", xpS2, 25, 0, "XP Pro_S2(SP3)"},
        {"XP Pro SP3, XP key", xpXp, 25, 0, "XP Pro(SP3)"},
        {"XP Home", xpHome, 24, 0, "XP Home"},
        {"2000, 2000 key", w2000, 23, 0, "2000"},
        {"2000, XP key", w2000Xp, 23, 0, "2000_XP"},
        {"7 in a 64-bit build", win7x64, 250, 0, "7"},
        {"95 OSR2", osr2, 11, 0, "95 OSR2"},
        {"NT 6.1 without the version record", noRecord, 0, 0, "before"},
    };
    for (const Case& c : cases) {
        // The starting values cannot be mistaken for results. Code and build must be overwritten
        // in every case, even with 0, and "before" must survive in the last one.
        int code = -1;
        int build = -1;
        std::string name = "before";
        DescribeWindows(c.facts, code, build, name);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(build, c.build) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }
}

TEST(SystemInfo, LinuxNameFromOsReleaseAndKernelCutOnACharacterBoundary) {
    const std::string debian = test::ReadFileBytes(test::FixturePath("system/os-release"));
    EXPECT_EQ(platform::SystemName(debian, "Linux", "6.1.0-18-amd64", 64),
              "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
    // Neither text here has a PRETTY_NAME: NAME and VERSION are joined, quoted or not, and an
    // empty text falls back to the system name passed as the second argument.
    EXPECT_EQ(platform::SystemName("NAME='Arch'\nVERSION=rolling\n", "Linux", "6.7", 64), "Arch rolling 6.7");
    EXPECT_EQ(platform::SystemName("", "Linux", "5.15.0", 64), "Linux 5.15.0");
    // 30 two-byte characters and a kernel release: 61 bytes of name, then the cut at 64 bytes must
    // not split the "é" that would straddle it.
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += "\xC3\xA9";
    const std::string cut =
        platform::SystemName("PRETTY_NAME=\"" + accents + "\"\n", "Linux", "\xC3\xA9\xC3\xA9\xC3\xA9", 64);
    // 60 bytes of accents, a blank and one whole character make 63. A second character would end
    // at byte 65, so it is dropped whole and the limit is not quite reached.
    EXPECT_EQ(cut, accents + " \xC3\xA9");
    EXPECT_EQ(cut.size(), 63u);
    // On this machine: code 0, build 0, a name from the real files.
    g_osName.clear();
    DescribeSystem();
    EXPECT_FALSE(g_osName.empty());
    EXPECT_LE(g_osName.size(), kOsNameBytes);
    EXPECT_EQ(g_windowsBuild, 0);
    ResetSystemInfo();
}

TEST(SystemInfo, TheGOptionPinsOnlyAProcessorThatExistsOnAMachineWithMoreThanOne) {
    struct Case {
        int ideal, count, pinned;
    };
    // A processor is pinned only if its index lies from 0 to count - 1 and count is above 1. {4,
    // 4} is just past the end, and {0, 1} has a valid index but nothing to choose from.
    const Case cases[] = {{3, 2, -1}, {1, 4, 1}, {0, 4, 0}, {-1, 4, -1}, {0, 1, -1}, {4, 4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(IdealProcessorToPin(c.ideal, c.count), c.pinned) << c.ideal << " of " << c.count;
    // The binding itself, on a thread of its own so that the test's thread keeps its processors.
    int after = 0;
    bool pinned = false;
    std::thread t([&] {
        pinned = platform::PinCurrentThreadToProcessor(0);
        after = platform::CurrentThreadProcessorCount();
    });
    // The lambda writes both locals by reference, so the join has to come before they are read.
    t.join();
    EXPECT_TRUE(pinned);
    EXPECT_EQ(after, 1);
    EXPECT_GE(platform::AffinityProcessorCount(), 1);
}

TEST(SystemInfo, MemoryFiguresAboveFourGibibytesAreNotCapped) {
    // 48 GiB of memory, 40 GiB available, 8 GiB of swap of which 6 GiB free: in bytes each is
    // beyond what 32 bits hold.
    const std::string meminfo = test::ReadFileBytes(test::FixturePath("system/meminfo"));
    platform::MemoryFacts m;
    ASSERT_TRUE(platform::ParseMeminfo(meminfo, m));
    // The figures are in units of 1024 bytes: 48 * 1048576 = 50331648.
    EXPECT_EQ(m.totalPhysicalKb, 50331648u);
    EXPECT_EQ(m.freePhysicalKb, 41943040u);
    EXPECT_EQ(m.totalSwapKb, 8388608u);
    EXPECT_EQ(m.freeSwapKb, 6291456u);
    // An old kernel without MemAvailable: the free figure; no swap lines: no swap.
    ASSERT_TRUE(platform::ParseMeminfo("MemTotal: 8000000 kB\nMemFree: 7000000 kB\n", m));
    EXPECT_EQ(m.freePhysicalKb, 7000000u);
    // m still holds the swap figures of the first parse, so the 0 also shows that a missing line
    // does not leave an old value behind.
    EXPECT_EQ(m.totalSwapKb, 0u);
    // MemTotal is the one line these texts cannot do without: if it is absent or has no number,
    // the parse fails instead of falling back.
    EXPECT_FALSE(platform::ParseMeminfo("MemFree: 10 kB\n", m));
    EXPECT_FALSE(platform::ParseMeminfo("MemTotal: lots\n", m));
    // 128 TiB of address space, 6 GiB of it used.
    platform::SetAddressSpace(137438953472ull, "Name:\tkirvex\nVmSize:\t 6291456 kB\n", m);
    EXPECT_EQ(m.totalAddressKb, 137438953472ull);
    // The total is 2^37 units of 1024 bytes. The VmSize figure is found after another line and
    // behind a tab and a blank, then subtracted.
    EXPECT_EQ(m.freeAddressKb, 137438953472ull - 6291456ull);
    double figures[6] = {};
    GetMemoryStatusKb(figures);
    // These figures come from the running machine, so only their relations can be checked.
    EXPECT_GT(figures[0], 0.0);
    EXPECT_GE(figures[0], figures[1]);
    EXPECT_GE(figures[4], figures[5]);
}

TEST(SystemInfo, CompositionOnlyForTheVersionsThatHaveIt) {
    struct Case {
        int code, capable;
    };
    // The capable codes do not form one interval: 99 is in, 125 is out, 175 and 250 are in again,
    // 300 is out.
    const Case cases[] = {{0, 0}, {25, 0}, {40, 1}, {99, 1}, {125, 0}, {175, 1}, {250, 1}, {300, 0}};
    for (const Case& c : cases) {
        int capable = -1;
        int composition = -1;
        DetectDesktopComposition(c.code, capable, composition);
        EXPECT_EQ(capable, c.capable) << c.code;
        EXPECT_EQ(composition, 0) << c.code;
    }
}

TEST(SystemInfo, OtherTopLevelWindowsAreCountedShownOrNot) {
    platform::HeadlessBackend backend;
    platform::ResetHost();
    platform::SetHostBackend(&backend);
    ASSERT_TRUE(platform::RegisterWindowClass(
        {"KXCOUNT", [](platform::WindowId w, unsigned m, platform::WParam wp, platform::LParam lp) {
             return platform::DefWindowProc(w, m, wp, lp);
         }}));
    platform::CreateParams top;
    top.className = "KXCOUNT";
    const platform::WindowId own = platform::CreateWindow(top);
    const platform::WindowId shown = platform::CreateWindow(top);
    platform::CreateWindow(top);  // never shown
    platform::ShowWindow(shown, platform::SW_SHOW);
    platform::CreateParams child = top;
    child.parent = own;
    // A parent together with WS_CHILD makes a child window; the parent alone, as in the record
    // below, makes an owned one.
    child.style = platform::WS_CHILD;
    platform::CreateWindow(child);
    platform::CreateParams owned = top;
    owned.parent = own;  // a dialog the window owns is a top-level window of its own
    platform::CreateWindow(owned);
    // Five windows exist. The one passed in and its child do not count, which leaves the shown,
    // the never shown and the owned window.
    EXPECT_EQ(CountTopLevelWindows(own), 3);
    platform::ResetHost();
    // The back end is a local object, so its pointer is withdrawn before it goes out of scope.
    platform::SetHostBackend(nullptr);
}

}  // namespace
}  // namespace kx
