#include "definitions/tool_tables.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "definitions/arbor_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/tool_settings.h"
#include "model/services.h"
#include "model/work_grid.h"

namespace kx {

std::vector<std::uint8_t> g_toolUsed;
std::vector<ToolRecord> g_toolRecords;
std::vector<ToolLengthRecord> g_toolLengths;
std::vector<ArborRecord> g_toolArbors;
std::vector<FeedOptTable> g_toolFeedTables;
std::vector<ToolLimitRecord> g_toolLimits;
std::vector<float> g_toolShifts;
std::vector<int> g_toolPenNumbers;

ArborRecord g_defaultArbor;
int g_lastMagazine = 11;
int g_currentToolNo = 1;
ToolFileHooks g_toolFileHooks;

namespace {
constexpr double kDegree = 0.0174532925199433;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

int AllocToolTables() {
    g_maxMagazine = std::clamp(g_maxMagazine, 0, kLargestMaxMagazine);
    FreeToolTables();
    const auto n = static_cast<std::size_t>(g_maxMagazine) + 1;
    try {
        g_toolUsed.assign(n, 0);
        g_toolRecords.assign(n, ToolRecord{});
        g_toolLengths.assign(n, ToolLengthRecord{});
        g_toolArbors.assign(n, ArborRecord{});
        g_toolFeedTables.assign(n, FeedOptTable{});
        g_toolLimits.assign(n, ToolLimitRecord{});
        g_toolShifts.assign(n, 0.0f);
        g_toolPenNumbers.assign(n, 0);
    } catch (const std::bad_alloc&) {
        FreeToolTables();
        return 0;
    }
    return 1;
}

void FreeToolTables() {
    g_toolUsed = {};
    g_toolRecords = {};
    g_toolLengths = {};
    g_toolArbors = {};
    g_toolFeedTables = {};
    g_toolLimits = {};
    g_toolShifts = {};
    g_toolPenNumbers = {};
}

void ResetToolTables() {
    FreeToolTables();
    g_defaultArbor = ArborRecord{};
    g_lastMagazine = 11;
    g_currentToolNo = 1;
    g_toolFileHooks = ToolFileHooks{};
}

int LastToolNumber() {
    // Every table has the same size; the smallest guards against a table left short by a failure.
    const std::size_t n = std::min({g_toolUsed.size(), g_toolRecords.size(), g_toolLengths.size(),
                                    g_toolArbors.size(), g_toolFeedTables.size(), g_toolLimits.size(),
                                    g_toolShifts.size(), g_toolPenNumbers.size()});
    return static_cast<int>(n) - 1;
}

bool IsToolNumber(int n) {
    return n >= 0 && n <= LastToolNumber();
}

// ---- geometry helpers --------------------------------------------------------------------------

void ComputeTaperTopDiameter(float D, float r, float baseAngle, float sideAngle, float h,
                             float& topDiameter) {
    const double R = D / 2.0;
    const double a = baseAngle * kDegree;
    const double b = sideAngle * kDegree;
    const double t = (a + b) / 2.0 + kPi / 4.0;
    const double lower = 2.0 * (R + r * std::sin(t) / std::tan(t));
    topDiameter = std::max(topDiameter, static_cast<float>(lower));
    double upper;
    if (baseAngle == 45.0f) {
        upper = sideAngle == 45.0f ? 2.0 * h : 2.0 * (R + (h - R) * std::tan(b));
    } else {
        upper = sideAngle == 45.0f ? 2.0 * (R + h - R * std::tan(a))
                                   : 2.0 * (R + (h - R * std::tan(a)) * std::tan(b));
    }
    topDiameter = std::min(topDiameter, static_cast<float>(upper));
}

double RadiusMillInset(double D, double r, double h) {
    const double w = r > h ? std::sqrt(std::max(0.0, r * r - (r - h) * (r - h))) : r;
    return D / 2.0 - r - w;
}

void PercentOfToolArea(float& value, float D) {
    value = static_cast<float>(static_cast<double>(value) * D * D * 0.0025 * kPi);
}

int HasPercentBeforeComma(std::string_view text) {
    const std::size_t percent = text.find('%');
    const std::size_t comma = text.find(',');
    return percent != std::string_view::npos && comma != std::string_view::npos && percent < comma ? 1 : 0;
}

float TaperBallDiameter(float r, float beta) {
    const double b = beta * kDegree;
    return static_cast<float>(2.0 * r * (std::cos(b) + std::sin(b) * std::tan(b) - std::tan(b)));
}

// ---- the reader ----------------------------------------------------------------------------------

namespace {

constexpr std::string_view kKeywordLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz(\n";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return MatchKeyword(text, 0, prefix);
}

// The name of a shape: the first quoted text behind the values (replacing the name held before).
void ReadShapeName(int& pos, std::string_view line, ToolRecord& rec) {
    rec.name = ReadQuotedText(pos, line);
}

// Starts a shape: the kind and the values that the shape keywords do not list become 0.
void ClearShapeExtras(ToolRecord& rec) {
    rec.baseAngle = rec.tipDiameter = rec.sideAngle = rec.topDiameter = rec.tipWidth = 0.0f;
}

void ReadCutter(int& pos, std::string_view line, ToolRecord& rec) {
    ClearShapeExtras(rec);
    const float D = ReadFloatField(pos, line);
    const float r = ReadFloatAfterComma(pos, line);
    const float e = ReadFloatAfterComma(pos, line);
    const float f = ReadFloatAfterComma(pos, line);
    const float alpha = ReadFloatAfterComma(pos, line);
    const float tip = alpha > 0.0f ? ReadFloatAfterSemicolon(pos, line) : 0.0f;
    const float beta = ReadFloatAfterComma(pos, line);
    float top = 0.0f;
    float h = 0.0f;
    if (beta > 0.0f) {
        top = ReadFloatAfterSemicolon(pos, line);
        h = ReadFloatAfterComma(pos, line);
        if (top > 0.0f) ComputeTaperTopDiameter(D, r, alpha, beta, h, top);
    } else {
        h = ReadFloatAfterComma(pos, line);
    }
    rec.diameter = D;
    rec.radius = r;
    rec.valueE = e;
    rec.valueF = f;
    rec.baseAngle = alpha;
    rec.tipDiameter = tip;
    rec.sideAngle = beta;
    rec.topDiameter = top;
    rec.tipWidth = 0.0f;
    rec.cuttingLength = h;
    ReadShapeName(pos, line, rec);

    // The simplest kind that describes the cutter.
    if (D == 2.0f * r && alpha == 0.0f && beta == 0.0f) {
        rec.kind = TOOL_BALL;
    } else if (D > 0.0f && r == 0.0f && alpha == 0.0f && beta == 0.0f) {
        rec.kind = TOOL_FLAT;
    } else if (D > 0.0f && r > 0.0f && alpha == 0.0f && beta == 0.0f) {
        rec.kind = TOOL_BULL;
    } else if (r > 0.0f && r == f && e == 0.0f && alpha == 0.0f && beta > 0.0f) {
        const double b = beta * kDegree;
        const double d = 2.0 * r * (std::cos(b) + std::sin(b) * std::tan(b) - std::tan(b));
        rec.kind = std::fabs(D - d) < 1e-5 ? TOOL_TAPERBALL : TOOL_GENERAL;
    } else {
        rec.kind = TOOL_GENERAL;
    }
}

// Reads the LIMIT or LIMITS values from pos into the entry's limit record.
void ReadLimits(int& pos, std::string_view line, float D, ToolLimitRecord& lim) {
    auto percentFollows = [&](int at) {
        return line.find('%', static_cast<std::size_t>(std::max(at, 0))) != std::string_view::npos;
    };
    auto textFrom = [&](int at) {
        return at < static_cast<int>(line.size()) ? line.substr(static_cast<std::size_t>(std::max(at, 0)))
                                                  : std::string_view();
    };
    float first = ReadFloatField(pos, line);
    const bool hasComma =
        line.find(',', static_cast<std::size_t>(std::max(pos, 0))) != std::string_view::npos;
    if (!hasComma) {
        if (percentFollows(pos)) PercentOfToolArea(first, D);
        lim.limits.fill(first);
        return;
    }
    if (HasPercentBeforeComma(textFrom(pos))) PercentOfToolArea(first, D);
    lim.limits[0] = first;
    for (int i = 1; i < 4; ++i) {
        float v = ReadFloatAfterComma(pos, line);
        const bool percent = i < 3 ? HasPercentBeforeComma(textFrom(pos)) != 0 : percentFollows(pos);
        if (percent) PercentOfToolArea(v, D);
        lim.limits[i] = v;
    }
}

void ReadFeedTable(int& pos, std::string_view line, int kind, FeedOptTable& table) {
    table.present[kind] = 1;
    table.feeds[kind][0] = ReadFloatField(pos, line);
    int pairs = 0;
    while (pairs < kFeedPairs) {
        const float load = ReadFloatAfterComma(pos, line);
        if (load == 0.0f) break;
        table.loads[kind][pairs] = load;
        const float feed = ReadFloatAfterComma(pos, line);
        if (feed == 0.0f) break;
        table.feeds[kind][pairs + 1] = feed;
        ++pairs;
    }
    table.count[kind] = pairs;
}

// The text from pos to the end of the line without its line feed: a file name.
std::string RestOfLine(std::string_view line, int pos) {
    if (pos < 0) pos = 0;
    if (static_cast<std::size_t>(pos) >= line.size()) return {};
    std::string_view rest = line.substr(static_cast<std::size_t>(pos));
    if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
    return std::string(rest);
}

// Handles the keyword at pos for entry n. Returns 1 when a keyword matched, 0 when none did, -1
// when the keyword ends the handling of the line.
int HandleEntryKeyword(int n, int& pos, std::string_view line) {
    ToolRecord& rec = g_toolRecords[n];
    ToolLengthRecord& len = g_toolLengths[n];
    ArborRecord& arbor = g_toolArbors[n];
    const int start = pos;
    auto at = [&](std::string_view kw) { return MatchKeyword(line, start, kw); };

    if (at("CUTTER")) {
        pos = start + 6;
        ReadCutter(pos, line, rec);
    } else if (at("BALL")) {
        pos = start + 4;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_BALL;
        rec.radius = rec.valueF = rec.diameter / 2.0f;
        rec.valueE = 0.0f;
    } else if (at("FLAT")) {
        pos = start + 4;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = rec.name && StartsWithNoCase(*rec.name, "KEGAKI") ? TOOL_KEGAKI : TOOL_FLAT;
        rec.radius = rec.valueE = rec.valueF = 0.0f;
    } else if (at("BULL")) {
        pos = start + 4;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.radius = ReadFloatAfterComma(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        if (rec.radius > 0.0f) {
            rec.kind = TOOL_BULL;
            rec.valueE = rec.diameter / 2.0f - rec.radius;
            rec.valueF = rec.radius;
        } else if (rec.radius == 0.0f) {
            rec.kind = TOOL_FLAT;
            rec.valueE = rec.valueF = 0.0f;
        } else {
            rec.kind = TOOL_GENERAL;
            rec.valueE = 0.0f;
            rec.valueF = -rec.radius;
        }
    } else if (at("KEGAKI")) {
        pos = start + 6;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_KEGAKI;
        rec.radius = rec.valueE = rec.valueF = 0.0f;
    } else if (at("TAPERBALL")) {
        pos = start + 9;
        ClearShapeExtras(rec);
        rec.radius = ReadFloatField(pos, line);
        rec.sideAngle = ReadFloatAfterComma(pos, line);
        rec.topDiameter = ReadFloatAfterSemicolon(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_TAPERBALL;
        rec.valueE = rec.valueF = 0.0f;
        rec.diameter = TaperBallDiameter(rec.radius, rec.sideAngle);
        if (rec.topDiameter > 0.0f) {
            ComputeTaperTopDiameter(rec.diameter, rec.radius, 0.0f, rec.sideAngle, rec.cuttingLength,
                                    rec.topDiameter);
        }
    } else if (at("VERTICAL")) {
        pos = start + 8;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.tipWidth = ReadFloatAfterComma(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_VERTICAL;
        rec.radius = rec.valueE = rec.valueF = 0.0f;
    } else if (at("OVALR")) {
        pos = start + 5;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.valueF = ReadFloatAfterComma(pos, line);
        rec.valueE = ReadFloatAfterComma(pos, line);
        rec.radius = ReadFloatAfterComma(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_OVAL;
    } else if (at("OVAL")) {
        pos = start + 4;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.valueF = ReadFloatAfterComma(pos, line);
        rec.valueE = ReadFloatAfterComma(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_OVAL;
        rec.radius = 0.0f;
    } else if (at("T-THROW")) {
        pos = start + 7;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.cuttingLength = ReadFloatAfterComma(pos, line);
        rec.radius = ReadFloatAfterComma(pos, line);
        ReadFloatAfterComma(pos, line);  // two values of the holder's neck that the profile does not use
        ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        if (rec.radius > rec.cuttingLength) rec.cuttingLength = rec.radius;
        rec.valueE = rec.diameter / 2.0f - rec.radius;
        rec.valueF = rec.radius;
        if (rec.radius == 0.0f) {
            rec.kind = TOOL_FLAT;
        } else if (rec.diameter == 2.0f * rec.radius) {
            rec.kind = TOOL_BALL;
        } else {
            rec.kind = TOOL_BULL;
        }
    } else if (at("RADIUS")) {
        pos = start + 6;
        ClearShapeExtras(rec);
        rec.diameter = ReadFloatField(pos, line);
        rec.radius = ReadFloatAfterComma(pos, line);
        rec.valueF = ReadFloatAfterComma(pos, line);
        ReadShapeName(pos, line, rec);
        rec.kind = TOOL_RADIUS;
        rec.valueE = static_cast<float>(RadiusMillInset(rec.diameter, rec.radius, rec.valueF));
        rec.cuttingLength = rec.radius;
    } else if (at("LENGTH2")) {
        pos = start + 7;
        if (rec.kind != TOOL_KEGAKI) len.form = LENGTH_TWO;
        len.length = ReadFloatField(pos, line);
        len.neckStart = ReadFloatAfterComma(pos, line);
        len.neckRise = ReadFloatAfterComma(pos, line);
        len.shankDiameter = ReadFloatAfterComma(pos, line);
    } else if (at("LENGTH3")) {
        pos = start + 7;
        if (rec.kind != TOOL_KEGAKI) len.form = LENGTH_THREE;
        len.length = ReadFloatField(pos, line);
        len.neckStart = ReadFloatAfterComma(pos, line);
        len.neckRise = ReadFloatAfterComma(pos, line);
        len.taperAngle = ReadFloatAfterComma(pos, line);
        len.neckAngle = ReadFloatAfterComma(pos, line);
        len.shankDiameter = ReadFloatAfterComma(pos, line);
    } else if (at("LENGTH")) {
        pos = start + 6;
        if (rec.kind != TOOL_KEGAKI) len.form = LENGTH_ONE;
        len.length = ReadFloatField(pos, line);
    } else if (at("ARBOR3") || at("ARBOR2") || at("ARBOR")) {
        const int form = at("ARBOR3")   ? ARBOR_FORM_ARBOR3
                         : at("ARBOR2") ? ARBOR_FORM_ARBOR2
                                        : ARBOR_FORM_ARBOR;
        pos = start + (form == ARBOR_FORM_ARBOR ? 6 : 7);
        if (rec.kind != TOOL_KEGAKI) arbor.present = 1;
        ReadArborForm(form, pos, line, arbor);
    } else if (at("ATL")) {
        pos = start + 3;
        SkipFieldSeparators(pos, line);
        std::string path = RestOfLine(line, pos);
        ReadArborFile(path, arbor);
        return -1;
    } else if (at("SHIFT")) {
        pos = start + 6;
        g_toolShifts[n] = ReadFloatField(pos, line);
    } else if (at("PEN")) {
        pos = start + 4;
        g_toolPenNumbers[n] = std::clamp(TruncateToInt(ReadFloatField(pos, line)), 0, 7);
    } else if (at("LIMITS") || at("LIMIT")) {
        const bool rate = at("LIMITS");
        pos = start + (rate ? 6 : 5);
        const bool log = pos < static_cast<int>(line.size()) && (line[pos] == 'P' || line[pos] == 'p');
        ToolLimitRecord& lim = g_toolLimits[n];
        lim.kind =
            rate ? (log ? LIMIT_RATE_LOG : LIMIT_VOLUME_RATE) : (log ? LIMIT_VOLUME_LOG : LIMIT_VOLUME);
        pos += log ? 2 : 1;
        ReadLimits(pos, line, rec.diameter, lim);
    } else if (at("OPT-F")) {
        const std::size_t sel = static_cast<std::size_t>(start) + 6;
        const char c = sel < line.size() ? line[sel] : '\0';
        const int kind = (c == 'D' || c == 'd')   ? 3
                         : (c == 'U' || c == 'u') ? 2
                         : (c == 'V' || c == 'v') ? 1
                                                  : 0;
        pos = start + 6;
        ReadFeedTable(pos, line, kind, g_toolFeedTables[n]);
    } else if (at("NAME=")) {
        return -1;
    } else {
        return 0;
    }
    return 1;
}

// Searches a line for entry keywords from column pos on, several per line.
void SearchEntryKeywords(int n, int pos, std::string_view line) {
    const int size = static_cast<int>(line.size());
    while (pos < size) {
        SkipBlanksAndEquals(pos, line);
        const int before = pos;
        const int r = HandleEntryKeyword(n, pos, line);
        if (r < 0) return;
        if (r == 0 || pos <= before) pos = before + 1;
        if (pos >= size) return;
        const std::size_t next = line.find_first_of(kKeywordLetters, static_cast<std::size_t>(pos));
        if (next == std::string_view::npos || next + 1 == line.size()) return;
        pos = static_cast<int>(next);
    }
}

// The default holder, from the lines before the first MAGAZINE line. Returns true when the line
// was one.
bool ReadDefaultHolderLine(std::string_view line) {
    if (MatchKeyword(line, 0, "ATL")) {
        int pos = 3;
        SkipFieldSeparators(pos, line);
        g_defFiles.atlPath = RestOfLine(line, pos);
        ReadArborFile(g_defFiles.atlPath, g_defaultArbor);
        return true;
    }
    int pos = 0;
    const int form = MatchArborKeyword(line, pos);
    if (form < 0) return false;
    g_defaultArbor.present = 1;
    ReadArborForm(form, pos, line, g_defaultArbor);
    return true;
}

// Sets the current and shown tool when n indexes the tables; other numbers are ignored.
void SetInitialTool(int n) {
    if (!IsToolNumber(n)) return;
    g_currentToolNo = n;
    g_shownTool = n;
}

}  // namespace

void ReadToolFile() {
    if (LastToolNumber() < 0 && AllocToolTables() == 0) return;
    const int last = LastToolNumber();
    if (last < 0) return;

    // 1. Every entry starts empty. Entries 1 and up come only from the file and are cleared whole;
    //    entry 0 holds plug-in data and loses only what the file reading owns.
    for (int n = 0; n <= last; ++n) {
        if (n == 0) {
            g_toolRecords[0].used = 0;
            g_toolRecords[0].name.reset();
            g_toolLengths[0].form = LENGTH_NONE;
            g_toolArbors[0].present = 0;
            g_toolArbors[0].count = 0;
            g_toolArbors[0].diameters.fill(0.0f);
            g_toolArbors[0].lengths.fill(0.0f);
            g_toolLimits[0] = ToolLimitRecord{};
        } else {
            g_toolRecords[n] = ToolRecord{};
            g_toolLengths[n] = ToolLengthRecord{};
            g_toolArbors[n] = ArborRecord{};
            g_toolFeedTables[n] = FeedOptTable{};
            g_toolLimits[n] = ToolLimitRecord{};
            g_toolShifts[n] = 0.0f;
            g_toolPenNumbers[n] = 0;
        }
    }

    // 2.
    if (g_toolFileHooks.resetContactTool != nullptr) g_toolFileHooks.resetContactTool();
    g_defFiles.atlLoaded = 0;
    g_shownTool = 1;
    g_currentToolNo = 1;
    g_lastMagazine = 11;

    // 3.
    TakeDefinitionFileTime(g_defFiles.ttlPath, g_defFiles.ttlTime);
    std::vector<std::string> lines;
    if (!ReadDefinitionLines(g_defFiles.ttlPath, lines)) {
        g_defFiles.ttlLoaded = -1;
        return;
    }
    g_defFiles.ttlLoaded = 1;
    g_defaultArbor.present = 0;

    // 4.
    int entry = -1;  // the tool number of the last MAGAZINE line, -1 before the first
    const int maxMagazine = std::min(g_maxMagazine, last);
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (line[0] == 'I') {
            int pos = 1;
            SetInitialTool(TruncateToInt(ReadFloatField(pos, line)));
            continue;
        }
        if (line[0] == '#') continue;
        if (entry < 0 && ReadDefaultHolderLine(line)) continue;
        if (MatchKeyword(line, 0, "MAGAZINE")) {
            const int n = ReadIntegerAt(line, 8);
            // A number the tables cannot hold ends the file: what was read stays and is finished
            // below like a complete file.
            if (n < 1 || n > maxMagazine) break;
            entry = n;
            g_lastMagazine = std::max(g_lastMagazine, n);
            g_toolRecords[n].used = 1;
            g_toolLengths[n].form = LENGTH_NONE;
            if (g_defaultArbor.present) {
                g_toolArbors[n] = g_defaultArbor;
            } else {
                g_toolArbors[n].present = 0;
            }
            g_toolShifts[n] = 0.0f;
            g_toolPenNumbers[n] = 0;
            g_toolFeedTables[n].present.fill(0);
            SearchEntryKeywords(n, 10, line);
            continue;
        }
        if (entry > 0) SearchEntryKeywords(entry, 0, line);
    }

    // 5. A scribing tool has no length form, and a tool without a length form has no holder.
    for (int n = 0; n <= last; ++n) {
        if (g_toolRecords[n].kind == TOOL_KEGAKI) g_toolLengths[n].form = LENGTH_NONE;
        if (g_toolLengths[n].form == LENGTH_NONE) g_toolArbors[n].present = 0;
    }

    // 6.
    if (!g_noDisplay && g_serviceHooks.allocToolOutline != nullptr) g_serviceHooks.allocToolOutline();

    // 7. The SHIFT is raised to the chosen base point of each defined tool.
    for (int n = 0; n <= last; ++n) {
        if (g_toolRecords[n].used == 0) continue;
        switch (g_toolBasePoint) {
            case TOOL_BASE_BALL_CENTER:
                if (g_toolRecords[n].kind == TOOL_BALL || g_toolRecords[n].kind == TOOL_TAPERBALL)
                    g_toolShifts[n] += g_toolRecords[n].radius;
                break;
            case TOOL_BASE_F_CENTER:
                SelectCurrentTool(n, 1, 0.0);
                g_toolShifts[n] += static_cast<float>(g_toolEnvelope.cornerCentreHeight);
                break;
            case TOOL_BASE_LENGTH_TOP:
                g_toolShifts[n] += g_toolLengths[n].length;
                break;
            case TOOL_BASE_ARBOR_TOP:
                SelectCurrentTool(n, 1, 0.0);
                g_toolShifts[n] += static_cast<float>(g_toolEnvelope.holderTopHeight);
                break;
            default:
                break;
        }
    }

    // 8.
    if (g_initialToolArg > 0) SetInitialTool(g_initialToolArg);

    // 9.
    SelectCurrentTool(g_currentToolNo, 1, 0.0);
    SelectCurrentTool(g_currentToolNo, 0, g_pitch);

    // 10.
    g_toolView = 0;
    g_pluginToolFromFile = 0;
}

}  // namespace kx
