#pragma once
// File dialogs and the small path operations that the dialogs, the command line and dropped files
// share: the open dialog of the definition, work-model and output files, the save dialog of work
// models, NC data and images, and the open dialog of NC programs. Each remembers the file type
// the user chose last per dialog type, offers the file types of the loaded plug-ins after its own,
// relabels its OK button for the special loads and hands back the chosen file's folder.
//
// The dialogs go through platform::RunFileDialog: the Qt back end shows them on screen; without it
// the headless dialog answers from its script (platform/headless/headless_file_dialog.h).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialog.h"

namespace kx {

// ---- dialog types --------------------------------------------------------------------------------

enum OpenDialogType : int {
    OPEN_TOOL_FILE = 0,
    OPEN_CONTROLLER_FILE = 1,
    OPEN_WORK_MODEL = 2,
    OPEN_OUTPUT_NC = 3,
    OPEN_MACHINE_FILE = 4,
    OPEN_BASIC_MODEL = 5,
};

enum SaveDialogType : int {
    SAVE_WORK_MODEL = 1,
    SAVE_NC_DATA = 2,
    SAVE_IMAGE = 3,
};

// The last type chosen per dialog type: open types 0-5, save types 1-3 (index type - 1), NC.
extern int g_openFilterIndex[6];
extern int g_saveFilterIndex[3];
extern int g_ncFilterIndex;

// The file types a plug-in kind offers, per slot 1-3: a slot without a library takes no part.
struct PluginFileTypes {
    std::array<bool, 3> loaded{};
    std::array<std::string, 3> names;     // the file-type name shown in the dialog
    std::array<std::string, 3> suffixes;  // ".xyz;.xz"
};
// Filled by the plug-in loader: loader (work models), saver and reader (NC programs) plug-ins.
extern PluginFileTypes g_loaderFileTypes;
extern PluginFileTypes g_saverFileTypes;
extern PluginFileTypes g_readerFileTypes;

// Puts the filter memories and the plug-in file types back to their start-up values.
void ResetFileDialogs();

// ---- the dialogs ---------------------------------------------------------------------------------

// The open dialog of a type 0-5. folder is the initial folder and, on success, the chosen file's
// folder; path receives the chosen file. Returns 1 when a file was chosen, 0 otherwise (path and
// folder unchanged). Work model (2): g_workFileKind := the chosen type, remembered; Basic Model
// (5): g_modelFileKind likewise.
int ShowOpenDialog(int type, std::string& folder, std::string& path);

// The save dialog of a type 1-3; path holds the proposed name and receives the chosen file. The
// work-model save sets g_saveWorkKind to the chosen format (1-6, saver plug-ins 7-9).
int ShowSaveDialog(int type, std::string& folder, std::string& path);

// The NC program dialog. patternOrPath is the user's pattern on entry ("*.NC" when empty) and the
// chosen file on success.
int ShowOpenNcDialog(std::string& folder, std::string& patternOrPath);

// ---- filters ---------------------------------------------------------------------------------------

// The dialog pattern of a plug-in's suffix list: ".xyz;.xz" gives "*.xyz;*.xz", ".abc" gives
// "*.abc".
std::string MakeFilterPattern(std::string_view suffixList);

// Filter buffers hold the types as description, NUL, pattern, NUL pairs ending in a second NUL.
constexpr std::size_t kFilterBufferSize = 400;
constexpr std::size_t kNcFilterBufferSize = 1024;

// The bytes the types take in a filter buffer, counted in the Japanese code page and without the
// final NUL of the last pattern.
std::size_t FilterBytes(const std::vector<platform::FileDialogFilter>& filters);

// Appends the file types of the loaded slots to base, in slot order. A type that would not fit a
// buffer of bufferSize bytes (with the closing NULs) is left out, the others still follow. The slot
// of each appended type goes to slotOfType, so that a chosen index maps to its slot even when a
// slot is empty or left out.
void AppendPluginFilters(std::vector<platform::FileDialogFilter>& filters, const PluginFileTypes& types,
                         std::size_t bufferSize, std::vector<int>& slotOfType);

// The filters of the work-model open dialog and the Basic Model dialog (English or Japanese).
std::vector<platform::FileDialogFilter> ModelOpenFilters(bool english,
                                                         std::vector<int>* loaderSlots = nullptr);

// ---- kind by ending ---------------------------------------------------------------------------------

// The kind a work file is loaded as, by its ending (ignoring case): ".DMF" 1; a loaded loader
// slot's suffix 6, 7, 8; ".DME" 101 (read as binary STL); anything else 2 (STL, form detected
// when read).
int WorkFileKindByName(std::string_view name, const PluginFileTypes& loaders);

// The output kind of a file to save by its ending as written: ".STL" 2, ".STL,b2" 4, ".STL,b" 3,
// ".WRL" 5, ".WRL,z" 6 (the ",b2", ",b", ",z" cut from name), a loaded saver slot's suffix 7-9,
// else 1 with ".DMF" appended unless name ends in ".DMF", ".STL", ".WRL", ",b2", ",b", ",z" or a
// saver suffix.
int OutputWorkKindByName(std::string& name, const PluginFileTypes& savers);

// The save format of a type index chosen in the work-model save dialog: 1-6 the built-in types,
// 7 + slot for an appended saver type; 1 for an index outside the list.
int SaveWorkKindOfFilter(int filterIndex, const std::vector<int>& saverSlots);

// ---- path operations ---------------------------------------------------------------------------

// The folder of a path: everything before its last separator ("\" or "/"), without it; "" for a
// path without a separator.
std::string DirectoryPart(std::string_view path);

// A shortcut target holds at most 260 characters.
constexpr std::size_t kShortcutTargetMax = 260;

// Replaces path, which names a shortcut, by the shortcut's target. On this system a shortcut is a
// symbolic link; a relative target is taken from the link's folder. Returns 1 on success; 0 (path
// unchanged) when path is not a link, cannot be read, or its target is longer than 260 characters.
int ResolveShortcut(std::string& path);

}  // namespace kx
