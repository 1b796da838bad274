#pragma once
// The common file dialog as the program asks for it: a title, the file types offered (a
// description and a ";"-separated pattern each), the type chosen first, the folder and name it
// opens with, and the label of its OK button. A back end shows it and answers with the chosen
// file and type; without a back end (no display, tests) the scripted headless dialog answers.

#include <string>
#include <vector>

namespace kx::platform {

struct FileDialogFilter {
    std::string description;  // "DMF(*.DMF)"
    std::string pattern;      // "*.DMF", "*.DMF;*.STL"
};

enum class FileDialogKind { open, save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open;
    std::string title;  // empty: the system's default title
    std::vector<FileDialogFilter> filters;
    int filterIndex = 1;  // 1-based index into filters
    std::string initialFolder;
    std::string fileName;  // the proposed name (save dialogs)
    std::string okLabel;   // empty: the system's label
    bool fileMustExist = false;
    bool overwritePrompt = false;
    bool resizable = false;
};

struct FileDialogAnswer {
    std::string path;
    int filterIndex = 1;  // 1-based index of the type the user chose
};

// Shows the dialog; true with the answer when a file was chosen, false when cancelled.
using FileDialogRunner = bool (*)(const FileDialogRequest& request, FileDialogAnswer& answer);

// Installs the back end's dialog (nullptr: the headless dialog).
void SetFileDialogRunner(FileDialogRunner runner);
bool RunFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer);

}  // namespace kx::platform
