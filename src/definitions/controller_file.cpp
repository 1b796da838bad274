/*
 * Reads the controller definition file into the globals below and derives from them what a run
 * starts with. ReadControllerFile sets the defaults and hands the lines one by one to HandleLine,
 * which picks a handler by keyword prefix. It then removes old signal files and works out axis
 * labels, plane tables, plane axes and the active work offset. That last part needs the finished
 * letters, signs and offsets, so it has to follow the last line. Many handlers keep the earlier
 * setting when they cannot use a value. Other modules plug in through g_controllerFileHooks.
 */
#include "definitions/controller_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "platform/files.h"

namespace kx {

// ReadName cuts it to kCtlNameSize bytes; g_ctlNameLength is its size and has to change with it.
std::string g_ctlName;
int g_ctlNameLength = 0;
int g_ctlNameColours[6] = {255, 0, 0, 255, 255, 0};
// Parts of one unit: 1000 stands for a step of 1/1000. ReadUnit changes it together with
// g_runSettings.minMoveLength, which is half a step.
int g_unitDivisor = 1000;
int g_angleUnitDivisor = 1000;
int g_scaleUnitDivisor = 1000;
int g_decimalPointMode = DECIMAL_POINT_NO;
// PRODUCT MAZAK and SIEMENS set their product flag and leave this value alone; OSP and HEIDENHAIN
// change both.
int g_dialectCode = DIALECT_FANUC;
int g_productFanuc = 1;
int g_productOsp = 0;
int g_productMazak = 0;
int g_productSiemens = 0;
int g_productHeidenhain = 0;
char g_eorChar = ' ';
int g_preReadLines = 0;
int g_onlyG40Mode = 1;
int g_concaveArcFeedAdjust = 1;
int g_checkReverseArc = 0;
int g_initialPlane = 17;
int g_returnLevelMode = 1;
int g_checkF0 = 0;
float g_rTolerance = 1000000.0f;
int g_codeCheck = 0;
std::string g_checkChars;
int g_checkCharsLength = 0;
float g_smoothAngle = 2.0f;
int g_feedrateMode = 0;
int g_offsetMemoryType = 3;
int g_g92Mode = 0;
int g_g49Mode = 0;
int g_g00Mode = 0;
int g_g00PathLine = 0;
// Filled from the front: g_stopStringCount entries are in use, with their sizes at the same index
// in g_stopStringLengths.
std::array<std::string, kMaxStopStrings> g_stopStrings;
int g_stopStringLengths[kMaxStopStrings] = {};
int g_stopStringCount = 0;
std::array<StopSignalEntry, kMaxStopSignals> g_stopSignals;
int g_stopSignalCount = 0;
// Indexed by the G number itself, so G81 is entry 81; ReadCycleClearance writes from kFirstCycleG
// to kLastCycleG.
double g_cycleClearance[kLastCycleG + 1] = {};
int g_cycleK0Ignore = 0;
int g_cycleL0Ignore = 0;
float g_g73Return = 1.0f;
float g_g83Clearance = 1.0f;
// An X-CODE, Y-CODE or Z-CODE line indexes g_axisLetters and g_centreLetters by the axis named
// behind the keyword, but g_axisNegative by the axis of the keyword itself.
char g_axisLetters[3] = {'X', 'Y', 'Z'};
char g_centreLetters[3] = {'I', 'J', 'K'};
char g_axisNames[3] = {'X', 'Y', 'Z'};
int g_axisNegative[3] = {0, 0, 0};
char g_axisLabels[3][3] = {{'\t', 'X', '\0'}, {'\t', 'Y', '\0'}, {'\t', 'Z', '\0'}};
AxisOrientation g_axisOrientation;
// The matching g_referencePointSet entry tells whether the file gave the point; a new read clears
// those flags and leaves the coordinates.
float g_referencePoints[kReferencePointCount][3] = {};
int g_referencePointSet[kReferencePointCount] = {};
std::array<std::string, kMaxReplacePairs> g_replaceFrom;
std::array<std::string, kMaxReplacePairs> g_replaceTo;
int g_replaceCount = 0;

std::array<float, kOffsetMemorySize> g_dRadius{};
std::array<float, kOffsetMemorySize> g_dRadiusWear{};
std::array<float, kOffsetMemorySize> g_hLength{};
std::array<float, kOffsetMemorySize> g_hLengthWear{};
std::array<float, kOffsetMemorySize> g_feedCodes{};
// Entry 0 is the common offset written by EXOFS, entries 1 to 6 belong to G54 to G59. WK addresses
// the same entries by number.
double g_workOffsets[kWorkOffsetCount][3] = {};
double g_localShifts[kWorkOffsetCount][3] = {};
int g_workIndex = 1;
int g_planeCode = 17;
int g_planeAxes[3] = {0, 1, 2};
int g_scaleAxisOn[3] = {1, 1, 1};
double g_scaleAxisFactors[3] = {1.0, 1.0, 1.0};
double g_scaleCentre[3] = {0.0, 0.0, 0.0};
double g_rotationDefaultAngle = 0.0;
int g_inFileSubMode = 0;
int g_offsetAlarmPending = 0;
// Callbacks for the list of job files and the subprogram state; one that is null is skipped.
ControllerFileHooks g_controllerFileHooks;

namespace {

// ---- small readers over one line -----------------------------------------------------------------

bool StartsWithWord(std::string_view line, int pos, std::string_view word) {
    return MatchKeyword(line, pos, word);
}

// The column behind a keyword with the blanks and "=" after it skipped.
int ValueColumn(std::string_view line, std::string_view keyword) {
    int pos = static_cast<int>(keyword.size());
    SkipBlanksAndEquals(pos, line);
    return pos;
}

// A column outside the line reads as a zero character, which matches no letter or digit, so
// callers can look at fixed columns of a short line without checking its length.
char At(std::string_view line, int pos) {
    return (pos >= 0 && static_cast<std::size_t>(pos) < line.size()) ? line[static_cast<std::size_t>(pos)] : '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberStart(char c) { return IsDigit(c) || c == '-' || c == '.'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view WithoutLineEnd(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The column of the first number character ("1234567890-.") at or after pos, -1 when none.
int FindNumber(std::string_view line, int pos) {
    // A negative start counts as column 0; cast directly to size_t it would become a huge index.
    for (std::size_t i = static_cast<std::size_t>(std::max(pos, 0)); i < line.size(); ++i)
        if (IsNumberStart(line[i])) return static_cast<int>(i);
    return -1;
}

// The column behind the digits (and sign or point) of a number that starts at pos.
int SkipNumber(std::string_view line, int pos) {
    std::size_t i = static_cast<std::size_t>(pos);
    // A minus sign belongs to the number at its front only; a later one ends it, so 5-3 stops
    // behind the 5.
    if (i < line.size() && line[i] == '-') ++i;
    while (i < line.size() && (IsDigit(line[i]) || line[i] == '.')) ++i;
    return static_cast<int>(i);
}

// An index read as the number at pos, truncated; false when it is not within 0..last.
bool ReadIndex(std::string_view line, int pos, int last, int& index) {
    // FindNumber reports a missing number as -1, and its result may be passed straight in here.
    if (pos < 0) return false;
    int p = pos;
    const double v = ReadDoubleField(p, line);
    // Tested before the cast, because turning NaN or an out-of-range double into an int is
    // undefined. With last 6, 6.9 is accepted as 6, while 7 and -0.5 are refused.
    if (!std::isfinite(v) || v < 0.0 || v >= last + 1.0) return false;
    index = static_cast<int>(v);
    return true;
}

// pos is a copy: the three reads move it on among themselves, and the caller's column stays where
// it was.
void ReadThree(std::string_view line, int pos, double out[3]) {
    out[0] = ReadDoubleField(pos, line);
    out[1] = ReadDoubleAfterComma(pos, line);
    out[2] = ReadDoubleAfterComma(pos, line);
}

// The unit forms: the value starts at the first digit, "-", "." or line break from the second
// character after the keyword on.
std::string_view UnitValue(std::string_view line, std::string_view keyword) {
    // One character behind the keyword is passed over unseen: for UNIT=0.001 the search starts at
    // column 5 and returns the text from there.
    for (std::size_t i = keyword.size() + 1; i < line.size(); ++i)
        if (IsNumberStart(line[i]) || line[i] == '\n') return line.substr(i);
    return {};
}

// Forms compare as prefixes, so text behind the number does no harm, but a form that begins with
// another has to be tested first: 1/1000 is also the start of 1/10000.
bool AnyPrefix(std::string_view value, std::initializer_list<std::string_view> forms) {
    for (std::string_view f : forms)
        if (value.substr(0, f.size()) == f) return true;
    return false;
}

// ---- keyword handlers --------------------------------------------------------------------------

void ReadName(std::string_view line) {
    int pos = static_cast<int>(std::string_view("NAME(MAX20)").size()) + 1;
    SkipBlanksAndEquals(pos, line);
    // The min keeps substr from throwing when the line ends right behind the keyword.
    std::string_view name = WithoutLineEnd(line.substr(std::min(line.size(), static_cast<std::size_t>(pos))));
    if (name.size() > kCtlNameSize) {
        // The name is UTF-8, so the cut must not fall inside a character. name[n] is the first
        // byte dropped; while it is a continuation byte, n steps back. A three-byte character
        // starting one byte before the limit is therefore dropped whole.
        std::size_t n = kCtlNameSize;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
        name = name.substr(0, n);
    }
    g_ctlName.assign(name);
    g_ctlNameLength = static_cast<int>(g_ctlName.size());
}

void ReadReplace(std::string_view line) {
    if (g_replaceCount >= kMaxReplacePairs) return;
    const std::size_t from = std::string_view("REPLACE").size();
    // The first quote, single or double, sets the mark for the other three, so the other kind can
    // stand inside a text. The text between the second and third mark is ignored.
    const std::size_t first = line.find_first_of("\"'", from);
    if (first == std::string_view::npos) return;
    const char quote = line[first];
    const std::size_t second = line.find(quote, first + 1);
    if (second == std::string_view::npos) return;
    const std::size_t third = line.find(quote, second + 1);
    if (third == std::string_view::npos) return;
    const std::size_t fourth = line.find(quote, third + 1);
    if (fourth == std::string_view::npos) return;
    const std::string_view source = line.substr(first + 1, second - first - 1);
    // An empty search text would match everywhere, so the line is dropped; an empty replacement is
    // stored as it is.
    if (source.empty()) return;
    g_replaceFrom[static_cast<std::size_t>(g_replaceCount)] = std::string(source);
    g_replaceTo[static_cast<std::size_t>(g_replaceCount)] = std::string(line.substr(third + 1, fourth - third - 1));
    ++g_replaceCount;
}

void ReadNameColour(std::string_view line) {
    int pos = static_cast<int>(std::string_view("NAME COLOR").size());
    int c[6];
    c[0] = TruncateToInt(ReadFloatField(pos, line));
    for (int i = 1; i < 6; ++i) c[i] = TruncateToInt(ReadFloatAfterComma(pos, line));
    // Out-of-range parts are pulled to the nearest limit: 300 becomes 255 and -5 becomes 0.
    for (int i = 0; i < 6; ++i) g_ctlNameColours[i] = std::clamp(c[i], 0, 255);
}

void ReadFineUnit(std::string_view line, std::string_view keyword, int& divisor) {
    const std::string_view v = UnitValue(line, keyword);
    // A value that fits none of the forms, an empty one included, leaves the divisor as it was.
    if (AnyPrefix(v, {"1/100000", "0.00001", ".00001"})) divisor = 100000;
    else if (AnyPrefix(v, {"1/1000", "0.001", ".001"})) divisor = 1000;
}

void ReadUnit(std::string_view line) {
    const std::string_view v = UnitValue(line, "UNIT");
    if (AnyPrefix(v, {"1/10000", "0.0001", ".0001"})) {
        g_unitDivisor = 10000;
        // Half of the step just chosen; the two have to change together, here and in the branches
        // below.
        g_runSettings.minMoveLength = 0.00005;
    } else if (AnyPrefix(v, {"1/1000", "0.001", ".001"})) {
        g_unitDivisor = 1000;
        g_runSettings.minMoveLength = 0.0005;
    } else if (AnyPrefix(v, {"1/100", "0.01", ".01"})) {
        g_unitDivisor = 100;
        g_runSettings.minMoveLength = 0.005;
    }
}

void ReadProduct(std::string_view line) {
    const int pos = ValueColumn(line, "PRODUCT");
    if (StartsWithWord(line, pos, "OSP")) {
        g_dialectCode = DIALECT_OSP;
        g_productOsp = 1;
        g_productFanuc = 0;
        // OSP starts at entry 0. ReadControllerFile adds entry 0 as the common offset for the
        // FANUC dialect only, so it is not counted twice.
        g_workIndex = 0;
    } else if (StartsWithWord(line, pos, "MAZAK")) {
        g_productMazak = 1;
        g_productFanuc = 0;
    } else if (StartsWithWord(line, pos, "SIEMENS")) {
        g_productSiemens = 1;
        g_productFanuc = 0;
    } else if (StartsWithWord(line, pos, "HEIDENHAIN")) {
        g_dialectCode = DIALECT_HEIDENHAIN;
        g_productHeidenhain = 1;
        g_productFanuc = 0;
    }
}

void ReadPreRead(std::string_view line) {
    const std::size_t from = std::string_view("PRE READ").size();
    // The first digit anywhere behind the keyword decides; NEW is looked at when the line has no
    // digit and stands for ten lines.
    for (std::size_t i = from; i < line.size(); ++i) {
        if (IsDigit(line[i])) {
            // The compensation's look-ahead queue holds ten lines; more cannot be pre-read.
            g_preReadLines = std::clamp(ConvertIntegerText(line.substr(i)), 0, kMaxPreReadLines);
            return;
        }
    }
    if (StartsWithWord(line, ValueColumn(line, "PRE READ"), "NEW")) g_preReadLines = 10;
}

// Walks through words joined by plus signs: STOP+PENKI sets the stop switch and the mark switch.
// LIST and OPEN share one field with the values 1 and 2, so the later one counts. Switches are set
// here and not cleared, which lets several lines add up.
void ReadRadiusCheck(std::string_view line) {
    std::size_t i = std::string_view("CHECK RADIUS OFFSET").size();
    const std::size_t end = WithoutLineEnd(line).size();
    while (i < end) {
        const int pos = static_cast<int>(i);
        std::size_t matched = 0;
        if (StartsWithWord(line, pos, "STOP")) {
            g_runSettings.radiusCheckStop = 1;
            matched = 4;
        } else if (StartsWithWord(line, pos, "LIST")) {
            g_runSettings.radiusCheckList = 1;
            matched = 4;
        } else if (StartsWithWord(line, pos, "OPEN")) {
            g_runSettings.radiusCheckList = 2;
            matched = 4;
        } else if (StartsWithWord(line, pos, "PENKI")) {
            g_runSettings.radiusCheckMark = 1;
            matched = 5;
        }
        // No word starts at this column, so the next one is tried; this is how blanks, the equals
        // sign and the plus itself are passed.
        if (matched == 0) {
            ++i;
            continue;
        }
        // Text behind a matched word is skipped up to the next plus sign; without one the scan is
        // over.
        const std::size_t plus = line.find('+', i + matched);
        if (plus == std::string_view::npos) break;
        i = plus;
    }
    RunSettings& run = g_runSettings;
    run.radiusCheckOn = (run.radiusCheckStop || run.radiusCheckList || run.radiusCheckMark) ? 1 : 0;
}

void ReadBlockSkip(std::string_view line) {
    int pos = static_cast<int>(std::string_view("OPTIONAL BLOCK SKIP").size());
    // Take every number first: one switch outside /0../9 leaves the whole line unused.
    std::vector<int> switches;
    double v = ReadDoubleField(pos, line);
    for (;;) {
        // The number becomes an index into g_blockSkipSwitches, hence the check before the cast.
        // 9.5 passes and is taken as switch 9.
        if (!std::isfinite(v) || v < 0.0 || v >= 10.0) return;
        switches.push_back(static_cast<int>(v));
        if (line.find(',', static_cast<std::size_t>(std::max(pos, 0))) == std::string_view::npos) break;
        v = ReadDoubleAfterComma(pos, line);
    }
    for (int s : switches) g_blockSkipSwitches[s] = 1;
    // Worked out again from the whole table, since an earlier line may have set switches as well.
    g_blockSkipAny = 0;
    for (int s : g_blockSkipSwitches)
        if (s != 0) g_blockSkipAny = 1;
}

void ReadStopCharacters(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view rest = WithoutLineEnd(line.substr(eq + 1));
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    // Runs of separators give no empty piece: M00, M01 yields just M00 and M01.
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == ',')) ++i;
        const std::size_t start = i;
        while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t' && rest[i] != ',') ++i;
        if (i > start) pieces.push_back(rest.substr(start, i - start));
    }
    // A piece too long for its field, or more pieces than the table holds, leaves the line unused:
    // a cut string would stop at blocks the user never named.
    if (g_stopStringCount + static_cast<int>(pieces.size()) > kMaxStopStrings) return;
    for (std::string_view p : pieces)
        if (p.size() > kStopStringSize) return;
    for (std::string_view p : pieces) {
        const auto n = static_cast<std::size_t>(g_stopStringCount);
        g_stopStrings[n] = std::string(p);
        g_stopStringLengths[n] = static_cast<int>(p.size());
        ++g_stopStringCount;
    }
}

void ReadStopOption(std::string_view line) {
    const int pos = ValueColumn(line, "STOP OPTION");
    // NORMAL in the file selects STOP_M00. A word outside this list keeps the mode set before.
    if (StartsWithWord(line, pos, "NONE")) g_stopMode = STOP_NONE;
    else if (StartsWithWord(line, pos, "NORMAL")) g_stopMode = STOP_M00;
    else if (StartsWithWord(line, pos, "M01")) g_stopMode = STOP_M01;
    else if (StartsWithWord(line, pos, "SINGLE")) g_stopMode = STOP_SINGLE;
    else if (StartsWithWord(line, pos, "DEFINE")) g_stopMode = STOP_DEFINED;
}

// Codes are written as plain numbers, each optionally followed by a file name: 100,START.SIG,101
// makes an entry for 100 with that name and one for 101 without. An item such as M100 begins with
// a letter and is therefore taken as a file name.
void ReadWaitMCodes(std::string_view line) {
    std::string_view rest = WithoutLineEnd(line.substr(std::string_view("WAIT M-CODE").size()));
    // Entries are collected first and taken only when every item of the line is usable: a name the
    // program may not delete, or more entries than the table holds, leaves the line unused.
    std::vector<StopSignalEntry> entries;
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t comma = rest.find(',', i);
        if (comma == std::string_view::npos) comma = rest.size();
        std::string_view item = rest.substr(i, comma - i);
        // Moved on before the continue statements below, so an empty item cannot stall the loop.
        // Behind the last item i becomes rest.size() + 1, which ends it.
        i = comma + 1;
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t' || item.front() == '='))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item.empty()) continue;
        // Signal files live in the run folder: an item naming a folder or a drive is refused.
        if (item.find_first_of("/\\:") != std::string_view::npos) return;
        // A number before the first letter or "(" makes an M code; otherwise the item names the
        // signal file of the entry added last.
        bool isCode = false;
        for (char c : item) {
            if (IsAsciiLetter(c) || c == '(') break;
            if (IsNumberStart(c)) {
                isCode = true;
                break;
            }
        }
        if (isCode) {
            const int pos = FindNumber(item, 0);
            StopSignalEntry e;
            e.mCode = ConvertIntegerText(item.substr(static_cast<std::size_t>(pos)));
            entries.push_back(e);
        } else if (IsAsciiLetter(item.front()) || item.front() == '(') {
            // A name in front of the first code has no entry to belong to and is passed over.
            if (entries.empty()) continue;
            if (!IsUsableSignalFileName(item)) return;
            entries.back().fileName = std::string(item);
        }
    }
    // Earlier lines may have filled part of the table already, so both counts go into the limit.
    if (g_stopSignalCount + static_cast<int>(entries.size()) > kMaxStopSignals) return;
    for (const StopSignalEntry& e : entries) g_stopSignals[static_cast<std::size_t>(g_stopSignalCount++)] = e;
}

void ReadCycleClearance(std::string_view line) {
    int g = 0;
    // In G81 CLEARANCE the number starts at column 1 and reads as 81. The value is read from
    // column 13, behind the three characters of the code and the ten of the word with its blank.
    if (!ReadIndex(line, 1, kLastCycleG, g) || g < kFirstCycleG) return;
    const int pos = 3 + static_cast<int>(std::string_view(" CLEARANCE").size());
    int p = pos;
    g_cycleClearance[g] = ReadDoubleField(p, line);
}

void ReadScaleEffect(std::string_view line) {
    // The keyword with its opening bracket is 13 characters long, so the axis letter stands at
    // column 13 and the value follows the closing bracket from column 15 on.
    const char c = At(line, 13);
    int axis = -1;
    if (c == 'X' || c == 'x') axis = 0;
    else if (c == 'Y' || c == 'y') axis = 1;
    else if (c == 'Z' || c == 'z') axis = 2;
    if (axis < 0) return;
    int pos = 15;
    SkipBlanksAndEquals(pos, line);
    // OFF is the one word with an effect; the axes are switched on by the defaults.
    if (StartsWithWord(line, pos, "OFF")) g_scaleAxisOn[axis] = 0;
}

void ReadAxisChar(std::string_view line, int axis) {
    // The three CHAR keywords are equally long, so one of them gives the value column for X, Y and
    // Z.
    const char c = At(line, ValueColumn(line, "CHAR(X)"));
    // The letter becomes an NC address; anything but a letter would take digits or signs away
    // from the words of every block.
    if (!IsAsciiLetter(c)) return;
    g_axisNames[axis] = c;
    g_axisLetters[axis] = c;
}

void ReadAxisCode(std::string_view line, int axis) {
    static constexpr char kLetters[3] = {'X', 'Y', 'Z'};
    static constexpr char kCentres[3] = {'I', 'J', 'K'};
    g_axisNegative[axis] = 0;
    int pos = ValueColumn(line, "X-CODE");
    int negative = 0;
    if (At(line, pos) == '-') {
        negative = 1;
        ++pos;
    }
    int model = -1;
    for (int m = 0; m < 3; ++m) {
        const char c = At(line, pos);
        if (c == kLetters[m] || c == kLetters[m] + ('a' - 'A')) model = m;
    }
    // Without X, Y or Z the letters stay as they were, and the sign cleared above stays 0 even if
    // a minus was read.
    if (model < 0) return;
    g_axisLetters[model] = kLetters[axis];
    g_centreLetters[model] = kCentres[axis];
    g_axisNegative[axis] = negative;
}

// MEMORY D / H / F and the bare D, H, F lines. letterPos is the column of the letter.
void ReadOffsetLine(std::string_view line, int letterPos, char letter, bool bare) {
    const int indexPos = FindNumber(line, letterPos + 1);
    // A bare line needs the index directly behind its letter, which keeps other lines that begin
    // with D, H or F from being taken for offsets. After MEMORY a gap is allowed.
    if (indexPos < 0 || (bare && indexPos != letterPos + 1)) return;
    int index = 0;
    if (!ReadIndex(line, indexPos, kOffsetMemorySize - 1, index)) return;
    // The value is the first number behind the index's own digits, so that D5=50 reads 50.
    int pos = SkipNumber(line, indexPos);
    const float value = ReadFloatField(pos, line);
    // Feed codes have no wear value, so F is finished here.
    if (letter == 'F') {
        g_feedCodes[static_cast<std::size_t>(index)] = value;
        return;
    }
    float wear = 0.0f;
    // Wear is looked for behind the next blank, tab or comma. A line without one stores 0 and so
    // replaces wear given by an earlier line.
    const std::size_t sep = line.find_first_of(" \t,", static_cast<std::size_t>(std::max(pos, 0)));
    if (sep != std::string_view::npos) {
        int w = static_cast<int>(sep);
        wear = ReadFloatField(w, line);
    }
    const auto i = static_cast<std::size_t>(index);
    if (letter == 'D') {
        g_dRadius[i] = value;
        g_dRadiusWear[i] = wear;
    } else {
        g_hLength[i] = value;
        g_hLengthWear[i] = wear;
    }
}

// The index is not checked here; callers pass 0, a result of ReadIndex or a value from 1 to 6.
void SetWorkOffset(int index, const double v[3]) {
    for (int k = 0; k < 3; ++k) g_workOffsets[index][k] = v[k];
}

void ReadMemory(std::string_view line) {
    const int pos = ValueColumn(line, "MEMORY");
    double v[3];
    if (StartsWithWord(line, pos, "EXOFS")) {
        ReadThree(line, pos + 5, v);
        SetWorkOffset(0, v);
    } else if (StartsWithWord(line, pos, "WK")) {
        const int indexPos = FindNumber(line, pos + 2);
        int index = 0;
        if (!ReadIndex(line, indexPos, kWorkOffsetCount - 1, index)) return;
        // Reading starts behind the index, otherwise its own digits would be taken as the first
        // coordinate.
        ReadThree(line, SkipNumber(line, indexPos), v);
        SetWorkOffset(index, v);
    } else if (StartsWithWord(line, pos, "G5")) {
        const char d = At(line, pos + 2);
        if (d < '4' || d > '9') return;
        ReadThree(line, pos + 3, v);
        // G54 gives 1 and G59 gives 6, which leaves entry 0 to EXOFS.
        SetWorkOffset(d - '0' - 3, v);
    } else if (StartsWithWord(line, pos, "REF-PT")) {
        const char d = At(line, pos + 6);
        if (d < '1' || d > '4') return;
        ReadThree(line, pos + 7, v);
        // REF-PT1 to REF-PT4 fill the entries 0 to 3.
        const int point = d - '1';
        for (int k = 0; k < 3; ++k) g_referencePoints[point][k] = static_cast<float>(v[k]);
        g_referencePointSet[point] = 1;
    } else if (StartsWithWord(line, pos, "D")) {
        ReadOffsetLine(line, pos, 'D', false);
    } else if (StartsWithWord(line, pos, "H")) {
        ReadOffsetLine(line, pos, 'H', false);
    } else if (StartsWithWord(line, pos, "F")) {
        ReadOffsetLine(line, pos, 'F', false);
    }
}

void ReadEor(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    std::size_t i = eq + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    const char c = i < line.size() ? line[i] : ' ';
    // A line break or tab, like a missing character, falls back to the blank that is also the
    // default.
    g_eorChar = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
}

// Word tables: the first word that matches at the value column sets the value; no match leaves it.
struct WordValue {
    std::string_view word;
    int value;
};
// Words compare as prefixes in list order, so one that begins with another has to stand before it,
// as NORMAL before NO and ASYNC1 before ASYNC.
void ReadWord(std::string_view line, std::string_view keyword, std::initializer_list<WordValue> words, int& out) {
    const int pos = ValueColumn(line, keyword);
    for (const WordValue& w : words)
        if (StartsWithWord(line, pos, w.word)) {
            out = w.value;
            return;
        }
}

float FloatAfter(std::string_view line, std::string_view keyword) {
    int pos = static_cast<int>(keyword.size());
    return ReadFloatField(pos, line);
}

double DoubleAfter(std::string_view line, std::string_view keyword) {
    int pos = static_cast<int>(keyword.size());
    return ReadDoubleField(pos, line);
}

// Tests the keywords in a fixed order as prefixes of the line; the first hit handles it, and a
// line that matches nothing is ignored. Where one keyword begins with another, the longer one has
// to be tested first.
void HandleLine(std::string_view line) {
    auto is = [&](std::string_view kw) { return MatchKeyword(line, 0, kw); };
    if (is("NAME(MAX20)")) return ReadName(line);
    if (is("REPLACE")) return ReadReplace(line);
    if (is("NAME COLOR")) return ReadNameColour(line);
    if (is("UNIT(SCALE)")) return ReadFineUnit(line, "UNIT(SCALE)", g_scaleUnitDivisor);
    if (is("UNIT(DEG)")) return ReadFineUnit(line, "UNIT(DEG)", g_angleUnitDivisor);
    if (is("UNIT") && At(line, 5) != '(') return ReadUnit(line);
    if (is("DECIMAL POINT")) {
        // Set first, so that a word missing from the list leaves OTHER and not the default NO.
        g_decimalPointMode = DECIMAL_POINT_OTHER;
        return ReadWord(line, "DECIMAL POINT",
                        {{"NORMAL", DECIMAL_POINT_NORMAL}, {"NO", DECIMAL_POINT_NO}, {"YES", DECIMAL_POINT_YES}},
                        g_decimalPointMode);
    }
    if (is("PRODUCT")) return ReadProduct(line);
    if (is("PRE READ")) return ReadPreRead(line);
    if (is("ONLY G40")) return ReadWord(line, "ONLY G40", {{"OFFSET", 1}, {"RESET", 2}}, g_onlyG40Mode);
    if (is("INITIAL PLANE")) {
        ReadWord(line, "INITIAL PLANE", {{"XY", 17}, {"G17", 17}, {"ZX", 18}, {"G18", 18}, {"YZ", 19}, {"G19", 19}},
                 g_initialPlane);
        // The run starts in the initial plane. This is still the code as programmed;
        // SelectPlaneAxes turns it into the signed plane and its axes after the last line.
        g_planeCode = g_initialPlane;
        return;
    }
    if (is("RETURN LEVEL"))
        return ReadWord(line, "RETURN LEVEL", {{"R", 0}, {"G99", 0}, {"INITIAL", 1}, {"G98", 1}}, g_returnLevelMode);
    if (is("CHECK F0")) return ReadWord(line, "CHECK F0", {{"YES", 1}}, g_checkF0);
    if (is("R-TOLERANCE")) {
        g_rTolerance = FloatAfter(line, "R-TOLERANCE");
        return;
    }
    if (is("CODE CHECK")) return ReadWord(line, "CODE CHECK", {{"YES", 1}}, g_codeCheck);
    if (is("CHECK CHAR")) {
        int pos = static_cast<int>(std::string_view("CHECK CHAR").size());
        // Without a quoted text the characters from before stay.
        if (auto text = ReadQuotedText(pos, line)) {
            g_checkChars = *text;
            g_checkCharsLength = static_cast<int>(g_checkChars.size());
        }
        return;
    }
    if (is("CHECK RADIUS OFFSET")) return ReadRadiusCheck(line);
    if (is("CHECK REVERSE ARC")) return ReadWord(line, "CHECK REVERSE ARC", {{"YES", 1}}, g_checkReverseArc);
    if (is("CHECK OVER OFFSET")) return;  // accepted, no effect
    if (is("SMOOTH ANGLE")) {
        g_smoothAngle = FloatAfter(line, "SMOOTH ANGLE");
        return;
    }
    if (is("FEEDRATE"))
        return ReadWord(line, "FEEDRATE", {{"DIRECT", 0}, {"INDIRECT", 1}, {"AUTO1", 2}, {"AUTO2", 3}},
                        g_feedrateMode);
    if (is("TOOL OFFSET MEMORY")) {
        const char c = At(line, ValueColumn(line, "TOOL OFFSET MEMORY"));
        // A, B and C become 1, 2 and 3, the same values that G10MODE writes into this variable for
        // FANUC-A to FANUC-C, so the later of the two lines counts.
        if (c >= 'A' && c <= 'C') g_offsetMemoryType = c - 'A' + 1;
        return;
    }
    if (is("G10MODE"))
        return ReadWord(line, "G10MODE", {{"FANUC-A", 1}, {"FANUC-B", 2}, {"FANUC-C", 3}}, g_offsetMemoryType);
    if (is("G92MODE")) return ReadWord(line, "G92MODE", {{"NORMAL", 0}, {"MOVE", 1}}, g_g92Mode);
    if (is("G49MODE")) return ReadWord(line, "G49MODE", {{"NORMAL", 0}, {"KEEP", 1}}, g_g49Mode);
    if (is("G00MODE"))
        return ReadWord(line, "G00MODE",
                        {{"LINE", 0}, {"ASYNC1", 1}, {"ASYNC2", 2}, {"ASYNC", 1}, {"UNKNOWN", 9}}, g_g00Mode);
    if (is("G00PATH")) return ReadWord(line, "G00PATH", {{"LINE", 1}}, g_g00PathLine);
    if (is("OPTIONAL BLOCK SKIP")) return ReadBlockSkip(line);
    if (is("STOP CHARACTER")) return ReadStopCharacters(line);
    if (is("CONCAVE-ARC FEED")) return ReadWord(line, "CONCAVE-ARC FEED", {{"KEEP", 0}}, g_concaveArcFeedAdjust);
    if (is("STOP OPTION")) return ReadStopOption(line);
    if (is("WAIT M-CODE")) return ReadWaitMCodes(line);
    if (is("CYCLE(D)")) {
        // Sets both distances at once; a G73_D or G83_D line further down the file replaces its
        // own one.
        g_g83Clearance = g_g73Return = FloatAfter(line, "CYCLE(D)");
        return;
    }
    if (is("G73_D")) {
        g_g73Return = FloatAfter(line, "G73_D");
        return;
    }
    if (is("G83_D")) {
        g_g83Clearance = FloatAfter(line, "G83_D");
        return;
    }
    // The word has to start at column 3, directly behind a two-digit code, so other lines
    // beginning with G7 or G8 are left alone.
    if ((is("G7") || is("G8")) && MatchKeyword(line, 3, " CLEARANCE")) return ReadCycleClearance(line);
    if (is("CYCLE(L0)")) return ReadWord(line, "CYCLE(L0)", {{"IGNORE", 1}}, g_cycleL0Ignore);
    if (is("CYCLE(K0)")) return ReadWord(line, "CYCLE(K0)", {{"IGNORE", 1}}, g_cycleK0Ignore);
    if (is("SCALE EFFECT(")) return ReadScaleEffect(line);
    if (is("SCALE(X)")) {
        g_scaleAxisFactors[0] = DoubleAfter(line, "SCALE(X)");
        return;
    }
    if (is("SCALE(Y)")) {
        g_scaleAxisFactors[1] = DoubleAfter(line, "SCALE(Y)");
        return;
    }
    if (is("SCALE(Z)")) {
        g_scaleAxisFactors[2] = DoubleAfter(line, "SCALE(Z)");
        return;
    }
    if (is("ROTATION ANGLE")) {
        g_rotationDefaultAngle = DoubleAfter(line, "ROTATION ANGLE");
        return;
    }
    if (is("CHAR(X)")) return ReadAxisChar(line, 0);
    if (is("CHAR(Y)")) return ReadAxisChar(line, 1);
    if (is("CHAR(Z)")) return ReadAxisChar(line, 2);
    if (is("X-CODE")) return ReadAxisCode(line, 0);
    if (is("Y-CODE")) return ReadAxisCode(line, 1);
    if (is("Z-CODE")) return ReadAxisCode(line, 2);
    if (is("MEMORY")) return ReadMemory(line);
    if (is("EOR")) return ReadEor(line);
    if (is("RUN TYPE")) {
        if (StartsWithWord(line, ValueColumn(line, "RUN TYPE"), "MEMORY")) g_inFileSubMode = 1;
        return;
    }
    // The one-letter prefixes come last, since D would otherwise catch DECIMAL POINT and F would
    // catch FEEDRATE.
    if (is("D")) return ReadOffsetLine(line, 0, 'D', true);
    if (is("H")) return ReadOffsetLine(line, 0, 'H', true);
    if (is("F")) return ReadOffsetLine(line, 0, 'F', true);
}

// The defaults every read starts from.
void SetReadDefaults() {
    for (int i = 0; i < 6; ++i) g_ctlNameColours[i] = (i == 0 || i == 3 || i == 4) ? 255 : 0;
    g_unitDivisor = 1000;
    // The run values of the file start from their defaults too.
    const RunSettings defaults;
    // Single members are copied from a fresh RunSettings, so the fields this file does not reset
    // keep their values.
    g_runSettings.minMoveLength = defaults.minMoveLength;
    g_angleUnitDivisor = g_scaleUnitDivisor = 1000;
    g_decimalPointMode = DECIMAL_POINT_NO;
    g_dialectCode = DIALECT_FANUC;
    g_productFanuc = 1;
    g_productOsp = g_productMazak = g_productSiemens = g_productHeidenhain = 0;
    g_eorChar = ' ';
    g_preReadLines = 0;
    g_onlyG40Mode = 1;
    g_runSettings.radiusCheckOn = defaults.radiusCheckOn;
    g_runSettings.radiusCheckStop = defaults.radiusCheckStop;
    g_runSettings.radiusCheckList = defaults.radiusCheckList;
    g_runSettings.radiusCheckMark = defaults.radiusCheckMark;
    g_concaveArcFeedAdjust = 1;
    g_checkReverseArc = 0;
    g_initialPlane = 17;
    g_returnLevelMode = 1;
    g_checkF0 = 0;
    g_codeCheck = 0;
    g_checkChars.clear();
    g_checkCharsLength = 0;
    g_feedrateMode = 0;
    g_offsetMemoryType = 3;
    g_g92Mode = g_g49Mode = g_g00Mode = g_g00PathLine = 0;
    for (auto& s : g_stopStrings) s.clear();
    for (int& n : g_stopStringLengths) n = 0;
    g_stopStringCount = 0;
    g_stopSignals.fill(StopSignalEntry{});
    g_stopSignalCount = 0;
    for (double& c : g_cycleClearance) c = 0.0;
    g_cycleK0Ignore = g_cycleL0Ignore = 0;
    g_dRadius.fill(0.0f);
    g_dRadiusWear.fill(0.0f);
    g_hLength.fill(0.0f);
    g_hLengthWear.fill(0.0f);
    for (auto& w : g_workOffsets)
        for (double& v : w) v = 0.0;
    for (auto& w : g_localShifts)
        for (double& v : w) v = 0.0;
    for (int& s : g_blockSkipSwitches) s = 0;
    g_blockSkipAny = 0;
    // Needs the old g_replaceCount to find the strings in use and sets it to 0 itself.
    FreeReplaceStrings();
    g_inFileSubMode = 0;
    ResetSubprogramState();
    // Entry 1 is G54; a PRODUCT line for OSP changes this to 0 later in the read.
    g_workIndex = 1;
    for (int i = 0; i < 3; ++i) {
        g_scaleAxisOn[i] = 1;
        g_scaleAxisFactors[i] = 1.0;
        g_scaleCentre[i] = 0.0;
    }
    g_rotationDefaultAngle = 0.0;
    for (int& f : g_referencePointSet) f = 0;
    const char letters[3] = {'X', 'Y', 'Z'};
    const char centres[3] = {'I', 'J', 'K'};
    for (int i = 0; i < 3; ++i) {
        g_axisLetters[i] = g_axisNames[i] = letters[i];
        g_centreLetters[i] = centres[i];
        g_axisNegative[i] = 0;
    }
    g_stopMode = STOP_NONE;
    g_offsetAlarmPending = 0;
}

// Signal files left from an earlier run would release the first wait at once. A name that is a
// file of the job is a mistake in the controller file, not a leftover: it stays, with a line.
void RemoveLeftoverSignalFiles() {
    const std::string folder = platform::CurrentFolder();
    for (int i = 0; i < g_stopSignalCount; ++i) {
        const std::string& name = g_stopSignals[static_cast<std::size_t>(i)].fileName;
        // Checked once more right before a deletion, so an entry without a usable plain name is
        // passed over.
        if (!IsUsableSignalFileName(name)) continue;
        const std::string path = folder + name;
        if (!platform::FileExists(path)) continue;
        // Asks for the file on disk and not for the spelling of its name. A match is remembered so
        // that LogKeptSignalFiles can report it.
        if (IsFileOfTheJob(path)) {
            g_keptSignalFiles.push_back(name);
            continue;
        }
        platform::RemoveFile(path);
    }
}

// Where a file is or would be: its folder resolved, its own name as it stands.
std::string PlaceOf(const std::string& path) {
    const std::string full = platform::JoinPaths(platform::CurrentFolder(), path);
    std::string folder = platform::FolderPart(full);
    // Given a null buffer, realpath allocates the result, so it is freed here. A folder that
    // cannot be resolved keeps its text as joined above.
    if (char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr)) {
        folder = real;
        std::free(real);
    }
    return folder + "/" + platform::FileNamePart(full);
}

}  // namespace

// Filled while the controller file is read and emptied by LogKeptSignalFiles, which may run later
// than the read.
std::vector<std::string> g_keptSignalFiles;

void LogKeptSignalFiles() {
    for (const std::string& name : g_keptSignalFiles) {
        const std::string line = "WAIT M-CODE: " + name +
                                 Tr(" is a file of this job; it is not deleted.",
                                    " はこのジョブが使うファイルのため、削除しません。");
        WriteLogLine(line.c_str());
    }
    // Emptied after writing, so a second call does not repeat the lines.
    g_keptSignalFiles.clear();
}

// Collects the paths used by the job, extended through a hook, and compares path with them. Files
// that exist are the same when device and inode agree, which also finds links and other spellings.
// A job file that does not exist, such as an output still to be written, is compared by resolved
// folder and name through PlaceOf.
bool IsFileOfTheJob(const std::string& path) {
    std::vector<std::string> files = {g_ncPath,         g_settingsPath,   g_ctcFileArg,
                                      g_basicModelPath, g_mergeModelPath, g_outputWorkPath};
    for (const std::string* def :
         {&g_defFiles.ttlPath, &g_defFiles.atlPath, &g_defFiles.ctlPath, &g_defFiles.mtlPath})
        if (!def->empty()) files.push_back(ResolveDefinitionPath(*def));
    if (g_controllerFileHooks.addJobFiles != nullptr) g_controllerFileHooks.addJobFiles(files);
    struct stat probe {};
    const bool exists = ::stat(path.c_str(), &probe) == 0;
    const std::string place = PlaceOf(path);
    for (const std::string& f : files) {
        if (f.empty()) continue;
        const std::string file = platform::NormalizeSeparators(f);
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0) {
            // Both files have to exist for this test; an absent path cannot be the same as a file
            // that is present.
            if (exists && st.st_dev == probe.st_dev && st.st_ino == probe.st_ino) return true;
        } else if (PlaceOf(file) == place) {
            return true;
        }
    }
    return false;
}

// Applied when a WAIT M-CODE line is read and again before a file is deleted, so a change here
// affects both. The colon is refused because it can name a drive.
bool IsUsableSignalFileName(std::string_view name) {
    if (name.size() > kSignalFileNameSize) return false;
    if (!platform::IsPlainFileName(name)) return false;
    return name.find(':') == std::string_view::npos;
}

void FreeReplaceStrings() {
    // ReadReplace fills the tables from the front, so the first g_replaceCount entries are those
    // with text. clear alone may keep the memory; shrink_to_fit asks for it back.
    for (int i = 0; i < g_replaceCount; ++i) {
        g_replaceFrom[static_cast<std::size_t>(i)].clear();
        g_replaceFrom[static_cast<std::size_t>(i)].shrink_to_fit();
        g_replaceTo[static_cast<std::size_t>(i)].clear();
        g_replaceTo[static_cast<std::size_t>(i)].shrink_to_fit();
    }
    g_replaceCount = 0;
}

void ResetSubprogramState() {
    if (g_controllerFileHooks.resetSubprogramState != nullptr) g_controllerFileHooks.resetSubprogramState();
}

// For the axis pairs 0-1, 2-0 and 1-2 it finds which named plane their letters form and stores 17,
// 18 or 19, negative when the letters stand in reverse order. Plain X, Y, Z without signs gives
// 17, 18, 19. With X and Y exchanged the table becomes -17, -19, -18.
void DeriveAxisOrientation() {
    const char* L = g_axisLetters;
    const char* N = g_axisNames;
    const int* s = g_axisNegative;
    auto base = [&](char a, char b) {
        if (a == N[0] && b == N[1]) return 17;
        if (a == N[1] && b == N[0]) return -17;
        if (a == N[2] && b == N[0]) return 18;
        if (a == N[0] && b == N[2]) return -18;
        if (a == N[1] && b == N[2]) return 19;
        // Reached without a test of its own, so the letters are expected to be the three axis
        // names in some order.
        return -19;
    };
    struct Pair {
        int a, b;
        int triple[3];
    };
    constexpr Pair kPairs[3] = {{0, 1, {0, 1, 2}}, {2, 0, {2, 0, 1}}, {1, 2, {1, 2, 0}}};
    for (int p = 0; p < 3; ++p) {
        const Pair& pair = kPairs[p];
        const int code = base(L[pair.a], L[pair.b]);
        // Each factor is 1 or -1, so one negative flag reverses the plane and two cancel out.
        g_axisOrientation.planeTable[p] = code * (1 - 2 * s[pair.a]) * (1 - 2 * s[pair.b]);
        // The axes are taken from the pair that forms the XY plane, in either direction.
        if (code == 17 || code == -17)
            for (int k = 0; k < 3; ++k) g_axisOrientation.axes[k] = pair.triple[k];
    }
}

// Finds the table entry that holds the programmed plane and replaces g_planeCode by the plane of
// that position, negative if the entry's sign is reversed. With the table -17, -19, -18 the code
// 18 becomes -19 with axes 1, 2, 0. Since the result overwrites the input and values other than 17
// and 18 count as 19, a programmed code has to be set before another call.
void SelectPlaneAxes() {
    const int p = (g_planeCode == 17 || g_planeCode == 18) ? g_planeCode : 19;
    const int* table = g_axisOrientation.planeTable;
    auto setAxes = [](int a, int b, int c) {
        g_planeAxes[0] = a;
        g_planeAxes[1] = b;
        g_planeAxes[2] = c;
    };
    if (table[0] == p || table[0] == -p) {
        g_planeCode = table[0] == p ? 17 : -17;
        setAxes(0, 1, 2);
    } else if (table[1] == p || table[1] == -p) {
        g_planeCode = table[1] == p ? 18 : -18;
        setAxes(2, 0, 1);
    } else {
        g_planeCode = table[2] == p ? 19 : -19;
        setAxes(1, 2, 0);
    }
}

void ReadControllerFile() {
    // Comes before the file is opened, so a missing or unreadable file still leaves these
    // defaults, with ctlLoaded at -1.
    SetReadDefaults();
    const std::string path = ResolveDefinitionPath(g_defFiles.ctlPath);
    TakeDefinitionFileTime(path, g_defFiles.ctlTime);
    std::vector<std::string> lines;
    if (g_defFiles.ctlPath.empty() || platform::IsDirectory(path) || !ReadDefinitionLines(path, lines)) {
        g_defFiles.ctlLoaded = -1;
        return;
    }
    g_defFiles.ctlLoaded = 1;
    // Lines take effect in file order, so a later line for the same setting replaces the earlier
    // one; REPLACE, STOP CHARACTER and WAIT M-CODE add entries instead.
    for (const std::string& line : lines) HandleLine(line);

    // Names kept by an earlier read and not yet logged are dropped, so the list describes this
    // file alone.
    g_keptSignalFiles.clear();
    RemoveLeftoverSignalFiles();
    // The start-up writes its lines once the language of the texts is known.
    if (!g_holdToolRefusals) LogKeptSignalFiles();
    for (int i = 0; i < 3; ++i) {
        g_axisLabels[i][0] = '\t';
        // Built after the lines have been handled, because a CHAR line may have changed the name.
        g_axisLabels[i][1] = g_axisNames[i];
        g_axisLabels[i][2] = '\0';
    }
    // Has to run first: SelectPlaneAxes searches the plane table that is filled here.
    DeriveAxisOrientation();
    SelectPlaneAxes();
    // The FANUC dialect, which MAZAK and SIEMENS keep, adds the common offset: with Z 5 in EXOFS
    // and Z 100 in G54 the active Z offset is 105. Other dialects take the chosen entry as it is.
    const bool addCommon = g_dialectCode == DIALECT_FANUC;
    for (int k = 0; k < 3; ++k)
        g_workOffset[k] = g_workOffsets[g_workIndex][k] + (addCommon ? g_workOffsets[0][k] : 0.0);
}

// Goes further than SetReadDefaults: it also resets what a new read leaves in place, such as the
// name, tolerances, feed codes and reference coordinates, and the values derived after a read.
void ResetControllerDef() {
    SetReadDefaults();
    g_keptSignalFiles.clear();
    g_ctlName.clear();
    g_ctlNameLength = 0;
    g_rTolerance = 1000000.0f;
    g_smoothAngle = 2.0f;
    g_g73Return = g_g83Clearance = 1.0f;
    g_feedCodes.fill(0.0f);
    for (auto& p : g_referencePoints)
        for (float& v : p) v = 0.0f;
    for (int i = 0; i < 3; ++i) {
        g_axisLabels[i][0] = '\t';
        g_axisLabels[i][1] = "XYZ"[i];
        g_axisLabels[i][2] = '\0';
    }
    g_axisOrientation = AxisOrientation{};
    g_workOffset[0] = g_workOffset[1] = g_workOffset[2] = 0.0;
    g_planeCode = 17;
    g_planeAxes[0] = 0;
    g_planeAxes[1] = 1;
    g_planeAxes[2] = 2;
    // Cleared at the end, because SetReadDefaults above still calls the subprogram reset through
    // these hooks.
    g_controllerFileHooks = ControllerFileHooks{};
}

}  // namespace kx
