#pragma once
// A screen for the tests: an X server of its own (Xvfb), the X tools that list windows and take
// their pictures (xwininfo, xwd), and programs started in the background with an argument vector.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/surface.h"
#include "support/test_support.h"

namespace kx::test {

// Starts a program in folder with the environment plus extra entries; output to outFile. Answers
// its process id, -1 when it did not start.
inline pid_t StartProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv,
                          const std::string& folder, const std::string& outFile, int keepFd = -1) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0;
        if (!replaced) envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    test::RestoreDefaultSignals();
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits for the program's end; its exit status, or -1000 when it did not exit normally.
inline int WaitProgram(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// Runs a program to its end and answers what it wrote.
inline std::string RunCapture(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                              const std::string& outFile) {
    const pid_t pid = StartProgram(arguments, env, "", outFile);
    if (pid < 0) return {};
    WaitProgram(pid);
    std::string text;
    if (std::FILE* f = std::fopen(outFile.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

inline bool ProgramExists(const char* path) {
    return access(path, X_OK) == 0;
}

// An X server on a display number it picks itself; stopped with the object.
class VirtualScreen {
  public:
    VirtualScreen(const std::string& folder, int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = StartProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                             std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
                            {}, folder, folder + "xvfb.txt", fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitProgram(pid_);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// An X window dump (xwd) of 24 or 32 bits a pixel, as a surface.
inline bool ReadXwd(const std::string& path, platform::Surface& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::vector<unsigned char> d;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) d.insert(d.end(), buffer, buffer + n);
    std::fclose(f);
    if (d.size() < 100) return false;
    auto field = [&](int i) {
        const std::size_t o = static_cast<std::size_t>(i) * 4;
        return (std::uint32_t{d[o]} << 24) | (std::uint32_t{d[o + 1]} << 16) | (std::uint32_t{d[o + 2]} << 8) | d[o + 3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const std::uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    const std::size_t start = headerSize + colours * 12u;
    const std::size_t bytes = bitsPerPixel / 8;
    if (d.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return false;
    out.Resize(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[start + y * bytesPerLine + x * bytes];
            const int r = byteOrder == 0 ? p[2] : p[bytes - 3];
            const int g = byteOrder == 0 ? p[1] : p[bytes - 2];
            const int b = byteOrder == 0 ? p[0] : p[bytes - 1];
            out.SetPixel(static_cast<int>(x), static_cast<int>(y), platform::MakeColour(r, g, b));
        }
    return true;
}

// A file of examples/ copied into the folder.
inline std::string Example(const TempDir& dir, const std::string& name) {
    return dir.write(name, ReadFileBytes(FixturePath("../../examples/" + name)));
}

// The example's settings, tools, controller and machine, copied into the folder, as options.
inline std::vector<std::string> ExampleDefinitions(const TempDir& dir) {
    return {"-I", Example(dir, "kirvex.ini"), "-T", Example(dir, "example.ttl"),
            "-C", Example(dir, "fanuc.ctl"),  "-M", Example(dir, "vmc.mtl")};
}

// The options before and after them: {before..., definitions..., after...}.
inline std::vector<std::string> WithExampleDefinitions(const TempDir& dir, std::vector<std::string> before,
                                                       const std::vector<std::string>& after) {
    const std::vector<std::string> definitions = ExampleDefinitions(dir);
    before.insert(before.end(), definitions.begin(), definitions.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// The screen's picture of a window, taken count times a quarter of a second apart (the toolkit may
// still be painting); the pictures that could be read.
inline std::vector<platform::Surface> WindowShots(const std::string& display, const std::string& id,
                                                  const TempDir& dir, int count) {
    std::vector<platform::Surface> shots;
    for (int t = 0; t < count; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        RunCapture({"xwd", "-id", id, "-silent", "-out", dir.file("main.xwd")}, {"DISPLAY=" + display},
                   dir.file("xwd.txt"));
        platform::Surface shot;
        if (ReadXwd(dir.file("main.xwd"), shot)) shots.push_back(std::move(shot));
    }
    return shots;
}

// The id of the viewable window whose line in the window tree holds text; empty while none.
inline std::string ViewableWindow(const std::string& display, const std::string& text, const TempDir& dir) {
    const std::string tree =
        RunCapture({"xwininfo", "-root", "-tree"}, {"DISPLAY=" + display}, dir.file("tree.txt"));
    std::size_t at = 0;
    while ((at = tree.find(text, at)) != std::string::npos) {
        const std::size_t lineStart = tree.rfind('\n', at) + 1;
        const std::size_t idStart = tree.find("0x", lineStart);
        const std::string id = tree.substr(idStart, tree.find(' ', idStart) - idStart);
        const std::string info =
            RunCapture({"xwininfo", "-id", id}, {"DISPLAY=" + display}, dir.file("info.txt"));
        if (info.find("IsViewable") != std::string::npos) return id;
        at += text.size();
    }
    return {};
}

}  // namespace kx::test
