// The print command on the Qt back end (offscreen) on a machine without a printer: the print
// dialog opens on its PDF output with a file in the current folder, and what the user confirms
// there is written as a PDF of the view. A fake user stands in front of the modal dialog.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../platform/qt_shared.h"
#include "app/main_window.h"
#include "app/print_drop.h"
#include "display/view_surfaces.h"
#include "model/services.h"
#include "platform/files.h"
#include "platform/print.h"
#include "support/test_support.h"

namespace kx {
namespace {

using test::ReadPpm;
using test::RunTool;

using namespace platform;

struct SeenPrint {
    bool shown = false;
    bool pdf = false;
    std::string file;
    bool landscape = false;
};

class QtPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Reset();
        SetHostBackend(&SharedQt());
        cwd_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
        ASSERT_TRUE(RegisterWindowClass({"KXPRINTTEST", DefWindowProc}));
        CreateParams p;
        p.className = "KXPRINTTEST";
        p.width = 640;
        p.height = 480;
        window_ = CreateWindow(p);
        ShowWindow(window_, SW_SHOW);
        g_mainWindow = window_;
        g_viewRect = {140, 15, 640, 480};
        g_viewWidth = 500;
        g_viewHeight = 465;
    }
    void TearDown() override {
        if (window_ != NO_WINDOW) DestroyWindow(window_);
        cwd_.reset();
        SetHostBackend(nullptr);
        Reset();
    }
    static void Reset() {
        ResetHost();
        ResetServices();
        ResetMainWindow();
        ResetPrintAndDrop();
        ResetScriptedPrintAnswers();
        display::ResetViewSurfaces();
    }
    // The fake user: once the print dialog shows, notes its printer and then acts on it.
    void Answer(std::function<void(QPrintDialog&)> act) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QPrintDialog*>(w);
                if (d == nullptr || !d->isVisible()) continue;
                seen_.shown = true;
                seen_.pdf = d->printer()->outputFormat() == QPrinter::PdfFormat;
                seen_.file = d->printer()->outputFileName().toStdString();
                seen_.landscape = d->printer()->pageLayout().orientation() == QPageLayout::Landscape;
                timer->stop();
                timer->deleteLater();
                act(*d);
                return;
            }
        });
        timer->start();
    }
    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
    WindowId window_ = NO_WINDOW;
    SeenPrint seen_;
};

TEST_F(QtPrintTest, WithoutAPrinterTheDialogOffersItsPdfOutputAndThePrintWritesTheView) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm is installed by scripts/setup";
    // The view: green with a red top-left corner.
    ASSERT_TRUE(display::CreateBackBuffer(640, 480));
    display::g_backBuffer.Fill(platform::MakeColour(0, 160, 0));
    for (int y = 15; y < 65; ++y)
        for (int x = 140; x < 190; ++x) display::g_backBuffer.SetPixel(x, y, platform::MakeColour(200, 0, 0));

    // A cancel writes nothing.
    Answer([](QPrintDialog& d) { d.reject(); });
    PrintView(window_);
    ASSERT_TRUE(seen_.shown);
    EXPECT_TRUE(seen_.pdf);
    EXPECT_EQ(seen_.file, dir_.file("kirvex.pdf"));
    EXPECT_TRUE(seen_.landscape);  // the first print after start-up
    EXPECT_FALSE(FileExists(dir_.file("kirvex.pdf")));

    seen_ = SeenPrint{};
    Answer([](QPrintDialog& d) { static_cast<QDialog&>(d).accept(); });
    PrintView(window_);
    ASSERT_TRUE(seen_.shown);
    ASSERT_TRUE(FileExists(dir_.file("kirvex.pdf")));
    ASSERT_EQ(RunTool({"pdftoppm", "-r", "96", dir_.file("kirvex.pdf"), dir_.file("page")}), 0);
    Surface page;
    ASSERT_TRUE(ReadPpm(dir_.file("page-1.ppm"), page));
    EXPECT_FALSE(FileExists(dir_.file("page-2.ppm")));
    EXPECT_GT(page.width(), page.height());
    // At 96 pixels an inch the view is its own size at the page's corner: 500 x 465.
    struct Sample {
        int x, y;
        Colour colour;
    };
    const Sample samples[] = {{25, 25, platform::MakeColour(200, 0, 0)},
                              {60, 60, platform::MakeColour(0, 160, 0)},
                              {495, 460, platform::MakeColour(0, 160, 0)},
                              {505, 200, platform::MakeColour(255, 255, 255)},
                              {200, 470, platform::MakeColour(255, 255, 255)}};
    for (const Sample& s : samples) {
        const Colour c = page.GetPixel(s.x, s.y);
        EXPECT_NEAR(platform::ColourRed(c), platform::ColourRed(s.colour), 3) << s.x << "," << s.y;
        EXPECT_NEAR(platform::ColourGreen(c), platform::ColourGreen(s.colour), 3) << s.x << "," << s.y;
        EXPECT_NEAR(platform::ColourBlue(c), platform::ColourBlue(s.colour), 3) << s.x << "," << s.y;
    }
}

}  // namespace
}  // namespace kx
