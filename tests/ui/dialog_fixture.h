#pragma once
// Dialogs driven by a test as a user would drive them: each modal dialog that opens runs the next
// queued user action on the headless back end, then is cancelled if the action left it open.

#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "definitions/controller_file.h"
#include "definitions/settings.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/dialog.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "support/test_support.h"
#include "ui/dialog_runner.h"
#include "ui/table_dialogs.h"

namespace kx::test {

using DialogAction = std::function<void(platform::WindowId)>;

class DialogUserBackend : public platform::HeadlessBackend {
  public:
    std::deque<DialogAction> actions;
    void RunModalDialog(platform::WindowId d) override {
        if (actions.empty()) {
            HeadlessBackend::RunModalDialog(d);
            return;
        }
        const DialogAction action = std::move(actions.front());
        actions.pop_front();
        action(d);
        if (!platform::DialogEnded(d)) platform::DialogUserEscape(d);
        if (!platform::DialogEnded(d)) platform::EndDialog(d, 0);
    }
};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetHost();
        platform::SetHostBackend(&backend_);
        ResetServices();
        ResetWorkGrid();
        ResetControllerDef();
        ResetTableDialogs();
        platform::ResetScriptedDialogs();
        g_settingsPath = dir_.file("kirvex.ini");
    }
    void TearDown() override {
        platform::ResetHost();
        platform::SetHostBackend(nullptr);
        ResetServices();
        ResetWorkGrid();
        ResetControllerDef();
    }
    // Opens a dialog with the user's actions for it (and for dialogs it opens in turn).
    int Open(int id, DialogAction action, DialogAction nested = nullptr) {
        backend_.actions.push_back(std::move(action));
        if (nested) backend_.actions.push_back(std::move(nested));
        return RunDialog(id, platform::NO_WINDOW);
    }
    int BoxCount() const { return static_cast<int>(backend_.Boxes().size()); }
    std::string LastBoxText() const { return backend_.Boxes().empty() ? "" : backend_.Boxes().back().text; }
    std::string LastBoxCaption() const { return backend_.Boxes().empty() ? "" : backend_.Boxes().back().caption; }

    TempDir dir_;
    DialogUserBackend backend_;
};

// Types into a field and presses OK.
inline void Type(platform::WindowId d, int id, const std::string& text) {
    platform::DialogUserSetText(d, id, text);
}
inline void Ok(platform::WindowId d) {
    platform::DialogUserEnter(d);
}

}  // namespace kx::test
