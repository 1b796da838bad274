/*
 * Exercises the reading of tool files: MAGAZINE entries with their shapes, lengths, holders,
 * limits, feed tables and shifts, and the choice of the current tool. Most tests write a small
 * text file, have ReadToolFile parse it and inspect global tables indexed by magazine number.
 * Settings that influence a read, such as the base point or the command-line tool, must therefore
 * be assigned before it. Lines that follow a MAGAZINE line add to that entry until the next one,
 * and several tests depend on this. Malformed input is covered too, with checks on what remains in
 * the tables.
 */
#include <cmath>
#include <string>

#include "definitions/arbor_file.h"
#include "support/test_support.h"
#include "tool_test_support.h"

namespace kx {
namespace {

using test::ToolStateTest;

// Owns the folder for the tool and holder files. Relative ATL names are looked up beside the tool
// file, so a holder file written into dir_ is found by the text given to ReadText.
class ToolFileTest : public ToolStateTest {
  protected:
    // Writes a tool file into a fresh folder and reads it.
    void ReadText(const std::string& text) {
        // The name is the same for each call, so a second ReadText in one test replaces the file
        // and reads it again over the existing global state.
        g_defFiles.ttlPath = dir_.write("t.ttl", text);
        ReadToolFile();
    }
    test::TempDir dir_;
};

TEST_F(ToolFileTest, FixtureRecords) {
    g_defFiles.ttlPath = test::FixturePath("tools/all_kinds.ttl");
    ReadToolFile();
    // The remaining checks make sense only if the file was read, so the test stops here if it was
    // not.
    ASSERT_EQ(g_defFiles.ttlLoaded, 1);
    EXPECT_EQ(g_defFiles.atlLoaded, 1);
    EXPECT_EQ(g_defFiles.atlPath, test::FixturePath("tools/default.atl"));
    EXPECT_NE(g_defFiles.ttlTime, 0);
    EXPECT_EQ(g_currentToolNo, 3);
    EXPECT_EQ(g_shownTool, 3);
    EXPECT_EQ(g_lastMagazine, 14);
    EXPECT_EQ(g_currentTool.record.kind, TOOL_BULL);

    // Expected values per magazine number: diameter, corner radius, valueE, valueF and cutting
    // length. For the bull cutters e is D/2 - r, as in 10/2 - 2 = 3 for tool 3. Tool 7's 2.5358984
    // is 20/2 - 4 - sqrt(4*4 - 2*2).
    struct Shape {
        int n, kind;
        float D, r, e, f, h;
        const char* name;
    } shapes[] = {
        {1, TOOL_BALL, 10, 5, 0, 5, 50, "BALL-10"},
        {2, TOOL_FLAT, 10, 0, 0, 0, 30, "FLAT-10"},
        {3, TOOL_BULL, 10, 2, 3, 2, 25, "BULL-10R2"},
        {4, TOOL_TAPERBALL, 3.3563985f, 2, 0, 0, 20, "TB-R2"},
        {5, TOOL_OVAL, 10, 1, 6, 3, 20, "OVALR"},
        {6, TOOL_OVAL, 10, 0, 5, 3, 20, "OVAL"},
        {7, TOOL_RADIUS, 20, 4, 2.5358984f, 2, 4, "RADIUS MILL"},
        {8, TOOL_KEGAKI, 2, 0, 0, 0, 5, "KEGAKI-1"},
        {9, TOOL_KEGAKI, 3, 0, 0, 0, 4, "SCRIBE"},
        {10, TOOL_VERTICAL, 12, 0, 0, 0, 30, "VERT"},
        {11, TOOL_BULL, 10, 2, 3, 2, 30, "CUT-BULL"},
        {12, TOOL_BULL, 20, 3, 7, 3, 3, "TT"},
        {13, TOOL_GENERAL, 10, 0, 0, 0, 30, "CONE"},
        {14, TOOL_GENERAL, 10, -2, 0, 2, 20, "CONCAVE"},
    };
    for (const Shape& s : shapes) {
        const ToolRecord& t = g_toolRecords[s.n];
        SCOPED_TRACE(s.n);
        EXPECT_EQ(t.used, 1);
        EXPECT_EQ(t.kind, s.kind);
        // The diameter and e can be results of a calculation, as for the taper ball and the radius
        // mill, so these two get a tolerance.
        EXPECT_NEAR(t.diameter, s.D, 1e-5);
        EXPECT_FLOAT_EQ(t.radius, s.r);
        EXPECT_NEAR(t.valueE, s.e, 1e-5);
        EXPECT_FLOAT_EQ(t.valueF, s.f);
        EXPECT_FLOAT_EQ(t.cuttingLength, s.h);
        ASSERT_TRUE(t.name.has_value());
        EXPECT_EQ(*t.name, s.name);
    }
    // The fixture stops at entry 14; the next slot must still be unused.
    EXPECT_FALSE(g_toolRecords[15].used);
    EXPECT_FLOAT_EQ(g_toolRecords[10].tipWidth, 2.0f);
    EXPECT_FLOAT_EQ(g_toolRecords[4].sideAngle, 10.0f);
    EXPECT_FLOAT_EQ(g_toolRecords[13].baseAngle, 10.0f);
    EXPECT_FLOAT_EQ(g_toolRecords[13].tipDiameter, 4.0f);
    EXPECT_FLOAT_EQ(g_toolRecords[13].sideAngle, 20.0f);
    EXPECT_FLOAT_EQ(g_toolRecords[13].topDiameter, 14.0f);  // inside [10, 31.2]: kept

    // Length forms; scribing tools lose theirs.
    const int forms[] = {0, 1, 2, 3, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1};
    // Entry 0 of the list is a filler, because magazine numbers start at 1.
    for (int n = 1; n <= 14; ++n) EXPECT_EQ(g_toolLengths[n].form, forms[n]) << n;
    // Form 3 describes a neck as well, so it fills the start, rise and both angles besides the
    // length and the shank diameter.
    const ToolLengthRecord& l3 = g_toolLengths[3];
    EXPECT_FLOAT_EQ(l3.length, 90);
    EXPECT_FLOAT_EQ(l3.neckStart, 25);
    EXPECT_FLOAT_EQ(l3.neckRise, 5);
    EXPECT_FLOAT_EQ(l3.taperAngle, 10);
    EXPECT_FLOAT_EQ(l3.neckAngle, 20);
    EXPECT_FLOAT_EQ(l3.shankDiameter, 14);
    EXPECT_FLOAT_EQ(g_toolLengths[2].shankDiameter, 16);

    // Holders: the default one from the arbor file, own inline forms, an entry's own arbor file.
    const ArborRecord& def = g_toolArbors[1];
    EXPECT_EQ(def.present, 1);
    EXPECT_EQ(def.form, ARBOR_FORM_ARBOR2);
    EXPECT_EQ(def.count, 2);
    EXPECT_FLOAT_EQ(def.diameters[0], 30);
    EXPECT_FLOAT_EQ(def.diameters[1], 40);
    EXPECT_FLOAT_EQ(def.lengths[0], 20);
    EXPECT_FLOAT_EQ(def.lengths[1], 50);
    EXPECT_EQ(g_toolArbors[2].form, ARBOR_FORM_ARBOR);
    EXPECT_EQ(g_toolArbors[2].count, 2);
    EXPECT_EQ(g_toolArbors[4].form, ARBOR_FORM_ARBOR3);
    EXPECT_EQ(g_toolArbors[4].count, 2);
    EXPECT_EQ(g_toolArbors[4].stageFlags[0], 1);
    EXPECT_EQ(g_toolArbors[12].form, ARBOR_FORM_ARBOR3);
    EXPECT_EQ(g_toolArbors[12].present, 1);
    // An ARBOR3 holder has one diameter more than it has stages: each stage ends at the next
    // diameter, so index 2 is the end of the second stage.
    EXPECT_FLOAT_EQ(g_toolArbors[12].diameters[2], 30);
    EXPECT_EQ(g_toolArbors[8].present, 0);  // scribing tool: no holder
    EXPECT_EQ(g_toolArbors[9].present, 0);

    // Shift, pen, limits, feed tables.
    EXPECT_FLOAT_EQ(g_toolShifts[10], 1.5f);
    EXPECT_EQ(g_toolPenNumbers[10], 7);
    EXPECT_EQ(g_toolPenNumbers[13], 0);
    EXPECT_EQ(g_toolLimits[11].kind, LIMIT_VOLUME);
    // 39.2699 is half the area of a circle of diameter 10, that is 78.54 / 2. The same value fills
    // all four limits.
    for (float v : g_toolLimits[11].limits) EXPECT_NEAR(v, 39.2699f, 1e-4);
    EXPECT_EQ(g_toolLimits[13].kind, LIMIT_RATE_LOG);
    EXPECT_FLOAT_EQ(g_toolLimits[13].limits[0], 1.0f);
    // 2% of the 78.54 area of a circle of diameter 10; the fourth limit is 4% of it. The first and
    // third are plain numbers, so both notations occur in one list.
    EXPECT_NEAR(g_toolLimits[13].limits[1], 1.5707963f, 1e-6);
    EXPECT_FLOAT_EQ(g_toolLimits[13].limits[2], 3.0f);
    EXPECT_NEAR(g_toolLimits[13].limits[3], 3.1415927f, 1e-6);
    const FeedOptTable& ft = g_toolFeedTables[11];
    EXPECT_EQ(ft.present[0], 1);
    // Three loads separate four feeds, so feeds has a valid element at index count while loads
    // ends one earlier.
    EXPECT_EQ(ft.count[0], 3);
    EXPECT_FLOAT_EQ(ft.feeds[0][0], 100);
    EXPECT_FLOAT_EQ(ft.loads[0][2], 10);
    EXPECT_FLOAT_EQ(ft.feeds[0][3], 400);
    EXPECT_EQ(g_toolFeedTables[13].present[0], 0);
    EXPECT_EQ(g_toolFeedTables[13].present[1], 1);
    EXPECT_EQ(g_toolFeedTables[13].count[1], 1);
    EXPECT_FLOAT_EQ(g_toolFeedTables[13].feeds[1][1], 250);
}

// A general CUTTER whose numbers match a simpler shape is stored as that shape. Its arguments are
// D, r, e, f, two angles and the cutting length. BULL and T-THROW lines are sorted in the same
// way, and a negative corner radius or a diameter that does not fit the taper makes the tool
// general.
TEST_F(ToolFileTest, CutterReduction) {
    ReadText(
        "MAGAZINE 1 CUTTER 10, 5, 0, 5, 0, 0, 30\n"
        "MAGAZINE 2 CUTTER 10, 0, 0, 0, 0, 0, 30\n"
        "MAGAZINE 3 CUTTER 10, 2, 3, 2, 0, 0, 30\n"
        "MAGAZINE 4 CUTTER 3.3563985, 2, 0, 2, 0, 10, 30\n"
        "MAGAZINE 5 CUTTER 3.4, 2, 0, 2, 0, 10, 30\n"
        "MAGAZINE 6 TAPERBALL 2, 10, 20\n"
        "MAGAZINE 7 BULL 10, -2, 20\n"
        "MAGAZINE 8 BULL 10, 0, 20\n"
        "MAGAZINE 9 T-THROW 20, 1, 3\n"
        "MAGAZINE 10 T-THROW 6, 10, 3\n"
        "MAGAZINE 11 T-THROW 6, 10, 0\n");
    // Tools 4 and 5 differ only in D: 3.3563985 fits a radius of 2 with a 10 degree flank, 3.4
    // does not. Element 0 is a filler.
    const int kinds[] = {0,
                         TOOL_BALL,
                         TOOL_FLAT,
                         TOOL_BULL,
                         TOOL_TAPERBALL,
                         TOOL_GENERAL,
                         TOOL_TAPERBALL,
                         TOOL_GENERAL,
                         TOOL_FLAT,
                         TOOL_BULL,
                         TOOL_BALL,
                         TOOL_FLAT};
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(g_toolRecords[n].kind, kinds[n]) << n;
    // The diameter of a taper ball is derived from radius and flank angle: 2 * 2 * tan((90 - 10) /
    // 2 degrees) = 4 * 0.8390996.
    EXPECT_NEAR(g_toolRecords[6].diameter, 3.3563985, 1e-6);
    EXPECT_FLOAT_EQ(g_toolRecords[7].valueE, 0.0f);
    // The radius is -2, but f holds its size without the sign.
    EXPECT_FLOAT_EQ(g_toolRecords[7].valueF, 2.0f);
    EXPECT_FLOAT_EQ(g_toolRecords[9].cuttingLength, 3.0f);
    // A line without a quoted name leaves the optional empty and does not store an empty string.
    EXPECT_FALSE(g_toolRecords[1].name.has_value());
}

// The number behind the second semicolon of a CUTTER line, or the first of a TAPERBALL line, is
// the wanted top diameter. It is forced into the range the geometry allows and not rejected.
TEST_F(ToolFileTest, TaperTopDiameterIsClamped) {
    // A cone cutter: lower bound 2R = 10 here, upper bound the flank at h.
    ReadText(
        "MAGAZINE 1 CUTTER 10, 0, 0, 0, 10;4, 20;2, 30\n"
        "MAGAZINE 2 CUTTER 10, 0, 0, 0, 10;4, 20;99, 30\n"
        "MAGAZINE 3 TAPERBALL 2, 10;1, 20\n");
    // The file asks for 2, which is below the bottom diameter of 10 and is raised to it.
    EXPECT_FLOAT_EQ(g_toolRecords[1].topDiameter, 10.0f);
    // The 99 in the file is cut to the upper bound: 5 * tan 10 is 0.88, (30 - 0.88) * tan 20 is
    // 10.6, and 2 * (5 + 10.6) gives about 31.2.
    EXPECT_NEAR(g_toolRecords[2].topDiameter,
                2.0 * (5 + (30 - 5 * std::tan(10 * M_PI / 180)) * std::tan(20 * M_PI / 180)), 1e-4);
    // Taper ball, t = 50 degrees: lower = 2(R + r sin t / tan t) = 2(R + r cos t).
    const double R = 3.3563985 / 2;
    // The requested 1 is raised to the lower bound of about 5.93.
    EXPECT_NEAR(g_toolRecords[3].topDiameter, 2 * (R + 2 * std::cos(50 * M_PI / 180)), 1e-5);
    EXPECT_NEAR(RadiusMillInset(20, 4, 5), 10 - 4 - 4, 1e-12);  // r <= h: w = r
}

// Shows how the reader finds keywords within a line: it skips text it does not know, ignores case,
// and accepts a value after a space or an equals sign. The order on the line matters, since a
// quoted name uses up whatever stands before it.
TEST_F(ToolFileTest, KeywordSearchAcrossALine) {
    ReadText(
        "MAGAZINE 1 BALL 10, 50 LENGTH 100 \"NAMED\"\n"
        "MAGAZINE 2 BALL 10, 50 LENGTH 100\n"
        "MAGAZINE 3 BULL 10, 1, 20 FLATEND\n"
        "MAGAZINE 4 BALL 6, 20 NAME= LENGTH 40\n"
        "MAGAZINE 5 flat 8, 20 length 30 shift=2.5 pen 3\n"
        "MAGAZINE 6 BALL 4, 10 \"A\" 12 34 LENGTH 50\n");
    EXPECT_EQ(*g_toolRecords[1].name, "NAMED");
    EXPECT_EQ(g_toolLengths[1].form, 0);  // passed over with the text before the name
    EXPECT_FALSE(g_toolRecords[2].name.has_value());
    EXPECT_EQ(g_toolLengths[2].form, 1);
    EXPECT_FLOAT_EQ(g_toolLengths[2].length, 100);
    EXPECT_EQ(g_toolRecords[3].kind, TOOL_FLAT);  // the FLAT inside an unquoted word counts
    // After FLAT comes END and no number, so the diameter stays 0. The numbers given to BULL are
    // not carried over.
    EXPECT_FLOAT_EQ(g_toolRecords[3].diameter, 0.0f);
    EXPECT_EQ(g_toolLengths[4].form, 0);  // NAME= ends the line
    EXPECT_EQ(g_toolRecords[5].kind, TOOL_FLAT);
    EXPECT_FLOAT_EQ(g_toolLengths[5].length, 30);
    EXPECT_FLOAT_EQ(g_toolShifts[5], 2.5f);
    EXPECT_EQ(g_toolPenNumbers[5], 3);
    // Here the name comes first, so LENGTH behind it is still found, with the stray 12 and 34
    // skipped on the way.
    EXPECT_FLOAT_EQ(g_toolLengths[6].length, 50);
}

TEST_F(ToolFileTest, InitialToolLinesAndComments) {
    ReadText(
        "ATL missing.atl\n"
        "MAGAZINE 1 BALL 10, 50 LENGTH 80\n"
        "I 2\n"
        "MAGAZINE 2 FLAT 4, 8 LENGTH 20\n"
        "# MAGAZINE 3 FLAT 4, 8\n"
        "i 1\n"
        "ARBOR 30, 10\n");
    EXPECT_EQ(g_currentToolNo, 2);
    EXPECT_EQ(g_currentTool.record.kind, TOOL_FLAT);
    // -1 marks a holder file that could not be read; the tool file itself is still read to its
    // end.
    EXPECT_EQ(g_defFiles.atlLoaded, -1);
    EXPECT_FALSE(g_toolRecords[3].used);
    // The ARBOR line after the entries belongs to entry 2; the I line did not change the entry.
    EXPECT_EQ(g_toolArbors[2].present, 1);
    EXPECT_FLOAT_EQ(g_toolArbors[2].diameters[0], 30);
    // Entry 1 has a length but no holder of its own, and the default file is missing, so nothing
    // can be assigned to it.
    EXPECT_EQ(g_toolArbors[1].present, 0);
}

// Compares how the holder forms count their stages, including a last stage of length 0 and lists
// longer than the ten stages a record keeps.
TEST_F(ToolFileTest, ArborForms) {
    ReadText(
        "MAGAZINE 1 FLAT 10, 20 LENGTH 50 ARBOR2 10, 20, 15, 0\n"
        "MAGAZINE 2 FLAT 10, 20 LENGTH 50 ARBOR 10, 20, 15, 0\n"
        "MAGAZINE 3 FLAT 10, 20 LENGTH 50 ARBOR3 20, 1,0,21, 2,0,22, 3,0,23, 4,0,24, 5,0,25, 6,0,26, 7,0,27, "
        "8,0,28, 9,0,29, 10,0,30, 11,0,31\n"
        "MAGAZINE 4 FLAT 10, 20 LENGTH 50 ARBOR2 "
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\n"
        "MAGAZINE 5 FLAT 10, 20 LENGTH 50 ARBOR "
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\n");
    // The same four numbers give one stage here and two in the next entry: ARBOR2 drops the final
    // pair with length 0, while ARBOR keeps it.
    EXPECT_EQ(g_toolArbors[1].count, 1);
    EXPECT_EQ(g_toolArbors[2].count, 2);
    EXPECT_FLOAT_EQ(g_toolArbors[2].lengths[1], 0.0f);
    EXPECT_EQ(g_toolArbors[3].count, 10);  // eleven triples: ten kept
    // Index 10 is the last valid diameter: the starting 20 plus one for each of the ten stages
    // kept. The eleventh triple, ending in 31, is dropped.
    EXPECT_FLOAT_EQ(g_toolArbors[3].diameters[10], 30);
    EXPECT_FLOAT_EQ(g_toolArbors[3].lengths[9], 10);
    EXPECT_EQ(g_toolArbors[4].count, 10);
    EXPECT_EQ(g_toolArbors[5].count, 10);
    // 23 numbers make eleven pairs and one left over. The tenth pair is 19, 20, so the last length
    // kept is 20.
    EXPECT_FLOAT_EQ(g_toolArbors[5].lengths[9], 20);
}

TEST_F(ToolFileTest, ArborFileRules) {
    // The comment line is skipped and the first profile line is the one used; the ARBOR line
    // behind it must have no effect.
    dir_.write("a.atl", "# holder\nARBOR3 25, 10, 1, 30, 15, 0, 30\nARBOR 99, 1\n");
    dir_.write("b.atl", "no profile here\n");
    ReadText(
        "ATL a.atl\n"
        "MAGAZINE 1 FLAT 10, 20 LENGTH 50\n"
        "MAGAZINE 2 FLAT 10, 20 LENGTH 50 ATL b.atl\n"
        "MAGAZINE 3 FLAT 10, 20 LENGTH 50 ATL gone.atl\n"
        "MAGAZINE 4 FLAT 10, 20\n");
    // The stored path is the resolved one in the tool file's folder, not the bare name from the
    // ATL line.
    EXPECT_EQ(g_defFiles.atlPath, dir_.file("a.atl"));
    EXPECT_EQ(g_defFiles.atlLoaded, 1);
    EXPECT_NE(g_defFiles.atlTime, 0);
    const ArborRecord& a = g_toolArbors[1];
    EXPECT_EQ(a.present, 1);
    // ARBOR3 starts with a diameter and goes on in triples of length, flag and next diameter. 25,
    // then 10, 1, 30, then 15, 0, 30 gives two stages and three diameters.
    EXPECT_EQ(a.count, 2);
    EXPECT_FLOAT_EQ(a.diameters[0], 25);
    EXPECT_FLOAT_EQ(a.diameters[1], 30);
    EXPECT_FLOAT_EQ(a.diameters[2], 30);
    EXPECT_FLOAT_EQ(a.lengths[0], 10);
    EXPECT_FLOAT_EQ(a.lengths[1], 15);
    EXPECT_EQ(a.stageFlags[0], 1);
    EXPECT_EQ(a.stageFlags[1], 0);
    // An entry that names its own file does not fall back to the default holder when that file is
    // of no use, although a.atl was loaded.
    EXPECT_EQ(g_toolArbors[2].present, 0);  // no profile line
    EXPECT_EQ(g_toolArbors[3].present, 0);  // cannot be opened
    EXPECT_EQ(g_defFiles.atlLoaded, 1);     // the entries' own files leave the default's state
    EXPECT_EQ(g_toolArbors[4].present, 0);  // no length form: no holder
}

// Both folders hold an h.atl, with diameters 50 and 40, so the diameter read tells which one was
// opened. The current folder is the wrong one on purpose.
TEST_F(ToolFileTest, ArborFileFromToolFolderNotCurrentFolder) {
    test::TempDir other;
    other.write("h.atl", "ARBOR 50, 10\n");
    dir_.write("h.atl", "ARBOR 40, 10\n");
    test::ScopedCurrentDir here(other.path());
    ReadText("ATL h.atl\nMAGAZINE 1 FLAT 10, 20 LENGTH 50\n");
    EXPECT_FLOAT_EQ(g_toolArbors[1].diameters[0], 40);
    EXPECT_EQ(g_defFiles.atlPath, dir_.file("h.atl"));
}

// The four keywords select four kinds of limit. One value is spread over all four limits, and a
// percentage is taken of the circle area for the tool diameter, here 78.54 for D = 10.
TEST_F(ToolFileTest, LimitForms) {
    ReadText(
        "MAGAZINE 1 FLAT 10, 20 LIMIT 50%\n"
        "MAGAZINE 2 FLAT 10, 20 LIMITS 1, 2, 3, 4\n"
        "MAGAZINE 3 FLAT 10, 20 LIMITSP 1\n"
        "MAGAZINE 4 FLAT 10, 20 LIMITP 5\n"
        "MAGAZINE 5 FLAT 10, 20 LIMIT 10%, 20, 30, 40%\n");
    EXPECT_EQ(g_toolLimits[1].kind, LIMIT_VOLUME);
    // 50% of 78.54. The last element is checked to show that the single value reached all of them.
    EXPECT_NEAR(g_toolLimits[1].limits[3], 39.27f, 1e-2);
    EXPECT_EQ(g_toolLimits[2].kind, LIMIT_VOLUME_RATE);
    EXPECT_FLOAT_EQ(g_toolLimits[2].limits[3], 4.0f);
    EXPECT_EQ(g_toolLimits[3].kind, LIMIT_RATE_LOG);
    EXPECT_FLOAT_EQ(g_toolLimits[3].limits[2], 1.0f);
    EXPECT_EQ(g_toolLimits[4].kind, LIMIT_VOLUME_LOG);
    // The percent sign is judged for each value: 10% becomes 7.85 and 40% becomes 31.4, while the
    // 20 between them stays a plain number.
    EXPECT_NEAR(g_toolLimits[5].limits[0], 7.853982f, 1e-5);
    EXPECT_FLOAT_EQ(g_toolLimits[5].limits[1], 20.0f);
    EXPECT_NEAR(g_toolLimits[5].limits[3], 31.415927f, 1e-4);
    // Only a percent sign in front of a comma counts, so one after the comma, or one with no comma
    // behind it, gives 0. The last value of a list therefore needs its own check.
    EXPECT_EQ(HasPercentBeforeComma("5%, 3"), 1);
    EXPECT_EQ(HasPercentBeforeComma("5, 3%"), 0);
    EXPECT_EQ(HasPercentBeforeComma("5%"), 0);
}

TEST_F(ToolFileTest, FeedTables) {
    // Builds a first feed of 100 followed by 25 pairs of load and feed, more than a table can
    // hold. Pair i is 100 - i and 200 + i.
    std::string many = "MAGAZINE 2 FLAT 10, 20 OPT-F 100";
    for (int i = 0; i < 25; ++i) many += ", " + std::to_string(100 - i) + ", " + std::to_string(200 + i);
    // The OPT-F lines without a MAGAZINE keyword still belong to entry 1, and each fills another
    // table: U goes to 2, D to 3, and an unknown letter to 0.
    ReadText("MAGAZINE 1 FLAT 10, 20 OPT-F U 10, 5, 20\nOPT-F D 30\nOPT-F x 40\n" + many + "\n");
    EXPECT_EQ(g_toolFeedTables[1].present[2], 1);
    // "10, 5, 20" is feed, load, feed, so it counts as one load.
    EXPECT_EQ(g_toolFeedTables[1].count[2], 1);
    EXPECT_EQ(g_toolFeedTables[1].present[3], 1);
    EXPECT_FLOAT_EQ(g_toolFeedTables[1].feeds[3][0], 30);
    EXPECT_EQ(g_toolFeedTables[1].present[0], 1);
    EXPECT_FLOAT_EQ(g_toolFeedTables[1].feeds[0][0], 40);
    EXPECT_EQ(g_toolFeedTables[2].count[0], 19);
    // The 19 pairs kept end with i = 18, which gives the feed 218 and the load 82. The feed index
    // is one higher because of the leading 100.
    EXPECT_FLOAT_EQ(g_toolFeedTables[2].feeds[0][19], 218);
    EXPECT_FLOAT_EQ(g_toolFeedTables[2].loads[0][18], 82);
}

// The chosen base point is added to a shift from the file. Tool 1 has SHIFT 1, so its ball centre
// gives 1 + 5 and its length 1 + 50. Tool 2's arbor adds 15 to its length of 60. For the other
// two, without a holder, the arbor top equals the length top.
TEST_F(ToolFileTest, ToolBasePoint) {
    const std::string text =
        "MAGAZINE 1 BALL 10, 20 LENGTH 50 SHIFT 1\n"
        "MAGAZINE 2 BULL 10, 2, 20 LENGTH 60 ARBOR 30, 15\n"
        "MAGAZINE 3 TAPERBALL 2, 10, 20 LENGTH 40\n";
    struct Case {
        int base;
        float shifts[4];
    } cases[] = {
        {TOOL_BASE_BOTTOM, {0, 1, 0, 0}},       {TOOL_BASE_BALL_CENTER, {0, 6, 0, 2}},
        {TOOL_BASE_F_CENTER, {0, 6, 2, 2}},     {TOOL_BASE_LENGTH_TOP, {0, 51, 60, 40}},
        {TOOL_BASE_ARBOR_TOP, {0, 51, 75, 40}},
    };
    for (const Case& c : cases) {
        // Must be set before the read, which applies the base point while finishing the tables.
        // Reading the text again also starts the shifts afresh, so the cases do not add up.
        g_toolBasePoint = c.base;
        ReadText(text);
        for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(g_toolShifts[n], c.shifts[n]) << c.base << " tool " << n;
    }
}

// Reading a path that does not exist still clears the tables of the previous file. g_currentTool
// holds its own record and so keeps the old tool.
TEST_F(ToolFileTest, MissingFileLeavesTablesClearedAndNoToolCurrent) {
    ReadText("MAGAZINE 1 BALL 10, 20 LENGTH 50\n");
    ASSERT_EQ(g_currentTool.record.used, 1);
    g_defFiles.ttlPath = dir_.file("none.ttl");
    ReadToolFile();
    EXPECT_EQ(g_defFiles.ttlLoaded, -1);
    EXPECT_EQ(g_toolRecords[1].used, 0);
    EXPECT_EQ(g_currentTool.record.used, 1);  // no selection was made
}

TEST_F(ToolFileTest, CommandLineToolAndHooks) {
    // Static, so that the hook lambdas can use the counters without capturing them; the assignment
    // below zeroes them again if the test is repeated in one process.
    static int outlineAllocs = 0;
    static int contactResets = 0;
    outlineAllocs = contactResets = 0;
    g_serviceHooks.allocToolOutline = [] { ++outlineAllocs; };
    g_toolFileHooks.resetContactTool = [] { ++contactResets; };
    g_initialToolArg = 2;
    g_toolView = 2;
    g_pluginToolFromFile = 1;
    ReadText("I 1\nMAGAZINE 1 BALL 10, 20\nMAGAZINE 2 FLAT 6, 20\n");
    EXPECT_EQ(g_currentToolNo, 2);
    EXPECT_EQ(g_shownTool, 2);
    EXPECT_EQ(g_currentTool.record.kind, TOOL_FLAT);
    EXPECT_EQ(outlineAllocs, 1);
    EXPECT_EQ(contactResets, 1);
    // Selecting a tool from the file also ends the tool view and the plugin's tool, which were
    // both switched on above.
    EXPECT_EQ(g_toolView, 0);
    EXPECT_EQ(g_pluginToolFromFile, 0);
    g_noDisplay = 1;
    g_initialToolArg = 500;  // beyond the tables: ignored
    ReadText("I 1\nMAGAZINE 1 BALL 10, 20\n");
    // With g_noDisplay set no outline is requested, so the count remains 1 from the first read.
    EXPECT_EQ(outlineAllocs, 1);
    EXPECT_EQ(g_currentToolNo, 1);
}

TEST_F(ToolFileTest, HostileLines) {
    // MAX MAGAZINE 200: I 500 and MAGAZINE 99999999999 must not index past the tables; the bad
    // MAGAZINE line ends the reading, so the lines behind it reach no entry.
    const std::string longName(600, 'n');
    std::string text = "ATL " + longName + "\n";
    text += "I 500\n";
    text += "I -3\n";
    text += "MAGAZINE 1 BALL 10, 20 LENGTH 50\n";
    text += "MAGAZINE 2 FLAT 4, 8 LENGTH 30 ATL " + longName + "\n";
    // Eleven ARBOR3 triples follow, one more than a record keeps, to see that writing stops at the
    // tenth.
    text += "MAGAZINE 3 FLAT 4, 8 LENGTH 30 ARBOR3 20";
    for (int i = 0; i < 11; ++i) text += ", 5, 1, " + std::to_string(21 + i);
    text += "\n";
    // 1e300, 1e40 and 1e99 exceed the float range of about 3.4e38. The checks below want finite
    // shifts and limits, and a pen number of 7, instead of infinities.
    text += "MAGAZINE 4 PEN 1e30 SHIFT 1e300 LIMIT 1e40% OPT-F 1e99\n";
    text += "MAGAZINE 5 " + std::string(3000, 'x') + " BALL 2, 4\n";
    text += "MAGAZINE 6 BALL 8, 20 \"unterminated\n";
    // The highest permitted number, so the last slot of the tables is written as well.
    text += "MAGAZINE 200 BALL 1, 2\n";
    text += "MAGAZINE 99999999999 FLAT 97, 97\n";
    text += "SHIFT 77 PEN 5\n";
    text += "MAGAZINE 7 FLAT 4, 8\n";
    ReadText(text);
    EXPECT_EQ(g_defFiles.atlLoaded, -1);  // the over-long default holder name is refused
    EXPECT_EQ(g_defaultArbor.present, 0);
    EXPECT_EQ(g_currentToolNo, 1);
    EXPECT_EQ(g_toolRecords[1].kind, TOOL_BALL);
    // SHIFT 77 and PEN 5 stand behind the bad MAGAZINE line. They must not land in entry 1, nor in
    // entry 200, which was the open entry when reading ended.
    EXPECT_FLOAT_EQ(g_toolShifts[1], 0.0f);
    EXPECT_EQ(g_toolPenNumbers[1], 0);
    EXPECT_FLOAT_EQ(g_toolLengths[1].length, 50);
    EXPECT_EQ(g_toolRecords[2].used, 1);
    EXPECT_EQ(g_toolArbors[2].present, 0);
    EXPECT_EQ(g_toolArbors[3].count, 10);
    EXPECT_EQ(g_toolArbors[3].stageFlags[9], 1);
    EXPECT_EQ(g_toolPenNumbers[4], 7);
    EXPECT_TRUE(std::isfinite(g_toolShifts[4]));
    EXPECT_TRUE(std::isfinite(g_toolLimits[4].limits[0]));
    EXPECT_EQ(g_toolRecords[5].kind, TOOL_BALL);  // the keyword falls into a later piece of the long line
    // A quote that is never closed gives no name at all, not the rest of the line.
    EXPECT_FALSE(g_toolRecords[6].name.has_value());
    EXPECT_EQ(g_toolRecords[200].used, 1);
    EXPECT_FLOAT_EQ(g_toolShifts[200], 0.0f);
    EXPECT_EQ(g_toolPenNumbers[200], 0);
    EXPECT_EQ(g_toolRecords[7].used, 0);
    EXPECT_EQ(g_lastMagazine, 200);
}

TEST_F(ToolFileTest, MagazineOutsideTheTablesEndsTheReading) {
    // MAX MAGAZINE is 200. What was read before the bad line stays and is finished as at the end
    // of a file: the scribing tool loses its length, the base point raises the shifts and the
    // initial tool is made current.
    g_toolBasePoint = TOOL_BASE_LENGTH_TOP;
    // Covers both sides of the range, a number too large for an int, and "=5", which does not
    // count as a number here.
    for (const char* number : {"0", "-1", "201", "500", "=5", "99999999999"}) {
        SCOPED_TRACE(number);
        // The quoted name KEGAKI-1 is what makes the FLAT entry 2 a scribing tool. The lines
        // behind the bad number would shift entry 2, select tool 3 and define it, so each of them
        // would be noticed.
        ReadText(std::string("MAGAZINE 1 BALL 10, 20 LENGTH 50\n"
                             "MAGAZINE 2 FLAT 2, 5 \"KEGAKI-1\" LENGTH 30\n"
                             "MAGAZINE ") +
                 number +
                 " FLAT 9, 9 LENGTH 9\n"
                 "SHIFT 7\n"
                 "I 3\n"
                 "MAGAZINE 3 BULL 10, 2, 20 LENGTH 40\n");
        EXPECT_EQ(g_toolRecords[1].used, 1);
        EXPECT_EQ(g_toolRecords[2].used, 1);
        EXPECT_EQ(g_toolRecords[3].used, 0);
        EXPECT_EQ(g_toolLengths[2].form, LENGTH_NONE);
        // No SHIFT is given, so the value is just the length of 50 added for the base point. It
        // shows that the finishing steps ran despite the early end.
        EXPECT_FLOAT_EQ(g_toolShifts[1], 50.0f);
        EXPECT_FLOAT_EQ(g_toolShifts[2], 30.0f);  // the length is kept, only the form goes
        EXPECT_EQ(g_lastMagazine, 11);
        // The I 3 line was not reached, so the first entry is selected.
        EXPECT_EQ(g_currentToolNo, 1);
        EXPECT_EQ(g_currentTool.record.kind, TOOL_BALL);
    }
}

TEST_F(ToolFileTest, OverlappingKeywordsInAnyCase) {
    // Each longer keyword is tested before the shorter one that is its prefix, in any case: read
    // the other way round, OVAL would take OVALR's r for h, LENGTH the 3 of LENGTH3 for L, and so on.
    ReadText(
        "MAGAZINE 1 ovalr 10, 3, 6, 1, 20 length3 50, 20, 5, 10, 20, 16 arbor2 30, 20, 40, 50 limitsp 5\n"
        "MAGAZINE 2 Oval 10, 3, 6, 20 Length2 50, 20, 5, 16 Arbor3 25, 10, 1, 30 LimitP 5\n");
    // The two lines give the same results apart from the fields listed here, so a keyword cut
    // short shows up as a wrong form, count or kind.
    const struct {
        float r;
        int lengthForm, arborForm, arborCount, limitKind;
    } tools[] = {{1, LENGTH_THREE, ARBOR_FORM_ARBOR2, 2, LIMIT_RATE_LOG},
                 {0, LENGTH_TWO, ARBOR_FORM_ARBOR3, 1, LIMIT_VOLUME_LOG}};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const auto& t = tools[n - 1];
        EXPECT_EQ(g_toolRecords[n].kind, TOOL_OVAL);
        // OVALR reads D, two more sizes, r and h. OVAL has no r, which therefore stays 0.
        EXPECT_FLOAT_EQ(g_toolRecords[n].radius, t.r);
        EXPECT_FLOAT_EQ(g_toolRecords[n].cuttingLength, 20.0f);
        EXPECT_EQ(g_toolLengths[n].form, t.lengthForm);
        EXPECT_FLOAT_EQ(g_toolLengths[n].length, 50.0f);
        EXPECT_FLOAT_EQ(g_toolLengths[n].shankDiameter, 16.0f);
        EXPECT_EQ(g_toolArbors[n].form, t.arborForm);
        // The two pairs of arbor2 make two stages; the four numbers of Arbor3 are a diameter and a
        // single triple, so one stage.
        EXPECT_EQ(g_toolArbors[n].count, t.arborCount);
        EXPECT_EQ(g_toolLimits[n].kind, t.limitKind);
        EXPECT_FLOAT_EQ(g_toolLimits[n].limits[3], 5.0f);
    }
}

// The first file leaves a limit, a second tool and a raised shift behind; none of them may be seen
// after the second read.
TEST_F(ToolFileTest, SecondReadStartsFromScratch) {
    g_toolBasePoint = TOOL_BASE_BALL_CENTER;
    ReadText("MAGAZINE 1 BALL 10, 20 LENGTH 50 LIMIT 5\nMAGAZINE 2 BALL 4, 20\n");
    EXPECT_FLOAT_EQ(g_toolShifts[1], 5.0f);
    ReadText("MAGAZINE 1 BALL 10, 20 LENGTH 50\n");
    // Still 5, the ball radius. If the old shift had been kept, the base point would have been
    // added twice and given 10.
    EXPECT_FLOAT_EQ(g_toolShifts[1], 5.0f);
    EXPECT_EQ(g_toolLimits[1].kind, 0);
    EXPECT_EQ(g_toolRecords[2].used, 0);
    EXPECT_FLOAT_EQ(g_toolShifts[2], 0.0f);
}

// The tool file holds CP932 text while names are kept as UTF-8, so the name is converted on
// reading. The carriage returns must not disturb the name or the LENGTH line.
TEST_F(ToolFileTest, CarriageReturnsAndCp932Names) {
    ReadText("MAGAZINE 1 BALL 10, 20 \"\x8D\x48\x8B\xEF\"\r\nLENGTH 50\r\n");
    ASSERT_TRUE(g_toolRecords[1].name.has_value());
    // The same two characters as in the file, now three bytes each instead of two.
    EXPECT_EQ(*g_toolRecords[1].name, "\xE5\xB7\xA5\xE5\x85\xB7");
    EXPECT_EQ(g_toolLengths[1].form, 1);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// An ATL keyword with nothing after it must not resolve to the tool folder itself, neither for the
// default holder nor for an entry's own.
TEST_F(ToolFileTest, ArborLineWithoutName) {
    ReadText("ATL\nMAGAZINE 1 FLAT 10, 20 LENGTH 50 ATL \n");
    EXPECT_EQ(g_defFiles.atlLoaded, -1);
    EXPECT_EQ(g_defFiles.atlTime, 0);  // the folder's time is not taken for a file's
    // The entry's own ATL is followed only by a blank, which counts as no name, so it gets no
    // holder.
    EXPECT_EQ(g_toolArbors[1].present, 0);
}

}  // namespace
}  // namespace kx
