#include "cutting/plain_span.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "cutting/cut_results.h"

namespace kx {

namespace {

// The bookkeeping of one cut cell.
inline void CutOne(const PlainRow& r, int c, double dx, float z, float U, PlainOut& out) {
    const CutDirectionOfCell d = CutDirectionOf(r.plunge, r.plunge ? 0.0 : r.qRow - r.moveY * dx);
    out.cut = 1;
    out.seen |= 1u << d.code;
    r.attr[c] = static_cast<std::uint8_t>((r.attr[c] & 0x80) | d.bits | r.pen);
    if (r.keepLines) r.line[c] = r.lineValue;
    if (c == r.watchedCol && (!r.firstOnly || z == r.watchedHeight)) out.watched = 1;
    r.z[c] = U;
}

inline double RuleDistanceSq(const PlainRow& r, int rule, int c) {
    switch (rule) {
        case DIST_TRAILING: return PlainDistanceSq<DIST_TRAILING>(r, c);
        case DIST_BEHIND: return PlainDistanceSq<DIST_BEHIND>(r, c);
        default: return PlainDistanceSq<DIST_FULL>(r, c);
    }
}

void SpanScalar(const PlainRow& r, int leftRule, int rightRule, int splitCol, int lo, int hi, PlainOut& out) {
    const CutterZones zc = r.zones;
    for (int c = lo; c <= hi; ++c) {
        const float z = r.z[c];
        const double r2 = RuleDistanceSq(r, (c <= splitCol) ? leftRule : rightRule, c);
        if (r2 > r.breakSq) continue;
        const float U = static_cast<float>(CutterUndersideSq(zc, r.tz, r.ccz, r2));
        if (U < z) CutOne(r, c, r.tx - c * r.pitch, z, U, out);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)

// A run's first lines in its three planes, asked for ahead of its cut. The rows of a footprint
// lie a whole grid row apart, so every run begins in lines the level-1 cache does not hold, and
// the processor's own prefetch follows a row only once a few of its loads have missed: where a
// footprint's every cell is cut (a ramp), the cut waited at the start of each row for lines its
// level-2 cache held. Two rows ahead hides that wait at the rate a row is cut; more rows or more
// lines measured slower.
constexpr int kRowsAhead = 2;

// The line at p and the next one. The address of the next may lie past the grid's last row; a
// prefetch never faults, and the address is formed as a number, not as a pointer past the array.
inline void PrefetchTwoLines(const void* p) {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    _mm_prefetch(reinterpret_cast<const char*>(a), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(a + 64), _MM_HINT_T0);
}

inline void PrefetchRunStart(const float* z, const std::uint8_t* attr, const std::int32_t* line, int lo) {
    PrefetchTwoLines(z + lo);
    _mm_prefetch(reinterpret_cast<const char*>(attr + lo), _MM_HINT_T0);
    if (line != nullptr) PrefetchTwoLines(line + lo);
}

inline void PrefetchRunStart(const PlainSpanJob& j) {
    PrefetchRunStart(j.z, j.attr, j.line, j.lo);
}

// The same formulas as CutterUndersideSq, four cells at a time, in the same order of operations
// so that every height is the one the scalar form gives.
struct WideZones {
    __m256d tz, ccz, bottomSq, bottomSlope, coneStart, coneStartSq, ovalASq, ovalB, rc, rcSq, ccr, outerSq,
        flankSlope, flankOffset, one, rootFreeMargin;
    int bottomForm, cornerForm;
    bool flankNeedsR;
};

[[gnu::target("avx2")]] inline __m256d Sel(__m256d mask, __m256d ifTrue, __m256d ifFalse) {
    return _mm256_blendv_pd(ifFalse, ifTrue, mask);
}

[[gnu::target("avx2")]] inline __m256d WideUnderside(const WideZones& w, __m256d r2) {
    const __m256d inBottom = _mm256_cmp_pd(r2, w.bottomSq, _CMP_LE_OQ);
    const __m256d inCorner = _mm256_andnot_pd(inBottom, _mm256_cmp_pd(r2, w.outerSq, _CMP_LE_OQ));
    const int bottomMask = _mm256_movemask_pd(inBottom);
    const int cornerMask = _mm256_movemask_pd(inCorner);
    const bool anyFlank = (bottomMask | cornerMask) != 0xF;
    const bool needR = (bottomMask != 0 && w.bottomForm != BOTTOM_FLAT && w.bottomForm != BOTTOM_OVAL) ||
                       (cornerMask != 0 && w.cornerForm != CORNER_BALL) || (anyFlank && w.flankNeedsR);
    const __m256d r = needR ? _mm256_sqrt_pd(r2) : _mm256_setzero_pd();
    __m256d U = _mm256_setzero_pd();
    if (anyFlank) U = _mm256_add_pd(_mm256_add_pd(w.tz, w.flankOffset), _mm256_mul_pd(w.flankSlope, r));
    if (cornerMask != 0) {
        __m256d uc;
        if (w.cornerForm == CORNER_BALL) {
            const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(w.rcSq, r2));
            uc = Sel(_mm256_cmp_pd(r2, w.rcSq, _CMP_GE_OQ), w.ccz, _mm256_sub_pd(w.ccz, s));
        } else if (w.cornerForm == CORNER_CONCAVE) {
            const __m256d t = _mm256_sub_pd(_mm256_add_pd(w.ccr, w.rc), r);
            const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(w.rcSq, _mm256_mul_pd(t, t)));
            const __m256d base = _mm256_sub_pd(w.ccz, w.rc);
            uc = Sel(_mm256_cmp_pd(t, w.rc, _CMP_GE_OQ), base, _mm256_add_pd(base, s));
        } else {
            const __m256d t = _mm256_sub_pd(r, w.ccr);
            const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(w.rcSq, _mm256_mul_pd(t, t)));
            uc = Sel(_mm256_cmp_pd(t, w.rc, _CMP_GE_OQ), w.ccz, _mm256_sub_pd(w.ccz, s));
        }
        U = Sel(inCorner, uc, U);
    }
    if (bottomMask != 0) {
        __m256d ub;
        switch (w.bottomForm) {
            case BOTTOM_FLAT:
                ub = w.tz;
                break;
            case BOTTOM_OVAL: {
                const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(w.one, _mm256_div_pd(r2, w.ovalASq)));
                const __m256d inner = _mm256_add_pd(w.tz, _mm256_mul_pd(w.ovalB, _mm256_sub_pd(w.one, s)));
                ub = Sel(_mm256_cmp_pd(r2, w.ovalASq, _CMP_GE_OQ), _mm256_add_pd(w.tz, w.ovalB), inner);
                break;
            }
            case BOTTOM_CONE:
                ub = _mm256_add_pd(w.tz, _mm256_mul_pd(w.bottomSlope, r));
                break;
            default: {
                const __m256d cone = _mm256_add_pd(w.tz, _mm256_mul_pd(w.bottomSlope, _mm256_sub_pd(r, w.coneStart)));
                ub = Sel(_mm256_cmp_pd(r2, w.coneStartSq, _CMP_GT_OQ), cone, w.tz);
                break;
            }
        }
        U = Sel(inBottom, ub, U);
    }
    return U;
}

// Byte k set to 1 for every bit k of a four-bit lane mask.
constexpr std::uint32_t kLaneBytes[16] = {
    0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001, 0x00010100, 0x00010101,
    0x01000000, 0x01000001, 0x01000100, 0x01000101, 0x01010000, 0x01010001, 0x01010100, 0x01010101};

// Profile shapes with a short form of the zone formulas (within the break radius).
enum WideShape : int {
    SHAPE_GENERAL = 0,
    SHAPE_FLAT = 1,   // the flat bottom covers every cell
    SHAPE_BALL = 2,   // flat bottom (a point or a disc), then the ball corner
    SHAPE_TORUS = 3,  // flat bottom, then the convex torus
};

int ShapeOf(const PlainRow& r) {
    const CutterZones& z = r.zones;
    if (z.bottomForm != BOTTOM_FLAT) return SHAPE_GENERAL;
    if (z.bottomRadiusSq >= r.breakSq) return SHAPE_FLAT;
    if (z.cornerOuterRadiusSq < r.breakSq) return SHAPE_GENERAL;
    if (z.cornerForm == CORNER_BALL) return SHAPE_BALL;
    if (z.cornerForm == CORNER_TORUS) return SHAPE_TORUS;
    return SHAPE_GENERAL;
}

// Lanes of a group of four that may be cut (flat end and torus): a conservative test without
// the second square root, so that only those cells get the exact formula. A lane left out is
// certainly not cut: its exact underside, converted to single precision, is not below the cell.
// Bottom lanes are decided exactly (the flat bottom is the tip). A torus lane with w = ccz - z > 0 has
// ccz - sqrt(a) >= z whenever a * K <= w * w, a = rcSq - t^2 being the very value the exact
// formula takes the root of; K = 1 + 2^-30 leaves room for every rounding of that comparison
// and of the formula, so the exact double underside then is not below z, nor its float. A lane
// with t >= rc has the underside ccz > z. r is sqrt(r2), only read by the torus.
constexpr double kRootFreeMargin = 1.0 + 0x1p-30;

template <int Shape>
[[gnu::target("avx2")]] inline int MaybeCutLanes(const WideZones& w, __m256d r2, __m256d r, __m128 z) {
    if constexpr (Shape == SHAPE_FLAT) {
        (void)r2;
        (void)r;
        return _mm_movemask_ps(_mm_cmplt_ps(_mm256_cvtpd_ps(w.tz), z));
    } else if constexpr (Shape == SHAPE_TORUS) {
        const __m256d zd = _mm256_cvtps_pd(z);
        const __m256d inBottom = _mm256_cmp_pd(r2, w.bottomSq, _CMP_LE_OQ);
        const __m256d keepBottom = _mm256_cmp_pd(w.tz, zd, _CMP_GE_OQ);
        const __m256d wz = _mm256_sub_pd(w.ccz, zd);
        const __m256d t = _mm256_sub_pd(r, w.ccr);
        const __m256d a = _mm256_sub_pd(w.rcSq, _mm256_mul_pd(t, t));
        const __m256d clear = _mm256_cmp_pd(t, w.rc, _CMP_GE_OQ);
        const __m256d below =
            _mm256_cmp_pd(_mm256_mul_pd(a, w.rootFreeMargin), _mm256_mul_pd(wz, wz), _CMP_LE_OQ);
        const __m256d keepCorner =
            _mm256_and_pd(_mm256_cmp_pd(wz, _mm256_setzero_pd(), _CMP_GT_OQ), _mm256_or_pd(below, clear));
        return _mm256_movemask_pd(Sel(inBottom, keepBottom, keepCorner)) ^ 0xF;
    } else {
        (void)w;
        (void)r2;
        (void)r;
        (void)z;
        return 0xF;
    }
}

template <int Shape>
[[gnu::target("avx2")]] inline __m256d ShapeUnderside(const WideZones& w, __m256d r2, __m256d r) {
    (void)r;
    if constexpr (Shape == SHAPE_FLAT) {
        (void)r2;
        return w.tz;
    } else if constexpr (Shape == SHAPE_BALL) {
        const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(w.rcSq, r2));
        const __m256d corner = Sel(_mm256_cmp_pd(r2, w.rcSq, _CMP_GE_OQ), w.ccz, _mm256_sub_pd(w.ccz, s));
        return Sel(_mm256_cmp_pd(r2, w.bottomSq, _CMP_LE_OQ), w.tz, corner);
    } else if constexpr (Shape == SHAPE_TORUS) {
        const __m256d t = _mm256_sub_pd(r, w.ccr);
        const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(w.rcSq, _mm256_mul_pd(t, t)));
        const __m256d corner = Sel(_mm256_cmp_pd(t, w.rc, _CMP_GE_OQ), w.ccz, _mm256_sub_pd(w.ccz, s));
        return Sel(_mm256_cmp_pd(r2, w.bottomSq, _CMP_LE_OQ), w.tz, corner);
    } else {
        return WideUnderside(w, r2);
    }
}

// ShapeUnderside in single precision. bottomMask has bit k set when lane k lies on the flat
// bottom (the torus only): where every lane does, each of them takes the tip, as the selection
// in ShapeUnderside gives it, and the corner's two roots are left out.
template <int Shape>
[[gnu::target("avx2")]] inline __m128 ShapeUndersideF(const WideZones& w, __m256d r2, __m256d r, int bottomMask) {
    if constexpr (Shape == SHAPE_TORUS) {
        if (bottomMask == 0xF) return _mm256_cvtpd_ps(w.tz);
    } else {
        (void)bottomMask;
    }
    return _mm256_cvtpd_ps(ShapeUnderside<Shape>(w, r2, r));
}

// Byte k set to 0xFF for every bit k of a four-bit lane mask.
constexpr std::uint32_t kLaneMaskBytes[16] = {
    0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
    0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF};

// RowDir: every cell of the row gets the same direction (a plunge, or a move along X only, where
// the side of the motion depends on the row alone).
// Short: a run of fewer than four cells, cut as one group of four cells of the same row whose
// other lanes are left as they are (the band owns the whole row).
// The values of a position that every row's run shares, set up once for all the runs of a band.
struct WideConsts {
    WideZones w;
    __m256d tx, pitch, moveY, zero, breakSq, lanes, four, allOnes;
    // The lowest height the underside takes anywhere (single precision): a cell at or below it
    // is never cut, so runs of such cells are passed over eight at a time. Only for the flat end
    // and the torus (elsewhere it is minus infinity).
    __m256 lowest;
    // The flat end's underside, the tip in single precision, converted once for all its cells.
    __m256 flatU;
    __m128i lineValue;
    std::uint32_t penBytes;
    bool plunge, keepLines, firstOnly;
    float watchedHeight;
    int rowCells;
    std::uint8_t pen;
    double breakSqScalar;  // the break radius squared, for the rows it does not reach
};

// The lowest single-precision underside of the flat end or the torus. The flat bottom is the
// tip. Every torus value is ccz - sqrt(a) with a = rcSq - t^2 <= rcSq, or ccz itself, and each rounded step
// of that formula is monotone in a, so none lies below the value at a = rcSq; the conversion to single
// precision is monotone as well.
float LowestUnderside(const PlainRow& r, int shape) {
    const float tip = static_cast<float>(r.tz);
    if (shape == SHAPE_FLAT) return tip;
    const float corner = static_cast<float>(r.ccz - std::sqrt(r.zones.cornerRadiusSq));
    return std::min(tip, corner);
}

[[gnu::target("avx2")]] void PrepareWide(const PlainRow& r, WideConsts& k) {
    const CutterZones& zc = r.zones;
    WideZones& w = k.w;
    const int shape = ShapeOf(r);
    const bool passOver = shape == SHAPE_FLAT || shape == SHAPE_TORUS;
    k.lowest = _mm256_set1_ps(passOver ? LowestUnderside(r, shape) : -std::numeric_limits<float>::infinity());
    w.tz = _mm256_set1_pd(r.tz);
    k.flatU = _mm256_set_m128(_mm256_cvtpd_ps(w.tz), _mm256_cvtpd_ps(w.tz));
    w.ccz = _mm256_set1_pd(r.ccz);
    w.bottomSq = _mm256_set1_pd(zc.bottomRadiusSq);
    w.bottomSlope = _mm256_set1_pd(zc.bottomSlope);
    w.coneStart = _mm256_set1_pd(zc.coneStartRadius);
    w.coneStartSq = _mm256_set1_pd(zc.coneStartRadiusSq);
    w.ovalASq = _mm256_set1_pd(zc.ovalASq);
    w.ovalB = _mm256_set1_pd(zc.ovalB);
    w.rc = _mm256_set1_pd(zc.cornerRadius);
    w.rcSq = _mm256_set1_pd(zc.cornerRadiusSq);
    w.ccr = _mm256_set1_pd(zc.cornerCentreRadius);
    w.outerSq = _mm256_set1_pd(zc.cornerOuterRadiusSq);
    w.flankSlope = _mm256_set1_pd(zc.flankSlope);
    w.flankOffset = _mm256_set1_pd(zc.flankOffset);
    w.one = _mm256_set1_pd(1.0);
    w.rootFreeMargin = _mm256_set1_pd(kRootFreeMargin);
    w.bottomForm = zc.bottomForm;
    w.cornerForm = zc.cornerForm;
    w.flankNeedsR = zc.flankSlope != 0.0;
    k.breakSqScalar = r.breakSq;
    k.tx = _mm256_set1_pd(r.tx);
    k.pitch = _mm256_set1_pd(r.pitch);
    k.moveY = _mm256_set1_pd(r.moveY);
    k.zero = _mm256_setzero_pd();
    k.breakSq = _mm256_set1_pd(r.breakSq);
    k.lanes = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    k.four = _mm256_set1_pd(4.0);
    k.allOnes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    k.lineValue = _mm_set1_epi32(r.lineValue);
    k.penBytes = 0x01010101u * r.pen;
    k.plunge = r.plunge != 0;
    k.keepLines = r.keepLines != 0;
    k.firstOnly = r.firstOnly != 0;
    k.watchedHeight = r.watchedHeight;
    k.rowCells = r.rowCells;
    k.pen = r.pen;
}

// What a run found, added to the band's output: the cut flag, the direction codes given (the
// row's own code when every cell of the row gets the same direction) and the watched cell.
template <bool RowDir>
inline void FinishRun(const WideConsts& k, int cutAny, unsigned rowSeen, int upAny, int downAny, int onLineAny,
                      int watchedGroup, PlainOut& out) {
    if (cutAny) {
        out.cut = 1;
        if constexpr (RowDir) out.seen |= rowSeen;
        if (!RowDir && k.plunge) out.seen |= 1u << CUT_DIR_PLUNGE;
        if (upAny) out.seen |= 1u << CUT_DIR_UP;
        if (downAny) out.seen |= 1u << CUT_DIR_DOWN;
        if (onLineAny) out.seen |= 1u << CUT_DIR_ON_LINE;
    }
    if (watchedGroup > 0) out.watched = 1;
}

// Short: a run of fewer than four cells, cut as one group of four cells of the same row whose
// other lanes are left as they are (the band owns the whole row).
template <int Rule, int Shape, bool RowDir, bool Short>
[[gnu::target("avx2")]] void SpanWide(const WideConsts& k, const PlainSpanJob& job, PlainOut& out) {
    int lo = job.lo;
    int hi = job.hi;
    int validMask = 0xF;
    if constexpr (Short) {
        const int start = std::min(lo, k.rowCells - 4);
        validMask = ((1 << (hi - lo + 1)) - 1) << (lo - start);
        lo = start;
        hi = start + 3;
    }
    const WideZones& w = k.w;
    const __m256d dy2 = _mm256_set1_pd(job.dy2);
    const __m256d qRow = _mm256_set1_pd(job.qRow);
    float* const zr = job.z;
    std::uint8_t* const ar = job.attr;
    std::int32_t* const lr = job.line;
    const std::int64_t watchedCol = job.watchedCol;
    int cutAny = 0;
    int upAny = 0;
    int downAny = 0;
    int onLineAny = 0;
    int watchedGroup = -1;
    // The row's own direction when it is the same for every cell.
    std::uint32_t rowFill = 0;
    unsigned rowSeen = 0;
    if constexpr (RowDir) {
        const CutDirectionOfCell d = CutDirectionOf(k.plunge, job.qRow);
        rowFill = 0x01010101u * (static_cast<std::uint32_t>(d.bits) | k.pen);
        rowSeen = 1u << d.code;
    }
    int c = lo;
    // The columns as doubles, stepped by four: converting the column in the loop would tie each
    // group to the one before through the conversion's partial register write.
    __m256d nextCol = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(lo)), k.lanes);
    // Cut cells come in runs, and so do cells that stay: after a group with a cut the next one
    // goes straight to the exact formula, after a group without one the quick tests come first.
    // The quick tests pay where they spare square roots or a flat bottom's cells: the flat end
    // and the torus. A ball's root costs less than the tests do (its loop is not bound by it).
    constexpr bool kQuickShape = Shape == SHAPE_FLAT || Shape == SHAPE_TORUS;
    bool quick = true;
    for (;;) {
        if (!Short && kQuickShape && quick) {
            // Cells at or below the lowest underside, eight at a time (behind a flat bottom
            // nearly every cell is one).
            int passed = 0;
            while (c + 7 <= hi) {
                const int above =
                    _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(zr + c), k.lowest, _CMP_GT_OQ));
                if (above != 0) {
                    if ((above & 0x0F) == 0) {
                        c += 4;
                        passed = 1;
                    }
                    break;
                }
                c += 8;
                passed = 1;
            }
            if (passed) {
                if (c > hi) break;
                nextCol = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(c)), k.lanes);
            }
        }
        // The last group overlaps the one before when the run is not a multiple of four; cutting
        // a cell again changes nothing, since its height then equals the underside.
        __m256d col = nextCol;
        int groupMask = validMask;
        if (c + 3 > hi) {
            if (c + 3 < k.rowCells) {
                // Within the row: the lanes past the run are left alone, which spares the loads a
                // wait for the stores of the group before.
                groupMask &= (1 << (hi - c + 1)) - 1;
            } else {
                c = hi - 3;
                col = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(c)), k.lanes);
            }
        }
        nextCol = _mm256_add_pd(col, k.four);
        const __m256d dx = _mm256_sub_pd(k.tx, _mm256_mul_pd(col, k.pitch));
        __m256d r2;
        if constexpr (Rule == DIST_TRAILING) {
            r2 = dy2;
        } else if constexpr (Rule == DIST_BEHIND) {
            r2 = _mm256_mul_pd(dx, dx);
        } else {
            r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), dy2);
        }
        const int inside = _mm256_movemask_pd(_mm256_cmp_pd(r2, k.breakSq, _CMP_LE_OQ)) & groupMask;
        const __m128 z = _mm_loadu_ps(zr + c);
        // The root only where a lane lies beyond the flat bottom (the torus needs r itself).
        __m256d r = r2;
        int bottom = 0;
        if constexpr (Shape == SHAPE_TORUS) {
            bottom = _mm256_movemask_pd(_mm256_cmp_pd(r2, w.bottomSq, _CMP_LE_OQ));
            if (bottom != 0xF) r = _mm256_sqrt_pd(r2);
        }
        int m = 0;
        __m128 U = z;
        if constexpr (kQuickShape) {
            const int maybe = quick ? MaybeCutLanes<Shape>(w, r2, r, z) & inside : inside;
            if (maybe != 0) {
                U = ShapeUndersideF<Shape>(w, r2, r, bottom);
                m = _mm_movemask_ps(_mm_cmplt_ps(U, z)) & maybe;
            }
            quick = m == 0;
        } else {
            U = ShapeUndersideF<Shape>(w, r2, r, bottom);
            m = _mm_movemask_ps(_mm_cmplt_ps(U, z)) & inside;
        }
        if (m != 0) {
            const __m128 cutMask = _mm_castsi128_ps(_mm_cmpgt_epi32(
                _mm_and_si128(_mm_set1_epi32(m), _mm_setr_epi32(1, 2, 4, 8)), _mm_setzero_si128()));
            _mm_storeu_ps(zr + c, _mm_blendv_ps(z, U, cutMask));
            std::uint32_t bits = 0;
            if constexpr (RowDir) {
                (void)bits;
            } else if (k.plunge) {
                bits = kLaneBytes[m] * std::uint32_t{kDirBitsPlunge};
            } else {
                const __m256d q = _mm256_sub_pd(qRow, _mm256_mul_pd(k.moveY, dx));
                const int up = _mm256_movemask_pd(_mm256_cmp_pd(q, k.zero, _CMP_LT_OQ)) & m;
                const int down = _mm256_movemask_pd(_mm256_cmp_pd(q, k.zero, _CMP_GT_OQ)) & m;
                bits = kLaneBytes[up] * std::uint32_t{kDirBitsUp} + kLaneBytes[down] * std::uint32_t{kDirBitsDown};
                upAny |= up;
                downAny |= down;
                onLineAny |= m & ~(up | down);
            }
            cutAny |= m;
            std::uint32_t a;
            std::memcpy(&a, ar + c, 4);
            const std::uint32_t cutBytes = kLaneMaskBytes[m];
            if constexpr (RowDir) {
                a = (a & ~cutBytes) | (((a & 0x80808080u) | rowFill) & cutBytes);
            } else {
                a = (a & ~cutBytes) | (((a & 0x80808080u) | bits | k.penBytes) & cutBytes);
            }
            std::memcpy(ar + c, &a, 4);
            if (k.keepLines) {
                __m128i* lp = reinterpret_cast<__m128i*>(lr + c);
                _mm_storeu_si128(lp, _mm_blendv_epi8(_mm_loadu_si128(lp), k.lineValue, _mm_castps_si128(cutMask)));
            }
            if (watchedCol >= c && watchedCol <= c + 3 && (m & (1 << (watchedCol - c)))) {
                alignas(16) float old[4];
                _mm_store_ps(old, z);
                if (!k.firstOnly || old[watchedCol - c] == k.watchedHeight) watchedGroup = 1;
            }
        }
        if (c + 3 >= hi) break;
        c += 4;
    }
    (void)validMask;
    FinishRun<RowDir>(k, cutAny, rowSeen, upAny, downAny, onLineAny, watchedGroup, out);
}

// Byte k set to 0xFF (or 1) for every bit k of an eight-bit lane mask.
struct LaneBytes8 {
    std::uint64_t mask[256];
    std::uint64_t one[256];
    constexpr LaneBytes8() : mask(), one() {
        for (int m = 0; m < 256; ++m) {
            for (int b = 0; b < 8; ++b) {
                if (m & (1 << b)) {
                    mask[m] |= std::uint64_t{0xFF} << (8 * b);
                    one[m] |= std::uint64_t{1} << (8 * b);
                }
            }
        }
    }
};
constexpr LaneBytes8 kLane8;

// The underside of a group of eight cells, in single precision.
template <int Shape>
[[gnu::target("avx2")]] inline __m256 GroupUnderside(const WideConsts& k, __m256d r2A, __m256d rA, int bottomA,
                                                    __m256d r2B, __m256d rB, int bottomB) {
    if constexpr (Shape == SHAPE_FLAT) {
        (void)r2A, (void)rA, (void)bottomA, (void)r2B, (void)rB, (void)bottomB;
        return k.flatU;
    } else {
        return _mm256_set_m128(ShapeUndersideF<Shape>(k.w, r2B, rB, bottomB),
                               ShapeUndersideF<Shape>(k.w, r2A, rA, bottomA));
    }
}

// A run of at least eight cells, eight at a time: the underside four at a time in double as
// SpanWide computes it, the comparison and the bookkeeping of the cut for all eight at once.
template <int Rule, int Shape, bool RowDir>
[[gnu::target("avx2")]] void SpanWide8(const WideConsts& k, const PlainSpanJob& job, PlainOut& out) {
    const int lo = job.lo;
    const int hi = job.hi;
    const WideZones& w = k.w;
    const __m256d dy2 = _mm256_set1_pd(job.dy2);
    const __m256d qRow = _mm256_set1_pd(job.qRow);
    float* const zr = job.z;
    std::uint8_t* const ar = job.attr;
    std::int32_t* const lr = job.line;
    const std::int64_t watchedCol = job.watchedCol;
    int cutAny = 0;
    int upAny = 0;
    int downAny = 0;
    int onLineAny = 0;
    int watchedGroup = -1;
    std::uint64_t rowFill = 0;
    unsigned rowSeen = 0;
    if constexpr (RowDir) {
        const CutDirectionOfCell d = CutDirectionOf(k.plunge, job.qRow);
        rowFill = 0x0101010101010101ull * (static_cast<std::uint64_t>(d.bits) | k.pen);
        rowSeen = 1u << d.code;
    }
    const std::uint64_t penBytes = 0x0101010101010101ull * k.pen;
    const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i lineValue = _mm256_set1_epi32(_mm_cvtsi128_si32(k.lineValue));
    // DIST_TRAILING_FULL: columns below split + 0.5 are the left half-row.
    const __m256d splitEdge = _mm256_set1_pd(static_cast<double>(job.split) + 0.5);
    const bool trailingLeft = job.trailingLeft != 0;
    constexpr bool kQuickShape = Shape == SHAPE_FLAT || Shape == SHAPE_TORUS;
    bool quick = true;
    int c = lo;
    __m256d nextCol = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(lo)), k.lanes);
    for (;;) {
        if (kQuickShape && quick) {
            int passed = 0;
            while (c + 7 <= hi &&
                   _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(zr + c), k.lowest, _CMP_GT_OQ)) == 0) {
                c += 8;
                passed = 1;
            }
            if (passed) {
                if (c > hi) break;
                nextCol = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(c)), k.lanes);
            }
        }
        __m256d colA = nextCol;
        int groupMask = 0xFF;
        if (c + 7 > hi) {
            if (c + 7 < k.rowCells) {
                groupMask = (1 << (hi - c + 1)) - 1;
            } else {
                c = hi - 7;
                colA = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(c)), k.lanes);
            }
        }
        const __m256d colB = _mm256_add_pd(colA, k.four);
        nextCol = _mm256_add_pd(colB, k.four);
        const __m256d dxA = _mm256_sub_pd(k.tx, _mm256_mul_pd(colA, k.pitch));
        const __m256d dxB = _mm256_sub_pd(k.tx, _mm256_mul_pd(colB, k.pitch));
        __m256d r2A;
        __m256d r2B;
        if constexpr (Rule == DIST_TRAILING) {
            r2A = dy2;
            r2B = dy2;
        } else if constexpr (Rule == DIST_BEHIND) {
            r2A = _mm256_mul_pd(dxA, dxA);
            r2B = _mm256_mul_pd(dxB, dxB);
        } else if constexpr (Rule == DIST_TRAILING_FULL) {
            // The trailing lanes take dy^2, the others the full distance.
            const __m256d leftA = _mm256_cmp_pd(colA, splitEdge, _CMP_LT_OQ);
            const __m256d leftB = _mm256_cmp_pd(colB, splitEdge, _CMP_LT_OQ);
            const __m256d trailA = trailingLeft ? leftA : _mm256_andnot_pd(leftA, k.allOnes);
            const __m256d trailB = trailingLeft ? leftB : _mm256_andnot_pd(leftB, k.allOnes);
            r2A = _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(dxA, dxA), dy2), dy2, trailA);
            r2B = _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(dxB, dxB), dy2), dy2, trailB);
        } else {
            r2A = _mm256_add_pd(_mm256_mul_pd(dxA, dxA), dy2);
            r2B = _mm256_add_pd(_mm256_mul_pd(dxB, dxB), dy2);
        }
        const int inside = (_mm256_movemask_pd(_mm256_cmp_pd(r2A, k.breakSq, _CMP_LE_OQ)) |
                            (_mm256_movemask_pd(_mm256_cmp_pd(r2B, k.breakSq, _CMP_LE_OQ)) << 4)) &
                           groupMask;
        const __m256 z = _mm256_loadu_ps(zr + c);
        const __m128 zA = _mm256_castps256_ps128(z);
        const __m128 zB = _mm256_extractf128_ps(z, 1);
        __m256d rA = r2A;
        __m256d rB = r2B;
        int bottomA = 0;
        int bottomB = 0;
        if constexpr (Shape == SHAPE_TORUS) {
            bottomA = _mm256_movemask_pd(_mm256_cmp_pd(r2A, w.bottomSq, _CMP_LE_OQ));
            bottomB = _mm256_movemask_pd(_mm256_cmp_pd(r2B, w.bottomSq, _CMP_LE_OQ));
            if ((bottomA & bottomB) != 0xF) {
                rA = _mm256_sqrt_pd(r2A);
                rB = _mm256_sqrt_pd(r2B);
            }
        }
        int m = 0;
        __m256 U = z;
        if constexpr (kQuickShape) {
            int maybe = inside;
            if (quick) {
                maybe &= MaybeCutLanes<Shape>(w, r2A, rA, zA) | (MaybeCutLanes<Shape>(w, r2B, rB, zB) << 4);
            }
            if (maybe != 0) {
                U = GroupUnderside<Shape>(k, r2A, rA, bottomA, r2B, rB, bottomB);
                m = _mm256_movemask_ps(_mm256_cmp_ps(U, z, _CMP_LT_OQ)) & maybe;
            }
            quick = m == 0;
        } else {
            U = GroupUnderside<Shape>(k, r2A, rA, bottomA, r2B, rB, bottomB);
            m = _mm256_movemask_ps(_mm256_cmp_ps(U, z, _CMP_LT_OQ)) & inside;
        }
        if (RowDir && m == 0xFF) {
            // Every cell of the group is cut (a ramp cuts whole rows): the new values are stored as
            // they are, which is what the selections below give when every lane is selected.
            _mm256_storeu_ps(zr + c, U);
            cutAny |= m;
            std::uint64_t a;
            std::memcpy(&a, ar + c, 8);
            a = (a & 0x8080808080808080ull) | rowFill;
            std::memcpy(ar + c, &a, 8);
            if (k.keepLines) _mm256_storeu_si256(reinterpret_cast<__m256i*>(lr + c), lineValue);
            if (watchedCol >= c && watchedCol <= c + 7) {
                alignas(32) float old[8];
                _mm256_store_ps(old, z);
                if (!k.firstOnly || old[watchedCol - c] == k.watchedHeight) watchedGroup = 1;
            }
        } else if (m != 0) {
            const __m256i cutMask =
                _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(m), laneBits), _mm256_setzero_si256());
            _mm256_storeu_ps(zr + c, _mm256_blendv_ps(z, U, _mm256_castsi256_ps(cutMask)));
            std::uint64_t bits = 0;
            if constexpr (RowDir) {
                (void)bits;
            } else if (k.plunge) {
                bits = kLane8.one[m] * std::uint64_t{kDirBitsPlunge};
            } else {
                const __m256d qA = _mm256_sub_pd(qRow, _mm256_mul_pd(k.moveY, dxA));
                const __m256d qB = _mm256_sub_pd(qRow, _mm256_mul_pd(k.moveY, dxB));
                const int up = (_mm256_movemask_pd(_mm256_cmp_pd(qA, k.zero, _CMP_LT_OQ)) |
                                (_mm256_movemask_pd(_mm256_cmp_pd(qB, k.zero, _CMP_LT_OQ)) << 4)) &
                               m;
                const int down = (_mm256_movemask_pd(_mm256_cmp_pd(qA, k.zero, _CMP_GT_OQ)) |
                                  (_mm256_movemask_pd(_mm256_cmp_pd(qB, k.zero, _CMP_GT_OQ)) << 4)) &
                                 m;
                bits = kLane8.one[up] * std::uint64_t{kDirBitsUp} + kLane8.one[down] * std::uint64_t{kDirBitsDown};
                upAny |= up;
                downAny |= down;
                onLineAny |= m & ~(up | down);
            }
            cutAny |= m;
            std::uint64_t a;
            std::memcpy(&a, ar + c, 8);
            const std::uint64_t cutBytes = kLane8.mask[m];
            if constexpr (RowDir) {
                a = (a & ~cutBytes) | (((a & 0x8080808080808080ull) | rowFill) & cutBytes);
            } else {
                a = (a & ~cutBytes) | (((a & 0x8080808080808080ull) | bits | penBytes) & cutBytes);
            }
            std::memcpy(ar + c, &a, 8);
            if (k.keepLines) {
                __m256i* lp = reinterpret_cast<__m256i*>(lr + c);
                _mm256_storeu_si256(lp, _mm256_blendv_epi8(_mm256_loadu_si256(lp), lineValue, cutMask));
            }
            if (watchedCol >= c && watchedCol <= c + 7 && (m & (1 << (watchedCol - c)))) {
                alignas(32) float old[8];
                _mm256_store_ps(old, z);
                if (!k.firstOnly || old[watchedCol - c] == k.watchedHeight) watchedGroup = 1;
            }
        }
        if (c + 7 >= hi) break;
        c += 8;
    }
    FinishRun<RowDir>(k, cutAny, rowSeen, upAny, downAny, onLineAny, watchedGroup, out);
}

template <int Shape, bool RowDir>
[[gnu::target("avx2")]] void SpansWide(const WideConsts& k, const PlainSpanJob* jobs, int count, PlainOut& out) {
    for (int i = 0; i < count; ++i) {
        const PlainSpanJob& j = jobs[i];
        if (i + kRowsAhead < count) PrefetchRunStart(jobs[i + kRowsAhead]);
        if (j.lo > j.hi) continue;
        const bool shortRun = j.hi - j.lo < 3;
        const bool longRun = j.hi - j.lo >= 7 && k.rowCells >= 8;
        switch (j.rule) {
            case DIST_TRAILING_FULL:
                // Made only for runs of eight cells or more in rows of eight or more.
                SpanWide8<DIST_TRAILING_FULL, Shape, RowDir>(k, j, out);
                break;
            case DIST_TRAILING:
                if (shortRun) {
                    SpanWide<DIST_TRAILING, Shape, RowDir, true>(k, j, out);
                } else if (longRun) {
                    SpanWide8<DIST_TRAILING, Shape, RowDir>(k, j, out);
                } else {
                    SpanWide<DIST_TRAILING, Shape, RowDir, false>(k, j, out);
                }
                break;
            case DIST_BEHIND:
                if (shortRun) {
                    SpanWide<DIST_BEHIND, Shape, RowDir, true>(k, j, out);
                } else if (longRun) {
                    SpanWide8<DIST_BEHIND, Shape, RowDir>(k, j, out);
                } else {
                    SpanWide<DIST_BEHIND, Shape, RowDir, false>(k, j, out);
                }
                break;
            default:
                if (shortRun) {
                    SpanWide<DIST_FULL, Shape, RowDir, true>(k, j, out);
                } else if (longRun) {
                    SpanWide8<DIST_FULL, Shape, RowDir>(k, j, out);
                } else {
                    SpanWide<DIST_FULL, Shape, RowDir, false>(k, j, out);
                }
                break;
        }
    }
}

template <bool RowDir>
[[gnu::target("avx2")]] void SpansWideByShape(const PlainRow& r, const WideConsts& k, const PlainSpanJob* jobs,
                                              int count, PlainOut& out) {
    switch (ShapeOf(r)) {
        case SHAPE_FLAT: return SpansWide<SHAPE_FLAT, RowDir>(k, jobs, count, out);
        case SHAPE_BALL: return SpansWide<SHAPE_BALL, RowDir>(k, jobs, count, out);
        case SHAPE_TORUS: return SpansWide<SHAPE_TORUS, RowDir>(k, jobs, count, out);
        default: return SpansWide<SHAPE_GENERAL, RowDir>(k, jobs, count, out);
    }
}

// The start of the run of the row at rowBase.
inline void PrefetchRows(const PlainRows& u, std::int64_t rowBase) {
    PrefetchRunStart(u.z + rowBase, u.attr + rowBase, (u.line != nullptr) ? u.line + rowBase : nullptr, u.lo);
}

// The rows of PlainRows, each one run cut by SpanWide8 as SpansWide cuts it. Built with the run's
// cut inside the loop over the rows, so that what every row shares is set up once.
template <int Shape, bool RowDir>
[[gnu::target("avx2"), gnu::flatten]] std::int64_t RowsWide(const WideConsts& k, const PlainRows& u, PlainOut& out) {
    PlainSpanJob j;
    j.rule = DIST_FULL;
    j.lo = u.lo;
    j.hi = u.hi;
    const std::int64_t nx = k.rowCells;
    for (int row = u.firstRow; row <= u.lastRow; ++row) {
        const std::int64_t rowBase = static_cast<std::int64_t>(row) * nx;
        if (row + kRowsAhead <= u.lastRow) PrefetchRows(u, rowBase + kRowsAhead * nx);
        const double dy = u.tipY - row * u.rowPitch;
        j.z = u.z + rowBase;
        j.attr = u.attr + rowBase;
        j.line = (u.line != nullptr) ? u.line + rowBase : nullptr;
        j.dy2 = dy * dy;
        j.qRow = u.moveX * dy;
        j.watchedCol = (u.watchedCell >= rowBase && u.watchedCell < rowBase + nx) ? u.watchedCell - rowBase : -1;
        SpanWide8<DIST_FULL, Shape, RowDir>(k, j, out);
    }
    return static_cast<std::int64_t>(u.hi - u.lo + 1) * std::max(0, u.lastRow - u.firstRow + 1);
}

// One run as SpansWide cuts it. Out of line: inside the flattened loop of RowsWideX it would
// bring every form of SpansWide along for the few rows the break radius does not reach.
template <int Shape, bool RowDir>
[[gnu::target("avx2"), gnu::noinline]] void OneRunWide(const WideConsts& k, const PlainSpanJob& j, PlainOut& out) {
    SpansWide<Shape, RowDir>(k, &j, 1, out);
}

// The rows of an X step in PlainRows: the trailing band and the leading half-row as one run cut
// by SpanWide8, a row beyond the break radius's reach (when the trailing band is left out there)
// as the runs of the band's rows would cut its leading half-row. Returns the cells examined.
template <int Shape, bool RowDir>
[[gnu::target("avx2"), gnu::flatten]] std::int64_t RowsWideX(const WideConsts& k, const PlainRows& u,
                                                             PlainOut& out) {
    PlainSpanJob j;
    j.rule = DIST_TRAILING_FULL;
    j.lo = u.lo;
    j.hi = u.hi;
    j.split = u.split;
    j.trailingLeft = u.trailingLeft;
    PlainSpanJob lead;
    lead.rule = DIST_FULL;
    lead.lo = std::max(u.lo, u.axisColRight);
    lead.hi = u.hi;
    const std::int64_t nx = k.rowCells;
    std::int64_t examined = 0;
    for (int row = u.firstRow; row <= u.lastRow; ++row) {
        const std::int64_t rowBase = static_cast<std::int64_t>(row) * nx;
        if (row + kRowsAhead <= u.lastRow) PrefetchRows(u, rowBase + kRowsAhead * nx);
        const double dy = u.tipY - row * u.rowPitch;
        const double dy2 = dy * dy;
        const std::int64_t watched =
            (u.watchedCell >= rowBase && u.watchedCell < rowBase + nx) ? u.watchedCell - rowBase : -1;
        PlainSpanJob& run = (u.trailingCut && dy2 > k.breakSqScalar) ? lead : j;
        if (run.hi < run.lo) continue;
        run.z = u.z + rowBase;
        run.attr = u.attr + rowBase;
        run.line = (u.line != nullptr) ? u.line + rowBase : nullptr;
        run.dy2 = dy2;
        run.qRow = u.moveX * dy;
        run.watchedCol = watched;
        examined += run.hi - run.lo + 1;
        if (&run == &j) {
            SpanWide8<DIST_TRAILING_FULL, Shape, RowDir>(k, j, out);
        } else {
            OneRunWide<Shape, RowDir>(k, lead, out);
        }
    }
    return examined;
}

// The rows of one shape; returns the cells examined.
template <int Shape, bool RowDir>
[[gnu::target("avx2")]] std::int64_t RowsOfShape(const WideConsts& k, const PlainRows& u, PlainOut& out) {
    return u.xStep ? RowsWideX<Shape, RowDir>(k, u, out) : RowsWide<Shape, RowDir>(k, u, out);
}

template <bool RowDir>
[[gnu::target("avx2")]] std::int64_t RowsWideByShape(const PlainRow& r, const WideConsts& k, const PlainRows& u,
                                                     PlainOut& out) {
    switch (ShapeOf(r)) {
        case SHAPE_FLAT: return RowsOfShape<SHAPE_FLAT, RowDir>(k, u, out);
        case SHAPE_BALL: return RowsOfShape<SHAPE_BALL, RowDir>(k, u, out);
        case SHAPE_TORUS: return RowsOfShape<SHAPE_TORUS, RowDir>(k, u, out);
        default: return RowsOfShape<SHAPE_GENERAL, RowDir>(k, u, out);
    }
}

[[gnu::target("avx2")]] std::int64_t CutRowsWide(const PlainRow& r, const PlainRows& u, PlainOut& out) {
    WideConsts k;
    PrepareWide(r, k);
    if (r.plunge || r.moveY == 0.0) return RowsWideByShape<true>(r, k, u, out);
    return RowsWideByShape<false>(r, k, u, out);
}

[[gnu::target("avx2")]] void CutSpansWide(const PlainRow& r, const PlainSpanJob* jobs, int count, PlainOut& out) {
    WideConsts k;
    PrepareWide(r, k);
    if (r.plunge || r.moveY == 0.0) return SpansWideByShape<true>(r, k, jobs, count, out);
    SpansWideByShape<false>(r, k, jobs, count, out);
}

#endif

}  // namespace

int g_plainSpanWide = 1;

bool ProcessorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

bool CutPlainRows(const PlainRow& row, const PlainRows& rows, PlainOut& out, std::int64_t& examined) {
#if defined(__x86_64__) && defined(__GNUC__)
    // The runs CutPlainSpans would give SpanWide8: wide, rows of eight cells or more, runs as long.
    if (!row.wide || row.rowCells < 8 || rows.hi - rows.lo < 7) return false;
    examined += CutRowsWide(row, rows, out);
    return true;
#else
    (void)row;
    (void)rows;
    (void)out;
    (void)examined;
    return false;
#endif
}

void CutPlainSpans(const PlainRow& row, const PlainSpanJob* jobs, int count, PlainOut& out) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (row.wide && row.rowCells >= 4) {
        CutSpansWide(row, jobs, count, out);
        return;
    }
#endif
    PlainRow r = row;
    for (int i = 0; i < count; ++i) {
        const PlainSpanJob& j = jobs[i];
        r.z = j.z;
        r.attr = j.attr;
        r.line = j.line;
        r.dy2 = j.dy2;
        r.qRow = j.qRow;
        r.watchedCol = j.watchedCol;
        if (j.rule == DIST_TRAILING_FULL) {
            const int left = j.trailingLeft ? DIST_TRAILING : DIST_FULL;
            const int right = j.trailingLeft ? DIST_FULL : DIST_TRAILING;
            SpanScalar(r, left, right, j.split, j.lo, j.hi, out);
        } else {
            SpanScalar(r, j.rule, j.rule, j.hi, j.lo, j.hi, out);
        }
    }
}

}  // namespace kx
