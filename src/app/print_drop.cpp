/*
 * Prints the view and routes dropped files. PrintView copies the view out of the back buffer and
 * hands it to the printer, scaled to keep its size on paper; the chosen settings stay in
 * g_printSetup between calls. HandleDropFiles first copies the usable names. For definition, work
 * and NC files it then stores the first match in a global path and sends the menu command, in that
 * order, while a colour file is read directly. InstallPrintAndDrop connects the drop handling to
 * the window's services.
 */
#include "app/print_drop.h"

#include <string_view>
#include <vector>

#include "app/app_services.h"
#include "app/view_overlays.h"
#include "app/commands.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/nc_selection.h"
#include "app/output_files.h"
#include "app/startup.h"
#include "app/work_load.h"
#include "definitions/colour_file.h"
#include "definitions/def_syntax.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/view_surfaces.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/service_hooks.h"
#include "model/text_helpers.h"
#include "model/work_grid.h"
#include "platform/surface.h"
#include "resources/command_ids.h"

namespace kx {

using namespace platform;

PrintSetup g_printSetup;
int g_printReady = 0;

namespace {

int (*g_resolveShortcut)(std::string& path) = nullptr;

bool IsLoaderFile(std::string_view name) {
    for (const LoaderPluginEntries& slot : g_loadPluginSet)
        if (MatchExtensionList(slot.loaded, name, slot.suffixes)) return true;
    return false;
}

bool IsWorkFile(std::string_view name) {
    return EndsWithNoCase(name, ".DMF") || EndsWithNoCase(name, ".STL") || IsLoaderFile(name);
}

// Decides by exclusion: a name that is no definition, colour, work or loader file counts as a
// program, so NC programs may have other extensions or none.
bool IsNcProgram(std::string_view name) {
    for (std::string_view known : {".TTL", ".CTL", ".MTL", ".CTC", ".STL", ".DMF"})
        if (EndsWithNoCase(name, known)) return false;
    return !IsLoaderFile(name);
}

// SendMessage returns only after the command has been handled, so the handling of one dropped file
// ends before the next begins.
void Send(WindowId window, unsigned command) {
    SendMessage(window, WM_COMMAND, command, 0);
}

}  // namespace

void PrintView(WindowId window) {
    // Comes first because the print is taken from the back buffer, which a redraw would change.
    OfferDetailRedraw(window);
    if (!g_printReady) {
        SetCursor(IDC_WAIT);
        PrintSetup defaults;
        const bool found = PrintDefaults(defaults);
        SetDragCursor();
        if (!found) return;  // no default printer: nothing to say
        // Kept only once defaults were found, so after a failed first print the next one asks for
        // them again.
        g_printSetup = defaults;
        g_printSetup.landscape = true;
        g_printReady = 1;
    }
    SetCursor(IDC_WAIT);
    // The dialog works on a copy, so cancelling leaves the kept setup unchanged.
    PrintSetup chosen = g_printSetup;
    const bool ok = PrintDialog(window, chosen);
    SetDragCursor();
    if (!ok) return;
    g_printSetup = chosen;
    if (!g_printSetup.raster) {
        ShowBox(window, "Cannot Print Raster Images", "Error", MB_OK | MB_ICONHAND);
        return;
    }
    // The tool image and the axis icon go into the back buffer and stay there.
    DrawOverlaysIntoBackBuffer(window);
    // Printer dots per screen pixel, for each axis: at 600 dpi the factor is 6.25, so a view 800
    // pixels wide prints 5000 dots wide.
    const double sx = static_cast<double>(g_printSetup.dpiX) / kScreenDpi;
    const double sy = static_cast<double>(g_printSetup.dpiY) / kScreenDpi;
    Surface picture;
    if (!picture.Resize(g_viewWidth, g_viewHeight)) {
        ShowBox(window, "Memory over! Try again!", g_className, MB_OK | MB_ICONHAND);
        return;
    }
    Blit(picture, 0, 0, display::g_backBuffer, g_viewRect.left, g_viewRect.top, g_viewWidth, g_viewHeight);
    SetCursor(IDC_WAIT);
    PrintJob job;
    job.documentName = "KIRVEX2000";
    job.picture = &picture;
    job.width = static_cast<int>(g_viewWidth * sx);
    job.height = static_cast<int>(g_viewHeight * sy);
    PrintPicture(g_printSetup, job);
    SetDragCursor();
}

void HandleDropFiles(WindowId window, WParam drop) {
    // Names are read once: a name that does not fit the path buffer would be cut into another
    // file's name, so it is refused and logged; shortcuts are replaced by their targets.
    std::vector<std::string> names;
    const int count = DragQueryFileCount(drop);
    for (int i = 0; i < count; ++i) {
        std::string name = DragQueryFile(drop, i);
        if (name.empty()) continue;
        // The limit includes the terminator: 255 bytes pass, 256 are refused.
        if (name.size() >= kDropPathSize) {
            WriteLogLine(("A dropped file name is too long and was refused: " + name).c_str());
            continue;
        }
        if (EndsWithNoCase(name, ".lnk") && g_resolveShortcut != nullptr) g_resolveShortcut(name);
        names.push_back(std::move(name));
    }
    // The result points into names, so the list must not change from here on.
    auto first = [&names](auto&& kind) -> const std::string* {
        for (const std::string& n : names)
            if (kind(n)) return &n;
        return nullptr;
    };
    // 1-3: the definition files, machine first.
    struct Definition {
        const char* suffix;
        std::string DefinitionFiles::*path;
        unsigned command;
    };
    static const Definition kDefinitions[] = {
        {".MTL", &DefinitionFiles::mtlPath, IDM_MACHINE_FILE},
        {".CTL", &DefinitionFiles::ctlPath, IDM_CONTROLLER_FILE},
        {".TTL", &DefinitionFiles::ttlPath, IDM_TOOL_FILE},
    };
    for (const Definition& d : kDefinitions) {
        if (const std::string* n = first([&](const std::string& s) { return EndsWithNoCase(s, d.suffix); })) {
            // Reads as g_defFiles.*(d.path): the table entry picks which path member is set.
            g_defFiles.*d.path = *n;
            g_fileDropped = 1;
            Send(window, d.command);
        }
    }
    // 4: a colour file.
    if (const std::string* n = first([](const std::string& s) { return EndsWithNoCase(s, ".CTC"); })) {
        if (ReadColourFile(*n)) display::ApplyColourChanges();
        RedrawView(window);
        SetDragCursor();
        PlayConfirmationSound();
    }
    // 5: a work file, 6: an NC program (anything else).
    if (const std::string* n = first([](const std::string& s) { return IsWorkFile(s); })) {
        g_fileDropped = 1;
        g_workFilePath = *n;
        Send(window, IDM_WORK_LOAD);
        // Stays 1 while a program dropped together with the work file is selected, and goes back
        // to 0 at the end.
        g_dropLoading = 1;
    }
    if (const std::string* n = first([](const std::string& s) { return IsNcProgram(s); })) {
        g_fileDropped = 1;
        g_ncPath = *n;
        Send(window, IDM_NC_SELECT);
    }
    // Releases the drop handle, so it has to come after the last name was read from it.
    DragFinish(drop);
    g_dropLoading = 0;
}

namespace {
void DropService(WindowId window, WParam drop) {
    HandleDropFiles(window, drop);
}
}  // namespace

void InstallPrintAndDrop(int (*resolveShortcut)(std::string& path)) {
    g_resolveShortcut = resolveShortcut;
    g_appServices.handleDropFiles = DropService;
}

// The drop handler stays installed, but shortcuts are no longer resolved until the next install.
void ResetPrintAndDrop() {
    g_printSetup = PrintSetup{};
    g_printReady = 0;
    g_resolveShortcut = nullptr;
}

}  // namespace kx
