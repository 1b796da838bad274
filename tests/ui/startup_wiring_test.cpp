// The program as it starts: the one wiring of main() on the headless back end, driven by script
// lines as a user would drive it, with the picture the window shows checked against a fresh
// render of the same state.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/main_window.h"
#include "app/nc_selection.h"
#include "app/startup.h"
#include "app/system_info.h"
#include "app/title.h"
#include "app/view_overlays.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/tool_tables.h"
#include "display/colours.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/dmf_file.h"
#include "model/services.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "platform/print.h"
#include "platform/surface.h"
#include "support/small_wave.h"
#include "support/test_support.h"
#include "ui/plugin_loader.h"
#include "ui/wiring.h"
#include "app/status_panel.h"
#include "app/sounds.h"
#include "platform/sound_player.h"

namespace kx {
namespace {

using namespace platform;

const std::string kExamples = std::string(KX_FIXTURES_DIR) + "/../../examples/";

// The build folder, where the plug-in samples are built.
std::string BuildDir() { return test::BuildFolder() + "/"; }

TEST(StartupWiring, EveryBuiltServiceIsInstalledAndEveryOtherWaitsForANamedFeature) {
    ResetServices();
    InstallServices();
    EXPECT_TRUE(ListedSeamsNotFound().empty()) << ListedSeamsNotFound().front();
    int installed = 0;
    for (const SeamInfo& seam : DescribeSeams()) {
        // Exactly one of the two: filled today, or on the list of what waits for its feature.
        EXPECT_NE(seam.installed, !seam.waitsFor.empty()) << seam.table << "." << seam.name;
        installed += seam.installed ? 1 : 0;
    }
    // The services that exist today: display (projection, lattice step, redraw, centring, tool-top
    // colour, STL outline), run control (three progress calls, title, alarms, boxes, log), the
    // tool reselection and the tool display's repaint for a plug-in tool, the contact reset, the
    // subprogram reset, the rapid paths' work test, command line, batch, three file dialogs, the
    // dialog runner and the NC optimisation dialog of the optimising run, the settings writer and
    // the reload of changed definition files with its refresh of the main window, the Basic Model
    // differences on the paint, the interference evaluation and its logs, the optimised NC and
    // cutting data, the tool requirement lists, the status panel (the paint's and four of the
    // run's), the view's cursors, the keyboard, the dropped files, opening with the desktop's
    // program, the mouse with the Basic Model's load and measurement at a pick, the tool image
    // with the axis icon and the paths (nine seams), the tool display window, the dialogs on their
    // templates with the optimisation dialog, the origin popup of the right button, the sounds
    // (loading, freeing, the run's four forms, the first paint, the mouse's two), the system
    // information (name, processors, -G, composition, the workers' room and its release, themes),
    // the plug-in loader's four calls and the controller link's machine query, the editor's five
    // (open, close, one jump, one follow, open with a program), the command menu, the
    // partner instances and the map-file handshake (seven), and what the window shows of a run
    // (menus, title, progress, log, alarms, boxes, drawing context, drag, definition check, the
    // run's end, a list file opened: twenty-two). The run draws the status panel and the axis icon
    // as a paint does and makes the editor jump and follow as the NC line source does, through one seam
    // each.
    EXPECT_EQ(installed, 125);
}

// What the window showed when the user closed it, with the state the picture was made from.
struct Closing {
    bool seen = false;
    Surface picture;
    Rect view;
    int modelKind = 0;
    int nx = 0;
    int ncSelected = 0;
    std::string ncPath;
    std::string ttlPath;
    int colourMode = 0;
    double controlPoint[3] = {0, 0, 0};
    int freshEqual = 0;
    int freshDiffer = 0;
    int backBufferWidth = 0;
    float azimuth = 0, elevation = 0;
    std::string ncCell;
};

class StartupWiringRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        SetHostBackend(&backend_);
        ResetServices();
        ResetStartup();
        ResetMainWindow();
        ResetStatusPanel();
        ResetScriptedPrintAnswers();
        ResetScriptedFileDialogs();
        ResetScriptedDialogs();
        cwd_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
        backend_.SetWindowClosingObserver([this](WindowId w) {
            if (w != g_mainWindow) return;
            closing_.seen = true;
            closing_.picture = *GetWindowImage(w);
            closing_.view = g_viewRect;
            closing_.modelKind = g_modelKind;
            closing_.nx = g_gridNx;
            closing_.ncSelected = g_ncSelected;
            closing_.ncPath = g_ncPath;
            closing_.ttlPath = g_defFiles.ttlPath;
            closing_.colourMode = g_colourMode;
            for (int a = 0; a < 3; ++a) closing_.controlPoint[a] = g_controlPoint[a];
            closing_.backBufferWidth = display::g_backBuffer.width();
            closing_.azimuth = g_viewAzimuth;
            closing_.elevation = g_viewElevation;
            closing_.ncCell = PanelCellShown(1).text;
            // A fresh render of the same state into the back buffer, with the tool image and the
            // axis icon at their last place: the window must show it, without stale pixels.
            display::RenderFullPicture();
            DrawOverlaysIntoBackBuffer(w);
            for (int y = g_viewRect.top; y < g_viewRect.bottom; ++y)
                for (int x = g_viewRect.left; x < g_viewRect.right; ++x)
                    (closing_.picture.GetPixel(x, y) == display::g_backBuffer.GetPixel(x, y)
                         ? closing_.freshEqual
                         : closing_.freshDiffer)++;
        });
    }
    void TearDown() override {
        cwd_.reset();
        ResetPlugins();
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
        ResetServices();
        ResetStartup();
    }
    int Start(const std::string& script) {
        backend_.AddScript(script);
        InstallServices();
        // The settings are a copy in the test's folder: closing the window writes them back.
        std::string settings = test::ReadFileBytes(kExamples + "kirvex.ini");
        if (soundsOn_) settings.replace(settings.find("SOUND=OFF"), 9, "SOUND=ON");
        settings += extraSettings_;
        const std::string ini = dir_.write("kirvex.ini", settings);
        const std::string args = "-I " + ini + " -C " + kExamples + "fanuc.ctl -M " +
                                 kExamples + "vmc.mtl -T " + kExamples + "example.ttl";
        return WinMain(args, SW_SHOWDEFAULT);
    }

    test::TempDir dir_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
    HeadlessBackend backend_;
    Closing closing_;
    bool soundsOn_ = false;
    std::string extraSettings_;  // sections added to the settings
};

TEST_F(StartupWiringRun, MenuCommandsLoadTheirFilesAndTheWindowShowsTheModel) {
    const std::string stl = std::string(KX_FIXTURES_DIR) + "/stl/pyramid.stl";
    const int code = Start("file " + kExamples +
                           "bracket.nc\n"
                           "command 32771\n"
                           "file " +
                           stl +
                           " 2\n"
                           "command 32784\n"
                           "file " +
                           kExamples +
                           "example.ttl\n"
                           "command 32781\n"
                           "command 32844\n"
                           "dialog ok x=1.5 y=-2 z=30\n"
                           "command 154\n"
                           "dialog ok pitch=0.5\n"
                           "command 138\n"
                           "close\n");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(closing_.seen);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    // 32771: the program chosen in the dialog is the program of the next run.
    EXPECT_EQ(closing_.ncSelected, 1);
    EXPECT_EQ(closing_.ncPath, kExamples + "bracket.nc");
    // 32784: the STL became the model.
    EXPECT_NE(closing_.modelKind, MODEL_NONE);
    EXPECT_GT(closing_.nx, 1);
    // 32781 read the chosen tool file; 32844 switched the ramps to the cutting direction.
    EXPECT_EQ(closing_.ttlPath, kExamples + "example.ttl");
    EXPECT_EQ(closing_.colourMode, 1);
    // 154: the dialog's point is the control point.
    EXPECT_EQ(closing_.controlPoint[0], 1.5);
    EXPECT_EQ(closing_.controlPoint[1], -2.0);
    EXPECT_EQ(closing_.controlPoint[2], 30.0);
    // 138 with a model and another pitch tells that the pitch waits for the next definition.
    bool told = false;
    for (const HeadlessBox& box : backend_.Boxes())
        told = told || box.text.find("被切削材の精度") != std::string::npos;
    EXPECT_TRUE(told);
    // The window shows exactly what a fresh render of the state shows, and it is no blank view.
    EXPECT_GT(closing_.backBufferWidth, 0);
    EXPECT_GT(closing_.view.width(), 100);
    EXPECT_GT(closing_.freshEqual, 0);
    EXPECT_EQ(closing_.freshDiffer, 0);
    int modelPixels = 0;
    const Colour background = closing_.picture.GetPixel(closing_.view.right - 1, closing_.view.bottom - 1);
    for (int y = closing_.view.top; y < closing_.view.bottom; ++y)
        for (int x = closing_.view.left; x < closing_.view.right; ++x)
            modelPixels += closing_.picture.GetPixel(x, y) != background ? 1 : 0;
    EXPECT_GT(modelPixels, 1000);
}

TEST_F(StartupWiringRun, DroppedFilesKeysAndThePrintCommandReachTheirWork) {
    const int code = Start("drop " + kExamples + "bracket.nc " + kExamples +
                           "example.ttl\n"
                           "key 8\n"
                           "key 6\n"
                           "print ok copies=2\n"
                           "command 32815\n"
                           "close\n");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(closing_.seen);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    // The tool file was read and the program chosen, without a dialog; the strip names it.
    EXPECT_EQ(closing_.ttlPath, kExamples + "example.ttl");
    EXPECT_EQ(closing_.ncSelected, 1);
    EXPECT_EQ(closing_.ncPath, kExamples + "bracket.nc");
    EXPECT_EQ(closing_.ncCell, kExamples + "bracket.nc");
    EXPECT_TRUE(AskedFileDialogs().empty());
    // 8: from above; 6: fifteen degrees on.
    EXPECT_EQ(closing_.azimuth, 15.0f);
    EXPECT_EQ(closing_.elevation, 90.0f);
    // One document of two pages, the view at 300 / 96 of its size.
    ASSERT_EQ(backend_.Prints().size(), 1u);
    EXPECT_EQ(backend_.Prints()[0].pages, 2);
    EXPECT_EQ(backend_.Prints()[0].width, closing_.view.width() * 300 / 96);
}

TEST_F(StartupWiringRun, PipesWhereTheOptionalFilesAreReadAreNamedInBoxesAndTheSessionGoesOn) {
    // The translation file, a dropped colour file and the report template: none may hold the
    // window for ever.
    ASSERT_EQ(::mkfifo(dir_.file("kirvex.mes").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir_.file("colours.ctc").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir_.file("verify_form.def").c_str(), 0600), 0);
    const std::uint32_t background = g_colours[COLOUR_BACKGROUND];
    const int code = Start("drop " + dir_.file("colours.ctc") + "\nfile " + kExamples +
                           "bracket.nc\n"
                           "command 32771\n"
                           "command 32773\n"
                           "close\n");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(closing_.seen);
    // No translation: the boxes speak Japanese. Each names its file as its caption.
    std::vector<std::string> named;
    for (const HeadlessBox& box : backend_.Boxes())
        if (box.text == "通常のファイルではありません") named.push_back(box.caption);
    EXPECT_EQ(named, (std::vector<std::string>{"kirvex.mes", dir_.file("colours.ctc"), "verify_form.def"}));
    EXPECT_EQ(g_englishUi, 0);
    EXPECT_EQ(g_colours[COLOUR_BACKGROUND], background);
    // The report was written with the text for a missing template.
    EXPECT_NE(test::ReadFileBytes(dir_.file("verify.txt")).find("verify_form.def"), std::string::npos);
}

TEST_F(StartupWiringRun, AWrongDialogFieldChangesNothing) {
    const int code = Start(
        "dialog ok pitch=abc\n"
        "command 138\n"
        "dialog ok w=3\n"
        "command 154\n"
        "close\n");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(closing_.seen);
    EXPECT_EQ(closing_.controlPoint[0], 0.0);
    EXPECT_EQ(AskedDialogs(), (std::vector<int>{139, 155}));
}

TEST_F(StartupWiringRun, WorkMenuOffsetAndThinningRunTheirDialogsValues) {
    // A 10 x 10 block 5 high with the cell (3, 4) at 8, as work.dmf.
    const double mn[3] = {0.0, 0.0, 0.0};
    const double mx[3] = {9.0, 9.0, 5.0};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 1.0), 1);
    g_workZ[3 + 4 * 10] = 8.0f;
    g_modelKind = MODEL_GRID;
    ASSERT_EQ(WriteDmfFile(dir_.file("work.dmf")), DMF_WRITE_OK);
    ResetWorkGrid();
    ResetServices();

    std::vector<float> z;
    double pitch = 0.0;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        if (w != g_mainWindow) return;
        z.assign(g_workZ, g_workZ + g_gridCells);
        pitch = g_pitch;
    });
    const int code = Start("file " + dir_.file("work.dmf") +
                           "\n"
                           "command 32784\n"
                           "dialog ok value=1 direction=3\n"
                           "command 32788\n"
                           "dialog ok count=1\n"
                           "command 32896\n"
                           "dialog ok count=3 xedge=1 yedge=0\n"
                           "command 32896\n"
                           "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    // The flat disc of radius 1 spreads the high cell over its four neighbours, (3, 3) among them;
    // thinning by 3 keeps columns and rows 0, 3, 6, 9 (a thin count of 1 was refused by the dialog).
    EXPECT_DOUBLE_EQ(pitch, 3.0);
    ASSERT_EQ(z.size(), 16u);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(z[static_cast<std::size_t>(i + 4 * j)], i == 1 && j == 1 ? 8.0f : 5.0f);
}

TEST_F(StartupWiringRun, TheTwoPointCommandDefinesTheBlockFromTheDialogsScriptedFields) {
    int nx = 0, ny = 0;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        if (w != g_mainWindow) return;
        nx = g_gridNx;
        ny = g_gridNy;
    });
    // A letter in a corner is refused with a warning and defines nothing; then the block between
    // the scripted corners at the scripted pitch.
    const int code = Start(
        "dialog ok xmax=3O\n"
        "command 32787\n"
        "dialog ok xmin=0 ymin=0 zmin=0 xmax=30 ymax=20 zmax=10 pitch=1\n"
        "command 32787\n"
        "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    ASSERT_FALSE(backend_.Boxes().empty());
    EXPECT_EQ(backend_.Boxes()[0].caption, "警告");
    EXPECT_EQ(nx, 31);
    EXPECT_EQ(ny, 21);
}

TEST_F(StartupWiringRun, TheRotaryAndReverseLoadsTakeTheirDialogsScriptedValues) {
    const double mn[3] = {0.0, 0.0, 0.0};
    const double mx[3] = {9.0, 9.0, 5.0};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 1.0), 1);
    g_modelKind = MODEL_GRID;
    ASSERT_EQ(WriteDmfFile(dir_.file("work.dmf")), DMF_WRITE_OK);
    ResetWorkGrid();
    ResetServices();
    int rotaryAxis = -1, reverseDirection = 0, keepPen = 0, modelKind = 0;
    double rotaryAngle = 0.0;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        if (w != g_mainWindow) return;
        rotaryAxis = g_rotaryAxis;
        rotaryAngle = g_rotaryAngle;
        reverseDirection = g_reverseDirection;
        keepPen = g_keepPenColour;
        modelKind = g_modelKind;
    });
    const std::string stl = std::string(KX_FIXTURES_DIR) + "/stl/pyramid.stl";
    const int code = Start("file " + stl +
                           " 2\n"
                           "dialog ok axis=0 angle=30\n"
                           "command 32850\n"
                           "file " +
                           dir_.file("work.dmf") +
                           "\n"
                           "dialog ok direction=2 keeppen=1\n"
                           "command 32785\n"
                           "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    EXPECT_EQ(AskedDialogs(), (std::vector<int>{235, 159}));
    EXPECT_EQ(rotaryAxis, 0);
    EXPECT_EQ(rotaryAngle, 30.0);
    EXPECT_EQ(reverseDirection, 2);
    EXPECT_EQ(keepPen, 1);
    EXPECT_NE(modelKind, MODEL_NONE);
}

TEST_F(StartupWiringRun, TheColourAndExpandRateCommandsRunTheirDialogs) {
    const int code = Start(
        "colour FF0000\n"
        "dialog ok background=1\n"
        "command 32779\n"
        "colour 00FF00\n"
        "dialog cancel work=1\n"
        "command 32779\n"
        "dialog ok rate=0\n"
        "command 32812\n"
        "dialog ok rate=2.5\n"
        "command 32812\n"
        "close\n");
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(closing_.seen);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    EXPECT_EQ(AskedDialogs(), (std::vector<int>{218, 218, 162, 162}));
    // The chosen background is what the view shows; the cancelled work colour never became live.
    EXPECT_EQ(closing_.picture.GetPixel(closing_.view.right - 1, closing_.view.bottom - 1), platform::MakeColour(255, 0, 0));
    ASSERT_EQ(backend_.ColourChoosersOpened().size(), 2u);
    EXPECT_EQ(g_colours[COLOUR_WORK], backend_.ColourChoosersOpened()[1]);
    EXPECT_NE(g_colours[COLOUR_WORK], platform::MakeColour(0, 255, 0));
    // A rate of 0 is refused with a box and changes nothing; 2.5 is taken.
    EXPECT_EQ(g_expandRate, 2.5);
    int refusals = 0;
    for (const HeadlessBox& box : backend_.Boxes()) refusals += box.text.find("拡大／縮小率は") != std::string::npos;
    EXPECT_EQ(refusals, 1);
}

TEST_F(StartupWiringRun, TheVersionCommandShowsTheSystemNameAndNoWorkSizeWithoutAWorkpiece) {
    std::vector<std::string> shown;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        const DialogTemplate* t = GetDialogTemplate(w);
        if (t == nullptr || t->id != 103) return;
        for (int id : {1089, 1279, 1278}) shown.push_back(GetDlgItemText(w, id));
    });
    EXPECT_EQ(Start("dialog ok\ncommand 104\nclose\n"), 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    EXPECT_EQ(AskedDialogs(), (std::vector<int>{103}));
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_FALSE(g_osName.empty());
    EXPECT_EQ(shown[0], "OS: " + g_osName);
    EXPECT_EQ(shown[0].find("Windows"), std::string::npos);
    EXPECT_EQ(shown[1], "undefined ");
    EXPECT_GE(std::stoi(shown[2]), 1);  // the main window at least
}

TEST_F(StartupWiringRun, ALyingLoadersFileIsRefusedNamingItAndTheLoadedWorkStays) {
    // The sample loader as kxload.so, the lying one as kxload1.so, in a folder the settings name.
    const std::string links = dir_.file("links");
    std::filesystem::create_directory(links);
    std::filesystem::copy_file(BuildDir() + "plugins/kxload.so", links + "/kxload.so");
    std::filesystem::copy_file(BuildDir() + "plugin_cases/load_liar/kxload.so", links + "/kxload1.so");
    extraSettings_ = "[Plugin]\nFOLDER=" + links + "\n";
    // A 6 x 5 grid at pitch 2 with z = i + 10 j.
    std::ostringstream grid;
    grid << "KXH 1\n6 5\n2\n0 0 0\n45\n";
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) grid << (i + 10 * j) << (i == 5 ? "\n" : " ");
    dir_.write("part.kxh", grid.str());
    dir_.write("part.lie", "size\n");

    int nx = 0, ny = 0;
    std::vector<float> z;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        if (w != g_mainWindow) return;
        nx = g_gridNx;
        ny = g_gridNy;
        z.assign(g_workZ, g_workZ + g_gridCells);
    });
    EXPECT_EQ(Start("file " + dir_.file("part.kxh") + "\ncommand 32784\nfile " + dir_.file("part.lie") +
                    "\ncommand 32784\nclose\n"),
              0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    ASSERT_EQ(nx, 6);
    ASSERT_EQ(ny, 5);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(z[static_cast<std::size_t>(i + 6 * j)], static_cast<float>(i + 10 * j));
    std::vector<std::string> texts;
    for (const HeadlessBox& box : backend_.Boxes())
        if (box.text.rfind("Plug-in ", 0) == 0) texts.push_back(box.text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Plug-in " + links +
                            "/kxload1.so: KXLOADLOADWORK gave a grid of 42 x 31 cells for buffers of 41 x 31; the "
                            "work is left as it was.");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

using test::SmallWave;

TEST_F(StartupWiringRun, SoundsOnInTheSettingsLoadTheTableAndTheFirstPaintPlaysTheToolChange) {
    ResetSounds();
    auto sink = std::make_unique<NullSoundSink>();
    NullSoundSink* record = sink.get();
    SetSoundSink(std::move(sink));
    dir_.write("toolchg.wav", SmallWave(240));
    soundsOn_ = true;
    display::g_firstPaintDone = 0;  // once per program: this test's start-up is the program's
    const int code = Start("command 32794\nclose\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    // Loaded once at start-up, from the current folder first; the first paint played the tool
    // change to its end; the menu switched sounds off.
    ASSERT_FALSE(SoundFileOpenAttempts().empty());
    EXPECT_EQ(SoundFileOpenAttempts()[0], "aircut1.wav");
    EXPECT_EQ(record->Record().framesWritten, 240u);
    EXPECT_EQ(g_soundsOn, 0);
    EXPECT_EQ(CurrentPlayerState().data, nullptr);
    // The shutdown released the table.
    EXPECT_TRUE(g_sounds[14].block.empty());
    ResetSounds();
}

TEST_F(StartupWiringRun, SoundsOffInTheSettingsOpenNoWaveFileAndPlayNothing) {
    ResetSounds();
    auto sink = std::make_unique<NullSoundSink>();
    NullSoundSink* record = sink.get();
    SetSoundSink(std::move(sink));
    dir_.write("toolchg.wav", SmallWave(240));
    const int code = Start("file " + kExamples + "example.ttl\ncommand 32781\nclose\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(SoundFileOpenAttempts().empty());
    EXPECT_EQ(g_soundsLoaded, 0);
    EXPECT_TRUE(record->Record().opens.empty());
    EXPECT_EQ(CurrentPlayerState().clipsStarted, 0);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The six numbers of a saved "KEY=(a,b,...)" line of the settings file (empty when missing).
std::vector<double> SavedNumbers(const std::string& settings, const std::string& key) {
    std::vector<double> numbers;
    const std::size_t at = settings.find("\n" + key + "=(");
    if (at == std::string::npos) return numbers;
    const std::size_t end = settings.find(')', at);
    std::string list = settings.substr(at + key.size() + 3, end - at - key.size() - 3);
    std::stringstream in(list);
    for (std::string piece; std::getline(in, piece, ',');) {
        char* stop = nullptr;
        const double v = std::strtod(piece.c_str(), &stop);
        if (stop != piece.c_str()) numbers.push_back(v);
    }
    return numbers;
}

bool BoxShown(const HeadlessBackend& backend, const std::string& text) {
    for (const auto& box : backend.Boxes())
        if (box.text == text) return true;
    return false;
}

// Definitions the command refuses (corners the other way, a pitch of 0, a block of no width or
// with a negative margin) define nothing and leave the settings' last sizes as they were: the
// window closes with the example's INITIAL SIZE (0,0,-30)-(120,80,0) and INITIAL SIZE2 widths
// 100, 200, 50 with no margins.
TEST_F(StartupWiringRun, RefusedDefinitionsChangeNothingThatIsSaved) {
    const int code = Start(
        "dialog ok xmin=50 ymin=0 zmin=0 xmax=30 ymax=20 zmax=10 pitch=1\n"
        "command 32787\n"
        "dialog ok xmin=0 ymin=0 zmin=0 xmax=30 ymax=20 zmax=10 pitch=0\n"
        "command 32787\n"
        "dialog ok xsize=-10\n"
        "command 32901\n"
        "dialog ok ysize=0\n"
        "command 32901\n"
        "dialog ok zminus=-1\n"
        "command 32901\n"
        "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    ASSERT_TRUE(closing_.seen);
    EXPECT_EQ(closing_.modelKind, MODEL_NONE);
    EXPECT_TRUE(BoxShown(backend_, "X値の最大最小が逆転しています"));
    EXPECT_TRUE(BoxShown(backend_, "X軸方向の幅は0より大きくしてください"));
    EXPECT_TRUE(BoxShown(backend_, "Y軸方向の幅は0より大きくしてください"));
    EXPECT_TRUE(BoxShown(backend_, "Z軸方向のマージンは負にできません"));
    const std::string saved = test::ReadFileBytes(dir_.file("kirvex.ini"));
    EXPECT_EQ(SavedNumbers(saved, "INITIAL SIZE"), (std::vector<double>{0, 0, -30, 120, 80, 0})) << saved;
    EXPECT_EQ(SavedNumbers(saved, "INITIAL SIZE2"), (std::vector<double>{100, 0, 0, 200, 0, 0, 50, 0, 0}))
        << saved;
}

// With "Penki" chosen the pen field is disabled: what was left in it does not stop the OK. With
// "Pen" chosen the same text is refused and nothing is committed.
TEST_F(StartupWiringRun, TheDifferencePaintDialogChecksThePenFieldOnlyWhileItIsEnabled) {
    const int code = Start(
        "dialog ok usepen=1 pen=abc usepen=0 margin=0.5\n"
        "command 32893\n"
        "dialog ok usepen=1 pen=abc margin=0.7\n"
        "command 32893\n"
        "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    EXPECT_DOUBLE_EQ(g_diffMargin, 0.5);
    EXPECT_EQ(g_diffUsePen, 0);
    // One warning, for the enabled pen field of the second OK.
    ASSERT_EQ(backend_.Boxes().size(), 1u);
    EXPECT_NE(backend_.Boxes()[0].text.find("Pen No"), std::string::npos) << backend_.Boxes()[0].text;
}

// At DATA LEVEL 3 (no undo copy) the offset dialog offers neither the normal nor the horizontal
// offset: a user cannot choose "Horizon"; the Z offset of 1 on a 10 high block gives the top 11.
TEST_F(StartupWiringRun, TheOffsetDialogOffersOnlyWhatTheDataLevelCanRun) {
    double top = 0.0;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        if (w == g_mainWindow) top = g_modelMax[2];
    });
    const int code = Start(
        "command 32869\n"
        "dialog ok xmin=0 ymin=0 zmin=0 xmax=30 ymax=20 zmax=10 pitch=1\n"
        "command 32787\n"
        "dialog ok direction=3 value=1\n"
        "command 32788\n"
        "dialog ok direction=2 value=1\n"
        "command 32788\n"
        "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(backend_.ScriptErrors(), (std::vector<std::string>{"dialog 201: direction=3"}));
    EXPECT_DOUBLE_EQ(top, 11.0);
}

// An XYZ cut whose X max lies below its X min is refused with a message; the box the right way
// round crops the 30 x 20 block at pitch 1 to columns 5..20: 16 columns.
TEST_F(StartupWiringRun, AnInvertedCropBoxIsRefused) {
    int nx = 0, ny = 0;
    backend_.SetWindowClosingObserver([&](WindowId w) {
        if (w != g_mainWindow) return;
        nx = g_gridNx;
        ny = g_gridNy;
    });
    const int code = Start(
        "dialog ok xmin=0 ymin=0 zmin=0 xmax=30 ymax=20 zmax=10 pitch=1\n"
        "command 32787\n"
        "dialog ok usemaxx=1 maxx=5 useminx=1 minx=20\n"
        "command 32817\n"
        "dialog ok usemaxx=1 maxx=20 useminx=1 minx=5\n"
        "command 32817\n"
        "close\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(backend_.ScriptErrors().empty());
    EXPECT_TRUE(BoxShown(backend_, "X最大値はX最小値より大きくしてください"));
    EXPECT_EQ(nx, 16);
    EXPECT_EQ(ny, 21);
}

}  // namespace
}  // namespace kx
