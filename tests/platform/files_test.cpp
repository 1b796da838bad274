#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/test_support.h"

namespace kx::platform {
namespace {

TEST(PathsTest, SplitsAtBothSeparators) {
    EXPECT_EQ(FolderPart("C:\\nc\\part.nc"), "C:/nc/");
    EXPECT_EQ(FolderPart("a/b\\c.nc"), "a/b/");
    EXPECT_EQ(FolderPart("c.nc"), "");
    EXPECT_EQ(FileNamePart("a\\b/c.nc"), "c.nc");
    EXPECT_EQ(JoinPaths("a\\b", "c.nc"), "a/b/c.nc");
    EXPECT_EQ(JoinPaths("a/b/", "c.nc"), "a/b/c.nc");
    EXPECT_EQ(JoinPaths("a", "/abs/c.nc"), "/abs/c.nc");
}

TEST(PathsTest, PlainFileNames) {
    EXPECT_TRUE(IsPlainFileName("stop1.sig"));
    EXPECT_FALSE(IsPlainFileName(""));
    EXPECT_FALSE(IsPlainFileName("."));
    EXPECT_FALSE(IsPlainFileName(".."));
    EXPECT_FALSE(IsPlainFileName("../x"));
    EXPECT_FALSE(IsPlainFileName("a\\b"));
    EXPECT_FALSE(IsPlainFileName("/etc/passwd"));
}

TEST(FilesTest, CaseInsensitiveLookupFindsTheFileOnDisk) {
    test::TempDir dir;
    dir.write("Tools.TTL", "x");
    EXPECT_EQ(ResolveCaseInsensitive(dir.file("Tools.TTL")), dir.file("Tools.TTL"));
    EXPECT_EQ(ResolveCaseInsensitive(dir.file("tools.ttl")), dir.file("Tools.TTL"));
    EXPECT_FALSE(ResolveCaseInsensitive(dir.file("other.ttl")).has_value());
}

TEST(FilesTest, SafeWriterReplacesOnlyOnCommit) {
    test::TempDir dir;
    const std::string target = dir.write("work.dmf", "old");
    {
        SafeFileWriter w;
        ASSERT_TRUE(w.Open(target));
        w.Write("new contents");
        // Not committed: the old file stays and the temporary goes away.
    }
    EXPECT_EQ(test::ReadFileBytes(target), "old");
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(target));
    w.Printf("%s %d", "new", 7);
    EXPECT_EQ(w.Commit(), WriteStatus::ok);
    EXPECT_EQ(test::ReadFileBytes(target), "new 7");
    // Only the target is left in the folder.
    int count = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++count;
    EXPECT_EQ(count, 1);
}

TEST(FilesTest, SafeWriterFailsWhenTheFolderIsMissing) {
    SafeFileWriter w;
    EXPECT_FALSE(w.Open("/nonexistent-folder/x.dmf"));
    EXPECT_EQ(w.Commit(), WriteStatus::failed);
}

TEST(FilesTest, LastWriteTimeAndSize) {
    test::TempDir dir;
    const std::string p = dir.write("a.ctl", "12345");
    EXPECT_EQ(FileSize(p), 5u);
    EXPECT_TRUE(LastWriteTime(p).has_value());
    EXPECT_FALSE(LastWriteTime(dir.file("missing")).has_value());
    EXPECT_TRUE(RemoveFile(p));
    EXPECT_TRUE(RemoveFile(p));  // already gone counts as removed
}

TEST(FilesTest, OnlyARegularFileOfItsSizeIsOpenedForReading) {
    struct Case {
        const char* name;
        std::function<std::string(test::TempDir&)> make;  // answers the path to read
        std::uint64_t maxBytes;
        ReadRefusal expected;       // by ReadRegularFile, and by the open unless atOpen says otherwise
        const char* content;        // what ReadRegularFile answers
        bool opensDespite = false;  // the open succeeds although reading it whole is refused
    };
    const std::vector<Case> cases = {
        {"a file within its limit", [](test::TempDir& d) { return d.write("a.txt", "12345"); }, 5,
         ReadRefusal::none, "12345"},
        {"a file of one byte more", [](test::TempDir& d) { return d.write("a.txt", "12345"); }, 4,
         ReadRefusal::tooLarge, ""},
        {"a link to a file",
         [](test::TempDir& d) {
             d.write("a.txt", "abc");
             EXPECT_EQ(::symlink(d.file("a.txt").c_str(), d.file("l.txt").c_str()), 0);
             return d.file("l.txt");
         },
         kNoReadLimit, ReadRefusal::none, "abc"},
        {"nothing of that name", [](test::TempDir& d) { return d.file("none.txt"); }, kNoReadLimit,
         ReadRefusal::missing, ""},
        {"a link to nothing",
         [](test::TempDir& d) {
             EXPECT_EQ(::symlink(d.file("gone").c_str(), d.file("l.txt").c_str()), 0);
             return d.file("l.txt");
         },
         kNoReadLimit, ReadRefusal::missing, ""},
        {"a path through a file", [](test::TempDir& d) { return d.write("a.txt", "x") + "/b.txt"; },
         kNoReadLimit, ReadRefusal::missing, ""},
        {"a folder", [](test::TempDir& d) { return d.path(); }, kNoReadLimit, ReadRefusal::notRegular, ""},
        // Nobody writes to the pipe: a blocking open would wait for ever.
        {"a pipe",
         [](test::TempDir& d) {
             EXPECT_EQ(::mkfifo(d.file("p").c_str(), 0600), 0);
             return d.file("p");
         },
         kNoReadLimit, ReadRefusal::notRegular, ""},
        // A device that never ends.
        {"a link to /dev/zero",
         [](test::TempDir& d) {
             EXPECT_EQ(::symlink("/dev/zero", d.file("z.wav").c_str()), 0);
             return d.file("z.wav");
         },
         kNoReadLimit, ReadRefusal::notRegular, ""},
        // A system file reports no size and is held to the limit by what is read.
        {"/proc/self/status beyond a limit", [](test::TempDir&) { return std::string("/proc/self/status"); },
         10, ReadRefusal::tooLarge, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = c.make(dir);
        const ReadRefusal atOpen = c.opensDespite ? ReadRefusal::none : c.expected;
        EXPECT_EQ(ProbeRegularFile(path, c.maxBytes), atOpen);
        std::string bytes = "left over";
        EXPECT_EQ(ReadRegularFile(path, bytes, c.maxBytes), c.expected);
        EXPECT_EQ(bytes, c.content);
        ReadRefusal why = ReadRefusal::none;
        std::FILE* f = OpenRegularFile(path, &why, c.maxBytes);
        EXPECT_EQ(f != nullptr, atOpen == ReadRefusal::none);
        if (f != nullptr) {
            EXPECT_EQ(why, ReadRefusal::none);
            // The stream reads as any other: the descriptor is back in blocking mode.
            EXPECT_EQ(::fcntl(::fileno(f), F_GETFL) & O_NONBLOCK, 0);
            std::fclose(f);
        } else {
            EXPECT_EQ(why, atOpen);
        }
    }
}

TEST(FilesTest, AFileOpenedForReadingAndWritingTakesWrites) {
    test::TempDir dir;
    const std::string path = dir.write("a.dmf", "abc");
    std::FILE* f = OpenRegularFile(path, nullptr, kNoReadLimit, "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fputs("X", f), 1);
    std::fclose(f);
    EXPECT_EQ(test::ReadFileBytes(path), "Xbc");
    EXPECT_EQ(OpenRegularFile(dir.path(), nullptr, kNoReadLimit, "r+b"), nullptr);
}

}  // namespace
}  // namespace kx::platform
