/*
 * Turns the number behind each address letter into changes of the global modal state. Each handler
 * in detail starts with the scan column behind its letter and moves it past what it reads. What a
 * word means depends on what was read before it: the G and M code of the block, an open G10, the
 * active cycle and the dialect, so the order of words and of the tests matters. Results that must
 * wait for the block end are left in the BlockScan, and setting its ended flag stops the word
 * loop. A number out of range raises an NC error, and an error already set is not replaced.
 */
#include "nc/address_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "nc/block_interpreter.h"
#include "nc/block_scan.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/prescan.h"
#include "nc/word_readers.h"

namespace kx {

namespace {

using detail::BlockScan;

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Fanuc() {
    return g_dialectCode == DIALECT_FANUC;
}
bool Osp() {
    return g_dialectCode == DIALECT_OSP;
}
bool Heidenhain() {
    return g_dialectCode == DIALECT_HEIDENHAIN;
}
bool CycleActive() {
    return g_cycle.code != CYCLE_NONE;
}
// The HEIDENHAIN cycle parameters stand in the cycle definition block, before the M99 that starts
// the cycle: the pending cycle counts.
bool CycleForParameters() {
    return CycleActive() || (g_dialectCode == DIALECT_HEIDENHAIN && g_cycle.blockCode != CYCLE_NONE);
}

// A negative column becomes a huge index, so a test against line.size() refuses it as well.
std::size_t At(int col) {
    return static_cast<std::size_t>(col);
}

// Geometry plus wear. There is no range test here: callers pass h through CheckedOffsetIndex
// first.
double LengthOffsetOf(int h) {
    return static_cast<double>(g_hLength[At(h)]) + static_cast<double>(g_hLengthWear[At(h)]);
}

// The integer that starts at a position of the line (blanks and a sign may lead).
int IntAt(std::string_view line, int col) {
    int value = 0;
    // Only the local copy of the column moves; the caller's scan position stays where it was.
    ReadIntWord(&col, line, &value);
    return value;
}

// Numbers below 1000 are padded to four digits: 7 gives O0007, 12345 gives O12345.
std::string SubprogramName(int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, n < 1000 ? "O%04d" : "O%d", n);
    return buf;
}

void CallInMemory(int n) {
    const int index = FindInFileSubprogram(n);
    if (index < 0) {
        // A call of a subprogram the program does not hold would run on as if nothing was
        // called; the simulation would differ from the machine without a word.
        if (g_ncError <= 0) {
            g_ncError = NC_ERR_SUBPROGRAM_NOT_FOUND;
            g_ncErrorName = SubprogramName(n);
        }
        return;
    }
    PushInFileSubprogram(index, SubprogramName(n));
}

// A number below 1000 may be spelled two ways, so 7 is tried as O7 and then as O0007. The second
// argument is false only for a first try that has another to follow. With the subprogram stack
// full, nothing is pushed.
void CallFile(int n) {
    char plain[32];
    std::snprintf(plain, sizeof plain, "O%d", n);
    if (g_subStack.level >= SUB_LEVEL_MAX) return;
    const bool fallback = n >= 0 && n < 1000;
    if (PushSubprogramFile(plain, !fallback) == SUB_PUSHED) return;
    if (fallback && g_ncError <= 0) {
        char padded[32];
        std::snprintf(padded, sizeof padded, "O%04d", n);
        PushSubprogramFile(padded, true);
    }
}

// A subprogram number from a P or O word: a program number is positive and has at most eight
// digits.
bool CheckedProgramNumber(const char* what, int n) {
    if (n < 0 || n > 99999999) {
        detail::RaiseNumberRange(what, n);
        return false;
    }
    return true;
}

// The value of an R word in a G10 block goes into the offset memories by the memory type.
void SetOffsetMemory(int p, double value) {
    // The index has no upper test here; it relies on the check made at the P word.
    if (p < 0) return;
    const std::size_t i = At(p);
    auto put = [&](std::array<float, kOffsetMemorySize>& table) {
        // In incremental mode the value is added to the entry: 5.0 with R0.2 becomes 5.2.
        // Otherwise 0.2 replaces it.
        table[i] = static_cast<float>(g_distanceMode == 1 ? table[i] + value : value);
    };
    const int l = g_g10L;
    // The memory type says how far the tables are told apart. Type 1 writes radius and length
    // together, type 2 also separates geometry (L10) from wear, and the others address each of the
    // four tables by its own L number.
    switch (g_offsetMemoryType) {
        case 1:
            put(g_dRadius);
            put(g_hLength);
            break;
        case 2:
            if (l == 10) {
                put(g_dRadius);
                put(g_hLength);
            } else {
                put(g_dRadiusWear);
                put(g_hLengthWear);
            }
            break;
        default:
            if (l == 10)
                put(g_hLength);
            else if (l == 11 || l == 1)
                put(g_hLengthWear);
            else if (l == 12)
                put(g_dRadius);
            else
                put(g_dRadiusWear);
            break;
    }
}

}  // namespace

// Equal lengths are required before the characters are compared, which keeps the index inside both
// texts. With duplicate names the lowest tool number wins.
int FindToolByName(std::string_view name) {
    const int last = LastToolNumber();
    for (int n = 1; n <= last; ++n) {
        const ToolRecord& r = g_toolRecords[At(n)];
        if (r.used == 0 || !r.name || r.name->size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = Upper((*r.name)[i]) == Upper(name[i]);
        if (same) return n;
    }
    return 0;
}

// Maps the parameter digit to a slot whose number also selects how the value is read. The mapping
// depends on the pending cycle, so the G word must have set blockCode before.
void ReadHeidenhainCycleParameter(int* column, std::string_view line) {
    int col = *column;
    // One leading zero is optional: P01 and P1 are the same parameter.
    if (At(col) < line.size() && line[At(col)] == '0') ++col;
    if (At(col) >= line.size()) {
        *column = col;
        return;
    }
    const char digit = line[At(col)];
    ++col;
    // Cycles 73 and 83 have one parameter more, which moves the later ones. P05 then lands in slot
    // 1, where P04 lands for the other cycles; HandleMWord takes the feed from that slot at M99.
    const bool peck = g_cycle.blockCode == 73 || g_cycle.blockCode == 83;
    int slot = 0;
    switch (digit) {
        case '1':
            slot = 4;
            break;
        case '2':
            slot = 3;
            break;
        case '3':
            slot = peck ? 5 : 2;
            break;
        case '4':
            slot = peck ? 2 : 1;
            break;
        case '5':
            slot = peck ? 1 : 0;
            break;
        default:
            break;
    }
    double v = 0.0;
    switch (slot) {
        case 1:
            ReadPlainNumber(&col, line, &v);
            break;
        case 2:
            ReadUnitWord(&col, line, &v);
            break;
        case 3:
            ReadCoordinateWord(&col, line, &v);
            g_cycle.blockHasAxisWord = 1;
            break;
        case 4:
            ReadUnitWordDecimalMode(&col, line, &v);
            break;
        case 5:
            ReadCoordinateWord(&col, line, &v);
            break;
        default:
            break;
    }
    // Slots count from 1 and the array from 0. Slot 0 means an unknown digit: nothing is stored
    // and the column stays behind the digit.
    if (slot > 0) g_cycle.heidenhainParams[slot - 1] = v;
    *column = col;
}

namespace detail {

// Tries the forms T="name" and T=number, then TOOL CALL, then a plain T number. The first two end
// the block; the plain number lets the scan go on.
void HandleToolWord(BlockScan& s, int letterColumn) {
    const std::string_view line = s.line;
    if (g_productSiemens != 0) {
        const int eq = SkipBlanks(line, letterColumn, '=');
        if (eq >= 0) {
            const int quote = SkipBlanks(line, eq, '"');
            if (quote >= 0) {
                const std::size_t close = line.find('"', At(quote + 1));
                // A name without its closing quote runs to the end of the block.
                const std::size_t end = close == std::string_view::npos ? At(s.last) : close;
                g_toolWord = FindToolByName(line.substr(At(quote + 1), end - At(quote + 1)));
                g_nextTool = g_toolWord;
            } else {
                g_toolWord = IntAt(line, eq + 1);
                if (g_toolWord >= 0) g_nextTool = g_toolWord;
            }
            s.ended = true;
            return;
        }
    }
    if (g_productHeidenhain != 0 && At(letterColumn) + 9 <= line.size()) {
        static constexpr char kToolCall[] = "TOOL CALL";
        bool match = true;
        for (int i = 0; i < 9 && match; ++i) match = Upper(line[At(letterColumn + i)]) == kToolCall[i];
        if (match) {
            // One character is skipped behind the nine of TOOL CALL, so in "TOOL CALL 5" the
            // number is read at offset 10. With nothing there the tool is 0.
            g_toolWord = At(letterColumn + 10) < line.size() ? IntAt(line, letterColumn + 10) : 0;
            if (g_toolWord >= 0) g_nextTool = g_toolWord;
            s.ended = true;
            return;
        }
    }
    ReadIntWord(&s.col, line, &g_toolWord);
    // Here the T number holds the tool and, in its last hDigits digits, the length offset number.
    // With hDigits 2, T1203 has divisor 100 and gives tool 12 and H 3.
    if (g_machine.tWordSplit == 4) {
        int divisor = 1;
        // The bound stops the divisor at 1000000000, which still fits a 32-bit int.
        for (int k = 0; k < g_machine.hDigits && divisor <= 100000000; ++k) divisor *= 10;
        if (g_toolWord < 0) {
            RaiseNumberRange("T", g_toolWord);
            return;
        }
        const int tool = g_toolWord / divisor;
        const int h = g_toolWord - tool * divisor;
        g_nextTool = tool;
        if (CheckedOffsetIndex("H", h) < 0) return;
        g_hNumber = h;
        if (h == 0) {
            // Must come before the sign is cleared below, since it asks whether a length offset
            // was in force.
            if (g_lengthCompSign != 0 && g_g49Mode == 1) g_g49Pending = 1;
            g_move.lengthOffset = 0.0;
            g_lengthCompSign = 0;
        } else {
            g_move.lengthOffset = LengthOffsetOf(h);
            // A nonzero H part switches the length offset on by itself; no G43 is needed.
            g_lengthCompSign = 1;
            g_lastLengthOffset = g_move.lengthOffset;
            g_toolWord = tool;
        }
        return;
    }
    if (g_toolWord >= 0) g_nextTool = g_toolWord;
}

// The number stays in g_blockM, where HandlePWord looks for 98 or 198; the M word therefore has to
// stand before the P of its call.
void HandleMWord(BlockScan& s) {
    ReadIntWord(&s.col, s.line, &g_blockM);
    const int m = g_blockM;
    if (g_reportPrescan == PRESCAN_DATA && g_inPreScan != 0 && m >= 0 && m < 200)
        g_preScan.mUsed[At(m)] = true;
    if (Osp() && m >= 52 && m <= 54) {
        // M52 gives mode 1 and M54 gives mode 0, the values G98 and G99 set; M53 gives mode 2.
        g_cycle.returnMode = m == 52 ? 1 : (m == 53 ? 2 : 0);
        return;
    }
    // Starts the cycle that an earlier G word left pending. This branch comes before the
    // subprogram return below, so in this dialect M99 does not return.
    if (Heidenhain() && m == 99) {
        g_cycle.code = g_cycle.blockCode;
        g_cycle.initialLevel = g_move.prev[g_planeAxes[2]];
        // Only the feed of this block changes. g_modalFeed is kept, and the next block starts from
        // it again.
        g_move.feed = g_cycle.heidenhainParams[0];
        g_cycle.repeat = 1;
        g_cycle.blockHasAxisWord = 1;
        g_blockM = 0;
        return;
    }
    if (m == 3) g_move.spindle = 1;
    if (m == 4) g_move.spindle = -1;
    if (m == 5) g_move.spindle = 0;
    // A call by name, as in M98<SUB1>: the number reader has left the column just behind the "<".
    // Without a ">" before the end of the block the word goes on as an ordinary M98.
    if ((m == 98 || m == 198) && Fanuc() && s.col > 0 && At(s.col) <= s.line.size() &&
        s.line[At(s.col - 1)] == '<') {
        const std::size_t close = s.line.find('>', At(s.col));
        if (close != std::string_view::npos && close < At(s.last)) {
            const std::string_view name = s.line.substr(At(s.col), close - At(s.col));
            if (g_subStack.level < SUB_LEVEL_MAX && !name.empty() && IsLetter(name[0]))
                PushSubprogramFile(name, true);
            s.ended = true;
            return;
        }
    }
    if ((m == 2 || m == 30) && g_inFileSubMode != 0) {
        // While g_cycleSeq still holds entries, the end is only marked as pending.
        g_ncEndState = g_cycleSeq.count != 0 ? NC_END_PENDING : NC_END;
        s.ended = true;
        return;
    }
    if (m == 99 && g_subStack.level > 0) {
        ReturnFromSubprogram();
        s.ended = true;
    }
}

// Decides by the length of the number text whether F names a table entry or a feed. In mode 2, F5
// has one character and selects entry 5, while F50 is the feed 50; mode 3 allows two characters
// and mode 1 takes every F as a code. A sign or a point counts as a character.
void HandleFeedWord(BlockScan& s) {
    const int start = s.col;
    const int end = NumberTextEnd(s.line, start);
    int chars = 0;
    for (int c = start; c < end; ++c)
        if (s.line[At(c)] != ' ' && s.line[At(c)] != '\t') ++chars;
    double value = 0.0;
    ReadPlainNumber(&s.col, s.line, &value);
    const bool code =
        g_feedrateMode == 1 || (g_feedrateMode == 2 && chars <= 1) || (g_feedrateMode == 3 && chars <= 2);
    if (code) {
        const double truncated = value < 0 ? -std::floor(-value) : std::floor(value);
        if (!(truncated >= 0 && truncated < kOffsetMemorySize)) {
            // The shown number is held within what an integer can carry (the text may be any size).
            RaiseNumberRange("F", static_cast<long long>(std::clamp(truncated, -1e15, 1e15)));
            return;
        }
        g_feedCodeNo = static_cast<int>(truncated);
        value = g_feedCodes[At(g_feedCodeNo)];
    }
    g_move.feed = value;
    // InterpretBlock loads each block's feed from here, which makes the F word modal.
    g_modalFeed = value;
}

void HandleDWord(BlockScan& s) {
    int d = 0;
    ReadIntWord(&s.col, s.line, &d);
    if (CheckedOffsetIndex("D", d) < 0) return;
    g_dNumber = d;
    const float value = g_dRadius[At(d)] + g_dRadiusWear[At(d)];
    // The radius carries the sign of the compensation side and is 0 while the side is 0. A D word
    // before G41 still counts, since CompensationOn computes the radius again from g_dNumber
    // outside the HEIDENHAIN dialect.
    g_move.cutterRadius = static_cast<double>(static_cast<float>(g_compSide) * value);
}

void HandleHWord(BlockScan& s) {
    int h = 0;
    ReadIntWord(&s.col, s.line, &h);
    if (Osp() && (g_blockG == 15 || g_blockG == 16) && g_ospWorkSelect != 0) {
        if (h < 0 || h >= kWorkOffsetCount) {
            RaiseNumberRange("H", h);
            return;
        }
        // After G15 the work system changes at once, so axis words behind the H already count in
        // it. After G16 the number is kept and FinishBlock switches once the block's target is
        // complete.
        if (g_ospWorkSelect == 2) {
            SwitchWorkSystem(h, false);
            g_ospWorkSelect = 0;
        } else {
            s.osp15Or16H = true;
            s.ospWorkH = h;
        }
        return;
    }
    if (CheckedOffsetIndex("H", h) < 0) return;
    g_hNumber = h;
    // H0 clears the sign too: a later H word alone then gives offset 0 until the sign is set
    // again.
    if (h == 0) {
        g_move.lengthOffset = 0.0;
        g_lengthCompSign = 0;
    } else {
        g_move.lengthOffset = g_lengthCompSign * LengthOffsetOf(h);
    }
    g_lastLengthOffset = g_move.lengthOffset;
}

void HandleLWord(BlockScan& s) {
    int l = 0;
    ReadIntWord(&s.col, s.line, &l);
    if (g_g10InBlock != 0) {
        g_g10L = l;
        return;
    }
    // Noted before the arc test below returns, because RepeatCalledSubprogram needs the L of a
    // call block in an arc mode as well.
    s.lWordGiven = true;
    s.lWord = l;
    if (Fanuc() && (g_move.motion == MOVE_ARC_CW || g_move.motion == MOVE_ARC_CCW)) return;
    if (Heidenhain()) l = 1;
    // With the ignore flag set, L0 in an active cycle runs it once; without the flag the repeat
    // count becomes 0.
    if (l == 0 && CycleActive() && g_cycleL0Ignore != 0) l = 1;
    g_cycle.repeat = l;
}

// The tests run from the most specific meaning to the most general: scale factor, G10 number, then
// call, dwell or reference point, and last the cycle parameter.
void HandlePWord(BlockScan& s) {
    if (g_blockG == 51 && g_scaleMirror.scaleOn != 0) {
        if (Heidenhain()) return;
        ReadDividedWord(&s.col, s.line, Osp() ? 1 : g_scaleUnitDivisor, &g_scaleMirror.scaleFactor);
        // One factor now serves all scaled axes, in place of the factors given by the centre
        // words.
        g_scaleMirror.scaleCommon = 1;
        return;
    }
    if (g_g10InBlock != 0 || g_g10L == 2 || g_g10L == 20) {
        int p = 0;
        ReadIntWord(&s.col, s.line, &p);
        if (g_g10L == 20) {
            // L20 is carried on as L2 with the number moved up by 6, so P1 means entry 7, as for
            // G54.1 P1. The axis words behind it then need only the L2 case.
            g_g10L = 2;
            // The sum is formed in long long so that a very large P cannot overflow before it is
            // refused.
            if (p < 1 || static_cast<long long>(p) + 6 >= kWorkOffsetCount) {
                RaiseNumberRange("G10 L20 P", p);
                return;
            }
            p += 6;
        } else if (g_g10L == 2) {
            if (p < 0 || p >= kWorkOffsetCount) {
                RaiseNumberRange("G10 L2 P", p);
                return;
            }
        } else if (CheckedOffsetIndex("G10 P", p) < 0) {
            return;
        }
        // Set only after the range check. The axis and R words of the block do nothing without it,
        // so P has to come before them.
        s.g10Number = p;
        s.g10NumberGiven = true;
        return;
    }
    // A call takes its P even while a cycle is active.
    const bool m98 = g_blockM == 98 || g_blockM == 198;
    if (m98 || !CycleForParameters()) {
        if (g_cycle.dwellInBlock != 0) {
            ReadUnitWord(&s.col, s.line, &g_cycle.p);
        } else if (g_blockG == 30 && g_refReturn.kind == REF_RETURN_G28_G30) {
            int p = 0;
            ReadIntWord(&s.col, s.line, &p);
            if (p < 1 || p > kReferencePointCount) {
                RaiseNumberRange("G30 P", p);
                return;
            }
            // The points count from 1 in the program and from 0 here: P2 gives index 1, which is
            // also what G30 sets when no P follows.
            g_refReturn.pointIndex = p - 1;
        } else if (g_blockM == 98) {
            int n = 0;
            ReadIntWord(&s.col, s.line, &n);
            // Without in-file subprogram mode the number is read past and nothing is called.
            if (g_inFileSubMode != 0 && CheckedProgramNumber("M98 P", n)) CallInMemory(n);
        } else if (g_blockM == 198) {
            int n = 0;
            ReadIntWord(&s.col, s.line, &n);
            if (CheckedProgramNumber("M198 P", n)) CallFile(n);
        } else {
            ReadPlainNumber(&s.col, s.line, &g_cycle.p);
        }
        return;
    }
    if (Heidenhain()) {
        ReadHeidenhainCycleParameter(&s.col, s.line);
        return;
    }
    ReadUnitWord(&s.col, s.line, &g_cycle.p);
}

void HandleQWord(BlockScan& s) {
    ReadCoordinateWord(&s.col, s.line, &g_cycle.q);
    // The sign is dropped: Q-5 counts as 5.
    if (Heidenhain() && CycleForParameters() && g_cycle.q < 0) g_cycle.q = -g_cycle.q;
}

// R is the angle of G68, the value of G10, the start of RTS, an arc radius or the cycle's R level,
// tested in that order.
void HandleRWord(BlockScan& s, int letterColumn) {
    if (Fanuc() && g_blockG == 68 && g_rotation.state == ROTATION_DEFINING) {
        if (RotationLevel* lv = RotationLevelBeingDefined())
            ReadDividedWord(&s.col, s.line, g_angleUnitDivisor, &lv->angle);
        return;
    }
    if (g_g10InBlock != 0) {
        double v = 0.0;
        ReadCoordinateWord(&s.col, s.line, &v);
        // The value is read in either case so that the scan moves on; work offsets (L2) take
        // theirs from the axis words instead.
        if (s.g10NumberGiven && g_g10L != 2) SetOffsetMemory(s.g10Number, v);
        return;
    }
    // RTS begins with the same letter, so it must be recognised before R is read as a radius.
    if (Osp() && g_subStack.level > 0 && At(letterColumn) + 3 <= s.line.size() &&
        Upper(s.line[At(letterColumn + 1)]) == 'T' && Upper(s.line[At(letterColumn + 2)]) == 'S') {
        ReturnFromSubprogram();
        s.ended = true;
        return;
    }
    if (!CycleActive()) {
        ReadCoordinateWord(&s.col, s.line, &g_move.r0);
        // Tells ComputeBlockArc to find the centre from the radius. A centre word sets 1 instead,
        // so the later of the two in a block decides.
        g_arcSpec = 2;
        return;
    }
    ReadCoordinateWord(&s.col, s.line, &g_cycle.r);
}

// The word loop comes here only while a cycle is active; otherwise K is tried as a centre letter.
// In OSP it sets the clearance of cycle 83 or the return of cycle 73, elsewhere the repeat count.
void HandleCycleKWord(BlockScan& s) {
    if (Osp()) {
        double v = 0.0;
        ReadCoordinateWord(&s.col, s.line, &v);
        if (g_cycle.code == 83) g_g83Clearance = static_cast<float>(v);
        if (g_cycle.code == 73) g_g73Return = static_cast<float>(v);
        return;
    }
    int k = 0;
    ReadIntWord(&s.col, s.line, &k);
    if (k == 0 && g_cycleK0Ignore != 0) k = 1;
    if (Heidenhain()) k = 1;
    g_cycle.repeat = k;
}

void HandleCentreWord(BlockScan& s, int axis) {
    if (g_blockG == 51 && g_scaleMirror.scaleOn != 0) {
        // In a G51 block I, J and K are factors of their own axis. They take effect while
        // scaleCommon is 0.
        ReadDividedWord(&s.col, s.line, Osp() ? 1 : g_scaleUnitDivisor, &g_scaleAxisFactors[axis]);
        return;
    }
    double v = 0.0;
    ReadCoordinateWord(&s.col, s.line, &v);
    if (g_axisNegative[axis] != 0) v = -v;
    if (Fanuc() && g_blockG == 68 && g_rotation.state == ROTATION_DEFINING) {
        RotationLevel* lv = RotationLevelBeingDefined();
        if (v != 0.0 && lv != nullptr) {
            lv->axisKind = axis + 1;
            s.g68Ijk = true;
        }
        return;
    }
    // A centre word is a distance, so it is only multiplied: I10 with factor 2 gives 20.
    // ScaleCoordinate also needs the scale centre because it works on positions.
    if (g_scaleMirror.scaleOn != 0 && g_scaleAxisOn[axis] != 0)
        v *= g_scaleMirror.scaleCommon != 0 ? g_scaleMirror.scaleFactor : g_scaleAxisFactors[axis];
    g_blockCentreOffset[axis] = v;
    g_ijkGiven = 1;
    g_arcSpec = 1;
}

// Without an O behind CALL nothing is called, and the scan goes on right after the word.
void HandleOspCall(BlockScan& s, int letterColumn) {
    int c = letterColumn + 4;
    while (c < s.last && (s.line[At(c)] == ' ' || s.line[At(c)] == '\t')) ++c;
    if (c >= s.last || Upper(s.line[At(c)]) != 'O') {
        s.col = letterColumn + 4;
        return;
    }
    s.ended = true;
    if (g_inFileSubMode != 0) {
        const int n = IntAt(s.line, c + 1);
        if (CheckedProgramNumber("CALL O", n)) CallInMemory(n);
        return;
    }
    std::size_t end = At(s.last);
    while (end > At(c) && (s.line[end - 1] == ' ' || s.line[end - 1] == '\t' || s.line[end - 1] == '\r'))
        --end;
    // The file name keeps its O and loses trailing blanks and a carriage return: "CALL O123 " asks
    // for "O123".
    PushSubprogramFile(s.line.substr(At(c), end - At(c)), true);
}

void HandleNWord(BlockScan& s) {
    // NCYL starts with the letter of the sequence number and has to be caught before a number is
    // read.
    if (Osp() && At(s.col) + 3 <= s.line.size() && Upper(s.line[At(s.col)]) == 'C' &&
        Upper(s.line[At(s.col + 1)]) == 'Y' && Upper(s.line[At(s.col + 2)]) == 'L') {
        g_cycle.cylWordBlock = 1;
        s.col += 3;
        return;
    }
    ReadIntWord(&s.col, s.line, &g_seqNo);
}

}  // namespace detail

}  // namespace kx
