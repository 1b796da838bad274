// Printing the view and files dropped on the main window, as a user meets them: what reaches the
// printer per print, and the commands a drop sends, in their order.

#include "app/print_drop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/nc_selection.h"
#include "app_test_support.h"
#include "definitions/def_syntax.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "platform/print.h"

namespace kx {
namespace {

using namespace platform;

// One command as the window received it. The values are copied at that moment, because later files
// of the same drop change the globals.
struct Sent {
    unsigned command;
    std::string path;  // the path the command is to use
    int dropped;       // g_fileDropped as the command found it
    int dropLoading;
};
// The window procedure has no access to the fixture, so it records into globals, which SetUp
// empties for each test.
std::vector<Sent> g_sent;
std::vector<std::string> g_logged;

// Plays the main window: a drop goes to the handler under test, whose commands come back to this
// same procedure while the drop is still being handled.
LResult RecordingMain(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    if (message == WM_DROPFILES) {
        HandleDropFiles(window, wParam);
        return 0;
    }
    if (message == WM_COMMAND) {
        const unsigned id = static_cast<unsigned>(wParam);
        // Each command takes its path from a global of its own, which must be set before the
        // command is sent. The path stays empty for an id not listed here.
        std::string path;
        if (id == 32783) path = g_defFiles.mtlPath;
        if (id == 32782) path = g_defFiles.ctlPath;
        if (id == 32781) path = g_defFiles.ttlPath;
        if (id == 32784) path = g_workFilePath;
        if (id == 32771) path = g_ncPath;
        g_sent.push_back({id, path, g_fileDropped, g_dropLoading});
        // Clearing the flag here means the handler has to set it again for each command; otherwise
        // the second file of a drop would be recorded with 0.
        g_fileDropped = 0;  // the command takes the dropped file
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class PrintDropTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The printer record outlives a print, so without this reset a test would start with the
        // printer of the one before it.
        ResetPrintAndDrop();
        ResetScriptedPrintAnswers();
        g_sent.clear();
        g_logged.clear();
        ASSERT_TRUE(RegisterWindowClass({"MAIN", RecordingMain}));
        CreateParams p;
        p.className = "MAIN";
        p.exStyle = WS_EX_ACCEPTFILES;
        p.x = 0;
        p.y = 0;
        p.width = 640;
        p.height = 480;
        window = CreateWindow(p);
        g_mainWindow = window;
        // Left, top, right, bottom: 640 - 140 = 500 and 480 - 15 = 465 must agree with the width
        // and height below.
        g_viewRect = {140, 15, 640, 480};
        g_viewWidth = 500;
        g_viewHeight = 465;
        g_serviceHooks.logLine = [](const char* text) { g_logged.emplace_back(text); };
    }
    void TearDown() override {
        ResetPrintAndDrop();
        ResetScriptedPrintAnswers();
        AppFixture::TearDown();
    }
    // The drop is only posted, so nothing is recorded until the messages are pumped. After the
    // pump the handler and its commands have run.
    void Drop(std::vector<std::string> files) {
        ASSERT_TRUE(PostDroppedFiles(window, std::move(files)));
        PumpReadyMessages();
    }
    std::vector<unsigned> Commands() const {
        std::vector<unsigned> out;
        for (const Sent& s : g_sent) out.push_back(s.command);
        return out;
    }
    WindowId window = NO_WINDOW;
};

TEST_F(PrintDropTest, WithoutADefaultPrinterThePrintEndsSilently) {
    // The fixture starts without a printer. The print has to stop before its dialog and without a
    // message box, and leave no printer marked as ready.
    PrintView(window);
    EXPECT_EQ(backend.PrintDialogsAsked(), 0);
    EXPECT_TRUE(backend.Prints().empty());
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_EQ(g_printReady, 0);
}

TEST_F(PrintDropTest, EachCopyIsAPageOfTheViewAtThePrintersScale) {
    ASSERT_TRUE(display::CreateBackBuffer(640, 480));
    display::g_backBuffer.Fill(platform::MakeColour(1, 2, 3));
    // One marked pixel at the top left corner of the view. It must turn up at (0, 0) of the
    // printed picture, which shows that the area left of and above the view is cut off.
    display::g_backBuffer.SetPixel(140, 15, platform::MakeColour(250, 0, 0));
    backend.SetPrinterAvailable(true, 300);
    // Accepts the dialog with 3 copies, which come out as 3 pages of a single print, not as 3
    // prints.
    ScriptPrintAnswer({true, 3, ""});
    PrintView(window);
    ASSERT_EQ(backend.Prints().size(), 1u);
    const HeadlessPrint& print = backend.Prints()[0];
    EXPECT_EQ(print.documentName, "KIRVEX2000");
    EXPECT_EQ(print.pages, 3);
    EXPECT_TRUE(print.setup.landscape);  // the first print after start-up
    // 300 / 96 = 3.125 printer pixels a screen pixel: 500 -> 1562.5, 465 -> 1453.125, truncated.
    EXPECT_EQ(print.width, 1562);
    EXPECT_EQ(print.height, 1453);
    ASSERT_EQ(print.picture.width(), 500);
    ASSERT_EQ(print.picture.height(), 465);
    EXPECT_EQ(print.picture.GetPixel(0, 0), platform::MakeColour(250, 0, 0));
    EXPECT_EQ(print.picture.GetPixel(499, 464), platform::MakeColour(1, 2, 3));

    // The second print keeps the record of the first (the default printer is not asked again)
    // and shows the dialog; a cancel prints nothing.
    backend.SetPrinterAvailable(false);
    ScriptPrintAnswer({true, 1, ""});
    PrintView(window);
    ASSERT_EQ(backend.Prints().size(), 2u);
    EXPECT_EQ(backend.Prints()[1].pages, 1);
    // The name can only come from the record of the first print, since no printer is available by
    // now.
    EXPECT_EQ(backend.Prints()[1].setup.printer, "headless");
    PrintView(window);  // no answer left: the dialog is cancelled
    // The cancelled dialog is counted as asked too: two accepted and one cancelled, against two
    // prints.
    EXPECT_EQ(backend.PrintDialogsAsked(), 3);
    EXPECT_EQ(backend.Prints().size(), 2u);
}

TEST_F(PrintDropTest, APrinterWithoutRasterSupportIsRefused) {
    // The last argument takes raster support away from an otherwise usable printer, so the
    // accepted dialog ends in one error box and no print.
    backend.SetPrinterAvailable(true, 600, false);
    ScriptPrintAnswer({true, 1, ""});
    PrintView(window);
    EXPECT_TRUE(backend.Prints().empty());
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, "Cannot Print Raster Images");
    EXPECT_EQ(backend.Boxes()[0].caption, "Error");
}

TEST_F(PrintDropTest, DroppedFilesGoToTheirCommandsInTheOrderOfTheirKinds) {
    struct Case {
        std::vector<std::string> files;
        std::vector<unsigned> commands;
        std::vector<std::string> paths;
    };
    // Commands follow a fixed order of kinds, whatever the order in the drop: mtl, ctl, ttl, work
    // file, NC. The case of an extension does not matter, dmf and STL are both work files, and
    // other extensions such as ini or atl go to the NC command. Of two files of one kind the first
    // wins, so two.nc and other.dmf are left out.
    const Case cases[] = {
        {{"/d/a.ttl", "/d/b.CTL", "/d/c.mtl", "/d/w.dmf", "/d/p.nc"},
         {32783, 32782, 32781, 32784, 32771},
         {"/d/c.mtl", "/d/b.CTL", "/d/a.ttl", "/d/w.dmf", "/d/p.nc"}},
        {{"/d/one.nc", "/d/two.nc"}, {32771}, {"/d/one.nc"}},
        {{"/d/kirvex.ini"}, {32771}, {"/d/kirvex.ini"}},
        {{"/d/holder.atl"}, {32771}, {"/d/holder.atl"}},
        {{"/d/part.STL", "/d/other.dmf"}, {32784}, {"/d/part.STL"}},
    };
    for (const Case& c : cases) {
        g_sent.clear();
        Drop(c.files);
        EXPECT_EQ(Commands(), c.commands) << c.files[0];
        // Both sizes bound the loop, because a failed EXPECT_EQ on the commands does not stop the
        // test and the lists may then differ in length.
        for (std::size_t i = 0; i < g_sent.size() && i < c.paths.size(); ++i) {
            EXPECT_EQ(g_sent[i].path, c.paths[i]);
            EXPECT_EQ(g_sent[i].dropped, 1) << "the command skips its open dialog";
        }
        // The mark must not outlast its drop, or the next NC file dropped alone would look as if a
        // work file came with it.
        EXPECT_EQ(g_dropLoading, 0);
    }
    // With a work file in the drop, the NC choice knows that the work was just loaded.
    g_sent.clear();
    // The NC file is listed first but sent second, so g_dropLoading is still 0 for the work file
    // and 1 for the NC file.
    Drop({"/d/p.nc", "/d/w.dmf"});
    ASSERT_EQ(Commands(), (std::vector<unsigned>{32784, 32771}));
    EXPECT_EQ(g_sent[0].dropLoading, 0);
    EXPECT_EQ(g_sent[1].dropLoading, 1);
}

TEST_F(PrintDropTest, ANameTooLongForThePathBufferIsRefusedWithALogLine) {
    // 3 + 260 + 3 = 266 bytes. The refused name must not use up the NC place: ok.nc, the next of
    // its kind, is taken instead.
    const std::string longName = "/d/" + std::string(260, 'a') + ".nc";
    Drop({longName, "/d/ok.nc"});
    ASSERT_EQ(Commands(), (std::vector<unsigned>{32771}));
    EXPECT_EQ(g_sent[0].path, "/d/ok.nc");
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_NE(g_logged[0].find(longName), std::string::npos);
    // A name of 255 bytes still fits with its terminator.
    g_sent.clear();
    const std::string fits = "/d/" + std::string(255 - 3 - 3, 'b') + ".nc";
    ASSERT_EQ(fits.size(), 255u);
    Drop({fits});
    ASSERT_EQ(Commands(), (std::vector<unsigned>{32771}));
    EXPECT_EQ(g_sent[0].path, fits);
}

TEST_F(PrintDropTest, AShortcutIsReplacedByItsTargetAndTheDropIsReleased) {
    // Stands in for the shortcut lookup: it overwrites the path with the target and returns 1 for
    // success. The command is then chosen by the target's extension, dmf, not by LNK.
    InstallPrintAndDrop([](std::string& path) {
        path = "/work/real part.dmf";
        return 1;
    });
    const WParam drop = CreateDrop({"/desk/part.LNK"});
    // Sent, not posted, so the handler has finished when this returns and no pumping is needed.
    SendMessage(window, WM_DROPFILES, drop, 0);
    ASSERT_EQ(Commands(), (std::vector<unsigned>{32784}));
    EXPECT_EQ(g_sent[0].path, "/work/real part.dmf");
    // The handle held one file; a count of 0 shows that the handler itself released the drop.
    EXPECT_EQ(DragQueryFileCount(drop), 0);
}

}  // namespace
}  // namespace kx
