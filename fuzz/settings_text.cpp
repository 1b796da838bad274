// Outside text through the settings and the controller definition: the profile parser with the
// settings reader on top, and the CTL reader on the same bytes. Every index the CTL names must stay
// within its table and no signal file outside the run folder may be touched.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "model/settings_values.h"
#include "platform/files.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string folder = [] {
        char name[] = "/tmp/kx_fuzz_settings_XXXXXX";
        const char* made = ::mkdtemp(name);
        if (made == nullptr) std::abort();
        return std::string(made) + "/";
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    kx::platform::ProfileFile ini;
    ini.Parse(bytes);
    kx::g_startDir = folder;
    kx::ReadSettingsFrom(ini);
    if (kx::g_thinCount < 2 || kx::g_cutBandCount < 0 || kx::g_cutBandCount > kx::kMaxThreadBands) std::abort();
    if (kx::g_maxMagazine < 1 || kx::g_maxMagazine > kx::kMaxMagazineLimit) std::abort();

    kx::g_defFiles.ctlPath = folder + "f.ctl";
    if (kx::platform::WriteWholeFile(kx::g_defFiles.ctlPath, bytes) != kx::platform::WriteStatus::ok) return 0;
    // The reader deletes leftover signal files in the run folder: run it in the scratch folder.
    const std::string previous = kx::platform::CurrentFolder();
    if (::chdir(folder.c_str()) != 0) std::abort();
    kx::ReadControllerFile();
    if (::chdir(previous.c_str()) != 0) std::abort();
    if (kx::g_stopStringCount < 0 || kx::g_stopStringCount > kx::kMaxStopStrings) std::abort();
    if (kx::g_stopSignalCount < 0 || kx::g_stopSignalCount > kx::kMaxStopSignals) std::abort();
    if (kx::g_replaceCount < 0 || kx::g_replaceCount > kx::kMaxReplacePairs) std::abort();
    if (kx::g_preReadLines < 0 || kx::g_preReadLines > kx::kMaxPreReadLines) std::abort();
    if (kx::g_workIndex < 0 || kx::g_workIndex > 1) std::abort();
    for (int i = 0; i < kx::g_stopSignalCount; ++i)
        if (!kx::IsUsableSignalFileName(kx::g_stopSignals[static_cast<std::size_t>(i)].fileName)) std::abort();
    return 0;
}
