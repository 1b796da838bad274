#pragma once
// File services: the few file operations the program needs, with the failure modes it reports.
// Paths are UTF-8; names that come from files, settings or the command line may use "\" or "/".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::platform {

// Result of a write, as the program's file writers report it.
enum class WriteStatus {
    ok,              // written, closed and renamed into place
    failed,          // could not open, write or rename ("Write Error")
    diskFull,        // the device ran out of space ("Disk Over?")
    noResources,     // memory or handles ran out during the write
    writeProtected,  // the file exists and its owner may not write it: left as it is
};

// "\" becomes "/"; nothing else changes.
std::string NormalizeSeparators(std::string_view path);
// The folder part of a path with its trailing "/", or "" when the path has no folder.
std::string FolderPart(std::string_view path);
// The last component of a path (after the last "/" or "\").
std::string FileNamePart(std::string_view path);
// folder + name with exactly one "/" between them; an absolute name is returned as it is.
std::string JoinPaths(std::string_view folder, std::string_view name);
// True for a plain file name: not empty, no separator, not "." or "..".
bool IsPlainFileName(std::string_view name);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);
// Last-write time in nanoseconds since the epoch, or nothing when the file cannot be examined.
std::optional<std::int64_t> LastWriteTime(const std::string& path);
// Removes a file; true when it is gone afterwards (including "it was never there").
bool RemoveFile(const std::string& path);
// Creates one folder level (the parent must exist); true when the folder exists afterwards.
bool MakeDirectory(const std::string& path);

// The folder of the running program, with a trailing "/".
std::string ProgramFolder();
// The current folder, with a trailing "/".
std::string CurrentFolder();

// Returns the path as it exists on disk: the path itself when it exists, otherwise the same path
// with its last component matched case-insensitively in its folder; nothing when neither exists.
std::optional<std::string> ResolveCaseInsensitive(const std::string& path);

// Why a file named for reading was not opened or not read.
enum class ReadRefusal {
    none,        // opened, or read whole
    missing,     // nothing of that name
    notRegular,  // a folder, pipe, device or socket: its open could block, its reading never end
    tooLarge,    // larger than its kind of file may be
    unreadable,  // there, but it cannot be opened or read (permissions, an I/O error)
};
inline constexpr std::uint64_t kNoReadLimit = UINT64_MAX;

// The one way the program opens a file by name for reading (after separator normalisation):
// without blocking, so that a pipe with no writer cannot hold the open; then only a regular file
// of at most maxBytes is kept, and its descriptor goes back to blocking reads. mode is "rb" or
// "r+b". nullptr on failure, with the reason in why when it is given.
std::FILE* OpenRegularFile(const std::string& path, ReadRefusal* why = nullptr,
                           std::uint64_t maxBytes = kNoReadLimit, const char* mode = "rb");
// Reads a whole regular file of at most maxBytes (also when it grows while it is read).
ReadRefusal ReadRegularFile(const std::string& path, std::string& out, std::uint64_t maxBytes);
// Whether the file would open for reading, and why not.
ReadRefusal ProbeRegularFile(const std::string& path, std::uint64_t maxBytes = kNoReadLimit);
// OpenRegularFile with no size limit; nullptr on failure.
std::FILE* OpenForRead(const std::string& path);
// ReadRegularFile with no size limit; false when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// One physical line of a file's bytes with its ending kept, for rewriting files line by line.
struct TextLine {
    std::string_view text;    // without the line ending
    std::string_view ending;  // "\r\n", "\n" or "" for a last line without one
};
// The lines of bytes; the views point into bytes.
std::vector<TextLine> SplitLinesKeepingEndings(std::string_view bytes);

// The file a write to path replaces: path itself, or the end of the chain of symbolic links it
// starts (a relative link read from the folder of the link), so that the link stays a link.
std::string FollowLinks(const std::string& path);
// True when the file exists and is not writable for the user: its owner's write bit is off (the
// mode the user set counts, also for root, who could write it anyway), or another user's file
// that the process may not write.
bool IsWriteProtected(const std::string& path);

// Writes a file the user keeps: everything goes to a temporary file beside the target, which
// replaces the target only after every write and the close succeeded. Until Commit the old
// file stays as it was; a writer destroyed without Commit removes its temporary file.
//
// What the user set on the file stays: a symbolic link is followed and its target replaced in its
// own folder; the new file takes the old one's mode (and owner and group where the process may);
// a write-protected file is not replaced (Open fails, Commit answers writeProtected). The
// temporary file has no name until Commit links it into place, so a process killed during the
// write leaves nothing; where the file system cannot do that, it is named "<target>.kxtmp.XXXXXX",
// and the next save of the same target removes such files left by writers that have died.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Opens the temporary file for the target path; false when it cannot be created or the
    // target is write-protected. attributesFrom (when not empty) names the file whose mode and
    // owner the new file takes when the target does not exist yet (a backup beside its original).
    bool Open(const std::string& targetPath, const std::string& attributesFrom = {});
    // Appends bytes; a failure is remembered and reported by Commit.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // printf-style text.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Puts everything written so far on the disk; the status so far (the target is untouched).
    WriteStatus Flush();
    // Flushes, closes, and renames over the target.
    WriteStatus Commit();
    // Drops the temporary file and leaves the target untouched.
    void Abandon();

    bool good() const { return file_ != nullptr && status_ == WriteStatus::ok; }
    std::FILE* stream() { return file_; }

private:
    void NoteError(int err);
    bool LinkIntoFolder();
    std::FILE* file_ = nullptr;
    std::string target_;
    std::string temp_;      // the temporary file's name; empty while it has none
    bool unnamed_ = false;  // the temporary file was made without a name
    WriteStatus status_ = WriteStatus::ok;
};

// Writes a whole buffer safely as above.
WriteStatus WriteWholeFile(const std::string& path, std::string_view bytes,
                           const std::string& attributesFrom = {});

// Replaces a file the user keeps and keeps its previous content beside it: the new bytes are
// written whole to a temporary file (SafeFileWriter's), then oldBytes to path + backupSuffix, and
// only then does the new file replace path, so that path always names a whole file. A link is followed: the
// backup lies beside the link's target. On failure path is left as it was; a write-protected path is not
// touched at all, nor is its backup.
WriteStatus ReplaceKeepingBackup(const std::string& path, std::string_view bytes, std::string_view oldBytes,
                                 std::string_view backupSuffix);

}  // namespace kx::platform
