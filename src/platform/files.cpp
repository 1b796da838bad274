/*
 * Handles paths, checked reads and all-or-nothing writes on a POSIX file system, accepting
 * backslashes as separators. The read functions share one descriptor opener, which refuses
 * whatever is not a regular file within the size limit and says why. Writes go through
 * SafeFileWriter: Open prepares a temporary file in the target's folder, Write and Printf fill it,
 * and Commit syncs it and renames it over the target, while Abandon or destruction discards it.
 * The writer's status keeps the first error, so callers may write without checking and read the
 * outcome from Commit.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace kx::platform {

std::string NormalizeSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// The trailing slash stays, so the folder and the name can be joined again by plain concatenation:
// "a\b/c.txt" gives "a/b/" here and "c.txt" from FileNamePart. A path without a separator gives an
// empty folder, which callers that open the folder replace with ".".
std::string FolderPart(std::string_view path) {
    const auto pos = path.find_last_of("/\\");
    if (pos == std::string_view::npos) return {};
    return NormalizeSeparators(path.substr(0, pos + 1));
}

std::string FileNamePart(std::string_view path) {
    const auto pos = path.find_last_of("/\\");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string JoinPaths(std::string_view folder, std::string_view name) {
    std::string n = NormalizeSeparators(name);
    // A name that is already absolute wins, and the folder is ignored.
    if (!n.empty() && n[0] == '/') return n;
    std::string f = NormalizeSeparators(folder);
    if (f.empty()) return n;
    if (f.back() != '/') f += '/';
    return f + n;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A zero byte would end the name early once it reaches the system calls as a C string, so the
    // file used would differ from the one checked.
    return name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(NormalizeSeparators(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(NormalizeSeparators(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(NormalizeSeparators(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::int64_t> LastWriteTime(const std::string& path) {
    struct stat st {};
    if (::stat(NormalizeSeparators(path).c_str(), &st) != 0) return std::nullopt;
    // Whole seconds and the nanosecond remainder become one count of nanoseconds: 2 s and 5 ns
    // give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool RemoveFile(const std::string& path) {
    const std::string p = NormalizeSeparators(path);
    // A file that was not there counts as removed, so the call can be repeated.
    return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool MakeDirectory(const std::string& path) {
    const std::string p = NormalizeSeparators(path);
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    // An existing name is success only when it is a directory; a file in the way fails. Parents
    // are not created.
    return errno == EEXIST && IsDirectory(p);
}

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return CurrentFolder();
    // readlink does not terminate its result, so the length it returned bounds the view.
    return FolderPart(std::string_view(buf.data(), static_cast<std::size_t>(n)));
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "./";
    std::string f(buf.data());
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

std::optional<std::string> ResolveCaseInsensitive(const std::string& path) {
    const std::string p = NormalizeSeparators(path);
    struct stat st {};
    // An exact match is preferred, so the folder is searched only when the path as spelled does
    // not exist.
    if (::stat(p.c_str(), &st) == 0) return p;
    std::string folder = FolderPart(p);
    const std::string name = FileNamePart(p);
    if (name.empty()) return std::nullopt;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(dir)) {
        // Just the last part of the path is compared without regard to case; the folder must exist
        // as spelled. With several candidates, such as "A.txt" and "a.TXT", the first one the
        // directory lists is taken.
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = folder + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

namespace {

ReadRefusal RefusalOfOpenError(int err) {
    // Errors that mean the path leads to nothing count as missing; the rest, such as denied
    // permission, mean that something could not be read.
    return err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG || err == ELOOP ? ReadRefusal::missing
                                                                                  : ReadRefusal::unreadable;
}

// The descriptor of a regular file of at most maxBytes opened for reading, in blocking mode; -1
// with the reason otherwise.
int OpenRegularDescriptor(const std::string& path, bool readWrite, std::uint64_t maxBytes, ReadRefusal& why) {
    const std::string p = NormalizeSeparators(path);
    if (p.empty()) {
        why = ReadRefusal::missing;
        return -1;
    }
    // O_NONBLOCK: the open of a pipe nobody writes to returns at once instead of waiting for ever.
    const int fd = ::open(p.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = RefusalOfOpenError(errno);
        return -1;
    }
    // The checks look at the open descriptor rather than the path, so they describe the very file
    // that will be read even if the name is changed meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = ReadRefusal::unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = ReadRefusal::notRegular;
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        why = ReadRefusal::tooLarge;
    } else {
        // O_NONBLOCK served the open alone; it is cleared here so that later reads and writes
        // behave as on an ordinary descriptor.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            why = ReadRefusal::none;
            return fd;
        }
        why = ReadRefusal::unreadable;
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::FILE* OpenRegularFile(const std::string& path, ReadRefusal* why, std::uint64_t maxBytes,
                           const char* mode) {
    ReadRefusal refusal = ReadRefusal::none;
    // Only a '+' in the mode matters: it asks for reading and writing. Any other mode, or null,
    // opens for reading.
    const bool readWrite = mode != nullptr && std::strchr(mode, '+') != nullptr;
    const int fd = OpenRegularDescriptor(path, readWrite, maxBytes, refusal);
    std::FILE* f = nullptr;
    if (fd >= 0) {
        // On success the stream owns the descriptor and fclose closes both; on failure the
        // descriptor is still ours to close.
        f = ::fdopen(fd, readWrite ? "r+b" : "rb");
        if (f == nullptr) {
            ::close(fd);
            refusal = ReadRefusal::unreadable;
        }
    }
    if (why != nullptr) *why = refusal;
    return f;
}

ReadRefusal ReadRegularFile(const std::string& path, std::string& out, std::uint64_t maxBytes) {
    out.clear();
    ReadRefusal why = ReadRefusal::none;
    const int fd = OpenRegularDescriptor(path, false, maxBytes, why);
    if (fd < 0) return why;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any bytes arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            why = ReadRefusal::unreadable;
            break;
        }
        // A file that grows while it is read (or a system file that reports no size) is held to
        // the same limit.
        if (static_cast<std::uint64_t>(n) > maxBytes - out.size()) {
            why = ReadRefusal::tooLarge;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A failed read leaves out empty rather than holding the part read so far.
    if (why != ReadRefusal::none) out.clear();
    return why;
}

// Runs the same checks as a real read, including the open itself, without taking any content.
ReadRefusal ProbeRegularFile(const std::string& path, std::uint64_t maxBytes) {
    ReadRefusal why = ReadRefusal::none;
    const int fd = OpenRegularDescriptor(path, false, maxBytes, why);
    if (fd >= 0) ::close(fd);
    return why;
}

std::FILE* OpenForRead(const std::string& path) {
    return OpenRegularFile(path);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    return ReadRegularFile(path, out, kNoReadLimit) == ReadRefusal::none;
}

std::vector<TextLine> SplitLinesKeepingEndings(std::string_view bytes) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t nl = bytes.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        // The carriage return belongs to the ending, not the text: "a\r\nb" gives "a" with "\r\n",
        // then "b" with an empty ending. Text that ends in a newline yields no extra empty line
        // after it.
        std::size_t end = nl;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(start, end - start), bytes.substr(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

namespace {

// The name a temporary file gets beside its target: "<target>.kxtmp." and six letters or digits.
constexpr std::string_view kTempMark = ".kxtmp.";
constexpr std::size_t kTempLetters = 6;

std::string RandomLetters() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTempLetters] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No randomness at hand: the process id and a counter still make a name of our own.
        static unsigned counter = 0;
        // The counter goes up with each call, so a retry in the same process starts from another
        // value.
        unsigned v = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v * 1103515245u + 12345u;
        }
    }
    std::string out;
    // The alphabet has 62 characters once its terminating zero is left out, so a byte of 65 picks
    // index 3, 'D'.
    for (unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
    return out;
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view targetName) {
    // The length must fit exactly: for "a.txt" it is 5 + 7 + 6 = 18. This keeps temporaries of a
    // longer name, such as "a.txt.bak", from being taken for those of "a.txt".
    if (entry.size() != targetName.size() + kTempMark.size() + kTempLetters) return false;
    if (entry.substr(0, targetName.size()) != targetName) return false;
    if (entry.substr(targetName.size(), kTempMark.size()) != kTempMark) return false;
    for (char c : entry.substr(targetName.size() + kTempMark.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes the temporary files of target that writers which died left behind. A writer holds a
// lock on its temporary file from before its first byte to its end, so a file with bytes that
// can be locked has nobody writing it; other users' files and anything that is not a plain file
// stay.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = FolderPart(target);
    const std::string name = FileNamePart(target);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        if (!IsTemporaryNameOf(e->d_name, name)) continue;
        // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps a pipe with a
        // matching name from stalling the save.
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // An empty file is left alone because its writer may have created it but not yet locked
        // it. The lock is tried without waiting; failure means a writer still holds it. flock
        // belongs to the open file, so this also respects another writer in the same process.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size > 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

bool Protected(const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode)) return false;
    // A cleared owner write bit counts as protection even for root, and even though a rename over
    // the file would succeed without that permission.
    if ((st.st_mode & S_IWUSR) == 0) return true;
    // Root may write anything; for anyone else a file of another user decides by its mode.
    return ::geteuid() != 0 && ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    std::string p = NormalizeSeparators(path);
    // A loop of links ends where the system would stop following it as well.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        // A link that leads to nothing ends here with the missing target's path, so a save creates
        // the file there and keeps the link.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0) return p;
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        // A relative link is read from the folder that holds the link, not from the current
        // folder: "/a/b" pointing to "c/d" becomes "/a/c/d".
        p = link.front() == '/' ? link : FolderPart(p) + link;
    }
    return p;
}

bool IsWriteProtected(const std::string& path) {
    const std::string p = FollowLinks(path);
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && Protected(st, p);
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

// Links are followed first so that the final rename replaces the real file and not the link. After
// a failure no file is open, and Commit then returns the reason kept in status_.
bool SafeFileWriter::Open(const std::string& targetPath, const std::string& attributesFrom) {
    Abandon();
    target_ = FollowLinks(targetPath);
    status_ = WriteStatus::ok;
    unnamed_ = false;
    struct stat old {};
    bool known = ::stat(target_.c_str(), &old) == 0;
    if (known && Protected(old, target_)) {
        status_ = WriteStatus::writeProtected;
        return false;
    }
    // Without a regular file at the target, owner and mode may come from attributesFrom; if that
    // gives none either, the file is treated as new.
    if (!known || !S_ISREG(old.st_mode))
        known = !attributesFrom.empty() && ::stat(FollowLinks(attributesFrom).c_str(), &old) == 0 &&
                S_ISREG(old.st_mode);
    RemoveStaleTemporaries(target_);

    // The temporary must lie in the target's folder, since rename works only within one file
    // system.
    const std::string folder = FolderPart(target_);
    int fd = -1;
    // Without /proc the unnamed file could not be given its name later.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // An unnamed file disappears by itself when its descriptor closes, so a crash before it is
    // linked leaves nothing behind. Where the system or file system does not offer this, a named
    // temporary is used.
    if (fd >= 0) {
        unnamed_ = true;
    } else {
        temp_ = target_ + std::string(kTempMark) + "XXXXXX";
        std::vector<char> name(temp_.begin(), temp_.end());
        name.push_back('\0');
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            NoteError(errno);
            temp_.clear();
            return false;
        }
        temp_.assign(name.data());
    }
    // The lock tells a later save that this file is still being written.
    ::flock(fd, LOCK_EX);
    // Ownership and mode are set before any content is written. When the full change of owner is
    // refused, the group alone is still tried.
    if (known) {
        // The owner first: a change of owner clears the set-id bits the mode may restore.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        // A new file gets the usual mode.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        NoteError(errno);
        ::close(fd);
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    return true;
}

// Gives the unnamed temporary file a name beside its target, so that rename can put it in place.
bool SafeFileWriter::LinkIntoFolder() {
    // The descriptor's entry in /proc is a link to the unnamed file; AT_SYMLINK_FOLLOW makes
    // linkat name the file itself rather than that entry.
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file_));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = target_ + std::string(kTempMark) + RandomLetters();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_ = name;
            return true;
        }
        // linkat never replaces an existing name, so a collision just calls for other letters; any
        // other error would come back on each try.
        if (errno != EEXIST) break;
    }
    NoteError(errno);
    return false;
}

void SafeFileWriter::NoteError(int err) {
    // The first error is the cause; later ones are often its consequences and must not replace it.
    if (status_ != WriteStatus::ok) return;
    if (err == ENOSPC || err == EDQUOT)
        status_ = WriteStatus::diskFull;
    else if (err == ENOMEM || err == EMFILE || err == ENFILE)
        status_ = WriteStatus::noResources;
    else
        status_ = WriteStatus::failed;
}

bool SafeFileWriter::Write(const void* data, std::size_t size) {
    if (file_ == nullptr) {
        if (status_ == WriteStatus::ok) status_ = WriteStatus::failed;
        return false;
    }
    // After one failure nothing more is written, so a file with a gap in it can never be
    // committed.
    if (status_ != WriteStatus::ok) return false;
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
        NoteError(errno);
        return false;
    }
    return true;
}

bool SafeFileWriter::Printf(const char* format, ...) {
    if (file_ == nullptr) {
        if (status_ == WriteStatus::ok) status_ = WriteStatus::failed;
        return false;
    }
    if (status_ != WriteStatus::ok) return false;
    va_list args;
    va_start(args, format);
    // The text may stay in the stream's buffer, so a full disk may show up only at Flush or
    // Commit.
    const int n = std::vfprintf(file_, format, args);
    va_end(args);
    if (n < 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

WriteStatus SafeFileWriter::Flush() {
    if (file_ == nullptr) return status_ == WriteStatus::ok ? WriteStatus::failed : status_;
    if (std::fflush(file_) != 0) NoteError(errno);
    // fflush hands the bytes to the system and fsync asks for them to reach the disk. EINVAL means
    // the file does not support syncing, which is not counted as a failed write. The file stays
    // open for more writing or for Commit.
    if (status_ == WriteStatus::ok && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) NoteError(errno);
    return status_;
}

// The order matters: the data is synced before the rename, so the target's name never points to
// content that was not yet written out. On any failure the target keeps its old content.
WriteStatus SafeFileWriter::Commit() {
    if (file_ == nullptr) return status_ == WriteStatus::ok ? WriteStatus::failed : status_;
    if (std::fflush(file_) != 0) NoteError(errno);
    if (status_ == WriteStatus::ok && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) NoteError(errno);
    // This must come before fclose, because closing an unnamed file that has no link deletes it.
    if (status_ == WriteStatus::ok && unnamed_) LinkIntoFolder();
    if (std::fclose(file_) != 0) NoteError(errno);
    file_ = nullptr;
    unnamed_ = false;
    // rename swaps the file in as one step, so a reader opening the target finds either the old
    // file or the whole new one.
    if (status_ == WriteStatus::ok && ::rename(temp_.c_str(), target_.c_str()) != 0) NoteError(errno);
    if (status_ != WriteStatus::ok && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    return status_;
}

// Does nothing when no write is in progress, so Open and the destructor can call it freely.
// status_ is kept, and the target is not touched.
void SafeFileWriter::Abandon() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    unnamed_ = false;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

WriteStatus WriteWholeFile(const std::string& path, std::string_view bytes,
                           const std::string& attributesFrom) {
    SafeFileWriter w;
    // With no file open, Commit only reports why Open failed.
    if (!w.Open(path, attributesFrom)) return w.Commit();
    w.Write(bytes);
    return w.Commit();
}

WriteStatus ReplaceKeepingBackup(const std::string& path, std::string_view bytes, std::string_view oldBytes,
                                 std::string_view backupSuffix) {
    // Resolving the link here puts the backup beside the real file, not beside the link.
    const std::string target = FollowLinks(path);
    SafeFileWriter fresh;
    if (!fresh.Open(target)) return fresh.Commit();
    fresh.Write(bytes);
    // The backup is made only once the new file is whole, and path is replaced only once the
    // backup is: a failure at any step leaves path as it was and no backup of a change that
    // never happened.
    if (fresh.Flush() != WriteStatus::ok) return fresh.Commit();
    // Passing target as the source of attributes gives a newly created backup the owner and mode
    // of the file it preserves.
    const WriteStatus status = WriteWholeFile(target + std::string(backupSuffix), oldBytes, target);
    if (status != WriteStatus::ok) {
        fresh.Abandon();
        return status;
    }
    return fresh.Commit();
}

}  // namespace kx::platform
