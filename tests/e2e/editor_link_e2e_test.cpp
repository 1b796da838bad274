// The sample editor link in the built program: it writes down every call it receives, and the
// calls are those an editor link is due: the editor program and its argument template offered
// when the settings are read, the window search after the editor is started, the top line and
// then each further line while a run reads the program, the line of a cell picked in the
// inspection mode, and the close at the end (the settings ask for it) with the link's editor kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

TEST(EditorLinkE2eTest, TheLinkIsToldTheEditorTheProgramEachLineReadThePickedLineAndTheClose) {
    const std::string build = test::BuildFolder();
    JobFolder f;
    // The links alone in a folder of their own: the editor link and the sample loader, which
    // reads the uncut 40 x 30 x 20 block.
    std::filesystem::create_directory(f.dir.file("links"));
    for (const char* name : {"kxeditor.so", "kxload.so"})
        std::filesystem::copy_file(std::string(build) + "/plugins/" + name, f.dir.file(std::string("links/") + name));
    std::string block = "KXH 1\n41 31\n1\n0 0 0\n20\n";
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 41; ++i) block += i < 40 ? "20 " : "20\n";
    f.dir.write("block.kxh", block);
    f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + f.dir.file("links") +
                                  "\n[ExecEditor]\nEXEC_PROGRAM=" + KX_ARGV_RECORD +
                                  "\nEXEC_OPTION=%1\nCLOSE END=YES\n");
    // Load the block, choose the program, open it in the editor, run it for real, pick a cell of
    // the slot's floor (X 20, Y 18 in the fitted view of the window) in the inspection mode (254),
    // close.
    const std::string script = "file " + f.dir.file("block.kxh") + "\ncommand 32784\nfile " + f.dir.file("slot.nc") +
                               "\ncommand 32771\ncommand 32813\ncommand 32774\ncommand 254\n"
                               "mouse ldown 600 320\nmouse lup 600 320\nclose\n";
    ASSERT_EQ(test::RunKirvex(f.dir, {"-T", "tools.ttl", "-C", "vmc.ctl"}, script,
                              {"KXEDITOR_TRACE=" + f.dir.file("trace.txt")}),
              0)
        << f.out();
    // The twelve lines of the slot are read by the run: the first moves the editor to the top,
    // every other one a line down. The link's editor takes the kind 99 of a linked editor.
    std::string expected = "EXECPROGRAM " + std::string(KX_ARGV_RECORD) + "\nEXECOPTION %1\nFINDWINDOW " +
                           f.dir.file("slot.nc") + "\nTOP\n";
    for (int line = 2; line <= 12; ++line) expected += "DOWN " + std::to_string(line) + "\n";
    // The picked cell was cut by line 9 (G01 X50.); the link exports the jump by line only.
    expected += "JUMP 9\nEXIT 99\n";
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("trace.txt")), expected) << f.out();
}

}  // namespace
}  // namespace kx
