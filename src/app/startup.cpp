#include "app/startup.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "app/alarms.h"
#include "app/app_services.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/nc_selection.h"
#include "app/output_files.h"
#include "app/progress.h"
#include "app/run_window.h"
#include "app/title.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "display/colours.h"
#include "display/view_surfaces.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/nc_reset.h"
#include "platform/message_pump.h"
#include "platform/shared_memory_info.h"
#include "resources/main_menu.h"

namespace kx {

using namespace platform;

AppServices g_appServices;
std::string g_className;
int g_buildBits = 32;
int g_inputAttached = 1;
int g_processEndsWithWinMain = 0;
SharedMemoryRegion g_mapFileRegion;

namespace {

std::string NextWord(const std::string& text, std::size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    std::string word;
    if (pos < text.size() && text[pos] == '"') {
        const std::size_t end = text.find('"', pos + 1);
        word = text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        pos = end == std::string::npos ? text.size() : end + 1;
        return word;
    }
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') word += text[pos++];
    return word;
}

// Long jobs let one pending message through now and then; timers, the quit message and a close
// stay: closing the window would pull the model from under the job, which ends first.
bool DispatchPendingMessage() {
    Message msg;
    if (!PeekMessage(msg, PM_NOREMOVE)) return false;
    if (msg.message == WM_TIMER || msg.message == WM_QUIT || msg.message == WM_CLOSE) return false;
    PeekMessage(msg, PM_REMOVE);
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
}

void FreePathBuffers() {
    delete[] g_pathPoints;
    g_pathPoints = nullptr;
    delete[] g_pathPenFlags;
    g_pathPenFlags = nullptr;
}

}  // namespace

void ParseMinimalCommandLine(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string word = NextWord(text, pos);
        if (word.size() < 2 || word[0] != '-') continue;
        const char option = static_cast<char>(std::toupper(static_cast<unsigned char>(word[1])));
        if (option == 'X' && word.size() >= 3) {
            const char digit = word[2];
            if (digit == '5' || digit == '6' || digit == '7') g_exitFailureOnAbort = 1;
            if (digit == '6' || digit == '7') g_noDisplay = 1;
        } else if (option == 'V' && word.size() >= 3 && word[2] == '6') {
            g_noDisplay = 1;
        } else if (option == 'I' && word.size() == 2) {
            std::string name = NextWord(text, pos);
            if (name.empty() || name.size() > kMaxDefinitionPath) continue;
            if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".INI") != 0) name += ".INI";
            g_iniFileArg = name;
        }
    }
}

int CreateSyncArea() {
    CloseSyncArea();
    const std::string& name = g_settings.syncShareName;
    constexpr auto kShared = SharedMemoryLifetime::lastUser;
    if (g_syncMode == SYNC_MODE_SYNC) {
        // A region of that name with another size belongs to something else: leave it alone.
        if (g_syncRegion.CreateOrOpen(name, SYNC_BLOCK_SIZE, kShared) != SharedMemoryStatus::ok) return 0;
        if (!g_syncRegion.created() && SharedMemoryRegionSize(name) != SYNC_BLOCK_SIZE) {
            g_syncRegion.Close();
            return 0;
        }
        // Another process may cut the area short while this one waits in it: the instance then
        // ends its run instead of dying of SIGBUS.
        g_syncRegion.GuardAgainstTruncation();
        g_syncShared = static_cast<std::uint8_t*>(g_syncRegion.data());
        // The name stays while any partner holds the area, so an instance that ends first does not
        // take it from those that start later. Every instance that starts clears the whole area,
        // its partners' bytes included.
        std::memset(g_syncShared, 0, SYNC_BLOCK_SIZE);
        return 1;
    }
    if (g_syncMode == SYNC_MODE_MAPFILE) {
        if (g_mapFileRegion.CreateOrOpen(name, MAP_FILE_RECORD_SIZE, kShared) != SharedMemoryStatus::ok) return 0;
        if (!g_mapFileRegion.created() && SharedMemoryRegionSize(name) != MAP_FILE_RECORD_SIZE) {
            g_mapFileRegion.Close();
            return 0;
        }
        g_mapFileRegion.GuardAgainstTruncation();
        g_mapFileShared = static_cast<std::uint8_t*>(g_mapFileRegion.data());
        return 1;
    }
    return 1;
}

void CloseSyncArea() {
    g_syncRegion.Close();
    g_mapFileRegion.Close();
    g_syncShared = nullptr;
    g_mapFileShared = nullptr;
}

void RegisterMainClass() {
    WindowClass cls;
    cls.name = g_className;
    cls.proc = MainWndProc;
    cls.cursor = IDC_ARROW;
    cls.icon = resources::IDI_MAIN_ICON;
    RegisterWindowClass(cls);
}

int CreateMainWindow(int showCommand) {
    CreateParams p;
    p.className = g_className;
    p.exStyle = WS_EX_ACCEPTFILES;
    p.style = WS_OVERLAPPEDWINDOW;
    p.menu = resources::BuildMainMenu();
    int show = showCommand;
    if (g_savePlacement || g_cmdWindowGiven) {
        p.x = g_cmdWindowRect[0];
        p.y = g_cmdWindowRect[1];
        p.height = g_cmdWindowRect[2];
        p.width = g_cmdWindowRect[3];
        show = g_settings.showState;
    }
    if (g_noDisplay) show = SW_MINIMIZE;
    const WindowId window = CreateWindow(p);
    if (window == NO_WINDOW) {
        DestroyMenu(p.menu);
        return 0;
    }
    ShowWindow(window, show);
    g_mainWindow = window;
    UpdateWindow(window);
    return 1;
}

void InstallRunControlServices() {
    InstallProgressServices();
    InstallTitleService();
    InstallOutputServices();
    InstallAlarmService();
    InstallRunObserver();
    SetPendingMessageDispatcher(DispatchPendingMessage);
}

int WinMain(const std::string& commandLine, int showCommand) {
    NoteProgramStarting();
    ResetMenuTexts();
    InstallRunControlServices();
    InstallNcHooks();
    g_buildBits = 32;
    services::DescribeWindows();
    services::LoadPlugins(commandLine);
    // The first run reads the program afresh.
    g_inFileSubs.fileTime = 0;
    // Every current system reports a wheel; no old wheel driver exists to announce a roll message.
    RegisterWindowMessage("MSH_WHEELSUPPORT_MSG");
    g_wheelSupport = 2;
    g_basicModelPath.clear();
    g_workFilePath.clear();
    services::ParseCommandLine(commandLine);
    if (!g_inputAttached && !g_batchRequested) {
        // Nobody could ever drive the window: say so and end instead of waiting for ever.
        NoteNothingToDo();
        return 0;
    }
    if (!g_inputAttached && !g_missingNcProgram.empty()) {
        // Nobody would see its box: the line says it, and the rest of the command line's work
        // goes on.
        std::fprintf(stderr, "kirvex: %s: %s\n", g_missingNcProgram.c_str(), kNcMissingEn);
        g_missingNcProgram.clear();
    }
    g_processorCount = services::GetProcessorCount();
    services::SetMainThreadIdealProcessor();
    g_runSettings = ReadSettings();
    // The texts' language is known once the window has read its translation file.
    g_holdToolRefusals = 1;
    ReadToolFile();
    ReadControllerFile();
    ReadMachineFile();
    if (g_soundsOn) services::LoadSounds();
    display::CreateCursorsAndPens();
    services::DetectDesktopComposition();
    services::AllocThreadBuffers();

    g_pathPenFlags = new (std::nothrow) std::uint8_t[kPathPenFlagBytes]();
    g_pathPoints = new (std::nothrow) float[kPathPointBytes / sizeof(float)]();
    if (g_pathPenFlags == nullptr || g_pathPoints == nullptr) {
        FreePathBuffers();
        ShowBox(NO_WINDOW, "Memory over! Try again!", resources::kClassName, MB_OK | MB_ICONHAND);
        return 0;
    }
    g_pathPenFlags[0] = 1;

    if (!CreateSyncArea()) {
        ShowBox(NO_WINDOW,
                Tr("The synchronisation area cannot be used: another program holds its name.",
                   "同期用の共有領域を使用できません（同名の領域が使用中です）。"),
                g_settings.syncShareName, MB_OK | MB_ICONEXCLAMATION);
    }

    g_className = std::string(resources::kClassName).substr(0, 10);
    RegisterMainClass();
    if (!CreateMainWindow(showCommand)) {
        // Nothing of the shutdown runs; the buffers go with the process.
        return 0;
    }
    g_holdToolRefusals = 0;
    LogRefusedTools();
    LogKeptSignalFiles();
    ReportMissingNcProgram(g_mainWindow);
    // The command line's work runs from its timer; without any the user may begin now.
    if (g_batchTimer == 0 && !g_batchRequested) NoteProgramReady();
    const auto accelerators = resources::MainAccelerators();
    Message msg;
    while (GetMessage(msg)) {
        if (TranslateAccelerator(msg.window, accelerators.data(), static_cast<int>(accelerators.size()), msg))
            continue;
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    ReleaseAtShutdown();
    return ProcessExitCode();
}

bool NobodyAtTheWindow() {
    return g_noDisplay != 0 && g_inputAttached == 0;
}

void ReleaseAtShutdown() {
    CloseSyncArea();
    services::FreeThreadBuffers();
    FreeReplaceStrings();
    display::DeleteGdiObjects();
    FreeToolTables();
    // With nobody at the window the process ends now: the system takes the grid back whole,
    // sooner than the buffers could be given back one by one.
    if (g_processEndsWithWinMain && NobodyAtTheWindow()) LeaveWorkStorageToProcessEnd();
    FreeWorkStorage();
    FreeBasicModelGrid();
    FreePathBuffers();
    services::FreeThemeLibrary();
    services::FreeSounds();
    FreeSubprogramState();
    // The controller's CHECK CHAR list is a string of its own: nothing to free by hand.
    services::UnloadPlugins();
    // The pictures handed to the desktop were the program's own; they go with it.
    RemoveTemporaryPictures();
}

namespace services {

int GetProcessorCount() {
    if (g_appServices.getProcessorCount) return g_appServices.getProcessorCount();
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

void ParseCommandLine(const std::string& text) {
    if (g_appServices.parseCommandLine)
        g_appServices.parseCommandLine(text);
    else
        ParseMinimalCommandLine(text);
}

}  // namespace services

int ProcessExitCode() {
    return g_exitStatus == -1 ? -1 : QuitCode();
}

void NoteRunEnd(int runAborted) {
    if (runAborted && g_exitFailureOnAbort) g_exitStatus = -1;
}

void NoteNothingToDo() {
    if (!g_missingNcProgram.empty()) {
        std::fprintf(stderr,
                     "kirvex: nothing to do: the NC program %s does not open (%s), and no script is "
                     "attached to standard input (kirvex --help lists the options)\n",
                     g_missingNcProgram.c_str(), kNcMissingEn);
        return;
    }
    std::fprintf(stderr,
                 "kirvex: nothing to do: no NC program, work file or job was given, and no script is "
                 "attached to standard input (kirvex --help lists the options)\n");
}

void ResetStartup() {
    CloseSyncArea();
    FreePathBuffers();
    g_appServices = AppServices{};
    g_className.clear();
    g_buildBits = 32;
    g_exitFailureOnAbort = 0;
    g_exitStatus = 0;
    g_inputAttached = 1;
    g_processEndsWithWinMain = 0;
}

}  // namespace kx
