#pragma once
// The tool tables: one entry per tool number 0 to MAX MAGAZINE, filled from the tool file (TTL).
// Entry 0 is never filled by the file; it holds tool data that plug-ins deliver.
//
// Every per-tool table is a vector of the same size (MAX MAGAZINE + 1 once allocated). Index them
// only with numbers that passed IsToolNumber: the numbers come from files, NC programs and the
// command line.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Tool kind codes as the files and the plug-ins store them.
enum ToolKind : int {
    TOOL_GENERAL = 0,
    TOOL_BALL = 1,
    TOOL_FLAT = 2,
    TOOL_BULL = 3,
    TOOL_TAPERBALL = 4,
    TOOL_VERTICAL = 5,
    TOOL_OVAL = 6,
    TOOL_PLUGIN_SEVEN = 7,  // only from plug-in tool data
    TOOL_RADIUS = 9,
    TOOL_KEGAKI = 99,
};

// Length forms.
enum ToolLengthForm : int {
    LENGTH_NONE = 0,
    LENGTH_ONE = 1,    // LENGTH
    LENGTH_TWO = 2,    // LENGTH2
    LENGTH_THREE = 3,  // LENGTH3
};

// Holder forms.
enum ArborForm : int {
    ARBOR_FORM_ARBOR = 0,
    ARBOR_FORM_ARBOR2 = 1,
    ARBOR_FORM_ARBOR3 = 2,
};

// Load-limit kinds.
enum ToolLimitKind : int {
    LIMIT_NONE = 0,
    LIMIT_VOLUME = 1,       // LIMIT
    LIMIT_VOLUME_RATE = 2,  // LIMITS
    LIMIT_VOLUME_LOG = 11,  // LIMITP
    LIMIT_RATE_LOG = 12,    // LIMITSP
};

constexpr int kArborStages = 10;
constexpr int kFeedCutKinds = 4;  // general, V, U, D
constexpr int kFeedPairs = 19;

// One tool's cutting shape. Angles in degrees, lengths in mm.
struct ToolRecord {
    int used = 0;  // 1 when a MAGAZINE entry of this number was read
    int kind = TOOL_GENERAL;
    float diameter = 0.0f;       // D
    float radius = 0.0f;         // r, negative for a concave corner of a general cutter
    float radius2 = 0.0f;        // plug-in data of kind 7 only
    float valueE = 0.0f;         // e (meaning by kind)
    float valueF = 0.0f;         // f (meaning by kind)
    float baseAngle = 0.0f;      // alpha
    float tipDiameter = 0.0f;    // flat tip of a cone-bottomed cutter
    float sideAngle = 0.0f;      // beta
    float topDiameter = 0.0f;    // top of the cutting edge of a tapered cutter, 0 when not given
    float tipWidth = 0.0f;       // v of a vertical mill
    float extra = 0.0f;          // plug-in data only
    float extra2 = 0.0f;         // plug-in data of kind 7 only
    float cuttingLength = 0.0f;  // h, flute length
    std::optional<std::string> name;
};

struct ToolLengthRecord {
    int form = LENGTH_NONE;
    float length = 0.0f;      // L, tip to holder face
    float neckStart = 0.0f;   // height of the neck's start above the tip
    float neckRise = 0.0f;    // LENGTH2: the whole taper; LENGTH3: the first taper
    float taperAngle = 0.0f;  // LENGTH3: half-angle of the first taper (0 = a cylinder)
    float neckAngle = 0.0f;   // LENGTH3: half-angle of the second taper
    float shankDiameter = 0.0f;
};

// A holder profile: stages one above the other from the holder face upwards.
struct ArborRecord {
    int present = 0;
    int form = ARBOR_FORM_ARBOR;
    int count = 0;  // at most 10
    // ARBOR, ARBOR2: diameter of stage i in entry i; ARBOR3: the start diameter in entry 0 and the
    // end diameter of stage i in entry i + 1.
    std::array<float, kArborStages + 1> diameters{};
    std::array<float, kArborStages> lengths{};
    std::array<int, kArborStages> stageFlags{};  // ARBOR3: shape flag of stage i
};

// Feed optimisation: per cut kind (0 general, 1 V, 2 U, 3 D) a first feed and (load, feed) pairs.
struct FeedOptTable {
    std::array<int, kFeedCutKinds> present{};
    std::array<int, kFeedCutKinds> count{};
    std::array<std::array<float, kFeedPairs + 1>, kFeedCutKinds> feeds{};
    std::array<std::array<float, kFeedPairs>, kFeedCutKinds> loads{};
};

struct ToolLimitRecord {
    int kind = LIMIT_NONE;
    std::array<float, 4> limits{};  // general, V, U, D
};

// ---- the tables ------------------------------------------------------------------------------

extern std::vector<std::uint8_t> g_toolUsed;  // used by the last pre-scan's program
extern std::vector<ToolRecord> g_toolRecords;
extern std::vector<ToolLengthRecord> g_toolLengths;
extern std::vector<ArborRecord> g_toolArbors;
extern std::vector<FeedOptTable> g_toolFeedTables;
extern std::vector<ToolLimitRecord> g_toolLimits;
extern std::vector<float> g_toolShifts;
extern std::vector<int> g_toolPenNumbers;

extern ArborRecord g_defaultArbor;  // the holder given before the first MAGAZINE line
extern int g_lastMagazine;          // highest MAGAZINE number read, never below 11
extern int g_currentToolNo;         // number of the current tool

// Allocates every table for g_maxMagazine + 1 entries, zero-filled. A MAX MAGAZINE below 0 or
// above the largest supported size is brought into range first. Returns 1, or 0 when memory ran
// out (the tables are then empty and no tool number is valid).
int AllocToolTables();
// Releases the tables (names included).
void FreeToolTables();
// Frees the tables and puts every value of the tool file's state back to its start-up default.
void ResetToolTables();

// True when n indexes the allocated tables.
bool IsToolNumber(int n);
// The largest valid tool number (-1 when the tables are not allocated).
int LastToolNumber();

// Reads the tool file at g_defFiles.ttlPath into the tables and makes the initial tool current.
// A tool with a negative or non-finite size is left undefined and listed in g_refusedTools.
void ReadToolFile();

// The tools the last ReadToolFile refused: the file line of the entry and the tool number. Each
// is a log line, written at once, or, while g_holdToolRefusals is set (the start-up, before the
// language of the texts is known), by LogRefusedTools.
struct RefusedTool {
    int line = 0;
    int tool = 0;
};
extern std::vector<RefusedTool> g_refusedTools;
extern int g_holdToolRefusals;
void LogRefusedTools();

// ---- small geometry helpers of the reader ---------------------------------------------------

// Clamps a given top diameter into what a tapered cutter of these dimensions can have.
void ComputeTaperTopDiameter(float D, float r, float baseAngle, float sideAngle, float h, float& topDiameter);
// D/2 - r - w, with w = sqrt(max(0, r² - (r - h)²)) when r > h, else r.
double RadiusMillInset(double D, double r, double h);
// Replaces a percentage by that share of the tool's cross-section: value/100 × πD²/4.
void PercentOfToolArea(float& value, float D);
// 1 when the text holds a "%" before its first ",", else 0 (0 as well without a comma).
int HasPercentBeforeComma(std::string_view text);
// Diameter of the flank line at the tip level that touches a ball of radius r at side angle beta.
float TaperBallDiameter(float r, float beta);

// ---- hooks of higher parts of the core -------------------------------------------------------

// The cutting engine installs resetContactTool to mark its contact record's tool as none (-1) at
// every reading of the tool file; default: nothing.
struct ToolFileHooks {
    void (*resetContactTool)() = nullptr;
};
extern ToolFileHooks g_toolFileHooks;
// The run's contact record forgets its tool; nothing while no run state is installed.
inline void ForgetContactTool() {
    if (g_toolFileHooks.resetContactTool != nullptr) g_toolFileHooks.resetContactTool();
}

}  // namespace kx
