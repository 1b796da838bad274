// The tool display window: its layout from the client size, the magazine chain and its browsing
// (clicks, the arrow buttons' repeat on the virtual clock, "1-st" the shorter way), making the
// ready tool current, the picture's texts and the parameter list, and the window's picture
// against a golden PNG.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "run/run_state.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/colours.h"
#include "display/display_services.h"
#include "display/tool_magazine.h"
#include "display/view_png.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "nc/modal_state.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/headless/headless_backend.h"
#include "resources/tool_display_template.h"
#include "support/test_support.h"
#include "ui/tool_display.h"
#include "../display/golden_compare.h"
#include "../platform/qt_shared.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace kx {
namespace {

using namespace platform;

// Every text drawn, in order (the headless font's cells measure it).
std::vector<std::string> g_texts;
// Keeps the text and still draws it with the bitmap font, so a canvas with this backend gives the
// same picture as one without. g_texts grows until a test clears it, so clear it just before the
// drawing under test.
void RecordText(Surface& s, const PixelRect& clip, int x, int y, std::string_view text, Colour c) {
    g_texts.emplace_back(text);
    BitmapFontText().draw(s, clip, x, y, text, c);
}
void MeasureText(std::string_view text, int* w, int* h) {
    BitmapFontText().measure(text, w, h);
}
const TextBackend kRecordingText{RecordText, MeasureText};

LResult OwnerProc(WindowId w, unsigned m, WParam wp, LParam lp) {
    return DefWindowProc(w, m, wp, lp);
}

// Builds the tool file as text. Diameters follow from the slot number, so expected values can be
// worked out: slot 5 becomes "FLAT 7, 20" because 2 + 5 = 7, slot 6 "BULL 10, 1, 20" because 4 + 6
// = 10.
std::string Tools() {
    // Twenty slots; 7 and 13 are empty; 4 is a taper ball, 9 has LENGTH3.
    std::string t;
    for (int n = 1; n <= 20; ++n) {
        if (n == 7 || n == 13) continue;
        if (n == 4)
            t += "MAGAZINE 4 TAPERBALL 2, 10;0, 20\nLENGTH 60\n";
        else if (n == 9)
            t += "MAGAZINE 9 BALL 6, 12\nLENGTH3 90, 25, 5, 10, 20, 14\n";
        else if (n % 3 == 0)
            t += "MAGAZINE " + std::to_string(n) + " BULL " + std::to_string(4 + n) + ", 1, 20\nLENGTH 50\nARBOR 20, 10, 40, 15\n";
        else
            t += "MAGAZINE " + std::to_string(n) + " FLAT " + std::to_string(2 + n) + ", 20\nLENGTH 45\n";
    }
    return t;
}

// Each test starts with a freshly made tool display on a headless host and a virtual clock. The
// state under test lives in globals, so SetUp and TearDown reset it around every test.
class ToolDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        // The backend has to be in place before Prepare, which creates the windows on it.
        SetHostBackend(&backend_);
        ResetServices();
        display::ResetDisplay();
        Prepare();
    }
    // The tool tables of twenty slots, tool 3 current, tool 5 ready, and the window made.
    void Prepare() {
        ResetDefinitionFiles();
        ResetToolSettings();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        ResetMainWindow();
        ResetToolDisplay();
        display::CreateCursorsAndPens();
        g_maxMagazine = 20;
        ASSERT_EQ(AllocToolTables(), 1);
        g_pitch = 1.0;
        // ReadToolFile gets no argument: it finds the file through this path, so the path is set
        // first. The tables are already allocated by then.
        g_defFiles.ttlPath = dir_.write("t.ttl", Tools());
        ReadToolFile();
        ASSERT_EQ(g_defFiles.ttlLoaded, 1);
        ASSERT_EQ(g_lastMagazine, 20);
        g_currentToolNo = 3;
        SelectCurrentTool(3, 1, 0.0);
        SelectCurrentTool(3, 0, g_pitch);
        g_shownTool = 5;
        ASSERT_TRUE(RegisterWindowClass({"OWNER", OwnerProc}));
        CreateParams p;
        p.className = "OWNER";
        owner_ = CreateWindow(p);
        CreateToolDisplay(owner_);
        ASSERT_NE(g_toolDialog, NO_WINDOW);
        // CreateToolDisplay leaves the new window in g_toolDialog; the copy serves the tests as
        // the target of their messages.
        dialog_ = g_toolDialog;
    }
    // The host holds a bare pointer to backend_, a member of this fixture, so the pointer is taken
    // back here before the fixture is destroyed.
    void TearDown() override {
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
        ResetToolTables();
        ResetCurrentTool();
        ResetServices();
    }
    // A whole click, sent straight to the window procedure, so its effect is complete on return.
    // The release matters on the arrow buttons, where a press alone goes on repeating.
    void Click(Point p) {
        SendMessage(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
        SendMessage(dialog_, WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
    }
    static Point Centre(const PixelRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Lets the virtual clock run, dispatching what becomes due.
    static void Pass(int ms) {
        // One millisecond at a time, so each timer is served at its own moment and one restarted
        // by a handler counts from there. A single jump of 50 ms would not show the change from 10
        // ms ticks to 50 ms ticks.
        for (int i = 0; i < ms; ++i) {
            AdvanceVirtualClock(1);
            PumpReadyMessages();
        }
    }

    test::TempDir dir_;
    HeadlessBackend backend_;
    WindowId owner_ = NO_WINDOW;
    WindowId dialog_ = NO_WINDOW;
};

TEST_F(ToolDisplayTest, LayoutOfTheCellsPanelAndButtons) {
    // R = 660, B = 180: w = 60, d = 75, u = 105.
    const display::ToolDisplayLayout l = display::ComputeToolDisplayLayout(660, 180);
    // The cells form a lying U: 0 to 4 run right to left along the top, 5 sits at the turn,
    // halfway down, and 6 to 10 run back along the bottom. Neighbours are 61 pixels apart, so cell
    // 4 starts at 596 - 4 * 61 = 352 and cell 5 at 291.
    EXPECT_EQ(l.panel, (PixelRect{5, 5, 115, 175}));
    EXPECT_EQ(l.cells[0], (PixelRect{596, 5, 655, 75}));
    EXPECT_EQ(l.cells[1].right, 594);
    EXPECT_EQ(l.cells[4], (PixelRect{352, 5, 411, 75}));
    EXPECT_EQ(l.cells[5], (PixelRect{291, 55, 350, 125}));
    EXPECT_EQ(l.cells[6], (PixelRect{352, 105, 411, 175}));
    EXPECT_EQ(l.cells[10], (PixelRect{596, 105, 655, 175}));
    EXPECT_EQ(l.forward, (PixelRect{417, 78, 468, 103}));
    EXPECT_EQ(l.back, (PixelRect{356, 78, 407, 103}));
    // The other tests take their click points from this global layout, so it has to agree with the
    // computed one.
    EXPECT_EQ(display::g_toolDialogLayout.cells[5], l.cells[5]);
}

TEST_F(ToolDisplayTest, FirstTurnsTheShorterWayATenthOfASecondAtATime) {
    struct Case {
        int shown;
        std::int64_t ms;  // 50 ms a step
    };
    const Case cases[] = {{19, 100}, {5, 200}, {1, 0}};  // 19 -> 20 -> 1; 5 -> 4 -> 3 -> 2 -> 1
    for (const Case& c : cases) {
        g_shownTool = c.shown;
        // Cleared so that the last check can tell whether the command set it: it becomes 1 after a
        // turn and stays 0 when tool 1 was already shown.
        g_nextTool = 0;
        const std::int64_t start = NowMs();
        // The whole turn happens inside this one message. The test never advances the clock
        // itself, so the time measured is what the command waited: 2 steps from 19 make 100 ms, 4
        // steps from 5 make 200 ms.
        SendMessage(dialog_, WM_COMMAND, resources::IDC_TOOL_FIRST, 0);
        EXPECT_EQ(g_shownTool, 1);
        EXPECT_EQ(NowMs() - start, c.ms) << c.shown;
        EXPECT_EQ(g_nextTool, c.shown == 1 ? 0 : 1);
    }
}

TEST_F(ToolDisplayTest, TheReadyCellMakesItsToolCurrentUnlessPausedOrEmpty) {
    const Point ready = Centre(display::g_toolDialogLayout.cells[5]);
    // Tool 3 is current from Prepare, so a refused click shows as the number staying 3, first for
    // the pause and then for the empty slot.
    g_runPaused = 1;
    g_shownTool = 5;
    Click(ready);
    EXPECT_EQ(g_currentToolNo, 3);
    g_runPaused = 0;
    g_shownTool = 7;  // an empty slot
    Click(ready);
    EXPECT_EQ(g_currentToolNo, 3);
    g_shownTool = 5;
    Click(ready);
    EXPECT_EQ(g_currentToolNo, 5);
    EXPECT_EQ(g_currentTool.record.diameter, 7.0f);
}

TEST_F(ToolDisplayTest, ClicksOnTheRowsBringTheClickedToolToTheReadyCell) {
    const display::ToolDisplayLayout& l = display::g_toolDialogLayout;
    g_shownTool = 5;
    // Cell k holds the shown tool + k - 5, on both rows. The click makes that tool the shown one,
    // so each later click counts from the new position.
    Click(Centre(l.cells[2]));  // tool 5 + 2 - 5 = 2, three steps back
    EXPECT_EQ(g_shownTool, 2);
    Click(Centre(l.cells[9]));  // the bottom row's cell 9 holds 2 + 4 = 6
    EXPECT_EQ(g_shownTool, 6);
    EXPECT_EQ(g_nextTool, 6);
    Click(Centre(l.cells[0]));  // 6 - 5 wraps below 1 to 20
    // 6 + 0 - 5 = 1, the lowest slot.
    EXPECT_EQ(g_shownTool, 1);
}

TEST_F(ToolDisplayTest, HoldingForwardStepsOnceThenAfterFiveTicksEveryFiftyMs) {
    const Point forward = Centre(display::g_toolDialogLayout.forward);
    g_shownTool = 5;
    // Only the press is sent, since Click would release at once and end the repeat. The first step
    // comes with the press itself, before any time passes.
    SendMessage(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(forward.x, forward.y));
    EXPECT_EQ(g_shownTool, 6);
    Pass(50);  // five ticks of 10 ms: nothing more; the fifth restarts the timer at 50 ms
    EXPECT_EQ(g_shownTool, 6);
    Pass(50);  // tick 6
    EXPECT_EQ(g_shownTool, 7);
    Pass(100);
    // Two more steps at 50 ms each, 7 to 8 to 9. The chain counts slots, so the empty slot 7 was a
    // stop like the others.
    EXPECT_EQ(g_shownTool, 9);
    SendMessage(dialog_, WM_LBUTTONUP, 0, MakeLParam(forward.x, forward.y));
    // Long enough for four more steps if the release had left the timer running.
    Pass(200);
    EXPECT_EQ(g_shownTool, 9);
}

TEST_F(ToolDisplayTest, TheWheelMovesTheChainByItsNotches) {
    g_shownTool = 5;
    // The wheel distance travels in the high word of wParam, 120 to a notch: 360 is three notches,
    // 5 to 8. The 60 below is half a notch and still moves one whole step.
    SendMessage(dialog_, WM_MOUSEWHEEL, static_cast<WParam>(static_cast<std::uint16_t>(360)) << 16, 0);
    EXPECT_EQ(g_shownTool, 8);
    SendMessage(dialog_, WM_MOUSEWHEEL, static_cast<WParam>(static_cast<std::uint16_t>(60)) << 16, 0);
    EXPECT_EQ(g_shownTool, 9);
    SendMessage(dialog_, WM_MOUSEWHEEL, 0, 0);  // zero counts as down
    EXPECT_EQ(g_shownTool, 8);
}

TEST_F(ToolDisplayTest, AMagazinePaintLeavesTheCurrentToolAsItWas) {
    // Painting goes through many tools while the current one is held in globals, so copies taken
    // beforehand show whether another slot's data was left behind.
    const CurrentTool before = g_currentTool;
    const ToolEnvelope envelope = g_toolEnvelope;
    Surface image;
    ASSERT_TRUE(image.Resize(660, 180));
    Canvas dc(&image);
    display::PaintToolMagazine(dc, 3);
    EXPECT_EQ(g_currentTool.record.diameter, before.record.diameter);
    EXPECT_EQ(g_currentTool.record.kind, before.record.kind);
    EXPECT_EQ(g_currentTool.lengthRecord.length, before.lengthRecord.length);
    EXPECT_EQ(g_currentTool.arborRecord.count, before.arborRecord.count);
    EXPECT_EQ(std::memcmp(&g_toolEnvelope, &envelope, sizeof envelope), 0);
}

TEST_F(ToolDisplayTest, TextsOfTheTaperBallAndTheRowsOfALengthThreeTool) {
    Surface image;
    ASSERT_TRUE(image.Resize(300, 180));
    Canvas dc(&image);
    dc.SetTextBackend(&kRecordingText);
    const PixelRect panel{5, 5, 115, 175};
    // A taper ball's picture shows its corner radius on top, "%5.2f".
    g_currentToolNo = 4;
    SelectCurrentTool(4, 0, g_pitch);
    // The input carries slot 4's own records, and the same slot is selected as current just
    // before, so both sources describe one tool.
    display::ToolPictureInput in{4, g_toolRecords[4], g_toolLengths[4], g_toolArbors[4], 0.0f, 0};
    g_texts.clear();
    display::DrawToolShape(dc, panel, in);
    ASSERT_FALSE(g_texts.empty());
    EXPECT_EQ(g_texts[0], " 2.00");
    // A ball with LENGTH3: Dia, H, then Lu, Lt, Ds and Len: six rows, never more than seven.
    g_englishUi = 1;
    SelectCurrentTool(9, 0, g_pitch);
    display::ToolPictureInput ball{9, g_toolRecords[9], g_toolLengths[9], g_toolArbors[9], 0.0f, 0};
    g_texts.clear();
    const std::string title = display::DrawToolParams(dc, panel, ball);
    std::vector<std::string> rows;
    for (const std::string& t : g_texts)
        if (t.find('=') != std::string::npos) rows.push_back(t);
    // From "BALL 6, 12" come Dia and H. From "LENGTH3 90, 25, 5, 10, 20, 14" come Len 90, Lu 25,
    // Lt 5 and Ds 14; the values 10 and 20 get no row.
    EXPECT_EQ(rows, (std::vector<std::string>{"Dia =  6.00", " H  = 12.00", " Lu = 25.00", " Lt =  5.00",
                                              " Ds = 14.00", "Len = 90.00"}));
    // rfind with position 0 matches only at the start, so this checks the beginning of the title
    // and leaves what follows "in " open.
    EXPECT_EQ(title.rfind("Ball End mill(None Arbor) in ", 0), 0u) << title;
    g_englishUi = 0;
}

TEST_F(ToolDisplayTest, AToolOfNoSizeGetsItsTextsOnly) {
    Surface image;
    ASSERT_TRUE(image.Resize(120, 180, platform::MakeColour(0, 0, 0)));
    Canvas dc(&image);
    ToolRecord zero;
    zero.used = 1;
    zero.kind = TOOL_FLAT;
    // Slot 1 is overwritten in the tables as well as passed in the input, so the size is zero
    // wherever the drawing looks.
    g_toolRecords[1] = zero;
    g_toolLengths[1] = ToolLengthRecord{};
    g_toolArbors[1] = ArborRecord{};
    SelectCurrentTool(1, 0, g_pitch);
    display::ToolPictureInput in{1, zero, ToolLengthRecord{}, ArborRecord{}, 0.0f, 0};
    display::DrawToolShape(dc, PixelRect{5, 5, 115, 175}, in);
    int white = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 120; ++x) white += image.GetPixel(x, y) == platform::MakeColour(255, 255, 255);
    // The image starts black, so one pure white pixel from any part of the drawing would fail
    // this.
    EXPECT_EQ(white, 0);
}

TEST_F(ToolDisplayTest, TheWindowPictureWithUsedReadyAndTemporaryCells) {
    // Twenty tools, tool 3 current (its cell "Used"), tool 5 ready; then a temporary tool.
    g_shownTool = 5;
    g_runSession.toolDialogPaint = 0;
    InvalidateRect(dialog_, nullptr, false);
    // Paints at once, so the window image read next is already the new one.
    UpdateWindow(dialog_);
    const Surface& shown = *GetWindowImage(dialog_);
    test::ExpectGoldenPicture(shown, shown.width(), shown.height(), "tool_display_window.png");
    EXPECT_NE(GetWindowText(dialog_).find(" in " + g_defFiles.ttlPath), std::string::npos);

    // A temporary tool: every cell grey, "TMP" in the ready cell; clicks change nothing.
    g_pluginToolActive = 1;
    Surface image;
    ASSERT_TRUE(image.Resize(660, 180));
    Canvas dc(&image);
    dc.SetTextBackend(&kRecordingText);
    g_texts.clear();
    display::PaintToolMagazine(dc, 2);
    // The whole list is compared, so a text in any other cell would fail too.
    EXPECT_EQ(g_texts, (std::vector<std::string>{"TMP"}));
    EXPECT_EQ(image.GetPixel(display::g_toolDialogLayout.cells[0].left + 1, display::g_toolDialogLayout.cells[0].top + 1),
              platform::MakeColour(191, 191, 191));
    g_pluginToolActive = 1;
    Click(Centre(display::g_toolDialogLayout.cells[2]));
    // Without the temporary tool this click would have brought up tool 5 + 2 - 5 = 2.
    EXPECT_EQ(g_shownTool, 5);
    g_pluginToolActive = 0;
}

// The same window on Qt (offscreen): it shows its own picture and a click on ">>" reaches it.
class ToolDisplayQtTest : public ToolDisplayTest {
  protected:
    // Repeats the base steps instead of calling them, because the window must be created with the
    // Qt backend already set. Prepare and TearDown are shared with the base.
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        SetHostBackend(&SharedQt());
        ResetServices();
        display::ResetDisplay();
        Prepare();
    }
};

TEST_F(ToolDisplayQtTest, TheQtWindowShowsItsPictureAndTakesClicks) {
    ShowWindow(dialog_, SW_SHOW);
    PumpReadyMessages();
    QWidget* widget = SharedQt().WidgetOf(dialog_);
    ASSERT_NE(widget, nullptr);
    const QImage shown = widget->grab().toImage();
    const Surface& image = *GetWindowImage(dialog_);
    // The picture panel's black corner, not the dialog's face.
    EXPECT_EQ(image.GetPixel(6, 6), platform::MakeColour(0, 0, 0));
    // QImage::pixel returns alpha in the top byte; the mask leaves only the colour to compare with
    // black.
    EXPECT_EQ(shown.pixel(6, 6) & 0xFFFFFFu, 0u);
    g_shownTool = 5;
    const Point forward = Centre(display::g_toolDialogLayout.forward);
    const QPointF local(forward.x, forward.y);
    // Qt reports the buttons held after the event: the left one for the press, none for the
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    PumpReadyMessages();
    // Exactly one step: the virtual clock stands still between press and release, so no repeat
    // falls due.
    EXPECT_EQ(g_shownTool, 6);
}

}  // namespace
}  // namespace kx
