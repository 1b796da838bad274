// The program's file dialogs on the Qt back end (offscreen): Qt's file dialog opens with the
// program's title, file types, folder and proposed name, and what a user chooses in it comes back
// as the chosen file, its folder and its type. A fake user stands in front of the modal dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <string>

#include "../platform/qt_shared.h"
#include "model/command_line_request.h"
#include "model/services.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialog.h"
#include "support/test_support.h"
#include "ui/file_dialogs.h"

namespace kx {
namespace {

using namespace platform;

// What the fake user saw of the dialog.
struct Seen {
    bool shown = false;
    QString title;
    QStringList filters;
    QString selectedFilter;
    QString folder;
    QStringList proposed;
    QString okLabel;
    bool save = false;
};

class QtFileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset();
        SetHostBackend(&SharedQt());
        SharedQt().EnableFileDialogs();
        // The program's window, in front of which the dialogs open.
        ASSERT_TRUE(RegisterWindowClass({"KXFILEDIALOGTEST", DefWindowProc}));
        CreateParams p;
        p.className = "KXFILEDIALOGTEST";
        p.width = 640;
        p.height = 480;
        window_ = CreateWindow(p);
        ShowWindow(window_, SW_SHOW);
    }
    void TearDown() override {
        if (window_ != NO_WINDOW) DestroyWindow(window_);
        SetFileDialogRunner(nullptr);
        SetHostBackend(nullptr);
        Reset();
    }
    static void Reset() {
        ResetHost();
        ResetServices();
        ResetFileDialogs();
        ResetScriptedFileDialogs();
    }
    // The fake user: once the dialog shows, notes what it shows and then acts on it.
    void Answer(std::function<void(QFileDialog&)> act) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QFileDialog*>(w);
                if (d == nullptr || !d->isVisible()) continue;
                seen.shown = true;
                seen.title = d->windowTitle();
                seen.filters = d->nameFilters();
                seen.selectedFilter = d->selectedNameFilter();
                seen.folder = d->directory().absolutePath();
                seen.proposed = d->selectedFiles();
                seen.okLabel = d->labelText(QFileDialog::Accept);
                seen.save = d->acceptMode() == QFileDialog::AcceptSave;
                timer->stop();
                timer->deleteLater();
                act(*d);
                return;
            }
        });
        timer->start();
    }
    // The patterns of a name filter, "description (p1 p2)", matched as Qt's dialog matches them:
    // letters compared with their case.
    static bool FilterTakes(const QString& filter, const QString& name) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const QString inside = filter.mid(open + 1, filter.size() - open - 2);
        for (const QString& p : inside.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(name).hasMatch()) return true;
        return false;
    }
    Seen seen;
    test::TempDir dir;
    WindowId window_ = NO_WINDOW;
};

TEST_F(QtFileDialogTest, TheNcDialogOpensInTheFolderWithTheProgramsTypesAndHandsBackTheChosenProgram) {
    g_englishUi = 1;
    const std::string nc = dir.write("part.nc", "%\nG0X0\n%\n");
    std::string folder = dir.path();
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::string pattern = "*.NC";
    Answer([&](QFileDialog& d) {
        d.selectNameFilter(d.nameFilters().at(2));  // "All(*.*)"
        d.selectFile(QString::fromStdString(nc));
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_EQ(ShowOpenNcDialog(folder, pattern), 1);
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(seen.title.toStdString(), "NC DATA FILE");
    ASSERT_EQ(seen.filters.size(), 3);
    // The dialog shows the types by their descriptions; it starts on the user's pattern.
    EXPECT_EQ(seen.selectedFilter.toStdString(), "user specified files(*.NC)");
    EXPECT_TRUE(seen.filters.at(0).startsWith(QStringLiteral("user specified files(*.NC)")));
    EXPECT_TRUE(seen.filters.at(1).startsWith(QStringLiteral("NC-File(*.NC)")));
    EXPECT_TRUE(seen.filters.at(2).startsWith(QStringLiteral("All(*.*)")));
    EXPECT_EQ(seen.folder.toStdString() + "/", dir.path());
    // The types in capitals take the names in any case; "*.*" takes every name.
    for (const QString& name :
         {QStringLiteral("part.nc"), QStringLiteral("PART.NC"), QStringLiteral("Part.Nc")})
        EXPECT_TRUE(FilterTakes(seen.filters.at(1), name)) << name.toStdString();
    EXPECT_FALSE(FilterTakes(seen.filters.at(1), QStringLiteral("part.ncx")));
    EXPECT_TRUE(FilterTakes(seen.filters.at(2), QStringLiteral("README")));
    EXPECT_EQ(pattern, nc);
    EXPECT_EQ(folder + "/", dir.path());
    EXPECT_EQ(g_ncFilterIndex, 3);
}

TEST_F(QtFileDialogTest, ACancelledDialogLeavesPathAndFolder) {
    std::string folder = dir.path();
    std::string path = "keep.dmf";
    Answer([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(ShowOpenDialog(OPEN_WORK_MODEL, folder, path), 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(path, "keep.dmf");
    EXPECT_EQ(folder, dir.path());
}

TEST_F(QtFileDialogTest, TheWorkSaveProposesTheNameAndTheChosenTypeIsTheSaveFormat) {
    g_englishUi = 1;
    std::string folder = dir.path();
    std::string path = "result.stl";
    const std::string target = dir.file("cut.stl");
    Answer([&](QFileDialog& d) {
        d.selectNameFilter(d.nameFilters().at(2));  // "STL Format/Binary/Intel(*.STL)"
        d.selectFile(QString::fromStdString(target));
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_EQ(ShowSaveDialog(SAVE_WORK_MODEL, folder, path), 1);
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.title.toStdString(), "Save Work");
    ASSERT_EQ(seen.filters.size(), 6);
    EXPECT_TRUE(seen.filters.at(5).startsWith(QStringLiteral("VRML2.0/Points(*.WRL)")));
    ASSERT_EQ(seen.proposed.size(), 1);
    EXPECT_TRUE(seen.proposed.at(0).endsWith(QStringLiteral("/result.stl")));
    EXPECT_EQ(path, target);
    EXPECT_EQ(g_saveWorkKind, 3);
}

TEST_F(QtFileDialogTest, ARelabelledOkButtonAndTheRememberedTypeOfTheWorkDialog) {
    g_englishUi = 1;
    const std::string stl = dir.write("block.stl", "solid x\nendsolid x\n");
    std::string folder = dir.path();
    std::string path;
    g_mergeLoading = 1;
    Answer([&](QFileDialog& d) {
        d.selectNameFilter(d.nameFilters().at(1));  // "STL Format(*.STL)"
        d.selectFile(QString::fromStdString(stl));
        static_cast<QDialog&>(d).accept();
    });
    ASSERT_EQ(ShowOpenDialog(OPEN_WORK_MODEL, folder, path), 1);
    g_mergeLoading = 0;
    EXPECT_EQ(seen.okLabel.toStdString(), "&Merge");
    EXPECT_EQ(seen.selectedFilter.toStdString(),
              "MODEL(*.DMF;*.STL)");  // types 2 and 5 start on the combined one
    EXPECT_EQ(path, stl);
    // The next work dialog starts on the type chosen last.
    Answer([](QFileDialog& d) { d.reject(); });
    ShowOpenDialog(OPEN_WORK_MODEL, folder, path);
    EXPECT_EQ(seen.selectedFilter.toStdString(), "STL Format(*.STL)");
}

TEST_F(QtFileDialogTest, AScriptedAnswerIsTakenWithoutShowingTheDialog) {
    const std::string nc = dir.write("a.nc", "%\n%\n");
    ScriptFileDialogChoice(nc, 1);
    std::string folder = dir.path();
    std::string pattern;
    EXPECT_EQ(ShowOpenNcDialog(folder, pattern), 1);
    EXPECT_EQ(pattern, nc);
    EXPECT_EQ(AskedFileDialogs().size(), 1u);
}

}  // namespace
}  // namespace kx
