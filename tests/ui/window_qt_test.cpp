// The window on the Qt back end (offscreen) through the real start-up, driven by the script as a
// session on standard input would drive it: with the translation file in the current folder the
// menu bar's titles are the translated ones from the start, and a dialog's label gives its "&"
// access key to the field after it instead of showing the "&".

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "../platform/qt_shared.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/status_panel.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "resources/command_ids.h"
#include "support/test_support.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using namespace platform;

class WindowOnQt : public ::testing::Test {
  protected:
    void SetUp() override {
        QtBackend& qt = SharedQt();
        ResetHost();
        UseRealClock();
        ResetWorkGrid();
        SetHostBackend(&qt);
        ResetServices();
        ResetStartup();
        ResetMainWindow();
        ResetStatusPanel();
        ResetScriptedFileDialogs();
        ResetScriptedDialogs();
        cwd_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
    }
    void TearDown() override {
        SharedQt().SetWindowClosingObserver(nullptr);
        cwd_.reset();
        ResetHost();
        SetHostBackend(nullptr);
        ResetServices();
        ResetStartup();
    }
    int Start(const std::string& script) {
        const std::string examples = std::string(KX_FIXTURES_DIR) + "/../../examples/";
        dir_.write("kirvex.mes", test::ReadFileBytes(examples + "kirvex.mes"));
        const std::string ini = dir_.write("kirvex.ini", "[Define]\nSOUND=OFF\n");
        SharedQt().AddScript(script + "\nclose\n");
        InstallServices();
        return WinMain("-I " + ini + " -C " + examples + "fanuc.ctl -M " + examples + "vmc.mtl -T " +
                           examples + "example.ttl -D(120,80,0,0,0,-30)",
                       SW_SHOWDEFAULT);
    }

    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
};

TEST_F(WindowOnQt, TheMenuBarIsTranslatedFromTheStartAndLabelsGiveTheirAccessKeyToTheirField) {
    static std::vector<std::string> titles;
    static std::string labelText, buddyName;
    titles.clear();
    labelText.clear();
    buddyName.clear();
    SharedQt().SetWindowClosingObserver([](WindowId w) {
        QWidget* widget = SharedQt().WidgetOf(w);
        if (widget == nullptr) return;
        if (w == g_mainWindow) {
            if (auto* bar = widget->findChild<QMenuBar*>())
                for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
            return;
        }
        for (QLabel* label : widget->findChildren<QLabel*>()) {
            if (!label->text().startsWith(QStringLiteral("Work Pitch"))) continue;
            labelText = label->text().toStdString();
            if (label->buddy() != nullptr) buddyName = label->buddy()->objectName().toStdString();
        }
    });
    ASSERT_EQ(Start("command " + std::to_string(IDM_PITCH) + "\ndialog cancel"), 0);
    EXPECT_TRUE(SharedQt().ScriptErrors().empty());
    EXPECT_EQ(titles, (std::vector<std::string>{"NC Data(&N)", "Work(&W)", "Run(&R)", "Definition Files(&T)",
                                                "Display(&P)", "Option(&O)", "Output(&A)", "Help(&H)"}));
    // The "&" stays in the text for Qt to draw as the underlined letter of the field's key.
    EXPECT_EQ(labelText, "Work Pitch(&D) :");
    EXPECT_EQ(buddyName, "pitch");
}

}  // namespace
}  // namespace kx
