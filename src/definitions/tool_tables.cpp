#include "definitions/tool_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "definitions/arbor_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/tool_settings.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/text_helpers.h"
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
    g_refusedTools.clear();
    g_holdToolRefusals = 0;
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

// The records of the entry whose keywords are being read.
struct ToolEntry {
    ToolRecord& rec;
    ToolLengthRecord& len;
    ArborRecord& arbor;
    FeedOptTable& feeds;
    ToolLimitRecord& limits;
    float& shift;
    int& pen;
};

// What the keyword search does once a keyword's values are read.
enum class AfterKeyword { searchOn, endLine };

// Reads a keyword's values from pos, which already stands behind the keyword, into the entry.
using KeywordReader = AfterKeyword (*)(ToolEntry& e, int& pos, std::string_view line);

// A value that is read (so that the column moves past it) and dropped.
constexpr float ToolRecord::*kDropped = nullptr;

// Reads one value per field in turn, the first from the next number and each further one from
// behind the next comma.
template <auto... Fields, class Record>
void ReadValueList(int& pos, std::string_view line, Record& record) {
    bool first = true;
    auto store = [&](float Record::*field) {
        const float v = first ? ReadFloatField(pos, line) : ReadFloatAfterComma(pos, line);
        first = false;
        if (field != nullptr) record.*field = v;
    };
    (store(Fields), ...);
}

// The name of a shape: the first quoted text behind the values (replacing the name held before).
void ReadShapeName(int& pos, std::string_view line, ToolRecord& rec) {
    rec.name = ReadQuotedText(pos, line);
}

// Starts a shape: the kind and the values that the shape keywords do not list become 0.
void ClearShapeExtras(ToolRecord& rec) {
    rec.baseAngle = rec.tipDiameter = rec.sideAngle = rec.topDiameter = rec.tipWidth = 0.0f;
}

// A shape keyword whose values form a plain list: the values, the name, then the kind and the
// shape values that follow from what was read.
template <void (*Finish)(ToolRecord&), auto... Fields>
AfterKeyword ReadShape(ToolEntry& e, int& pos, std::string_view line) {
    ClearShapeExtras(e.rec);
    ReadValueList<Fields...>(pos, line, e.rec);
    ReadShapeName(pos, line, e.rec);
    Finish(e.rec);
    return AfterKeyword::searchOn;
}

void FinishBall(ToolRecord& rec) {
    rec.kind = TOOL_BALL;
    rec.radius = rec.valueF = rec.diameter / 2.0f;
    rec.valueE = 0.0f;
}

void FinishFlat(ToolRecord& rec) {
    // A flat tool named KEGAKI is a scribing tool.
    rec.kind = rec.name && StartsWithNoCase(*rec.name, "KEGAKI") ? TOOL_KEGAKI : TOOL_FLAT;
    rec.radius = rec.valueE = rec.valueF = 0.0f;
}

void FinishBull(ToolRecord& rec) {
    if (rec.radius > 0.0f) {
        rec.kind = TOOL_BULL;
        rec.valueE = rec.diameter / 2.0f - rec.radius;
        rec.valueF = rec.radius;
    } else if (rec.radius == 0.0f) {
        rec.kind = TOOL_FLAT;
        rec.valueE = rec.valueF = 0.0f;
    } else {
        // A negative radius is a concave corner whose centre stands -r above the tip.
        rec.kind = TOOL_GENERAL;
        rec.valueE = 0.0f;
        rec.valueF = -rec.radius;
    }
}

void FinishKegaki(ToolRecord& rec) {
    rec.kind = TOOL_KEGAKI;
    rec.radius = rec.valueE = rec.valueF = 0.0f;
}

void FinishVertical(ToolRecord& rec) {
    rec.kind = TOOL_VERTICAL;
    rec.radius = rec.valueE = rec.valueF = 0.0f;
}

void FinishOvalR(ToolRecord& rec) {
    rec.kind = TOOL_OVAL;
}

void FinishOval(ToolRecord& rec) {
    rec.kind = TOOL_OVAL;
    rec.radius = 0.0f;
}

void FinishTThrow(ToolRecord& rec) {
    // The corner must fit in the flute.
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
}

void FinishRadius(ToolRecord& rec) {
    rec.kind = TOOL_RADIUS;
    rec.valueE = static_cast<float>(RadiusMillInset(rec.diameter, rec.radius, rec.valueF));
    rec.cuttingLength = rec.radius;
}

AfterKeyword ReadCutter(ToolEntry& entry, int& pos, std::string_view line) {
    ToolRecord& rec = entry.rec;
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
    return AfterKeyword::searchOn;
}

AfterKeyword ReadTaperBall(ToolEntry& e, int& pos, std::string_view line) {
    ToolRecord& rec = e.rec;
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
    return AfterKeyword::searchOn;
}

// A length form; a scribing tool keeps none, but its values are still read past.
template <int Form, auto... Fields>
AfterKeyword ReadLength(ToolEntry& e, int& pos, std::string_view line) {
    if (e.rec.kind != TOOL_KEGAKI) e.len.form = Form;
    ReadValueList<Fields...>(pos, line, e.len);
    return AfterKeyword::searchOn;
}

// An inline holder form; a scribing tool has no holder, but the values are still read past.
template <int Form>
AfterKeyword ReadArbor(ToolEntry& e, int& pos, std::string_view line) {
    if (e.rec.kind != TOOL_KEGAKI) e.arbor.present = 1;
    ReadArborForm(Form, pos, line, e.arbor);
    return AfterKeyword::searchOn;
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

// LIMIT or LIMITS; a P right behind the keyword makes the limit a logged one and is passed over.
template <int Kind, int LoggedKind>
AfterKeyword ReadLimit(ToolEntry& e, int& pos, std::string_view line) {
    const bool logged = pos < static_cast<int>(line.size()) && (line[pos] == 'P' || line[pos] == 'p');
    e.limits.kind = logged ? LoggedKind : Kind;
    pos += logged ? 2 : 1;
    ReadLimits(pos, line, e.rec.diameter, e.limits);
    return AfterKeyword::searchOn;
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

// OPT-F: the character the column moved to, the second behind the keyword, names the cut kind.
AfterKeyword ReadFeedKeyword(ToolEntry& e, int& pos, std::string_view line) {
    const char c = pos < static_cast<int>(line.size()) ? line[pos] : '\0';
    const int kind = (c == 'D' || c == 'd') ? 3 : (c == 'U' || c == 'u') ? 2 : (c == 'V' || c == 'v') ? 1 : 0;
    ReadFeedTable(pos, line, kind, e.feeds);
    return AfterKeyword::searchOn;
}

// The text from pos to the end of the line without its line feed: a file name.
std::string RestOfLine(std::string_view line, int pos) {
    if (pos < 0) pos = 0;
    if (static_cast<std::size_t>(pos) >= line.size()) return {};
    std::string_view rest = line.substr(static_cast<std::size_t>(pos));
    if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
    return std::string(rest);
}

// ATL: the entry's own arbor file, named by the rest of the line.
AfterKeyword ReadEntryArborFile(ToolEntry& e, int& pos, std::string_view line) {
    SkipFieldSeparators(pos, line);
    std::string path = RestOfLine(line, pos);
    ReadArborFile(path, e.arbor);
    return AfterKeyword::endLine;
}

AfterKeyword ReadShift(ToolEntry& e, int& pos, std::string_view line) {
    e.shift = ReadFloatField(pos, line);
    return AfterKeyword::searchOn;
}

AfterKeyword ReadPen(ToolEntry& e, int& pos, std::string_view line) {
    e.pen = std::clamp(TruncateToInt(ReadFloatField(pos, line)), 0, 7);
    return AfterKeyword::searchOn;
}

AfterKeyword EndLine(ToolEntry&, int&, std::string_view) {
    return AfterKeyword::endLine;
}

struct EntryKeyword {
    std::string_view word;
    int columnMove;  // how far the column moves from the keyword's start before the values are read
    KeywordReader read;
};

// The entry keywords in the order they are compared. Matching is a case-insensitive prefix test,
// so a keyword stands before every shorter one that is its prefix (OVALR before OVAL, LENGTH2 and
// LENGTH3 before LENGTH, ARBOR3 and ARBOR2 before ARBOR, LIMITS before LIMIT).
using Shape = ToolRecord;
using Length = ToolLengthRecord;
constexpr EntryKeyword kEntryKeywords[] = {
    {"CUTTER", 6, ReadCutter},
    {"BALL", 4, ReadShape<FinishBall, &Shape::diameter, &Shape::cuttingLength>},
    {"FLAT", 4, ReadShape<FinishFlat, &Shape::diameter, &Shape::cuttingLength>},
    {"BULL", 4, ReadShape<FinishBull, &Shape::diameter, &Shape::radius, &Shape::cuttingLength>},
    {"KEGAKI", 6, ReadShape<FinishKegaki, &Shape::diameter, &Shape::cuttingLength>},
    {"TAPERBALL", 9, ReadTaperBall},
    {"VERTICAL", 8, ReadShape<FinishVertical, &Shape::diameter, &Shape::tipWidth, &Shape::cuttingLength>},
    {"OVALR", 5,
     ReadShape<FinishOvalR, &Shape::diameter, &Shape::valueF, &Shape::valueE, &Shape::radius,
               &Shape::cuttingLength>},
    {"OVAL", 4,
     ReadShape<FinishOval, &Shape::diameter, &Shape::valueF, &Shape::valueE, &Shape::cuttingLength>},
    // The last two values describe the holder's neck, which the profile does not use.
    {"T-THROW", 7,
     ReadShape<FinishTThrow, &Shape::diameter, &Shape::cuttingLength, &Shape::radius, kDropped, kDropped>},
    {"RADIUS", 6, ReadShape<FinishRadius, &Shape::diameter, &Shape::radius, &Shape::valueF>},
    {"LENGTH2", 7,
     ReadLength<LENGTH_TWO, &Length::length, &Length::neckStart, &Length::neckRise, &Length::shankDiameter>},
    {"LENGTH3", 7,
     ReadLength<LENGTH_THREE, &Length::length, &Length::neckStart, &Length::neckRise, &Length::taperAngle,
                &Length::neckAngle, &Length::shankDiameter>},
    {"LENGTH", 6, ReadLength<LENGTH_ONE, &Length::length>},
    {"ARBOR3", 7, ReadArbor<ARBOR_FORM_ARBOR3>},
    {"ARBOR2", 7, ReadArbor<ARBOR_FORM_ARBOR2>},
    {"ARBOR", 6, ReadArbor<ARBOR_FORM_ARBOR>},
    {"ATL", 3, ReadEntryArborFile},
    {"SHIFT", 6, ReadShift},
    {"PEN", 4, ReadPen},
    {"LIMITS", 6, ReadLimit<LIMIT_VOLUME_RATE, LIMIT_RATE_LOG>},
    {"LIMIT", 5, ReadLimit<LIMIT_VOLUME, LIMIT_VOLUME_LOG>},
    {"OPT-F", 6, ReadFeedKeyword},
    {"NAME=", 5, EndLine},
};

// Handles the keyword at pos for the entry. Returns 1 when a keyword matched, 0 when none did, -1
// when the keyword ends the handling of the line.
int HandleEntryKeyword(ToolEntry& entry, int& pos, std::string_view line) {
    const int start = pos;
    for (const EntryKeyword& kw : kEntryKeywords) {
        if (!MatchKeyword(line, start, kw.word)) continue;
        pos = start + kw.columnMove;
        return kw.read(entry, pos, line) == AfterKeyword::endLine ? -1 : 1;
    }
    return 0;
}

// Searches a line for entry keywords from column pos on, several per line.
void SearchEntryKeywords(int n, int pos, std::string_view line) {
    const auto i = static_cast<std::size_t>(n);
    ToolEntry entry{g_toolRecords[i], g_toolLengths[i], g_toolArbors[i],    g_toolFeedTables[i],
                    g_toolLimits[i],  g_toolShifts[i],  g_toolPenNumbers[i]};
    const int size = static_cast<int>(line.size());
    while (pos < size) {
        SkipBlanksAndEquals(pos, line);
        const int before = pos;
        const int r = HandleEntryKeyword(entry, pos, line);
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

namespace {

// A tool whose size is negative or not a number would cut where no tool can reach (a negative
// length puts the tip above the holder): its entry is left undefined, with a log line naming the
// file line. The corner radius alone may be negative (the concave corner of a general cutter).
void RefuseImpossibleTools(const std::vector<int>& entryLine) {
    g_refusedTools.clear();
    for (std::size_t n = 1; n < entryLine.size(); ++n) {
        const ToolRecord& t = g_toolRecords[n];
        if (t.used == 0) continue;
        const ToolLengthRecord& l = g_toolLengths[n];
        const float sizes[] = {t.diameter,      t.tipDiameter, t.topDiameter, t.tipWidth,
                               t.cuttingLength, l.length,      l.neckStart,   l.neckRise,
                               l.shankDiameter};
        const float others[] = {t.radius,      t.radius2,   t.valueE,       t.valueF, t.baseAngle,
                                t.sideAngle,   t.extra,     t.extra2,       l.taperAngle,
                                l.neckAngle};
        bool bad = false;
        for (float v : sizes) bad = bad || !std::isfinite(v) || v < 0.0f;
        for (float v : others) bad = bad || !std::isfinite(v);
        if (!bad) continue;
        g_toolRecords[n] = ToolRecord{};
        g_toolLengths[n] = ToolLengthRecord{};
        g_toolArbors[n] = ArborRecord{};
        g_refusedTools.push_back(RefusedTool{entryLine[n], static_cast<int>(n)});
    }
    if (!g_holdToolRefusals) LogRefusedTools();
}

}  // namespace

std::vector<RefusedTool> g_refusedTools;
int g_holdToolRefusals = 0;

void LogRefusedTools() {
    for (const RefusedTool& r : g_refusedTools) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d) - ", r.line);
        const std::string line = ResolveDefinitionPath(g_defFiles.ttlPath) + text + Tr("Tool ", "工具 ") +
                                 std::to_string(r.tool) +
                                 Tr(" has a negative or invalid size: it is not defined.",
                                    " の寸法が負または不正です（未定義とします）");
        WriteLogLine(line.c_str());
    }
    g_refusedTools.clear();
}

void ReadToolFile() {
    if (LastToolNumber() < 0 && AllocToolTables() == 0) return;
    const int last = LastToolNumber();
    if (last < 0) return;

    // Every entry starts empty. Entries 1 and up come only from the file and are cleared whole;
    // entry 0 holds plug-in data and loses only what the file reading owns.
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

    // The contact record forgets the tool it names, the default holder's file counts as not read,
    // and tool 1 is current unless the file names another.
    ForgetContactTool();
    g_defFiles.atlLoaded = 0;
    g_shownTool = 1;
    g_currentToolNo = 1;
    g_lastMagazine = 11;

    TakeDefinitionFileTime(g_defFiles.ttlPath, g_defFiles.ttlTime);
    std::vector<std::string> lines;
    if (!ReadDefinitionLines(g_defFiles.ttlPath, lines)) {
        g_defFiles.ttlLoaded = -1;
        return;
    }
    g_defFiles.ttlLoaded = 1;
    g_defaultArbor.present = 0;

    int entry = -1;  // the tool number of the last MAGAZINE line, -1 before the first
    const int maxMagazine = std::min(g_maxMagazine, last);
    // The file line of each entry's MAGAZINE line, for the refusal of a tool that cannot exist.
    std::vector<int> entryLine(static_cast<std::size_t>(last) + 1, 0);
    int lineNo = 0;
    bool lineEnded = true;
    for (const std::string& line : lines) {
        // A line longer than the buffer comes in pieces: only a piece after a line end starts one.
        if (lineEnded) ++lineNo;
        lineEnded = !line.empty() && line.back() == '\n';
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
            entryLine[static_cast<std::size_t>(n)] = lineNo;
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

    RefuseImpossibleTools(entryLine);

    // A scribing tool has no length form, and a tool without a length form has no holder.
    for (int n = 0; n <= last; ++n) {
        if (g_toolRecords[n].kind == TOOL_KEGAKI) g_toolLengths[n].form = LENGTH_NONE;
        if (g_toolLengths[n].form == LENGTH_NONE) g_toolArbors[n].present = 0;
    }

    if (!g_noDisplay) AllocToolOutline();

    // The SHIFT is raised to the chosen base point of each defined tool.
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

    // A tool named on the command line wins over the file's I line.
    if (g_initialToolArg > 0) SetInitialTool(g_initialToolArg);

    // The picture's tool first, then the envelope for cutting at the work pitch.
    SelectCurrentTool(g_currentToolNo, 1, 0.0);
    SelectCurrentTool(g_currentToolNo, 0, g_workGrid.pitch);

    // The tool display starts over and plug-in tool data no longer stands in for the file.
    g_toolView = 0;
    g_pluginToolFromFile = 0;
}

}  // namespace kx
