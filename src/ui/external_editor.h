#pragma once
// The NC program in the user's own editor, and other files in their configured programs. A
// program is started with an argument vector, never through a shell: a path with blanks,
// quotes or shell characters arrives as one argument and nothing in it is run. Editors that are
// told a line by window messages elsewhere have no such channel here; they are started with
// their line option, and the editor-link plug-in (when loaded) follows the lines.

#include <string>
#include <vector>

#include "platform/host.h"

namespace kx {

enum EditorKind { EDITOR_OTHER = 0, EDITOR_HIDEMARU = 1, EDITOR_TERAPAD = 2, EDITOR_K2 = 3, EDITOR_PLUGIN = 99 };

extern int g_editorIsMiw;            // the editor is MIW (never cleared once set)
extern std::string g_editorNcPath;   // the program the editor was opened on
extern std::vector<std::string> g_editorArguments;  // the arguments of the last launch

// The program's path for a name: an absolute path as it is, else the first executable of that
// name in the folders of PATH; "" when there is none.
std::string ResolveProgram(const std::string& program);

// Starts program with the arguments, shown normally; false when it could not be started.
bool OpenWithProgram(const std::string& program, const std::vector<std::string>& arguments);

// The editor kind by the end of the program's name (with or without a four-character
// extension, any case): "maruo"/"hidemaru" 1, "terapad" 2, "K2editor" 3, "notepad" 0; -1 for
// any other name (the kind stays as it was).
int EditorKindOfProgram(const std::string& program);

// The launch arguments: the option split into words, then in each word "%1" replaced by the
// NC path and "%2" by the line (at least 1).
std::vector<std::string> EditorArguments(const std::string& option, const std::string& ncPath, int line);

// 32813: opens the editor on g_ncPath.
void OpenInEditor(platform::WindowId window);
int EditorCanJump(int kind);
void EditorJumpToLineService(int kind, int line, int position);
void EditorFollowLineService(int kind, int line);
void EditorCommand(int command);

// Installs the editor calls into the main window's and the interpreter's seams.
void InstallEditorServices();
void ResetExternalEditor();

}  // namespace kx
