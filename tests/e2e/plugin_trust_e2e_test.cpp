// The built program and where it takes code from: a library is judged by its real file and real
// folder whatever links lead there, the settings' plug-in folder is judged by what it really is,
// and the settings file the command line names decides that folder. The library used here leaves
// a marker file from its constructor, so "no marker" means none of its code ran.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

std::string MarkerLibrary() {
    return test::BuildFolder() + "/plugin_cases/marker/kxread.so";
}

// A folder of its own for libraries, with the mode given, holding a copy of the marker library.
struct LibraryFolder {
    test::TempDir dir;
    explicit LibraryFolder(mode_t mode, bool withLibrary = true) {
        if (withLibrary) std::filesystem::copy_file(MarkerLibrary(), dir.file("kxread.so"));
        ::chmod(dir.path().c_str(), mode);
    }
    ~LibraryFolder() { ::chmod(dir.path().c_str(), 0700); }
};

struct MarkerJob {
    JobFolder f;
    std::string marker() const { return f.dir.file("marker.txt"); }
    bool markerLeft() const { return std::filesystem::exists(marker()); }
    void Settings(const std::string& name, const std::string& folder) const {
        f.dir.write(name, std::string(kSettings) + "[Plugin]\nFOLDER=" + folder + "\n");
    }
    int Run(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = extra;
        for (const std::string& a : BoxJob("slot.nc", "out.dmf")) args.push_back(a);
        return test::RunKirvex(f.dir, args, "", {"KX_PLUGIN_MARKER=" + marker()});
    }
    int LogLinesWith(const std::string& text) const {
        const std::string log = f.log();
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

TEST(PluginTrustE2eTest, ALinkIntoAFolderOthersCanWriteLoadsNothingOfTheLibrary) {
    LibraryFolder open(0777);
    LibraryFolder trusted(0755, false);
    // In the trusted folder, a link to the library in the open one.
    ASSERT_EQ(::symlink(open.dir.file("kxread.so").c_str(), trusted.dir.file("kxread.so").c_str()), 0);
    MarkerJob job;
    job.Settings("kirvex.ini", trusted.dir.path());
    ASSERT_EQ(job.Run(), 0) << job.f.out() << job.f.log();
    EXPECT_FALSE(job.markerLeft());
    // One line names the library and where it really lies.
    EXPECT_EQ(job.LogLinesWith("Plug-in " + trusted.dir.file("kxread.so") + ": not loaded: the real folder " +
                               open.dir.path() + " is writable by others"),
              1)
        << job.f.log();

    // The same library copied into the trusted folder runs: the marker shows it.
    std::filesystem::remove(trusted.dir.file("kxread.so"));
    std::filesystem::copy_file(MarkerLibrary(), trusted.dir.file("kxread.so"));
    MarkerJob control;
    control.Settings("kirvex.ini", trusted.dir.path());
    ASSERT_EQ(control.Run(), 0) << control.f.out() << control.f.log();
    EXPECT_TRUE(control.markerLeft());
}

TEST(PluginTrustE2eTest, TheSettingsFolderIsJudgedByWhatItReallyIs) {
    LibraryFolder open(0777);
    struct Case {
        const char* name;
        std::string folder;  // "" : the job's own folder, "@nc": the NC program's folder
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"the current folder through /proc", "/proc/self/cwd", "it is the current folder"},
        {"the current folder by name", "", "it is the current folder"},
        {"the current folder with a dot", "@dot", "it is the current folder"},
        {"the NC program's folder", "@nc", "it is the folder of the NC program"},
        {"a folder others can write", open.dir.path(), "the folder is writable by others"},
        {"a relative name", "progs", "it is not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerJob job;
        std::filesystem::copy_file(MarkerLibrary(), job.f.dir.file("kxread.so"));
        std::filesystem::create_directory(job.f.dir.file("progs"));
        std::filesystem::copy_file(MarkerLibrary(), job.f.dir.file("progs/kxread.so"));
        std::filesystem::copy_file(job.f.dir.file("slot.nc"), job.f.dir.file("progs/slot.nc"));
        std::string folder = c.folder;
        if (folder.empty()) folder = job.f.dir.path();
        if (folder == "@dot") folder = job.f.dir.path() + "progs/..";
        if (folder == "@nc") folder = job.f.dir.path() + "progs/";
        job.Settings("kirvex.ini", folder);
        std::vector<std::string> args = BoxJob("progs/slot.nc", "out.dmf");
        ASSERT_EQ(test::RunKirvex(job.f.dir, args, "", {"KX_PLUGIN_MARKER=" + job.marker()}), 0)
            << job.f.out();
        EXPECT_FALSE(job.markerLeft());
        EXPECT_EQ(job.LogLinesWith("Plug-in folder " + folder + ": not used: " + c.reason), 1) << job.f.log();
    }
}

TEST(PluginTrustE2eTest, TheSettingsFileOfTheCommandLineNamesTheFolder) {
    LibraryFolder withLibrary(0755);
    LibraryFolder empty(0755, false);
    struct Case {
        const char* name;
        std::string here, named;  // FOLDER of ./kirvex.ini and of other.ini ("-": no key)
        bool giveI, loaded;
    };
    const std::vector<Case> cases = {
        {"-I names the folder", empty.dir.path(), withLibrary.dir.path(), true, true},
        {"-I has no folder: ./kirvex.ini does not count", withLibrary.dir.path(), "-", true, false},
        {"-I names an empty folder", withLibrary.dir.path(), empty.dir.path(), true, false},
        {"without -I ./kirvex.ini counts", withLibrary.dir.path(), empty.dir.path(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkerJob job;
        job.Settings("kirvex.ini", c.here);
        if (c.named == "-")
            job.f.dir.write("other.ini", kSettings);
        else
            job.Settings("other.ini", c.named);
        const std::vector<std::string> extra =
            c.giveI ? std::vector<std::string>{"-I", "other.ini"} : std::vector<std::string>{};
        ASSERT_EQ(job.Run(extra), 0) << job.f.out() << job.f.log();
        EXPECT_EQ(job.markerLeft(), c.loaded);
    }
}

}  // namespace
}  // namespace kx
