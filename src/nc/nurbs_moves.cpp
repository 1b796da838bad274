/*
 * Collects a curve that spans several program blocks into g_nurbs, then evaluates it by knot span.
 * ReadNurbsBlocks has to succeed first: it allocates the arrays on demand, scans each block and
 * leaves g_move at the last control point. Everything after it works on that stored curve:
 * NurbsBasisFunctions gives the blending values, NurbsCurvePoint weights the control points with
 * them, and the length and display functions build on that point. AddNurbsMoveToScan overwrites
 * the stored control points, so later evaluations see the transformed curve. Failures go to
 * g_ncError, and the reading stops at the first one.
 */
#include "nc/nurbs_moves.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "definitions/controller_file.h"
#include "model/run_values.h"
#include "model/work_grid.h"
#include "nc/block_interpreter.h"
#include "nc/block_scan.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/prescan.h"
#include "nc/word_readers.h"

namespace kx {

NurbsCurve g_nurbs;

namespace {

// The first error wins: when an error is already set, its code and name stay. ReadNurbsBlocks
// relies on this after a failed line read, where a more specific error may be there before its own
// "missing" text.
void RaiseNurbsError(const std::string& what) {
    if (g_ncError > 0) return;
    g_ncError = NC_ERR_NURBS_DATA;
    g_ncErrorName = what;
}

std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

int AxisOf(char ch) {
    for (int a = 0; a < 3; ++a)
        if (g_axisLetters[a] == ch) return a;
    return -1;
}

// The program's start or end code: the curve cannot go on past it.
bool IsCodeLine(std::string_view line) {
    if (g_eorChar == ' ') return false;
    return (!line.empty() && line[0] == g_eorChar) || (line.size() > 1 && line[0] == ' ' && line[1] == g_eorChar);
}

// What one block of the curve gives.
struct NurbsBlock {
    bool knotGiven = false;
    double knot = 0.0;
    bool axisGiven[3] = {false, false, false};
    double point[3] = {0, 0, 0};
    bool weightGiven = false;
    double weight = 1.0;
    bool orderGiven = false;
    int order = 4;
};

// Fills b from the words of one block and leaves the fields of absent words as the caller set
// them. P and F are taken from the first block alone; in later blocks these letters are passed
// over. The knot letter is tested before the axis letters, so it wins if both are the same.
void ScanNurbsBlock(std::string_view line, int column, char knotLetter, bool first, NurbsBlock& b) {
    detail::BlockScan s;
    s.line = line;
    s.col = column;
    s.last = static_cast<int>(line.size());
    while (s.col < s.last && g_ncError <= 0) {
        const int c = s.col;
        const char ch = line[static_cast<std::size_t>(c)];
        s.col = c + 1;
        int axis = -1;
        if (ch == knotLetter) {
            ReadCoordinateWord(&s.col, line, &b.knot);
            b.knotGiven = true;
        } else if ((axis = AxisOf(ch)) >= 0) {
            if (g_g49Pending == 1 && g_blockG != 49) g_g49Pending = 2;
            double value = 0.0;
            ReadCoordinateWord(&s.col, line, &value);
            if (g_axisNegative[axis] != 0) value = -value;
            // The sign flip comes before the increment is added, because g_programmedPoint already
            // holds the flipped value. It is stored before scaling, so the next increment builds
            // on the unscaled position: from 10, a word of 5 gives 15 there, whatever scale
            // b.point then receives.
            if (g_distanceMode == 1) value += g_programmedPoint[axis];
            g_programmedPoint[axis] = value;
            if (g_scaleMirror.scaleOn != 0 && g_blockG != 92) ScaleCoordinate(axis, &value);
            b.point[axis] = value;
            b.axisGiven[axis] = true;
        } else if (ch == 'R') {
            ReadCoordinateWord(&s.col, line, &b.weight);
            b.weightGiven = true;
        } else if (first && ch == 'P') {
            ReadIntWord(&s.col, line, &b.order);
            b.orderGiven = true;
        } else if (first && ch == 'F') {
            detail::HandleFeedWord(s);
        } else if (ch == '(') {
            s.col = c;
            SkipComment(&s.col, line);
        }
        // Guarantees progress: a reader that leaves the column where it was would otherwise keep
        // this loop on the same character for ever.
        if (s.col <= c) s.col = c + 1;
    }
}

bool Resize(std::vector<double>& v, std::size_t n) {
    try {
        v.assign(n, 0.0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

// Leaves either all five arrays at full size or none. The sizes are the fixed maxima, so the
// reader can store by block index without growing anything, provided it checks its limits first.
void AllocNurbsBuffers() {
    NurbsCurve& c = g_nurbs;
    const auto points = static_cast<std::size_t>(NURBS_POINTS_MAX);
    const bool ok = Resize(c.x, points) && Resize(c.y, points) && Resize(c.z, points) &&
                    Resize(c.weights, points) && Resize(c.knots, static_cast<std::size_t>(NURBS_KNOTS_MAX));
    if (!ok) {
        FreeNurbsBuffers();
        RaiseNurbsError("memory");
        return;
    }
    c.allocated = 1;
}

void FreeNurbsBuffers() {
    NurbsCurve& c = g_nurbs;
    // Swapping with an empty temporary gives the memory back, which clear() would not do. The
    // assignment after it also resets the counts and the order, so no span is left to evaluate.
    for (std::vector<double>* v : {&c.x, &c.y, &c.z, &c.weights, &c.knots}) std::vector<double>().swap(*v);
    c = NurbsCurve{};
}

// Block i supplies knot i and, while points lasts, control point i. The loop therefore runs past
// the last control point until the knot vector is full, taking further lines from the program as
// it goes.
void ReadNurbsBlocks(int* column, std::string_view line, char knotLetter) {
    NurbsCurve& c = g_nurbs;
    const int firstColumn = *column;
    // The block interpreter takes nothing more of the first line.
    *column = static_cast<int>(line.size());
    if (c.allocated == 0) AllocNurbsBuffers();
    if (c.allocated == 0) return;
    g_move.axisGiven = 1;
    c.order = 4;
    c.pointCount = 0;
    c.knotCount = 0;
    // A coordinate a block leaves out repeats the control point before it; the first repeats
    // where the tool stands.
    double previous[3] = {g_move.target[0], g_move.target[1], g_move.target[2]};
    bool points = true;
    for (int i = 0;; ++i) {
        NurbsBlock b;
        // Preset with the previous control point in its already scaled form, so an axis the block
        // leaves out is not scaled a second time.
        for (int a = 0; a < 3; ++a) b.point[a] = previous[a];
        const bool first = i == 0;
        ScanNurbsBlock(first ? line : std::string_view(g_ncLine), first ? firstColumn : 0, knotLetter, first, b);
        if (g_ncError > 0) return;
        if (first) {
            if (b.order < NURBS_ORDER_MIN || b.order > NURBS_ORDER_MAX) return RaiseNurbsError(std::string("P").append(std::to_string(b.order)));
            c.order = b.order;
        }
        const bool pointBlock = b.axisGiven[0] || b.axisGiven[1] || b.axisGiven[2] || b.weightGiven;
        if (points && !pointBlock) {
            // The control points end here: the knot vector's size follows.
            points = false;
            c.pointCount = i;
            // This block has no point but does carry knot i, so i equals the number of points.
            // With order 4 and points in blocks 0 to 6, block 7 gives 7 points and 11 knots, and
            // reading ends with block 10.
            c.knotCount = i + c.order;
            if (c.pointCount < c.order)
                return RaiseNurbsError(
                    std::to_string(c.pointCount).append(" points < P").append(std::to_string(c.order)));
            // Needed besides the point limit: 1000 points with order 11 would take 1011 knots and
            // write past the array.
            if (c.knotCount > NURBS_KNOTS_MAX) return RaiseNurbsError(std::to_string(c.knotCount) + " knots > 1010");
        }
        if (points) {
            if (i >= NURBS_POINTS_MAX) return RaiseNurbsError("> 1000 points");
            // The negated comparison also refuses a weight that is not a number. Positive weights
            // keep the divisor in NurbsCurvePoint from cancelling out.
            if (!(b.weight > 0.0) || !std::isfinite(b.weight)) return RaiseNurbsError(std::string("R").append(Number(b.weight)));
            const auto j = static_cast<std::size_t>(i);
            c.x[j] = b.point[0];
            c.y[j] = b.point[1];
            c.z[j] = b.point[2];
            c.weights[j] = b.weight;
            for (int a = 0; a < 3; ++a) previous[a] = g_move.prev[a] = b.point[a];
        }
        const auto j = static_cast<std::size_t>(i);
        if (!std::isfinite(b.knot)) return RaiseNurbsError(std::string(1, knotLetter) + Number(b.knot));
        c.knots[j] = b.knot;
        // Equal neighbours are accepted: they form an empty span, which the length functions pass
        // over.
        if (i > 0 && c.knots[j] < c.knots[j - 1])
            return RaiseNurbsError(std::string(1, knotLetter) + Number(c.knots[j]) + " < " + Number(c.knots[j - 1]));
        if (!points && i == c.knotCount - 1) break;
        if (ReadNextNcLine() == 0 || g_ncError > 0 || IsCodeLine(g_ncLine)) {
            // With both counts at 0 the last span lies below the first, so a half-read curve
            // offers no spans to later loops.
            c.pointCount = c.knotCount = 0;
            return RaiseNurbsError(std::string(1, knotLetter) + std::to_string(i + 1) + " missing");
        }
    }
    for (int a = 0; a < 3; ++a) g_move.target[a] = previous[a];
}

// Builds the values degree by degree from the one function of degree 0 that is 1 in this span. The
// caller must make sure that knots holds entries up to span + order, since this cannot be checked
// here. Example: order 2, knots 0 0 1 1, span 1, u 0.25 gives N = 0.75, 0.25.
bool NurbsBasisFunctions(int order, int pointCount, const double* knots, int span, double u, double* N) {
    (void)pointCount;
    const int k = order;
    if (k < 1 || k > NURBS_ORDER_MAX || span < k - 1 || knots == nullptr) return false;
    // Row d holds N_{j,d} for j = span - k + 1 .. span (index j - span + k - 1) and one slot more
    // for N_{span+1,d}, which is always 0.
    double row[NURBS_ORDER_MAX + 1] = {};
    row[k - 1] = 1.0;
    const int base = span - k + 1;
    for (int d = 1; d < k; ++d) {
        double next[NURBS_ORDER_MAX + 1] = {};
        // At degree d only the last d + 1 functions can be nonzero, which also keeps j at span - d
        // or above and so inside the knot array.
        for (int idx = k - 1 - d; idx < k; ++idx) {
            const int j = base + idx;
            const double den1 = knots[j + d] - knots[j];
            const double den2 = knots[j + d + 1] - knots[j + 1];
            // Repeated knots make a denominator 0; such a term counts as 0 instead of dividing.
            const double a = den1 != 0.0 ? (u - knots[j]) / den1 : 0.0;
            const double b = den2 != 0.0 ? (knots[j + d + 1] - u) / den2 : 0.0;
            next[idx] = a * row[idx] + b * row[idx + 1];
        }
        for (int idx = 0; idx <= k; ++idx) row[idx] = next[idx];
    }
    for (int idx = 0; idx < k; ++idx) N[idx] = row[idx];
    return true;
}

int NurbsFirstSpan() {
    return g_nurbs.order - 1;
}

// Equals pointCount - 1 for a complete curve: 11 knots of order 4 give 6. This bound keeps the
// knot accesses of NurbsBasisFunctions within knotCount.
int NurbsLastSpan() {
    return g_nurbs.knotCount - g_nurbs.order - 1;
}

// Sums the control points times weight and basis value, then divides by the sum of those factors.
// out is left untouched on false.
bool NurbsCurvePoint(int span, double u, double out[3]) {
    const NurbsCurve& c = g_nurbs;
    if (c.allocated == 0 || span < NurbsFirstSpan() || span > NurbsLastSpan() || span >= c.pointCount) return false;
    double N[NURBS_ORDER_MAX];
    if (!NurbsBasisFunctions(c.order, c.pointCount, c.knots.data(), span, u, N)) return false;
    double sum = 0.0, p[3] = {0, 0, 0};
    for (int r = 0; r < c.order; ++r) {
        const auto j = static_cast<std::size_t>(span - c.order + 1 + r);
        const double wn = c.weights[j] * N[r];
        sum += wn;
        p[0] += wn * c.x[j];
        p[1] += wn * c.y[j];
        p[2] += wn * c.z[j];
    }
    // An empty span ends up here: its two equal knots turn every basis value into 0, so there is
    // nothing to divide by.
    if (!(sum != 0.0)) return false;
    for (int a = 0; a < 3; ++a) out[a] = p[a] / sum;
    return true;
}

double NurbsSpanLength(int span) {
    const NurbsCurve& c = g_nurbs;
    if (c.allocated == 0 || span < NurbsFirstSpan() || span > NurbsLastSpan()) return 0.0;
    const double t0 = c.knots[static_cast<std::size_t>(span)], t1 = c.knots[static_cast<std::size_t>(span) + 1];
    double prev[3];
    if (!NurbsCurvePoint(span, t0, prev)) return 0.0;
    double length = 0.0;
    for (int m = 1; m <= 10; ++m) {
        double p[3];
        // The last chord takes t1 itself, so rounding in the step formula cannot move the end of
        // the span. The basis is chosen by span and not by u, so t1 still belongs to this span.
        if (!NurbsCurvePoint(span, m == 10 ? t1 : t0 + m * (t1 - t0) / 10.0, p)) return 0.0;
        length += std::sqrt((p[0] - prev[0]) * (p[0] - prev[0]) + (p[1] - prev[1]) * (p[1] - prev[1]) +
                            (p[2] - prev[2]) * (p[2] - prev[2]));
        for (int a = 0; a < 3; ++a) prev[a] = p[a];
    }
    return length;
}

double NurbsTotalLength() {
    const NurbsCurve& c = g_nurbs;
    if (c.allocated == 0) return 0.0;
    double length = 0.0;
    for (int i = NurbsFirstSpan(); i <= NurbsLastSpan(); ++i)
        if (c.knots[static_cast<std::size_t>(i)] != c.knots[static_cast<std::size_t>(i) + 1]) length += NurbsSpanLength(i);
    return length;
}

// For example, a length of 2 at a pitch of 0.5 gives 5 steps. The added 1 makes even a very short
// span take one step.
int NurbsSpanSteps(double spanLength) {
    const double pitch = CutStepPitch();
    const double steps = pitch > 0.0 ? std::floor(spanLength / pitch) + 1.0 : 1.0;
    // A span that is not a number (control points near the double range) takes one step: the
    // conversion of a NaN to int has no defined value.
    if (steps > 1.0e6) return 1000000;
    return steps >= 1.0 ? static_cast<int>(steps) : 1;
}

// The length offset is added after the rotation and mirror, so it stays along the machine's tool
// axis and is not turned with the point. An axis index outside 0 to 2 falls back to the third
// coordinate.
bool NurbsDisplayPoint(int span, double u, double out[3]) {
    if (!NurbsCurvePoint(span, u, out)) return false;
    TransformPointForDisplay(out);
    if (g_lengthCompSign != 0) {
        const int axis = g_axisOrientation.axes[2];
        out[axis >= 0 && axis < 3 ? axis : 2] += g_move.lengthOffset;
    }
    return true;
}

// Moving the control points moves the whole curve alike, because rotation and mirroring carry over
// to a rational B-spline with its weights and knots unchanged. Run it once per curve read: a
// second call would transform the points again.
void AddNurbsMoveToScan() {
    NurbsCurve& c = g_nurbs;
    if (c.allocated == 0) return;
    for (int i = 0; i < c.pointCount && i < NURBS_POINTS_MAX; ++i) {
        const auto j = static_cast<std::size_t>(i);
        double p[3] = {c.x[j], c.y[j], c.z[j]};
        TransformPointForDisplay(p);
        c.x[j] = p[0];
        c.y[j] = p[1];
        c.z[j] = p[2];
    }
}

}  // namespace kx
