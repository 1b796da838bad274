// The sample editor link in the built program: it writes down every call it receives, and the
// calls are those an editor link is due: the editor program and its argument template offered
// when the settings are read, the window search after the editor is started, the top line and
// then each further line while a run reads the program, and the close at the end (the settings
// ask for it) with the link's editor kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "support/test_support.h"

namespace kx {
namespace {

TEST(EditorLinkE2eTest, TheLinkIsToldTheEditorTheProgramEveryLineReadAndTheClose) {
    const char* build = std::getenv("KX_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    JobFolder f;
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "slotted.dmf")), 0) << f.out() << f.log();
    // The link alone in a folder of its own.
    std::filesystem::create_directory(f.dir.file("links"));
    std::filesystem::copy_file(std::string(build) + "/plugins/kxeditor.so", f.dir.file("links/kxeditor.so"));
    f.dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + f.dir.file("links") +
                                  "\n[ExecEditor]\nEXEC_PROGRAM=" + KX_ARGV_RECORD +
                                  "\nEXEC_OPTION=%1\nCLOSE END=YES\n");
    // Load the work, choose the program, open it in the editor, run it for real, close.
    const std::string script = "file " + f.dir.file("slotted.dmf") + "\ncommand 32784\nfile " + f.dir.file("slot.nc") +
                               "\ncommand 32771\ncommand 32813\ncommand 32774\nclose\n";
    ASSERT_EQ(test::RunKirvex(f.dir, {"-T", "tools.ttl", "-C", "vmc.ctl"}, script,
                              {"KXEDITOR_TRACE=" + f.dir.file("trace.txt")}),
              0)
        << f.out();
    // The twelve lines of the slot are read by the run: the first moves the editor to the top,
    // every other one a line down. The link's editor takes the kind 99 of a linked editor.
    std::string expected = "EXECPROGRAM " + std::string(KX_ARGV_RECORD) + "\nEXECOPTION %1\nFINDWINDOW " +
                           f.dir.file("slot.nc") + "\nTOP\n";
    for (int line = 2; line <= 12; ++line) expected += "DOWN " + std::to_string(line) + "\n";
    expected += "EXIT 99\n";
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("trace.txt")), expected) << f.out();
}

}  // namespace
}  // namespace kx
