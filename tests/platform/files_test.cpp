/*
 * Checks path splitting, lookup without regard to case, replacing a file by way of a temporary,
 * and the guarded opening of files for reading, against real files in a folder made for each test.
 * The writer tests share one pattern: put an old file in place, write through the writer, then
 * compare bytes, mode and folder contents with what was there before. Contents change only after a
 * successful commit. The tables of cases run each row in a new folder, so one row's links and
 * modes cannot affect the next.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/test_support.h"

namespace kx::platform {
namespace {

// Both separators come out as forward slashes, and a folder part keeps its last one, so
// "C:\nc\part.nc" gives "C:/nc/". JoinPaths adds a slash only where one is lacking, and an
// absolute second path replaces the first altogether.
TEST(PathsTest, SplitsAtBothSeparators) {
    EXPECT_EQ(FolderPart("C:\\nc\\part.nc"), "C:/nc/");
    EXPECT_EQ(FolderPart("a/b\\c.nc"), "a/b/");
    EXPECT_EQ(FolderPart("c.nc"), "");
    EXPECT_EQ(FileNamePart("a\\b/c.nc"), "c.nc");
    EXPECT_EQ(JoinPaths("a\\b", "c.nc"), "a/b/c.nc");
    EXPECT_EQ(JoinPaths("a/b/", "c.nc"), "a/b/c.nc");
    EXPECT_EQ(JoinPaths("a", "/abs/c.nc"), "/abs/c.nc");
}

// A plain name stays inside the folder it is joined to: empty names, the two dot names and names
// with either separator are refused.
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
    // The answer carries the spelling on disk, not the one asked for, so it can be opened on a
    // file system that tells case apart.
    EXPECT_EQ(ResolveCaseInsensitive(dir.file("tools.ttl")), dir.file("Tools.TTL"));
    EXPECT_FALSE(ResolveCaseInsensitive(dir.file("other.ttl")).has_value());
}

TEST(FilesTest, SafeWriterReplacesOnlyOnCommit) {
    test::TempDir dir;
    const std::string target = dir.write("work.dmf", "old");
    {
        // The inner scope ends the writer's life without a commit, so its destructor has to
        // discard what was written.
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
    // A temporary left behind by either writer would make the count 2.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++count;
    EXPECT_EQ(count, 1);
}

// A leftover counts as the target's own when its name is the target, ".kxtmp." and six characters.
// Of the files set up here just work.dmf.kxtmp.AbC123 goes: Empty0 has no contents, Live01 is
// locked, toolong1 has eight characters, and the rest have other names.
TEST(FilesTest, SafeWriterRemovesOnlyTheTemporaryFilesOfDeadWritersOfTheSameTarget) {
    test::TempDir dir;
    const std::string target = dir.write("work.dmf", "old");
    dir.write("work.dmf.kxtmp.AbC123", "left by a writer that was killed");
    dir.write("work.dmf.kxtmp.Empty0", "");
    dir.write("work.dmf.backup", "the user's own");
    dir.write("work.dmf.kxtmp.toolong1", "not of the pattern");
    dir.write("other.dmf.kxtmp.AbC123", "another target's");
    // A writer still at work holds a lock on its file.
    const std::string live = dir.write("work.dmf.kxtmp.Live01", "being written");
    const int fd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so the writer is kept out by it even
    // though both are in the same process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    SafeFileWriter w;
    ASSERT_TRUE(w.Open(target));
    w.Write("new");
    // The file being written has no name yet: a kill now leaves nothing.
    EXPECT_EQ(test::FolderNames(dir.path()),
              (std::vector<std::string>{"other.dmf.kxtmp.AbC123", "work.dmf", "work.dmf.backup",
                                        "work.dmf.kxtmp.Empty0", "work.dmf.kxtmp.Live01",
                                        "work.dmf.kxtmp.toolong1"}));
    EXPECT_EQ(w.Commit(), WriteStatus::ok);
    ::close(fd);
    EXPECT_EQ(test::ReadFileBytes(target), "new");
    // The commit replaced work.dmf and added no name: the same six files are there as before it.
    EXPECT_EQ(test::FolderNames(dir.path()).size(), 6u);
}

// Each row saves through the name work.dmf, which is the file itself or a link. The save must
// reach the real file, keep its mode, and leave the link a link. A protected file keeps its old
// contents.
TEST(FilesTest, SafeWriterFollowsLinksKeepsTheModeAndLeavesAProtectedFile) {
    struct Case {
        const char* name;
        const char* link;    // what work.dmf links to ("" : it is the file itself)
        mode_t mode;         // of the file before the save (0: it does not exist yet)
        const char* result;  // the status
    };
    // In 0466 the owner lacks the write bit while the group and others have it, so the row shows
    // that the owner's own bits decide. The mark "@abs" is replaced below by an absolute path.
    const Case cases[] = {
        {"owner only", "", 0600, "ok"},
        {"group readable", "", 0640, "ok"},
        {"read-only", "", 0444, "writeProtected"},
        {"no write for the owner, all for others", "", 0466, "writeProtected"},
        {"relative link", "sub/real.dmf", 0600, "ok"},
        {"absolute link to a link", "@abs", 0640, "ok"},
        {"link to a file not made yet", "sub/new.dmf", 0, "ok"},
        {"link to a read-only file", "sub/real.dmf", 0444, "writeProtected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directory(dir.file("sub"));
        std::string link = c.link;
        if (link == "@abs") {
            // Builds a chain: work.dmf points to sub/via.dmf by absolute path, and that points to
            // real.dmf by a relative one, which counts from the folder sub and not from the
            // working directory.
            ASSERT_EQ(::symlink("real.dmf", dir.file("sub/via.dmf").c_str()), 0);
            link = dir.file("sub/via.dmf");
        }
        // Where the bytes must end up after all links are followed. For the row without a link it
        // is work.dmf itself.
        const std::string real =
            link.empty() ? dir.file("work.dmf") : dir.file(c.link[0] == '@' ? "sub/real.dmf" : c.link);
        if (c.mode != 0) {
            // The folder's own path is cut off, as dir.write takes a name within the folder.
            dir.write(real.substr(dir.path().size()), "old");
            // Set after writing, because a 0444 file could not be filled afterwards and the umask
            // may trim the mode at creation.
            ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
        }
        if (!link.empty()) {
            ASSERT_EQ(::symlink(link.c_str(), dir.file("work.dmf").c_str()), 0);
        }
        EXPECT_EQ(FollowLinks(dir.file("work.dmf")), real);
        const WriteStatus status = WriteWholeFile(dir.file("work.dmf"), "new");
        const bool ok = std::string(c.result) == "ok";
        EXPECT_EQ(status, ok ? WriteStatus::ok : WriteStatus::writeProtected);
        EXPECT_EQ(test::ReadFileBytes(real), ok ? "new" : "old");
        struct stat st {};
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        // The umask can be read only by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // An existing file keeps its mode exactly. A new one gets 0666 less the umask: with 022
        // that is 0644.
        EXPECT_EQ(st.st_mode & 07777, c.mode != 0 ? c.mode : (0666 & ~mask));
        struct stat ls {};
        // lstat looks at work.dmf itself where stat would follow it, so a save that put a plain
        // file in the link's place would show here.
        ASSERT_EQ(::lstat(dir.file("work.dmf").c_str(), &ls), 0);
        EXPECT_EQ(S_ISLNK(ls.st_mode), !link.empty());
        ::chmod(real.c_str(), 0600);
    }
}

TEST(FilesTest, SafeWriterKeepsTheOwnerWhereTheProcessMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    test::TempDir dir;
    const std::string target = dir.write("kirvex.ini", "old");
    // The user and group numbers differ from each other, so mixing them up would be noticed.
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(WriteWholeFile(target, "new"), WriteStatus::ok);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::ReadFileBytes(target), "new");
}

TEST(FilesTest, SafeWriterFailsWhenTheFolderIsMissing) {
    SafeFileWriter w;
    EXPECT_FALSE(w.Open("/nonexistent-folder/x.dmf"));
    // A commit after a failed open reports failure, so a caller who looks only at the commit's
    // status still learns of it.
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

// Each row makes its own path and states what the probe, the whole read and the stream open must
// answer. The limit is inclusive: five bytes pass with a limit of 5 and are too large with 4.
TEST(FilesTest, OnlyARegularFileOfItsSizeIsOpenedForReading) {
    struct Case {
        const char* name;
        std::function<std::string(test::TempDir&)> make;  // answers the path to read
        std::uint64_t maxBytes;
        ReadRefusal expected;       // by ReadRegularFile, and by the open unless atOpen says otherwise
        const char* content;        // what ReadRegularFile answers
        // True for the /proc row, whose size is known only by reading: the probe and the open
        // succeed, and ReadRegularFile then refuses after more than 10 bytes.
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
        // Filled beforehand so that a refusal is seen to empty the caller's string and not just to
        // leave it alone.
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

// The mode "r+b" opens at the start without emptying the file, so one X over "abc" leaves "Xbc". A
// folder is refused in this mode as well, and the reason pointer may be null.
TEST(FilesTest, AFileOpenedForReadingAndWritingTakesWrites) {
    test::TempDir dir;
    const std::string path = dir.write("a.dmf", "abc");
    std::FILE* f = OpenRegularFile(path, nullptr, kNoReadLimit, "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fputs("X", f), 1);
    // Closing writes out the stream's buffer, so it has to come before the file is read back.
    std::fclose(f);
    EXPECT_EQ(test::ReadFileBytes(path), "Xbc");
    EXPECT_EQ(OpenRegularFile(dir.path(), nullptr, kNoReadLimit, "r+b"), nullptr);
}

}  // namespace
}  // namespace kx::platform
