#include "definitions/definition_reload.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/work_grid.h"
#include "platform/files.h"

namespace kx {

DefinitionReloadHooks g_definitionReloadHooks;
int g_reloadDeferred = 0;

namespace {

constexpr const char* kCaption = "KIRVEX2000";

struct FileTexts {
    const char* changedEn;
    const char* changedJa;
    const char* missingEn;  // null: a missing file is not reported
    const char* missingJa;
    const char* damagedEn;
    const char* damagedJa;
};

constexpr FileTexts kTexts[4] = {
    {"Because the TTL-file has been update, it reads.", "工具設定ファイルが更新されているので読み込みます。",
     "The TTL-file is not found.", "工具設定ファイルが見つかりません。",
     "The TTL-file is damaged. The tools read before are kept.",
     "工具設定ファイルが壊れています。前に読み込んだ工具のままにします。"},
    {"Because the ATL-file has been update, it reads.", "アーバー定義ファイルが更新されているので読み込みます。",
     nullptr, nullptr, "The ATL-file is damaged. The arbors read before are kept.",
     "アーバー定義ファイルが壊れています。前に読み込んだアーバーのままにします。"},
    {"Because the CTL-file has been update, it reads.", "コントローラー定義ファイルが更新されているので読み込みます。",
     "The CTL-file is not found.", "コントローラー定義ファイルが見つかりません。",
     "The CTL-file is damaged. The controller definition read before is kept.",
     "コントローラー定義ファイルが壊れています。前に読み込んだ定義のままにします。"},
    {"Because the MTL-file has been update, it reads.", "機械定義ファイルが更新されているので読み込みます。",
     "The MTL-file is not found.", "機械定義ファイルが見つかりません。",
     "The MTL-file is damaged. The machine definition read before is kept.",
     "機械定義ファイルが壊れています。前に読み込んだ定義のままにします。"},
};

void Tell(const char* english, const char* japanese) {
    ShowMessageBox(Tr(english, japanese), kCaption, MB_OK_ONLY | static_cast<int>(platform::MB_TOPMOST));
}

struct TrackedFile {
    const std::string* path;
    std::int64_t* time;
    int* loaded;
};

TrackedFile Tracked(int file) {
    DefinitionFiles& d = g_defFiles;
    switch (file) {
        case DEF_FILE_TTL: return {&d.ttlPath, &d.ttlTime, &d.ttlLoaded};
        case DEF_FILE_ATL: return {&d.atlPath, &d.atlTime, &d.atlLoaded};
        case DEF_FILE_CTL: return {&d.ctlPath, &d.ctlTime, &d.ctlLoaded};
        default: return {&d.mtlPath, &d.mtlTime, &d.mtlLoaded};
    }
}

// A time that cannot be read counts as a change: the re-read then finds the file gone.
bool Changed(const TrackedFile& f) {
    const std::optional<std::int64_t> now = DefinitionFileTime(*f.path);
    return !now || *now != *f.time;
}

enum class FileState { readable, missing, damaged };

// What a re-read would find: a file it cannot open is missing; one that does not read whole or
// holds NUL bytes (a half-written or binary file) is damaged.
FileState Examine(const std::string& path) {
    if (path.empty()) return FileState::missing;
    const std::string resolved = ResolveDefinitionPath(path);
    if (platform::IsDirectory(resolved)) return FileState::missing;
    std::FILE* f = platform::OpenForRead(resolved);
    if (f == nullptr) return FileState::missing;
    bool damaged = false;
    char buf[65536];
    std::size_t n;
    while (!damaged && (n = std::fread(buf, 1, sizeof buf, f)) > 0) damaged = std::memchr(buf, '\0', n) != nullptr;
    damaged = damaged || std::ferror(f) != 0;
    std::fclose(f);
    return damaged ? FileState::damaged : FileState::readable;
}

void ReadFile(int file) {
    switch (file) {
        case DEF_FILE_TTL:
        case DEF_FILE_ATL: ReadToolFile(); break;  // the tool file reads its arbor file again
        case DEF_FILE_CTL: ReadControllerFile(); break;
        default: ReadMachineFile(); break;
    }
}

void Refresh(platform::WindowId window, int file) {
    if (g_definitionReloadHooks.refreshDependants != nullptr) g_definitionReloadHooks.refreshDependants(window, file);
}

void CheckFile(platform::WindowId window, int file) {
    const TrackedFile f = Tracked(file);
    const FileTexts& texts = kTexts[file];
    if (*f.loaded == 1 && Changed(f)) {
        Tell(texts.changedEn, texts.changedJa);
        switch (Examine(*f.path)) {
            case FileState::readable:
                ReadFile(file);
                if (file == DEF_FILE_MTL) {
                    // The machine's feed limits and attachments are part of the current tool's
                    // envelope: the picture first, then the cutting footprint.
                    SelectCurrentTool(g_currentToolNo, 1, 0.0);
                    SelectCurrentTool(g_currentToolNo, 0, g_workGrid.pitch);
                }
                Refresh(window, file);
                break;
            case FileState::missing:
                // Gone: reported as missing at the next check; what was read before stays.
                *f.loaded = -1;
                break;
            case FileState::damaged:
                Tell(texts.damagedEn, texts.damagedJa);
                // Told once: the file is looked at again when it changes again.
                TakeDefinitionFileTime(*f.path, *f.time);
                break;
        }
    } else if (*f.loaded == -1 && texts.missingEn != nullptr) {
        Tell(texts.missingEn, texts.missingJa);
        *f.loaded = 0;
    }
}

}  // namespace

void ReloadChangedDefinitions(platform::WindowId window) {
    // Unattended runs read their files once; their log holds the job's own lines.
    if (g_noDisplay) return;
    if (g_runMode != RUN_IDLE || g_runPaused) {
        g_reloadDeferred = 1;
        return;
    }
    // File names may be relative to the start-up folder: elsewhere they would name other files.
    if (platform::CurrentFolder() != g_startDir) return;
    g_reloadDeferred = 0;
    g_reloadCheckState = 2;
    for (int file = DEF_FILE_TTL; file <= DEF_FILE_MTL; ++file) CheckFile(window, file);
    g_reloadCheckState = 1;
}

void ResetDefinitionReload() {
    g_definitionReloadHooks = DefinitionReloadHooks{};
    g_reloadDeferred = 0;
}

}  // namespace kx
