/*
 * Carries tool data between plug-in value lists and entry 0 of the tool tables. A query fills a
 * value list from entry 0, calls the plug-in through an entry pointer and, when data came back,
 * decodes the list into the record and then derives the remaining dimensions; that order matters
 * because the derivation goes by the decoded kind. Entry 0 is then selected again as the current
 * tool. The line query keeps its answers in g_ncComResults from one call to the next, while the
 * file query starts with fresh ones. The reader plug-in gives no answer value, so its tool is
 * judged by the kind it returns.
 */
#include "nc/plugin_tools.h"

#include <algorithm>
#include <cmath>

#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"

namespace kx {

int g_keepPluginTool0 = 0;
int g_ncComResults[3] = {0, 0, 0};
PluginToolStaging g_pluginToolStaging;

namespace {

constexpr int kCodeGeneralTip = 1000;       // a general tool with a tip diameter
constexpr int kCodeGeneralTipTop = 1100;    // the same with a top diameter
constexpr int kCodeTopDiameter = 100;       // added to a kind when a top diameter is given
// The comparison is strict: a record of kind 3 with a top diameter of 12 goes out as 103, one with
// a top diameter of 2 as plain 3.
constexpr float kTopDiameterEncoded = 2.0f;  // a top diameter above this goes out as kind + 100

void Set3(double dst[3], const double src[3]) {
    for (int a = 0; a < 3; ++a) dst[a] = src[a];
}

// The values a plug-in sees before it answers: what the record holds now.
PluginToolValues ValuesOfRecord(const ToolRecord& record, float shift, int pen) {
    // The kind goes out unencoded here, and the three pairs and the name stay zero and empty. A
    // plug-in that leaves them untouched therefore hands back a zero radius, side angle and tip
    // width and no name, whatever the record held.
    PluginToolValues v;
    v.kind = record.kind;
    v.diameter = record.diameter;
    v.valueE = record.valueE;
    v.valueF = record.valueF;
    v.baseAngle = record.baseAngle;
    v.cuttingLength = record.cuttingLength;
    v.shift = shift;
    v.pen = pen;
    return v;
}

// Tool 0 and the current tool after a plug-in delivered data: the tables' entry 0 is selected
// again (its footprint follows the work pitch) and the tool display shows it.
void MakePluginToolCurrent() {
    // Works on whatever g_currentToolNo holds, so a delivered tool must have set it to 0 before. A
    // length or holder delivered alone leaves the number as it was.
    SelectCurrentTool(g_currentToolNo, 1, 0.0);
    SelectCurrentTool(g_currentToolNo, 0, g_pitch);
    RepaintToolDisplayWindow();
}

// The three questions to the NC-comment plug-in about one text (a comment line or the path).
// answers[k] of 2 skips that question; each question asked leaves its answer there.
void AskNcComPlugin(const char* text, NcComToolEntry tool, NcComToolLengthEntry length, NcComArborEntry arbor,
                    int answers[3]) {
    // Everything is built in the staging area and copied to the tables only after a positive
    // answer, so an answer of 0 or less leaves entry 0 as it was.
    PluginToolStaging& st = g_pluginToolStaging;
    bool delivered = false;
    if (answers[0] != 2) {
        st.record = g_toolRecords[0];
        st.shift = g_toolShifts[0];
        st.pen = g_toolPenNumbers[0];
        PluginToolValues v = ValuesOfRecord(st.record, st.shift, st.pen);
        int answer = 0;
        tool(text, &v.kind, &v.diameter, v.pairA, &v.valueE, &v.valueF, &v.baseAngle, v.pairB, v.pairC,
             &v.cuttingLength, v.name.data(), &v.shift, &v.pen, &answer);
        // An answer of 2 does both things: being above 0 it delivers this data, and being stored
        // it keeps the question from being put again with the same array.
        answers[0] = answer;
        if (answer > 0) {
            PluginValuesToToolRecord(st.record, v);
            CompleteToolGeometry(st.record);
            st.record.used = 1;
            st.shift = v.shift;
            st.pen = v.pen;
            g_toolRecords[0] = st.record;
            g_toolShifts[0] = st.shift;
            g_toolPenNumbers[0] = st.pen;
            g_pluginToolActive = 1;
            g_shownTool = g_currentToolNo = 0;
            delivered = true;
        }
    }
    // Length and holder are asked about independently of the tool answer, and a plug-in without
    // one of these entries skips just that question.
    if (length != nullptr && answers[1] != 2) {
        st.length = g_toolLengths[0];
        PluginLengthValues v;
        LengthRecordToPluginValues(st.length, v);
        int answer = 0;
        length(text, &v.form, &v.length, &v.neckStart, &v.neckRise, v.extra, &answer);
        answers[1] = answer;
        if (answer > 0) {
            PluginValuesToLengthRecord(st.length, v);
            g_toolLengths[0] = st.length;
            delivered = true;
        }
    }
    if (arbor != nullptr && answers[2] != 2) {
        st.holder = g_toolArbors[0];
        // The plug-in writes straight into the staged holder, without a value list between, which
        // is why the staged copy must be refreshed from the table first.
        ArborRecord& h = st.holder;
        int answer = 0;
        arbor(text, &h.present, &h.form, &h.count, h.diameters.data(), h.lengths.data(), h.stageFlags.data(), &answer);
        answers[2] = answer;
        if (answer > 0) {
            g_toolArbors[0] = st.holder;
            delivered = true;
        }
    }
    // A length or holder that arrives while no plug-in tool is active is stored in entry 0, but
    // the current tool is not selected again.
    if (g_pluginToolActive != 0 && delivered) MakePluginToolCurrent();
}

}  // namespace

void PluginValuesToToolRecord(ToolRecord& record, const PluginToolValues& v) {
    record.diameter = v.diameter;
    record.valueE = v.valueE;
    record.valueF = v.valueF;
    record.baseAngle = v.baseAngle;
    record.cuttingLength = v.cuttingLength;
    // The name ends at the first zero character; one that fills all 256 places without a
    // terminator is taken whole instead of being read past the array.
    const auto end = std::find(v.name.begin(), v.name.end(), '\0');
    if (end == v.name.begin())
        record.name.reset();
    else
        record.name = std::string(v.name.begin(), end);
    record.radius = v.pairA[0];
    record.sideAngle = v.pairB[0];
    record.tipWidth = v.pairC[0];
    int kind = v.kind;
    // The two codes for general tools are tested first, since the rule for codes above 100 would
    // turn 1100 into kind 1000.
    if (kind == kCodeGeneralTipTop) {
        kind = TOOL_GENERAL;
        record.topDiameter = v.pairB[1];
    } else if (kind == kCodeGeneralTip) {
        kind = TOOL_GENERAL;
        record.topDiameter = 0.0f;
    } else {
        // Other kinds have no tip diameter, so one left from an earlier tool is cleared. A code of
        // 103 then becomes kind 3 with its top diameter from pairB[1].
        record.tipDiameter = 0.0f;
        if (kind > kCodeTopDiameter) {
            record.topDiameter = v.pairB[1];
            kind -= kCodeTopDiameter;
        } else {
            record.topDiameter = 0.0f;
        }
    }
    // The second radius and the two extra values belong to kind 7 alone; clearing them keeps
    // values of an earlier cutter out of the new record.
    if (kind != TOOL_PLUGIN_SEVEN) {
        record.radius2 = record.extra = record.extra2 = 0.0f;
        record.kind = kind;
        return;
    }
    // A cutter given by its corner radius: flat without one, ball when it is half the diameter.
    const float r = record.radius;
    record.radius2 = v.pairA[1];
    record.extra = v.pairC[0];
    record.extra2 = v.pairC[1];
    // The cutting length is raised to at least the corner radius: a length of 1 with a radius of 2
    // becomes 2.
    record.cuttingLength = std::max(record.cuttingLength, r);
    record.valueF = r;
    record.valueE = record.diameter * 0.5f - r;
    // pairC carried the extra values for this kind, so the tip width read from it above is not one
    // and is dropped, as are both angles.
    record.tipWidth = record.sideAngle = record.baseAngle = 0.0f;
    // With a diameter of 10, a radius of 0 gives a flat tool, 5 a ball, and 2 a bull nose with
    // valueE 3 and valueF 2. The ball test is an exact float comparison, so a radius slightly
    // below 5 makes a bull nose. Kind 7 itself is not stored by this function.
    if (r == 0.0f)
        record.kind = TOOL_FLAT;
    else if (record.diameter == 2.0f * r)
        record.kind = TOOL_BALL;
    else
        record.kind = TOOL_BULL;
}

void ToolRecordToPluginValues(const ToolRecord& record, PluginToolValues& v) {
    // Name, shift and pen are not written here; the caller's list keeps what it had in them.
    v.kind = record.kind + (record.topDiameter > kTopDiameterEncoded ? kCodeTopDiameter : 0);
    v.diameter = record.diameter;
    v.valueE = record.valueE;
    v.valueF = record.valueF;
    v.baseAngle = record.baseAngle;
    v.cuttingLength = record.cuttingLength;
    v.pairA[0] = record.radius;
    v.pairA[1] = 0.0f;
    v.pairB[0] = record.sideAngle;
    // The encoded kind says a top diameter is given; it travels where a plug-in reads it back.
    v.pairB[1] = v.kind > kCodeTopDiameter ? record.topDiameter : 0.0f;
    v.pairC[0] = record.tipWidth;
    v.pairC[1] = 0.0f;
    // Kind 7 uses the second place of pair A, and its extra values replace the tip width in pair
    // C, matching how PluginValuesToToolRecord reads them.
    if (record.kind == TOOL_PLUGIN_SEVEN) {
        v.pairA[1] = record.radius2;
        v.pairC[0] = record.extra;
        v.pairC[1] = record.extra2;
    }
}

void PluginValuesToLengthRecord(ToolLengthRecord& record, const PluginLengthValues& v) {
    record.form = v.form;
    record.length = v.length;
    record.neckStart = v.neckStart;
    record.neckRise = v.neckRise;
    record.shankDiameter = v.extra[0];
    // For the other forms the two angles are not touched, so the record keeps those it had before.
    if (v.form == LENGTH_THREE) {
        record.taperAngle = v.extra[1];
        record.neckAngle = v.extra[2];
    }
}

void LengthRecordToPluginValues(const ToolLengthRecord& record, PluginLengthValues& v) {
    v.form = record.form;
    v.length = record.length;
    v.neckStart = record.neckStart;
    v.neckRise = record.neckRise;
    v.extra[0] = record.shankDiameter;
    v.extra[1] = record.form == LENGTH_THREE ? record.taperAngle : 0.0f;
    v.extra[2] = record.form == LENGTH_THREE ? record.neckAngle : 0.0f;
}

void CompleteToolGeometry(ToolRecord& t) {
    switch (t.kind) {
        case TOOL_GENERAL:
            if (t.topDiameter > 0.0f)
                ComputeTaperTopDiameter(t.diameter, t.radius, t.baseAngle, t.sideAngle, t.cuttingLength, t.topDiameter);
            break;
        case TOOL_BALL:
            // The diameter decides: a ball of diameter 10 gets radius 5 even if another radius was
            // given.
            t.radius = t.valueF = t.diameter * 0.5f;
            break;
        case TOOL_BULL:
            t.valueE = t.diameter * 0.5f - t.radius;
            t.valueF = t.radius;
            break;
        case TOOL_TAPERBALL:
            // The diameter of a taper ball follows from its radius and side angle and replaces a
            // given one. It has to be set before the top diameter is computed, which takes it as
            // input.
            t.diameter = TaperBallDiameter(t.radius, t.sideAngle);
            t.baseAngle = 0.0f;
            if (t.topDiameter > 0.0f)
                ComputeTaperTopDiameter(t.diameter, t.radius, 0.0f, t.sideAngle, t.cuttingLength, t.topDiameter);
            break;
        case TOOL_RADIUS:
            t.valueE = static_cast<float>(RadiusMillInset(t.diameter, t.radius, t.valueF));
            break;
        default:
            break;
    }
}

void QueryNcComToolsForLine() {
    const NcComPluginEntries& p = g_ncComPlugin;
    // Tool number 0 must be valid, because entry 0 of the tables is then read and written without
    // another test.
    if (g_ncComEnabled == 0 || p.tool == nullptr || !IsToolNumber(0)) return;
    AskNcComPlugin(g_ncLine.c_str(), p.tool, p.toolLength, p.arbor, g_ncComResults);
}

void QueryNcComToolsForFile() {
    const NcComPluginEntries& p = g_ncComPlugin;
    if (g_ncComEnabled == 0 || p.toolFile == nullptr || !IsToolNumber(0)) return;
    // A 2 stored by the line queries does not silence these questions, and the answers here do not
    // change what the line queries ask.
    int answers[3] = {0, 0, 0};
    AskNcComPlugin(g_ncPath.c_str(), p.toolFile, p.toolLengthFile, p.arborFile, answers);
    // Only a delivered tool sets these flags; a length or holder alone does not.
    if (answers[0] > 0) g_keepPluginTool0 = g_pluginToolFromFile = 1;
}

void OpenReadPluginProgram() {
    const ReaderPluginEntries* reader = ActiveReaderPlugin();
    if (reader == nullptr) return;
    // The program is opened before the tool and start point are asked for. Each entry of the
    // reader is optional.
    if (reader->open != nullptr) reader->open(g_ncPath.c_str());
    if (reader->tool != nullptr && IsToolNumber(0)) {
        ToolRecord& t = g_toolRecords[0];
        // The kind is preset, so a plug-in that fills in dimensions but no kind gives a general
        // tool.
        t.kind = TOOL_GENERAL;
        t.name.reset();
        PluginToolValues v = ValuesOfRecord(t, g_toolShifts[0], g_toolPenNumbers[0]);
        reader->tool(&v.kind, &v.diameter, v.pairA, &v.valueE, &v.valueF, &v.baseAngle, v.pairB, v.pairC,
                     &v.cuttingLength, v.name.data(), &v.shift, &v.pen);
        PluginValuesToToolRecord(t, v);
        // A kind below 0 stands for no tool: the entry is not marked used here, and shift, pen,
        // length and holder stay as they were.
        if (t.kind >= 0) {
            CompleteToolGeometry(t);
            t.used = 1;
            // A shift or pen below 0 names none: the current one stays.
            g_toolShifts[0] = v.shift >= 0.0f ? v.shift : g_currentTool.shift;
            g_toolPenNumbers[0] = v.pen;
            g_pluginToolActive = 1;
            g_shownTool = g_currentToolNo = 0;
            // The old length and holder are dropped first, so they cannot stay attached to the new
            // tool when the plug-in has no entries for them.
            g_toolLengths[0] = ToolLengthRecord{};
            g_toolArbors[0].present = 0;
            if (reader->toolLength != nullptr) {
                PluginLengthValues lv;
                LengthRecordToPluginValues(g_toolLengths[0], lv);
                reader->toolLength(&lv.form, &lv.length, &lv.neckStart, &lv.neckRise, lv.extra);
                PluginValuesToLengthRecord(g_toolLengths[0], lv);
                if (reader->arbor != nullptr) {
                    ArborRecord& h = g_toolArbors[0];
                    reader->arbor(&h.present, &h.form, &h.count, h.diameters.data(), h.lengths.data(),
                                  h.stageFlags.data());
                }
            }
        }
    }
    if (g_pluginToolActive != 0) MakePluginToolCurrent();
    if (reader->startPoint != nullptr) {
        // Starting from the present point lets a plug-in set some coordinates and leave the
        // others.
        double start[3] = {g_startPoint[0], g_startPoint[1], g_startPoint[2]};
        reader->startPoint(start);
        // Only a point is taken: a NaN would become the point the tool is put back to.
        if (!std::isfinite(start[0]) || !std::isfinite(start[1]) || !std::isfinite(start[2])) return;
        // All copies of the position are set together, so that none still holds the earlier place
        // when the first move begins.
        Set3(g_startPoint, start);
        Set3(g_runCore.controlPoint, start);
        Set3(g_runCore.prevControlPoint, start);
        Set3(g_move.prev, start);
        Set3(g_move.target, start);
        Set3(g_move.startM, start);
        Set3(g_move.endM, start);
        Set3(g_programmedPoint, start);
    }
}

}  // namespace kx
