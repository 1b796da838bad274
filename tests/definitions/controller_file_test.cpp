/*
 * Writes small CTL texts to a temporary folder, reads them with ReadControllerFile and checks the
 * globals that the reader fills. The results live in globals shared by the whole program, so the
 * fixture resets them before and after each test. A read first puts most settings back to their
 * defaults and then applies the lines it accepts, which lets one test call Read several times. A
 * few values outlive a read, and some tests depend on exactly that. Lines with a bad index, name
 * or value must leave the tables as the defaults made them.
 */
#include "definitions/controller_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "definitions/def_syntax.h"
#include "model/services.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

class ControllerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServices();
        ResetDefinitionFiles();
        ResetControllerDef();
        // Read writes its file into this folder and makes it the current one, so it has to exist
        // before the first call.
        platform::MakeDirectory(dir_.file("run"));
    }
    void TearDown() override {
        ResetServices();
        ResetDefinitionFiles();
        ResetControllerDef();
    }
    // Reads a CTL file with the given text; the run folder is the current folder meanwhile.
    void Read(const std::string& text) {
        g_defFiles.ctlPath = dir_.write("run/test.ctl", text);
        // Signal files named in WAIT M-CODE lines are looked up relative to the current folder.
        // Without this switch the reader would not find the go.txt and waitfile that a test puts
        // into run.
        test::ScopedCurrentDir here(dir_.file("run"));
        ReadControllerFile();
    }
    std::string Label(int axis) const { return std::string(g_axisLabels[axis]); }
    test::TempDir dir_;
};

TEST_F(ControllerFileTest, EmptyFileGivesTheDefaults) {
    // Set to something other than the default, so that STOP_NONE below proves the read itself
    // resets it.
    g_stopMode = STOP_SINGLE;
    Read("");
    EXPECT_EQ(g_defFiles.ctlLoaded, 1);
    EXPECT_NE(g_defFiles.ctlTime, 0);
    EXPECT_EQ(Label(0), "\tX");
    EXPECT_EQ(Label(1), "\tY");
    EXPECT_EQ(Label(2), "\tZ");
    EXPECT_EQ(g_axisOrientation.planeTable[0], 17);
    EXPECT_EQ(g_axisOrientation.planeTable[1], 18);
    EXPECT_EQ(g_axisOrientation.planeTable[2], 19);
    EXPECT_EQ(g_axisOrientation.axes[0], 0);
    EXPECT_EQ(g_axisOrientation.axes[2], 2);
    EXPECT_EQ(g_workOffset[0], 0.0);
    EXPECT_EQ(g_unitDivisor, 1000);
    // Half of the smallest unit: 0.5 / 1000.
    EXPECT_EQ(g_minMoveLength, 0.0005);
    EXPECT_EQ(g_decimalPointMode, 0);
    EXPECT_EQ(g_dialectCode, DIALECT_FANUC);
    EXPECT_EQ(g_productFanuc, 1);
    EXPECT_EQ(g_eorChar, ' ');
    EXPECT_EQ(g_onlyG40Mode, 1);
    EXPECT_EQ(g_concaveArcFeedAdjust, 1);
    EXPECT_EQ(g_initialPlane, 17);
    EXPECT_EQ(g_returnLevelMode, 1);
    EXPECT_EQ(g_offsetMemoryType, 3);
    EXPECT_EQ(g_workIndex, 1);
    EXPECT_EQ(g_stopMode, STOP_NONE);
    EXPECT_EQ(g_ctlNameColours[0], 255);
    EXPECT_EQ(g_ctlNameColours[4], 255);
    EXPECT_EQ(g_ctlNameColours[5], 0);
    // The reader does not restore this tolerance, the smooth angle or the G73 return. Their
    // defaults come from ResetControllerDef in SetUp.
    EXPECT_FLOAT_EQ(g_rTolerance, 1000000.0f);
    EXPECT_FLOAT_EQ(g_smoothAngle, 2.0f);
    EXPECT_FLOAT_EQ(g_g73Return, 1.0f);
    EXPECT_EQ(g_scaleAxisOn[1], 1);
    EXPECT_EQ(g_scaleAxisFactors[2], 1.0);
    EXPECT_EQ(g_centreLetters[1], 'J');
}

TEST_F(ControllerFileTest, MissingFileKeepsLabelsAndWorkOffset) {
    // Gives each group a value that differs from its default, so that the second read shows which
    // ones survive a missing file. The label and the active offset stay, while the axis letter
    // goes back to X and the offset table to 0.
    Read("CHAR(X) = U\nMEMORY G54= (1,2,3)\nCODE CHECK = YES\n");
    g_defFiles.ctlPath = dir_.file("run/none.ctl");
    ReadControllerFile();
    EXPECT_EQ(g_defFiles.ctlLoaded, -1);
    EXPECT_EQ(Label(0), "\tU");
    EXPECT_EQ(g_workOffset[2], 3.0);
    EXPECT_EQ(g_codeCheck, 0);          // the defaults are in force
    EXPECT_EQ(g_workOffsets[1][2], 0.0);  // and the tables cleared
    EXPECT_EQ(g_axisLetters[0], 'X');
}

// One CTL line and the global it should set. The pointer is followed only after the read, so it
// sees the new value.
struct UnitCase {
    const char* line;
    int* target;
    int expected;
};

TEST_F(ControllerFileTest, UnitAndDecimalPointForms) {
    // A unit is given as a fraction or a decimal and stored as its divisor, so .0001 becomes
    // 10000. A value that is not accepted, such as 0.005, leaves the default 1000. UNIT(SCALE) has
    // its own set of forms: 1/10000 ends as 1000 there, but .00001 is taken.
    const UnitCase cases[] = {
        {"UNIT = 1/100", &g_unitDivisor, 100},
        {"UNIT = .0001", &g_unitDivisor, 10000},
        {"UNIT = 0.005", &g_unitDivisor, 1000},
        {"UNIT=1/1000", &g_unitDivisor, 1000},
        {"UNIT(SCALE) = 1/10000", &g_scaleUnitDivisor, 1000},
        {"UNIT(SCALE) = .00001", &g_scaleUnitDivisor, 100000},
        {"UNIT(DEG) = 1/100000", &g_angleUnitDivisor, 100000},
        {"DECIMAL POINT = NOT", &g_decimalPointMode, 0},
        {"DECIMAL POINT = AUTO", &g_decimalPointMode, 2},
        {"DECIMAL POINT = normal", &g_decimalPointMode, 3},
        {"DECIMAL POINT = YES", &g_decimalPointMode, 1},
        {"PRE READ = NEW", &g_preReadLines, 10},
        {"PRE READ = 3", &g_preReadLines, 3},
        {"PRE READ = 50", &g_preReadLines, kMaxPreReadLines},
        {"ONLY G40 = RESET", &g_onlyG40Mode, 2},
        {"RETURN LEVEL = G99", &g_returnLevelMode, 0},
        {"FEEDRATE = AUTO2", &g_feedrateMode, 3},
        {"TOOL OFFSET MEMORY = A", &g_offsetMemoryType, 1},
        {"TOOL OFFSET MEMORY = b", &g_offsetMemoryType, 3},
        {"G10MODE = FANUC-B", &g_offsetMemoryType, 2},
        {"G00MODE = ASYNC2", &g_g00Mode, 2},
        {"G00MODE = ASYNC", &g_g00Mode, 1},
        {"G00MODE = UNKNOWN", &g_g00Mode, 9},
        {"CONCAVE-ARC FEED = KEEP", &g_concaveArcFeedAdjust, 0},
        {"STOP OPTION = DEFINE", &g_stopMode, STOP_DEFINED},
        {"CYCLE(K0) = IGNORE", &g_cycleK0Ignore, 1},
        {"RUN TYPE = MEMORY", &g_inFileSubMode, 1},
        {"SCALE EFFECT(Y) = OFF", &g_scaleAxisOn[1], 0},
    };
    for (const UnitCase& c : cases) {
        // Each line is read as a file of its own, so a row does not see the setting of the row
        // before it.
        Read(std::string(c.line) + "\n");
        EXPECT_EQ(*c.target, c.expected) << c.line;
    }
    // The shortest move follows the unit: 0.5 / 100 = 0.005, and 0.5 / 10000 = 0.00005 below.
    Read("UNIT = 1/100\n");
    EXPECT_EQ(g_minMoveLength, 0.005);
    Read("UNIT = .0001\n");
    EXPECT_EQ(g_minMoveLength, 0.00005);
}

TEST_F(ControllerFileTest, ProductsAndDialects) {
    // The same two offsets are read under each product, because the dialect decides how they
    // combine into the active offset. EXOFS is entry 0 and G54 entry 1; FANUC adds them, so X is 1
    // + 10 = 11 and Z is 3 + 30 = 33.
    const std::string memories = "MEMORY EXOFS= (1,2,3)\nMEMORY G54= (10,20,30)\n";
    Read("PRODUCT = FANUC-B\n" + memories);
    EXPECT_EQ(g_dialectCode, DIALECT_FANUC);
    EXPECT_EQ(g_productFanuc, 1);
    EXPECT_EQ(g_workOffset[0], 11.0);
    EXPECT_EQ(g_workOffset[2], 33.0);

    Read("PRODUCT = OSP\n" + memories);
    EXPECT_EQ(g_dialectCode, DIALECT_OSP);
    EXPECT_EQ(g_productOsp, 1);
    EXPECT_EQ(g_productFanuc, 0);
    EXPECT_EQ(g_workIndex, 0);
    EXPECT_EQ(g_workOffset[0], 1.0);  // work offset 0 alone
    EXPECT_EQ(g_workOffset[2], 3.0);

    Read("PRODUCT = HEIDENHAIN\n" + memories);
    EXPECT_EQ(g_dialectCode, DIALECT_HEIDENHAIN);
    EXPECT_EQ(g_productHeidenhain, 1);
    EXPECT_EQ(g_workOffset[0], 10.0);  // G54 without the common offset

    // A product can share a dialect and still have its own flag: the dialect code is FANUC here,
    // but g_productFanuc stays 0.
    Read("PRODUCT = MAZAK\n");
    EXPECT_EQ(g_dialectCode, DIALECT_FANUC);
    EXPECT_EQ(g_productMazak, 1);
    EXPECT_EQ(g_productFanuc, 0);
}

TEST_F(ControllerFileTest, ChecksAndBlockSkip) {
    // Options are joined with a plus sign. OPEN raises the list value to 2, and naming an option
    // also switches the check on.
    Read("CHECK RADIUS OFFSET = LIST+OPEN\n");
    EXPECT_EQ(g_radiusCheckList, 2);
    EXPECT_EQ(g_radiusCheckOn, 1);
    Read("CHECK RADIUS OFFSET = PENKI\n");
    EXPECT_EQ(g_radiusCheckMark, 1);
    EXPECT_EQ(g_radiusCheckOn, 1);
    EXPECT_EQ(g_radiusCheckList, 0);
    Read("CHECK RADIUS OFFSET = STOP+OPEN\n");
    EXPECT_EQ(g_radiusCheckStop, 1);
    EXPECT_EQ(g_radiusCheckList, 2);
    Read("CHECK RADIUS OFFSET = NO\n");
    EXPECT_EQ(g_radiusCheckOn, 0);

    Read("OPTIONAL BLOCK SKIP = 1,3\n");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_blockSkipSwitches[i], (i == 1 || i == 3) ? 1 : 0) << i;
    EXPECT_EQ(g_blockSkipAny, 1);
    // The switches run from 0 to 9. One number out of range drops the whole line, so switch 2
    // stays off as well.
    Read("OPTIONAL BLOCK SKIP = 2,12\n");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_blockSkipSwitches[i], 0) << i;
    EXPECT_EQ(g_blockSkipAny, 0);

    // Only the text between the quotes is kept, so the word after it does not count towards the
    // length of 4.
    Read("CODE CHECK = YES\nCHECK CHAR = \"ABC%\" rest\nCHECK F0 = YES\nR-TOLERANCE = 0.05\n");
    EXPECT_EQ(g_codeCheck, 1);
    EXPECT_EQ(g_checkChars, "ABC%");
    EXPECT_EQ(g_checkCharsLength, 4);
    EXPECT_EQ(g_checkF0, 1);
    EXPECT_FLOAT_EQ(g_rTolerance, 0.05f);
}

TEST_F(ControllerFileTest, ReplaceStopAndWaitLines) {
    // Of these four lines only the first two count. The text to replace must not be empty and the
    // second string must be present, though it may be empty. Single quotes allow a double quote
    // inside the text.
    std::string text = "REPLACE \"A\" \"\"\nREPLACE 'X\"' 'Y'\nREPLACE \"\" \"Z\"\nREPLACE \"Q\"\n";
    // With the two pairs above this makes 31, one more than fits. S0 lands in entry 2, so Sn is in
    // entry n + 2 and S27 fills the last one, 29.
    for (int i = 0; i < 29; ++i) text += "REPLACE \"S" + std::to_string(i) + "\" \"T\"\n";
    // Comma, blank and tab all separate the stop strings.
    text += "STOP CHARACTER = M06, T01\tM30\n";
    // A file name belongs to the code before it; a code without one, like 101, gets waitfile. Both
    // files are created first because the read must delete signal files that are already there.
    text += "WAIT M-CODE = 100, go.txt, 101\n";
    dir_.write("run/go.txt", "");
    dir_.write("run/waitfile", "");
    Read(text);
    ASSERT_EQ(g_replaceCount, kMaxReplacePairs);
    EXPECT_EQ(g_replaceFrom[0], "A");
    EXPECT_EQ(g_replaceTo[0], "");
    EXPECT_EQ(g_replaceFrom[1], "X\"");
    EXPECT_EQ(g_replaceTo[1], "Y");
    EXPECT_EQ(g_replaceFrom[2], "S0");
    EXPECT_EQ(g_replaceFrom[29], "S27");  // the 31st pair is left out

    ASSERT_EQ(g_stopStringCount, 3);
    EXPECT_EQ(g_stopStrings[0], "M06");
    EXPECT_EQ(g_stopStrings[1], "T01");
    EXPECT_EQ(g_stopStringLengths[2], 3);

    ASSERT_EQ(g_stopSignalCount, 2);
    EXPECT_EQ(g_stopSignals[0].mCode, 100);
    EXPECT_EQ(g_stopSignals[0].fileName, "go.txt");
    EXPECT_EQ(g_stopSignals[1].mCode, 101);
    EXPECT_EQ(g_stopSignals[1].fileName, "waitfile");
    EXPECT_FALSE(platform::FileExists(dir_.file("run/go.txt")));
    EXPECT_FALSE(platform::FileExists(dir_.file("run/waitfile")));
}

TEST_F(ControllerFileTest, OffsetMemoryForms) {
    // MEMORY, the leading zero and the comma are all optional, so the three lines give the same
    // radius and wear.
    for (const char* line : {"D05= 5.000000,0.010000", "MEMORY D05= 5.000000 0.010000", "D5=5 0.01"}) {
        Read(std::string(line) + "\n");
        EXPECT_FLOAT_EQ(g_dRadius[5], 5.0f) << line;
        EXPECT_FLOAT_EQ(g_dRadiusWear[5], 0.01f) << line;
    }
    // The line with the blank comes last on purpose: if it were taken, it would overwrite the 5.0
    // of D05 with 9.
    Read("MEMORY D05= 5.000000\nD120 = 3.0 0.02\nH7=50\nMEMORY H999= 1.5,0.5\nF3=1200\nD 5=9\n");
    EXPECT_FLOAT_EQ(g_dRadius[5], 5.0f);  // "D 5" is no D line
    EXPECT_FLOAT_EQ(g_dRadiusWear[5], 0.0f);
    EXPECT_FLOAT_EQ(g_dRadius[120], 3.0f);
    EXPECT_FLOAT_EQ(g_dRadiusWear[120], 0.02f);
    EXPECT_FLOAT_EQ(g_hLength[7], 50.0f);
    EXPECT_FLOAT_EQ(g_hLength[999], 1.5f);
    EXPECT_FLOAT_EQ(g_hLengthWear[999], 0.5f);
    EXPECT_FLOAT_EQ(g_feedCodes[3], 1200.0f);

    // WK numbers are the table index itself, G54 to G59 map to 1 to 6 (59 - 53 = 6), and reference
    // points count from 0, so REF-PT2 is entry 1.
    Read("MEMORY WK150= (10.0,20.0,-5.0)\nMEMORY G59= (1,2,3)\nMEMORY REF-PT2= (4,5,6)\n");
    EXPECT_EQ(g_workOffsets[150][0], 10.0);
    EXPECT_EQ(g_workOffsets[150][1], 20.0);
    EXPECT_EQ(g_workOffsets[150][2], -5.0);
    EXPECT_EQ(g_workOffsets[6][2], 3.0);
    EXPECT_EQ(g_referencePointSet[1], 1);
    EXPECT_FLOAT_EQ(g_referencePoints[1][2], 6.0f);
    EXPECT_EQ(g_dRadius[120], 0.0f);     // D and H memories are cleared at every read
    EXPECT_EQ(g_feedCodes[3], 1200.0f);  // F codes are kept
}

TEST_F(ControllerFileTest, SecondFileKeepsFCodesAndTolerance) {
    Read("F1=500\nR-TOLERANCE = 0.01\nSMOOTH ANGLE = 5\nG73_D = 0.3\n");
    // This file names none of the earlier settings, so whatever still holds afterwards was carried
    // over from the first read.
    Read("F2=700\n");
    EXPECT_FLOAT_EQ(g_feedCodes[1], 500.0f);
    EXPECT_FLOAT_EQ(g_feedCodes[2], 700.0f);
    EXPECT_FLOAT_EQ(g_rTolerance, 0.01f);
    EXPECT_FLOAT_EQ(g_smoothAngle, 5.0f);
    EXPECT_FLOAT_EQ(g_g73Return, 0.3f);
}

TEST_F(ControllerFileTest, AxisLettersAndPlanes) {
    // Swapping X and Y turns each plane into its mirror image. XY becomes YX, hence -17; ZX
    // becomes ZY, which is YZ reversed, hence -19; YZ becomes XZ, hence -18.
    Read("X-CODE = Y\nY-CODE = X\n");
    EXPECT_EQ(std::string(g_axisLetters, 3), "YXZ");
    EXPECT_EQ(std::string(g_centreLetters, 3), "JIK");
    EXPECT_EQ(g_axisOrientation.planeTable[0], -17);
    EXPECT_EQ(g_axisOrientation.planeTable[1], -19);
    EXPECT_EQ(g_axisOrientation.planeTable[2], -18);
    EXPECT_EQ(g_axisOrientation.axes[0], 0);
    EXPECT_EQ(g_axisOrientation.axes[1], 1);
    EXPECT_EQ(g_axisOrientation.axes[2], 2);

    // CHAR only renames the axis: letter, name and label change, but the plane table keeps its
    // sign and order.
    Read("CHAR(X) = U\n");
    EXPECT_EQ(g_axisLetters[0], 'U');
    EXPECT_EQ(g_axisNames[0], 'U');
    EXPECT_EQ(Label(0), "\tU");
    EXPECT_EQ(g_axisOrientation.planeTable[0], 17);

    // A negated Z reverses the two planes that contain it. G18 is looked up in that table, so the
    // active plane code is -18, with Z (2) as first axis and Y (1) as the normal.
    Read("Z-CODE = -Z\nINITIAL PLANE = G18\n");
    EXPECT_EQ(g_axisNegative[2], 1);
    EXPECT_EQ(g_axisOrientation.planeTable[1], -18);
    EXPECT_EQ(g_axisOrientation.planeTable[2], -19);
    EXPECT_EQ(g_initialPlane, 18);
    EXPECT_EQ(g_planeCode, -18);
    EXPECT_EQ(g_planeAxes[0], 2);
    EXPECT_EQ(g_planeAxes[2], 1);

    // Colour components are clamped to 0..255 here too: 300 becomes 255 and -1 becomes 0.
    Read("NAME(MAX20)=MY CONTROL\nNAME COLOR = 0,0,300,10,-1,20\nEOR = %\nG81 CLEARANCE = 2.5\n");
    EXPECT_EQ(g_ctlName, "MY CONTROL");
    EXPECT_EQ(g_ctlNameLength, 10);
    EXPECT_EQ(g_ctlNameColours[2], 255);
    EXPECT_EQ(g_ctlNameColours[4], 0);
    EXPECT_EQ(g_eorChar, '%');
    EXPECT_EQ(g_cycleClearance[81], 2.5);
}

TEST_F(ControllerFileTest, HostileLinesChangeNothing) {
    // This is where ../x points when run is the current folder. Accepting a WAIT line deletes its
    // file, so the content left at the end shows that the name was refused.
    dir_.write("x", "keep");
    dir_.write("abs.sig", "keep");
    dir_.write("run/waitfile", "");
    const std::string absolute = dir_.file("abs.sig");
    // Each line breaks one limit: an index just outside its table (D1000, WK201, switch 10), a G
    // code that is no work offset or cycle, a name that leaves the folder or is too long, or a
    // letter that is no axis.
    Read("MEMORY D1500= 5.0\nMEMORY H-1= 2\nD1000=3\nMEMORY G50= (1,2,3)\nMEMORY G5= (1,2,3)\n"
         "MEMORY WK201= (1,2,3)\nMEMORY REF-PT5= (1,2,3)\nG90 CLEARANCE = 4\nG69 CLEARANCE = 4\n"
         "OPTIONAL BLOCK SKIP = 10\nWAIT M-CODE = 100, ../x\nWAIT M-CODE = 101, " + absolute + "\n"
         "WAIT M-CODE = 102, C:go\nWAIT M-CODE = 103, averyveryverylongname.sig\nCHAR(Y) = 5\n"
         "SCALE EFFECT(Q) = OFF\nSTOP CHARACTER = ABCDEFGHIJK\n");
    EXPECT_EQ(g_defFiles.ctlLoaded, 1);
    // The whole table is searched, since a badly checked index could land in some other entry.
    for (int i = 0; i < kOffsetMemorySize; ++i) {
        ASSERT_EQ(g_dRadius[static_cast<std::size_t>(i)], 0.0f) << i;
        ASSERT_EQ(g_hLength[static_cast<std::size_t>(i)], 0.0f) << i;
    }
    // The first coordinate is enough, because each refused offset line has 1 there.
    for (const auto& w : g_workOffsets) ASSERT_EQ(w[0], 0.0);
    for (int f : g_referencePointSet) EXPECT_EQ(f, 0);
    for (double c : g_cycleClearance) EXPECT_EQ(c, 0.0);
    EXPECT_EQ(g_blockSkipAny, 0);
    EXPECT_EQ(g_stopSignalCount, 0);
    EXPECT_EQ(g_stopStringCount, 0);
    EXPECT_EQ(g_axisLetters[1], 'Y');
    EXPECT_EQ(g_scaleAxisOn[0] + g_scaleAxisOn[1] + g_scaleAxisOn[2], 3);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("x")), "keep");
    EXPECT_EQ(test::ReadFileBytes(absolute), "keep");
    EXPECT_TRUE(platform::FileExists(dir_.file("run/waitfile")));  // no entry was taken
}

TEST_F(ControllerFileTest, SignalFileNames) {
    EXPECT_TRUE(IsUsableSignalFileName("go.txt"));
    EXPECT_TRUE(IsUsableSignalFileName("waitfile"));
    // 14 characters is the longest name accepted; the next one has 15.
    EXPECT_TRUE(IsUsableSignalFileName("abcdefghijklmn"));
    EXPECT_FALSE(IsUsableSignalFileName("abcdefghijklmno"));
    // Parent folders, either kind of slash, a drive colon and an empty name are refused, so a
    // signal file can only lie directly in the current folder.
    EXPECT_FALSE(IsUsableSignalFileName(".."));
    EXPECT_FALSE(IsUsableSignalFileName("../x"));
    EXPECT_FALSE(IsUsableSignalFileName("a\\b"));
    EXPECT_FALSE(IsUsableSignalFileName("C:go"));
    EXPECT_FALSE(IsUsableSignalFileName(""));
}

}  // namespace
}  // namespace kx
