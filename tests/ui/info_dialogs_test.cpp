// The information dialogs: the control-origin popup in both languages and with and without a work
// offset, the version dialog's texts and its refresh every second on the virtual clock, and the
// memory figures as the dialog writes them.

#include <cmath>
#include <limits>
#include <string>

#include "app/main_window.h"
#include "app/system_info.h"
#include "model/run_values.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/system_facts.h"
#include "../platform/qt_shared.h"
#include "dialog_fixture.h"
#include "ui/info_dialogs.h"

#include <QWidget>

namespace kx {
namespace {

using namespace platform;
using test::DialogTest;

class InfoDialogTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        ResetMainWindow();
        ResetSystemInfo();
        UseVirtualClock(5000);
        RegisterWindowClass({"INFOTEST", [](WindowId w, unsigned m, WParam wp, LParam lp) {
                                 return DefWindowProc(w, m, wp, lp);
                             }});
        CreateParams p;
        p.className = "INFOTEST";
        owner_ = CreateWindow(p);
    }
    void TearDown() override {
        UseRealClock();
        ResetSystemInfo();
        ResetMainWindow();
        DialogTest::TearDown();
    }
    WindowId owner_ = NO_WINDOW;
};

TEST_F(InfoDialogTest, TheOriginPopupTellsWhetherTheControlOriginIsTheMachineOrigin) {
    struct Case {
        int english;
        double offset[3];
        const char* sameOrDifferent;
        const char* z;
    };
    const Case cases[] = {
        {0, {0.0, 0.0, 0.0}, "機械座標系と同一です。", "    0.000"},
        {1, {0.0, 0.0, 0.0}, "same as Machine Basis Point.", "    0.000"},
        {1, {0.0, 0.0, 0.001}, "different from Machine One.", "    0.001"},
        {0, {0.0, 0.0, 0.001}, "下記のようにズレがあります", "    0.001"},
        {1, {-12.5, 0.0, 0.0}, "different from Machine One.", "    0.000"},
    };
    for (const Case& c : cases) {
        g_englishUi = c.english;
        for (int a = 0; a < 3; ++a) g_workOffset[a] = c.offset[a];
        const WindowId popup = OpenOriginPopup(owner_, {300, 200});
        ASSERT_NE(popup, NO_WINDOW);
        EXPECT_EQ(GetDlgItemText(popup, 1049), c.sameOrDifferent);
        EXPECT_EQ(GetDlgItemText(popup, 1052), c.z);
        EXPECT_EQ(GetDlgItemText(popup, 1192), c.english ? "Control Basis Point is" : "現在の制御座標系の原点位置は、");
        EXPECT_EQ(GetDlgItemText(popup, 1191), c.english ? "Z :" : "Ｚ値＝");
        EXPECT_EQ(GetWindowText(popup), "");
        // At the pointer, above the program's other windows, and gone at any press in it.
        EXPECT_EQ(GetWindowRect(popup).left, 300);
        EXPECT_EQ(GetWindowRect(popup).top, 200);
        EXPECT_NE(GetWindowExStyle(popup) & WS_EX_TOPMOST, 0u);
        EXPECT_TRUE(IsWindowVisible(popup));
        SendMessage(popup, WM_LBUTTONDOWN, 0, 0);
        EXPECT_FALSE(IsWindow(popup));
    }
    g_workOffset[0] = -12.5;
    const WindowId popup = OpenOriginPopup(owner_, {0, 0});
    EXPECT_EQ(GetDlgItemText(popup, 1050), "  -12.500");
    SendMessage(popup, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(IsWindow(popup));
}

// On screen the popup is a bare window at the pointer that leaves the focus where it was.
TEST(InfoDialogQt, TheOriginPopupStandsFramelessAtThePointer) {
    QtBackend& qt = SharedQt();
    ResetHost();
    SetHostBackend(&qt);
    RegisterWindowClass({"INFOQT", [](WindowId w, unsigned m, WParam wp, LParam lp) {
                             return DefWindowProc(w, m, wp, lp);
                         }});
    CreateParams p;
    p.className = "INFOQT";
    const WindowId owner = CreateWindow(p);
    ShowWindow(owner, SW_SHOW);
    const WindowId popup = OpenOriginPopup(owner, {300, 200});
    ASSERT_NE(popup, NO_WINDOW);
    ShowWindow(popup, SW_SHOW);
    const QWidget* shown = qt.WidgetOf(popup);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), QPoint(300, 200));
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(shown->testAttribute(Qt::WA_ShowWithoutActivating));
    // The program's other windows keep their frame.
    EXPECT_FALSE(qt.WidgetOf(owner)->windowFlags().testFlag(Qt::FramelessWindowHint));
    ResetHost();
    SetHostBackend(nullptr);
}

TEST_F(InfoDialogTest, TheVersionDialogShowsTheSystemAndRefreshesEverySecond) {
    for (const int english : {0, 1}) {
        g_englishUi = english;
        g_osName = "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64";
        g_wheelSupport = english ? 2 : 0;
        EXPECT_EQ(Open(103, [&](WindowId d) {
                      EXPECT_EQ(GetWindowText(d), english ? "Version/Environment" : "バージョン/環境情報");
                      EXPECT_EQ(GetDlgItemText(d, 1088), "kirvex Verifier");
                      EXPECT_EQ(GetDlgItemText(d, 1087), english ? "(Wheel Type/NT)" : "（No Wheel）");
                      EXPECT_EQ(GetDlgItemText(d, 1089), "OS: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64");
                      EXPECT_EQ(GetDlgItemText(d, 1279), "undefined ");
                      EXPECT_FALSE(GetDlgItemText(d, 1274).empty());
                      // The owner: the one other window.
                      EXPECT_EQ(GetDlgItemText(d, 1278), "1");
                      // A window more: shown at the next tick of the one-second timer, not before.
                      CreateParams p;
                      p.className = "INFOTEST";
                      const WindowId other = CreateWindow(p);
                      AdvanceVirtualClock(999);
                      PumpReadyMessages();
                      EXPECT_EQ(GetDlgItemText(d, 1278), "1");
                      AdvanceVirtualClock(1);
                      PumpReadyMessages();
                      EXPECT_EQ(GetDlgItemText(d, 1278), "2");
                      DestroyWindow(other);
                      AdvanceVirtualClock(1000);
                      PumpReadyMessages();
                      EXPECT_EQ(GetDlgItemText(d, 1278), "1");
                      DialogUserEscape(d);
                      EXPECT_FALSE(HasTimer(d, kVersionRefreshTimer));
                  }),
                  0);
    }
    // With a workpiece its storage in KB.
    const double mn[3] = {0.0, 0.0, -10.0};
    const double mx[3] = {100.0, 100.0, 0.0};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 0.1), 1);
    ASSERT_GT(EstimateWorkMemory(), 1024u * 1000u);
    Open(103, [](WindowId d) {
        EXPECT_EQ(GetDlgItemText(d, 1279), FormatThousands(EstimateWorkMemory() / 1024));
        EXPECT_NE(GetDlgItemText(d, 1279).find(','), std::string::npos);
        test::Ok(d);
        EXPECT_FALSE(HasTimer(d, kVersionRefreshTimer));
    });
}

TEST(InfoDialogFigures, MemoryFiguresAboveFourGibibytesAreShownInFull) {
    // The fixture's 48 GiB, 40 GiB available, 8 GiB of swap with 6 GiB free: every byte count is
    // beyond 32 bits; the KB figures are written whole.
    platform::MemoryFacts m;
    ASSERT_TRUE(platform::ParseMeminfo(test::ReadFileBytes(test::FixturePath("system/meminfo")), m));
    EXPECT_EQ(FormatKbFigure(static_cast<double>(m.totalPhysicalKb)), "50,331,648");
    EXPECT_EQ(FormatKbFigure(static_cast<double>(m.freePhysicalKb)), "41,943,040");
    EXPECT_EQ(FormatKbFigure(static_cast<double>(m.totalSwapKb)), "8,388,608");
    EXPECT_EQ(FormatKbFigure(static_cast<double>(m.freeSwapKb)), "6,291,456");
    struct Case {
        double kb;
        const char* shown;
    };
    const Case cases[] = {
        {0.0, "0"},
        {999.0, "999"},
        {1000.0, "1,000"},
        {2147483648.0, "2,147,483,648"},   // 2 TiB: past what an int holds
        {4294967296.0, "4,294,967,296"},   // 4 TiB: past what 32 unsigned bits hold
        {137438953472.0, "137,438,953,472"},  // a 47-bit address space
        {-5.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {1e30, "18446744073709551615"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatKbFigure(c.kb), c.shown) << c.kb;
}

}  // namespace
}  // namespace kx
