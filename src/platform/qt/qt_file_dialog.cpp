// The program's file dialogs on Qt: the file types, the folder, the proposed name and the OK
// button's label of the request, the chosen file and type handed back as the headless dialog
// hands them back. Qt's own dialog is used (not the desktop's), so it behaves the same on every
// desktop; it runs in the host's modal loop so the other windows keep painting.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <cctype>

#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialog.h"
#include "platform/host.h"
#include "platform/host_backend.h"
#include "platform/qt/qt_backend.h"

namespace kx::platform {

namespace {

// The file types name their patterns in capitals ("*.DMF") as the Windows program did, where
// names are compared without case: each letter matches both cases here. "*.*" means every file.
QString CaseFreePattern(const std::string& pattern) {
    if (pattern == "*.*") return QStringLiteral("*");
    QString out;
    for (const char c : pattern) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u) != 0) {
            out += QLatin1Char('[');
            out += QLatin1Char(static_cast<char>(std::tolower(u)));
            out += QLatin1Char(static_cast<char>(std::toupper(u)));
            out += QLatin1Char(']');
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

// "description (pattern pattern)": Qt matches by the part in the last parentheses and, with the
// details hidden, shows only the description.
QString NameFilter(const FileDialogFilter& filter) {
    QStringList patterns;
    std::size_t start = 0;
    while (start <= filter.pattern.size()) {
        const std::size_t end = filter.pattern.find(';', start);
        const std::string one =
            filter.pattern.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty()) patterns << CaseFreePattern(one);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return QString::fromStdString(filter.description) + QStringLiteral(" (") +
           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool RunQtFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer) {
    // A scripted answer waits (a script drives the window): it is taken as headless.
    if (ScriptedFileDialogPending() || QApplication::instance() == nullptr)
        return RunScriptedFileDialog(request, answer);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
    if (request.kind == FileDialogKind::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    QStringList filters;
    for (const FileDialogFilter& f : request.filters) filters << NameFilter(f);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index =
            request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.initialFolder.empty() && IsDirectory(request.initialFolder))
        dialog.setDirectory(QString::fromStdString(request.initialFolder));
    else
        dialog.setDirectory(QDir::current());
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
    if (!request.okLabel.empty())
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.okLabel));
    if (!request.resizable) dialog.setSizeGripEnabled(false);

    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        Backend().WakeUp();
    });
    dialog.open();
    RunModalLoop([&done] { return done; });
    if (auto* qt = dynamic_cast<QtBackend*>(&Backend())) qt->ProgramResumes();
    if (dialog.result() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
    answer.path = chosen.first().toStdString();
    // With the details hidden the dialog names the chosen type by its description alone.
    const QString type = dialog.selectedNameFilter().trimmed();
    answer.filterIndex = 1;
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const QString description =
            QString::fromStdString(request.filters[static_cast<std::size_t>(i)].description);
        if (type == filters[i] || type == description.trimmed()) {
            answer.filterIndex = static_cast<int>(i) + 1;
            break;
        }
    }
    return true;
}

}  // namespace

void QtBackend::EnableFileDialogs() {
    SetFileDialogRunner(RunQtFileDialog);
}

}  // namespace kx::platform
