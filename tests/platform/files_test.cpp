#include "platform/files.h"

#include <gtest/gtest.h>
#include <filesystem>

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

}  // namespace
}  // namespace kx::platform
