#pragma once
// The operating system the program runs on, the processors, the memory and the other windows,
// for the start-up and the version dialog. The naming of a Windows version is a pure function of
// the version facts, so it works from any set of facts; on Linux the facts say "not Windows"
// (code 0, build 0), so every gate on the version takes its neutral side, and the name is the
// Linux system's own.

#include <string>

#include "platform/host.h"

namespace kx {

// The facts a Windows version is named from.
struct VersionFacts {
    bool nt = true;  // NT family; false: the 9x family
    int major = 0;
    int minor = 0;
    std::string serviceText;      // " A", " B", "Service Pack 3", ...
    bool extendedVersion = true;  // the extended version record could be read
    int productType = 1;          // 1 workstation, 2 domain controller, 3 server
    unsigned suiteMask = 0;       // 0x200: the personal suite
    bool trueVersion = false;     // the true version could be read
    int trueMajor = 0;
    int trueMinor = 0;
    int trueBuild = 0;
    bool wow64 = false;  // a 32-bit program on 64-bit Windows
    int buildBits = 32;  // word size of the program
    // The update keys present: Windows XP, Windows 2000, Windows Server 2003.
    bool updateKeyXp = false;
    bool updateKey2000 = false;
    bool updateKey2003 = false;
};

constexpr std::size_t kOsNameBytes = 64;

extern std::string g_osName;
extern int g_windowsBuild;
extern int g_dwmCapable;
extern int g_isWow64;
extern int g_osUpdateLevel;
extern int g_themeLoadState;  // -1 until the first tabbed dialog, then 1 loaded or 0 not available

// " Ver" and the release name of a Windows 10 build, " Build%d" for another build, "" for 0.
void FormatWindowsRelease(int build, std::string& text);
// The update level (0-3) and its suffix from the first update key present.
void ReadUpdateKeys(const VersionFacts& facts, int& level, std::string& suffix);
// The code of NT 5.1, 5.2 and 6 and later; build := the true build of Windows 10, else 0.
int GetWindowsVersionCode(const VersionFacts& facts, int wow64, int& build);
// The version code, the build and the short name of the facts. A version no row names leaves
// the name as it was.
void DescribeWindows(const VersionFacts& facts, int& code, int& build, std::string& name);

// Linux: code 0, build 0 and the system's name (os-release and kernel release) into the globals.
void DescribeSystem();
// The processor the -G option asks for when it may be used, else -1.
int IdealProcessorToPin(int idealProcessor, int processorCount);
// Pins the GUI thread to the -G processor under those conditions.
void SetMainThreadIdealProcessor();
// Desktop composition: capable and on only for the Windows versions that have it.
void DetectDesktopComposition(int osVersionCode, int& capable, int& composition);

// Total and free physical memory, swap and address space, in KB.
void GetMemoryStatusKb(double figures[6]);
// Top-level windows other than the given one, shown or not: the desktop's where the window manager
// lists them, else the program's own.
int CountTopLevelWindows(platform::WindowId own);

// Installs these into the start-up's seams.
void InstallSystemInfoServices();
void ResetSystemInfo();

}  // namespace kx
