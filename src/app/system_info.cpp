/*
 * Turns a set of Windows version facts into a numeric code, a build and a short display name, and
 * supplies the start-up with system, processor, memory and composition answers. The naming half
 * works only on its arguments: DescribeWindows picks the family, leaves NT 5.1, 5.2 and 6 to
 * GetWindowsVersionCode, then adds the service pack and word-size marks. The running system takes
 * another path, where DescribeSystem sets the version globals to 0 and asks the platform layer for
 * the name. The start-up reaches these functions through the pointers InstallSystemInfoServices
 * stores in g_appServices. The composition service reads the version code that the describing
 * service sets, so describing has to come first.
 */
#include "app/system_info.h"

#include <cstdio>

#include "app/app_services.h"
#include "app/main_window.h"
#include "cutting/cut_workers.h"
#include "definitions/define_settings.h"
#include "model/command_line_request.h"
#include "model/run_values.h"
#include "model/text_helpers.h"
#include "platform/system_facts.h"

namespace kx {

std::string g_osName;
int g_windowsBuild = 0;
int g_dwmCapable = 0;
int g_isWow64 = 0;
int g_osUpdateLevel = 0;
int g_themeLoadState = -1;

namespace {

struct Release {
    int build;
    const char* name;
};
// Looked up by exact build, so the order of the rows does not matter. A build without a row, such
// as 19045, is shown by its number instead.
constexpr Release kReleases[] = {{10240, "1507"}, {10586, "1511"}, {14393, "1607"}, {15063, "1703"},
                                 {16299, "1709"}, {17134, "1803"}, {17763, "1809"}, {18363, "1909"},
                                 {19041, "2004"}, {19042, "20H2"}};

// The names of the NT 6 and later codes, without their 100 for 64-bit Windows.
const char* Nt6Name(int code) {
    switch (code) {
        case 40:
            return "Vista";
        case 41:
            return "Server 2008";
        case 50:
            return "7";
        case 51:
            return "Server 2008 R2";
        case 60:
            return "8";
        case 61:
            return "Server 2012";
        case 65:
            return "8.1";
        case 66:
            return "Server 2012(R2)";
        case 70:
        case 75:
            return "10";
        case 71:
            return "Server 2016";
        case 76:
            return "Server 2019";
        default:
            return nullptr;
    }
}

}  // namespace

void FormatWindowsRelease(int build, std::string& text) {
    text.clear();
    if (build == 0) return;
    for (const Release& r : kReleases) {
        if (r.build == build) {
            text = std::string(" Ver") + r.name;
            return;
        }
    }
    text = " Build" + std::to_string(build);
}

// The keys are tested in a fixed order and the first one present wins: with both the XP and the
// 2003 key set, the result is level 2 and "_XP".
void ReadUpdateKeys(const VersionFacts& facts, int& level, std::string& suffix) {
    if (facts.updateKeyXp) {
        level = 2;
        suffix = "_XP";
    } else if (facts.updateKey2000) {
        level = 1;
        suffix = "_2K";
    } else if (facts.updateKey2003) {
        level = 3;
        suffix = "_S2";
    } else {
        level = 0;
        suffix.clear();
    }
}

// Codes are a base per version, plus 100 under WOW64, plus 1 for product type 3. Returns 0 when
// the extended record is absent or a 5.x combination has no code. Build stays 0 unless the true
// version says 10.
int GetWindowsVersionCode(const VersionFacts& facts, int wow64, int& build) {
    build = 0;
    if (!facts.extendedVersion) return 0;
    const int w = wow64 == 1 ? 100 : 0;
    const int s = facts.productType == 3 ? 1 : 0;
    const bool personal = (facts.suiteMask & 0x200) != 0;
    if (facts.major == 5) {
        if (facts.minor == 1) return facts.productType == 1 ? (personal ? 24 : 25) : 0;
        if (facts.minor == 2) {
            // These two codes carry their 100 whatever wow64 says, so the word-size step in
            // DescribeWindows must not add it again.
            if (facts.productType == 1) return personal ? 124 : 125;
            if (facts.productType == 2 || facts.productType == 3) return 30 + w;
            return 0;
        }
        return 0;
    }
    if (facts.major == 6) {
        switch (facts.minor) {
            case 0:
                return 40 + w + s;
            case 1:
                return 50 + w + s;
            case 3:
                return 65 + w + s;
            case 2:
                // Windows 8 and later say 6.2 to a program that does not declare them; the true
                // version tells them apart.
                if (facts.trueVersion) {
                    if (facts.trueMajor == 10) {
                        build = facts.trueBuild;
                        // With true build 19045, a workstation under WOW64 gives 75 + 100 + 0 =
                        // 175; a server with build 14393 and no WOW64 gives 70 + 0 + 1 = 71.
                        return (build < 17763 ? 70 : 75) + w + s;
                    }
                    if (facts.trueMinor == 3) return 65 + w + s;
                }
                return 60 + w + s;
            default:
                return 75 + w + s;
        }
    }
    if (facts.major == 10) return (facts.minor == 0 ? 70 : 75) + w + s;
    return 75 + w + s;
}

void DescribeWindows(const VersionFacts& facts, int& code, int& build, std::string& name) {
    build = 0;
    // WOW64 counts only for a 32-bit program, so the 64-bit and WOW64 adjustments at the end never
    // both apply.
    const int wow64 = facts.buildBits == 32 && facts.wow64 ? 1 : 0;
    int level = 0;
    std::string suffix;
    ReadUpdateKeys(facts, level, suffix);
    code = 0;
    if (!facts.nt) {
        if (facts.major < 4) {
            code = 1;
            name = "3.1 with Win32s";
        } else if (facts.minor == 0) {
            code = StartsWithNoCase(facts.serviceText, " B") ? 11 : 10;
            name = code == 11 ? "95 OSR2" : "95";
        } else if (facts.minor == 10) {
            code = StartsWithNoCase(facts.serviceText, " A") ? 13 : 12;
            name = code == 13 ? "98 Second Edition" : "98";
        } else if (facts.minor == 90) {
            code = 14;
            name = "Me";
        }
        // A code of 0 means no row matched; the name is then still the caller's and gets no
        // suffix.
        if (code != 0 && level > 0 && code != 11) name += suffix;
    } else if (facts.major == 3) {
        code = facts.minor == 50 ? 20 : 21;
        name = code == 20 ? "NT3.50" : "NT3.51";
    } else if (facts.major == 4) {
        code = 22;
        name = "NT4.0";
        if (level > 0) name += suffix;
    } else if (facts.major == 5) {
        if (facts.minor == 0) {
            code = 23;
            name = "2000";
            // The threshold rises with the system: NT4.0 shows any update key, 2000 only levels 2
            // and 3, XP only level 3. A system's own key is thus never appended to its name.
            if (level > 1) name += suffix;
        } else if (facts.minor == 1) {
            name = "XP";
            code = GetWindowsVersionCode(facts, wow64, build);
            if (code == 24) name = "XP Home";
            if (code == 25) name = "XP Pro";
            if (level > 2) name += suffix;
        } else if (facts.minor == 2) {
            code = GetWindowsVersionCode(facts, wow64, build);
            name = code == 124 ? "XP Home" : code == 125 ? "XP" : "Server 2003";
        }
    } else if (facts.major == 6) {
        code = GetWindowsVersionCode(facts, wow64, build);
        // Nt6Name knows only the plain codes, so the WOW64 hundred comes off first: 175 is looked
        // up as 75. Code 0 finds no name and leaves the caller's text alone.
        const char* n = Nt6Name(code >= 100 && code < 200 ? code - 100 : code);
        if (n != nullptr) {
            name = n;
            const int base = code % 100;
            // Only the workstation codes get a release. Build 19041 gives "10 Ver2004", and build
            // 0 adds nothing.
            if (base == 70 || base == 75) {
                std::string release;
                FormatWindowsRelease(build, release);
                name += release;
            }
        }
    }
    // "Service Pack " is 13 characters long, so index 13 is the first digit of the number, and the
    // size test keeps that read inside the text. "Service Pack 3" adds "(SP3)".
    if (StartsWithNoCase(facts.serviceText, "Service Pack ") && facts.serviceText.size() >= 14)
        name += std::string("(SP") + facts.serviceText[13] + ")";
    // The hundreds digit ends up as the word size: 2 for a 64-bit program, 1 for a 32-bit one
    // under WOW64. A 64-bit program turns 75 into 275 and 124 into 224, while a code that already
    // has its WOW64 hundred stays as it is.
    if (facts.buildBits == 64) {
        if (code < 100)
            code += 200;
        else if (code < 200)
            code += 100;
    } else if (wow64) {
        if (code < 100) code += 100;
        name += "[WOW64]";
    }
    // The cut comes last so that the suffixes count towards the limit too.
    if (name.size() > kOsNameBytes) name.resize(kOsNameBytes);
}

void DescribeSystem() {
    g_osVersionCode = 0;
    g_windowsBuild = 0;
    g_isWow64 = 0;
    g_osUpdateLevel = 0;
    g_osName = platform::ReadSystemName(kOsNameBytes);
}

// Processor numbers start at 0: with 4 processors 0 to 3 are accepted and 4 gives -1. A single
// processor also gives -1, as there is nothing to choose.
int IdealProcessorToPin(int idealProcessor, int processorCount) {
    if (idealProcessor < 0 || processorCount <= 1 || idealProcessor >= processorCount) return -1;
    return idealProcessor;
}

void SetMainThreadIdealProcessor() {
    // Linux has no soft preference for a processor: the thread is bound to it.
    const int cpu = IdealProcessorToPin(g_idealProcessor, g_processorCount);
    if (cpu >= 0) platform::PinCurrentThreadToProcessor(cpu);
}

void DetectDesktopComposition(int osVersionCode, int& capable, int& composition) {
    capable = 0;
    composition = 0;
    const int c = osVersionCode;
    // The same range, 40 to 99, is tested in each word-size hundred: 75, 175 and 275 pass, while
    // 25, 130 and 0 do not.
    if ((c >= 40 && c <= 99) || (c >= 140 && c <= 199) || (c >= 240 && c <= 299)) {
        // The composition probe belongs to Windows; without it composition counts as off.
        capable = 1;
    }
}

// The caller must provide room for six values, written as total and free pairs.
void GetMemoryStatusKb(double figures[6]) {
    const platform::MemoryFacts m = platform::ReadMemoryFacts();
    figures[0] = static_cast<double>(m.totalPhysicalKb);
    figures[1] = static_cast<double>(m.freePhysicalKb);
    figures[2] = static_cast<double>(m.totalSwapKb);
    figures[3] = static_cast<double>(m.freeSwapKb);
    figures[4] = static_cast<double>(m.totalAddressKb);
    figures[5] = static_cast<double>(m.freeAddressKb);
}

int CountTopLevelWindows(platform::WindowId own) {
    return platform::CountOtherTopLevelWindows(own);
}

namespace {

void DescribeService() {
    DescribeSystem();
}
int ProcessorCountService() {
    return platform::AffinityProcessorCount();
}
void CompositionService() {
    DetectDesktopComposition(g_osVersionCode, g_dwmCapable, g_dwmComposition);
}
// The cutting workers size their band jobs when a run starts them; the room for the configured
// bands is made once here so that a run does not allocate it.
void AllocThreadBuffersService() {
    if (g_cutBandCount > 0) g_cutJobs.reserve(static_cast<std::size_t>(g_cutBandCount));
}
void FreeThreadBuffersService() {
    // The workers are stopped before the job list they work from is released.
    StopCutWorkers();
    // Swapping with an empty vector gives the reserved memory back, which clear() would keep.
    std::vector<CutBandJob>().swap(g_cutJobs);
}
// No theme library on Linux: nothing was loaded, so nothing is freed.
void FreeThemeLibraryService() {
    // Only 1 drops to 0; -1 stays, so "not tried yet" remains distinct from "not available".
    g_themeLoadState = g_themeLoadState == 1 ? 0 : g_themeLoadState;
}

}  // namespace

void InstallSystemInfoServices() {
    g_appServices.describeWindows = DescribeService;
    g_appServices.getProcessorCount = ProcessorCountService;
    g_appServices.setMainThreadIdealProcessor = SetMainThreadIdealProcessor;
    g_appServices.detectDesktopComposition = CompositionService;
    g_appServices.allocThreadBuffers = AllocThreadBuffersService;
    g_appServices.freeThreadBuffers = FreeThreadBuffersService;
    g_appServices.freeThemeLibrary = FreeThemeLibraryService;
}

void ResetSystemInfo() {
    g_osName.clear();
    g_windowsBuild = 0;
    g_dwmCapable = 0;
    g_isWow64 = 0;
    g_osUpdateLevel = 0;
    g_themeLoadState = -1;
}

}  // namespace kx
