// The editor's kind by its program's name, the arguments built from the option, and the launch
// with the option rules of the known editors (the started program is observed, not run).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/status_panel.h"
#include "model/nc_services.h"
#include "model/services.h"
#include "model/settings_values.h"
#include "nc/line_source.h"
#include "platform/process.h"
#include "ui/external_editor.h"
#include "ui/plugin_loader.h"

namespace kx {
namespace {

TEST(ExternalEditor, TheKindFollowsTheEndOfTheProgramsName) {
    const struct {
        const char* program;
        int kind;
    } cases[] = {
        {"/opt/tools/hidemaru.exe", EDITOR_HIDEMARU}, {"/opt/Maruo", EDITOR_HIDEMARU},
        {"/usr/bin/TeraPad", EDITOR_TERAPAD},         {"k2editor.EXE", EDITOR_K2},
        {"notepad", EDITOR_OTHER},                    {"/usr/bin/gedit", -1},
        {"/usr/bin/hidemaru.longext", -1},            {"notepadx", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(EditorKindOfProgram(c.program), c.kind) << c.program;
}

TEST(ExternalEditor, TheOptionIsSplitIntoWordsBeforeThePathGoesIn) {
    const struct {
        const char* option;
        const char* path;
        int line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"%1", "/w/a b.nc", 7, {"/w/a b.nc"}},
        {"/j%2 %1", "/w/p.nc", 12, {"/j12", "/w/p.nc"}},
        {"+%2 %1", "/w/x;$(rm).nc", 0, {"+1", "/w/x;$(rm).nc"}},
        // A path holding "%2" keeps it: the line is put in first.
        {"%1 -l %2", "/w/%2.nc", 3, {"/w/%2.nc", "-l", "3"}},
        {"\"%1 copy\"", "/w/p.nc", 1, {"/w/p.nc copy"}},
    };
    for (const auto& c : cases) EXPECT_EQ(EditorArguments(c.option, c.path, c.line), c.arguments) << c.option;
}

class EditorLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetPlugins();
        ResetExternalEditor();
        g_pickedLineNo = 0;
        g_lineNo = 4;
        g_ncPath = "/w/part one.nc";
        platform::SetSpawnObserver([this](const std::string& program, const std::vector<std::string>& args,
                                          const std::string&) {
            program_ = program;
            args_ = args;
            return true;
        });
    }
    void TearDown() override { platform::SetSpawnObserver(nullptr); }
    std::string program_;
    std::vector<std::string> args_;
};

TEST_F(EditorLaunch, KnownEditorsGetTheirLineOptionOnlyInPlaceOfTheDefault) {
    const struct {
        const char* option;
        int pickedLine;
        std::vector<std::string> arguments;
    } cases[] = {
        {"%1", 0, {"/j4", "/w/part one.nc"}},
        // The picked cell's line wins, taken without its sign.
        {"%1", -9, {"/j9", "/w/part one.nc"}},
        {"%1 /x", 0, {"/w/part one.nc", "/x"}},
    };
    for (const auto& c : cases) {
        g_editorProgram = "/bin/true";  // a kind of its own name is looked up below
        g_editorKind = EDITOR_K2;
        g_editorOption = c.option;
        g_pickedLineNo = c.pickedLine;
        OpenInEditor(platform::NO_WINDOW);
        EXPECT_EQ(args_, c.arguments) << c.option;
        EXPECT_EQ(program_, "/bin/true");
        EXPECT_EQ(g_editorCanJump, 1);
        EXPECT_EQ(g_editorWindowOpen, 0);
    }
    // TeraPad's default becomes "/j=%2 %1"; notepad's kind 0 cannot jump.
    g_editorKind = EDITOR_TERAPAD;
    g_editorOption = "%1";
    g_pickedLineNo = 0;
    OpenInEditor(platform::NO_WINDOW);
    EXPECT_EQ(args_, (std::vector<std::string>{"/j=4", "/w/part one.nc"}));
}

}  // namespace
}  // namespace kx
