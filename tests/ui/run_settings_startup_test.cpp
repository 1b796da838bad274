// What a run reads of the settings, as the program's start-up leaves it: the settings file and the
// controller file the user gives (and the command line's move pitch) land in the one record the
// runs read, g_runSettings.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "app/startup.h"
#include "block_startup.h"
#include "model/run_settings.h"
#include "model/work_grid.h"
#include "ui/wiring.h"

namespace kx {
namespace {

struct Case {
    const char* name;
    std::string settings;     // kirvex.ini
    const char* unit;         // the controller file's UNIT
    const char* radiusCheck;  // its CHECK RADIUS OFFSET
    const char* extraArgs;    // after the definition files and the block
    RunSettings expected;     // worked out from the keys' rules
};

class RunSettingsStartup : public test::BlockStartupTest {
  protected:
    // The program started on a 120 x 80 x 30 block with the example's tool and machine files and a
    // controller file of the test's own; the window closed at once.
    int Start(const Case& c) {
        const std::string examples = std::string(KX_FIXTURES_DIR) + "/../../examples/";
        const std::string ini = dir_.write("kirvex.ini", c.settings);
        const std::string ctl =
            dir_.write("test.ctl", std::string("NAME(MAX20) = TEST\nPRODUCT = FANUC\nUNIT = ") + c.unit +
                                       "\nCHECK RADIUS OFFSET = " + c.radiusCheck + "\n");
        backend_->AddScript("wait 100\nclose\n");
        InstallServices();
        const std::string args = "-I " + ini + " -C " + ctl + " -M " + examples + "vmc.mtl -T " + examples +
                                 "example.ttl -D(120,80,0,0,0,-30) " + c.extraArgs;
        return WinMain(args, platform::SW_SHOWDEFAULT);
    }
};

RunSettings Expect(double movePitch, int autoMove, double rate, double minMove, int radiusStop,
                   int radiusList, int radiusMark, int interference, int arbor, int height, int chip,
                   int spindle, int stopKey, int redraw, int sounds) {
    RunSettings r;
    r.movePitch = movePitch;
    r.autoMovePitch = autoMove;
    r.movePitchRate = rate;
    r.minMoveLength = minMove;
    r.radiusCheckStop = radiusStop;
    r.radiusCheckList = radiusList;
    r.radiusCheckMark = radiusMark;
    r.radiusCheckOn = (radiusStop || radiusList || radiusMark) ? 1 : 0;
    r.interferenceMode = interference;
    r.arborCheckMode = arbor;
    r.heightCheckMode = height;
    r.chipCheckMode = chip;
    r.spindleCheckMode = spindle;
    r.stopKey = stopKey;
    r.redrawEvery = redraw;
    r.soundsOn = sounds;
    return r;
}

TEST_F(RunSettingsStartup, TheSettingsAndTheControllerFileLandInTheRecordTheRunsRead) {
    const std::string shareName = "KXRUNSET" + std::to_string(::getpid());
    const Case cases[] = {
        // AUTO0.4 on a work pitch of 0.5: 0.2. INTERFERENCE STOP pauses and sets the arbor check to
        // YES; the ARBOR CHECK after it says CUT (2). CHIP-W CHECK YES is none of NO, OUTPUT and STOP:
        // the alarm (2). In share mode SYNC DISPLAY counts. A 1/10000 increment: half of it.
        {"automatic move pitch",
         "[DMFdata]\nSHARE MODE=YES\nSHARE NAME=" + shareName +
             "\nSYNC DISPLAY=7\n[Define]\nPITCH(WORK)=0.5\nPITCH(MOVE)=AUTO0.4\nINTERFERENCE=STOP\n"
             "ARBOR CHECK=CUT\nHEIGHT CHECK=OUTPUT\nCHIP-W CHECK=YES\nSPINDLE CHECK=STOP\nSTOP KEY=PAUSE\n"
             "SOUND=ON\n",
         "1/10000", "STOP+PENKI", "", Expect(0.2, 1, 0.4, 0.00005, 1, 0, 1, 2, 2, 1, 2, 2, 19, 7, 1)},
        // The command line's move pitch wins: PITCH(MOVE) is not read at all, so neither AUTO nor its
        // rate. INTERFERENCE NO leaves the arbor check at OUTPUT (1) with no ARBOR CHECK key. Without
        // share mode SYNC DISPLAY gives 0. A 1/100 increment: 0.005.
        {"move pitch from the command line",
         "[DMFdata]\nSYNC DISPLAY=10\n[Define]\nPITCH(MOVE)=AUTO2\nINTERFERENCE=NO\nHEIGHT CHECK=STOP\n"
         "SPINDLE CHECK=YES\nSTOP KEY=SPACE\nSOUND=OFF\n",
         "1/100", "OPEN", "-P(0.5,0.25)", Expect(0.25, 0, 1.0, 0.005, 0, 2, 0, 0, 1, 3, 0, 1, 32, 0, 0)},
        // No keys at all: every default. PITCH(MOVE) "1.0", INTERFERENCE YES (alarm, arbor YES),
        // the CTRL key; an unknown UNIT keeps 1/1000.
        {"defaults", "[Define]\n", "1/7", "NONE", "",
         Expect(1.0, 0, 1.0, 0.0005, 0, 0, 0, 1, 3, 0, 0, 0, 17, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_EQ(Start(c), 0);
        const RunSettings& got = g_runSettings;
        const RunSettings& want = c.expected;
        EXPECT_DOUBLE_EQ(got.movePitch, want.movePitch);
        EXPECT_EQ(got.autoMovePitch, want.autoMovePitch);
        EXPECT_DOUBLE_EQ(got.movePitchRate, want.movePitchRate);
        EXPECT_DOUBLE_EQ(got.minMoveLength, want.minMoveLength);
        EXPECT_EQ(got.radiusCheckOn, want.radiusCheckOn);
        EXPECT_EQ(got.radiusCheckStop, want.radiusCheckStop);
        EXPECT_EQ(got.radiusCheckList, want.radiusCheckList);
        EXPECT_EQ(got.radiusCheckMark, want.radiusCheckMark);
        EXPECT_EQ(got.interferenceMode, want.interferenceMode);
        EXPECT_EQ(got.arborCheckMode, want.arborCheckMode);
        EXPECT_EQ(got.heightCheckMode, want.heightCheckMode);
        EXPECT_EQ(got.chipCheckMode, want.chipCheckMode);
        EXPECT_EQ(got.spindleCheckMode, want.spindleCheckMode);
        EXPECT_EQ(got.stopKey, want.stopKey);
        EXPECT_EQ(got.redrawEvery, want.redrawEvery);
        EXPECT_EQ(got.soundsOn, want.soundsOn);
    }
}

}  // namespace
}  // namespace kx
