#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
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
    if (!n.empty() && n[0] == '/') return n;
    std::string f = NormalizeSeparators(folder);
    if (f.empty()) return n;
    if (f.back() != '/') f += '/';
    return f + n;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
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
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool RemoveFile(const std::string& path) {
    const std::string p = NormalizeSeparators(path);
    return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool MakeDirectory(const std::string& path) {
    const std::string p = NormalizeSeparators(path);
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    return errno == EEXIST && IsDirectory(p);
}

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return CurrentFolder();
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
    if (::stat(p.c_str(), &st) == 0) return p;
    std::string folder = FolderPart(p);
    const std::string name = FileNamePart(p);
    if (name.empty()) return std::nullopt;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = folder + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::FILE* OpenForRead(const std::string& path) {
    return std::fopen(NormalizeSeparators(path).c_str(), "rb");
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::FILE* f = OpenForRead(path);
    if (f == nullptr) return false;
    out.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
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
        std::size_t end = nl;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(start, end - start), bytes.substr(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::Open(const std::string& targetPath) {
    Abandon();
    target_ = NormalizeSeparators(targetPath);
    temp_ = target_ + ".XXXXXX";
    status_ = WriteStatus::ok;
    std::vector<char> name(temp_.begin(), temp_.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        NoteError(errno);
        temp_.clear();
        return false;
    }
    temp_.assign(name.data());
    // mkstemp makes the file owner-only; a kept file gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        NoteError(errno);
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    return true;
}

void SafeFileWriter::NoteError(int err) {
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
    const int n = std::vfprintf(file_, format, args);
    va_end(args);
    if (n < 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

WriteStatus SafeFileWriter::Commit() {
    if (file_ == nullptr) return status_ == WriteStatus::ok ? WriteStatus::failed : status_;
    if (std::fflush(file_) != 0) NoteError(errno);
    if (status_ == WriteStatus::ok && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) NoteError(errno);
    if (std::fclose(file_) != 0) NoteError(errno);
    file_ = nullptr;
    if (status_ == WriteStatus::ok && ::rename(temp_.c_str(), target_.c_str()) != 0) NoteError(errno);
    if (status_ != WriteStatus::ok) ::unlink(temp_.c_str());
    temp_.clear();
    return status_;
}

void SafeFileWriter::Abandon() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

WriteStatus WriteWholeFile(const std::string& path, std::string_view bytes) {
    SafeFileWriter w;
    if (!w.Open(path)) return WriteStatus::failed;
    w.Write(bytes);
    return w.Commit();
}

WriteStatus ReplaceKeepingBackup(const std::string& path, std::string_view bytes, std::string_view oldBytes,
                                 std::string_view newSuffix, std::string_view backupSuffix) {
    const std::string target = NormalizeSeparators(path);
    const std::string fresh = target + std::string(newSuffix);
    WriteStatus status = WriteWholeFile(fresh, bytes);
    if (status == WriteStatus::ok) status = WriteWholeFile(target + std::string(backupSuffix), oldBytes);
    if (status == WriteStatus::ok && ::rename(fresh.c_str(), target.c_str()) != 0) status = WriteStatus::failed;
    if (status != WriteStatus::ok) ::unlink(fresh.c_str());
    return status;
}

}  // namespace kx::platform
