// The built program rewriting the user's own files: the settings file when the window closes and
// the controller file after the offset table, each kept as the user set it up (its mode, its link,
// its write protection); and a save killed half-way leaves no temporary file behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

const std::string kIni = "[Save]\nDISPLAY=0\n[Define]\nSOUND=OFF\n";
// What the window's close writes into it (the display state, the colour flags, the work box).
const std::string kIniAfter =
    "[Save]\nDISPLAY=0\nVIEW_P=0\nVIEW_T=0\nWORK COLOR=0\nTOOL COLOR=0\nLINE COLOR=0\nBACKGROUND=0\n"
    "[Define]\nSOUND=OFF\n"
    "[DMFdata]\nINITIAL SIZE=(0,0,0,100,100,30)\nINITIAL SIZE2=(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)\n";
const std::string kCtl = "NAME(MAX20) = TEST FANUC\nPRODUCT = FANUC\nUNIT = 1/1000\nMEMORY D01= 1.0\n";
// D01 set to 5 in the offset table: its line in the file's form, wear 0.
const std::string kCtlAfter =
    "NAME(MAX20) = TEST FANUC\nPRODUCT = FANUC\nUNIT = 1/1000\nMEMORY D01= 5.000000,0.000000\n";
// The offset table (D) with 5 in its first row, then the window closes.
const std::string kScript = "dialog ok v1=5\ncommand 32841\nclose\n";

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(FileRewriteE2eTest, TheSettingsAndControllerFilesKeepTheirModeLinkAndProtection) {
    struct Case {
        const char* name;
        mode_t mode;
        bool linked;  // kirvex.ini and vmc.ctl are links to files in conf/
        bool rewritten;
    };
    const Case cases[] = {
        {"owner only", 0600, false, true},
        {"read-only", 0444, false, false},
        {"linked", 0640, true, true},
        {"linked and read-only", 0444, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directory(dir.file("conf"));
        const std::string folder = c.linked ? dir.file("conf/") : dir.path();
        const std::string ini = dir.write(c.linked ? "conf/kirvex.ini" : "kirvex.ini", kIni);
        const std::string ctl = dir.write(c.linked ? "conf/vmc.ctl" : "vmc.ctl", kCtl);
        if (c.linked) {
            ASSERT_EQ(::symlink("conf/kirvex.ini", dir.file("kirvex.ini").c_str()), 0);
            ASSERT_EQ(::symlink("conf/vmc.ctl", dir.file("vmc.ctl").c_str()), 0);
        }
        ASSERT_EQ(::chmod(ini.c_str(), c.mode), 0);
        ASSERT_EQ(::chmod(ctl.c_str(), c.mode), 0);

        ASSERT_EQ(test::RunKirvex(dir, {"-C", "vmc.ctl"}, kScript), 0)
            << test::ReadFileBytes(dir.file("out.txt"));

        EXPECT_EQ(test::ReadFileBytes(ini), c.rewritten ? kIniAfter : kIni);
        EXPECT_EQ(test::ReadFileBytes(ctl), c.rewritten ? kCtlAfter : kCtl);
        EXPECT_EQ(ModeOf(ini), c.mode);
        EXPECT_EQ(ModeOf(ctl), c.mode);
        EXPECT_EQ(IsLink(dir.file("kirvex.ini")), c.linked);
        EXPECT_EQ(IsLink(dir.file("vmc.ctl")), c.linked);
        // The backup lies beside the file it keeps, with its mode; a protected file has none.
        if (c.rewritten) {
            EXPECT_EQ(test::ReadFileBytes(folder + "vmc.ctl.bak"), kCtl);
            EXPECT_EQ(ModeOf(folder + "vmc.ctl.bak"), c.mode);
        }
        std::vector<std::string> files = {"kirvex.ini", "vmc.ctl"};
        if (c.rewritten) files.push_back("vmc.ctl.bak");
        EXPECT_EQ(test::FolderNames(dir.file("conf")), c.linked ? files : std::vector<std::string>{});
        std::vector<std::string> here = {"conf", "kirvex.ini", "out.txt", "script.txt", "vmc.ctl"};
        if (c.rewritten && !c.linked) here.push_back("vmc.ctl.bak");
        std::sort(here.begin(), here.end());
        EXPECT_EQ(test::FolderNames(dir.path()), here);
    }
}

// Whether the running program holds the temporary file of a save of target open: a file without
// a name in target's folder (unnamed is then set), or one named after target.
bool WritesTemporaryOf(pid_t pid, const std::string& folder, const std::string& target, bool& unnamed) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(fds.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        char link[4096];
        const ssize_t n = ::readlink((fds + "/" + e->d_name).c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        const std::string t(link, static_cast<std::size_t>(n));
        if (t.rfind(folder, 0) != 0) continue;
        if (t.ends_with(" (deleted)")) unnamed = found = true;
        if (t.rfind(folder + target + ".", 0) == 0) found = true;
    }
    ::closedir(d);
    return found;
}

TEST(FileRewriteE2eTest, ASaveKilledHalfWayLeavesNoTemporaryFile) {
    test::TempDir dir;
    dir.write("kirvex.ini", "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n");
    dir.write("air.nc", "%\nO1\nG90 G00 X0 Y0 Z200.\nM30\n%\n");
    dir.write("out.dmf", "the old work");
    // A work of 25 million cells: a save of about a hundred megabytes, long enough to be caught.
    const pid_t pid =
        test::StartKirvex(dir, {"-D(500,500,50,0,0,0)", "-P(0.1,1)", "air.nc", "-X6", "-O", "out.dmf"});
    ASSERT_GT(pid, 0);
    bool caught = false, unnamed = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!caught && std::chrono::steady_clock::now() < limit) {
        caught = WritesTemporaryOf(pid, dir.path(), "out.dmf", unnamed);
        if (!caught) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    if (caught) ::kill(pid, SIGKILL);
    const int status = test::WaitKirvex(pid, 60000);
    ASSERT_TRUE(caught) << "the save ended before it could be caught; status " << status;
    EXPECT_EQ(status, -1000);  // killed
    const auto leftOver = [&dir] {
        std::vector<std::string> names = test::FolderNames(dir.path());
        names.erase(std::remove(names.begin(), names.end(), "kirvex.log"), names.end());
        return names;
    };
    const std::vector<std::string> clean = {"air.nc", "kirvex.ini", "out.dmf", "out.txt"};
    // The old work is whole. A file being written without a name is gone with the process.
    EXPECT_EQ(test::ReadFileBytes(dir.file("out.dmf")), "the old work");
    if (unnamed) {
        EXPECT_EQ(leftOver(), clean);
    }
    // Where the file system gives every file a name, the next save of the same file removes it.
    ASSERT_EQ(test::RunKirvex(dir, {"-D(10,10,5,0,0,0)", "-P(1,1)", "air.nc", "-X6", "-O", "out.dmf"}), 0)
        << test::ReadFileBytes(dir.file("out.txt"));
    EXPECT_EQ(leftOver(), clean);
    EXPECT_NE(test::ReadFileBytes(dir.file("out.dmf")), "the old work");
}

}  // namespace
}  // namespace kx
