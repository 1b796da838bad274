/*
 * Turns the facets of an STL file into a height grid by reading the file twice: once for the
 * extents, once to raise cells. LoadStlWork runs the whole import, and the order is fixed, because
 * the scan sets the global origin, pitch and cell counts that storage allocation and rasterising
 * then rely on. Each pass is a visitor handed to ReadStlFile, which calls it back with vertices,
 * facets and bytes read. The load rotation globals are read during both passes and must not change
 * between them, or the facets no longer match the box they were measured for.
 */
#include "model/stl_import.h"

#include <algorithm>
#include <cmath>

#include "model/common.h"
#include "model/dmf_file.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"

namespace kx {

int g_progressBarOn = 1;
int g_stlFilter = 0;
int g_stlCheck = 0;

void ResetStlImport() {
    g_progressBarOn = 1;
    g_stlFilter = 0;
    g_stlCheck = 0;
}

// Works from copies of the coordinates because each result needs both old values. About Z by 90
// degrees, (1, 0, 0) becomes (0, 1, 0). No centre is involved, which is what a normal needs.
void RotateStlPoint(double v[3]) {
    const double s = g_rotarySin, c = g_rotaryCos;
    const double x = v[0], y = v[1], z = v[2];
    if (g_rotaryAxis == 0) {
        v[1] = y * c - z * s;
        v[2] = y * s + z * c;
    } else if (g_rotaryAxis == 1) {
        v[0] = x * c + z * s;
        v[2] = z * c - x * s;
    } else {
        v[0] = x * c - y * s;
        v[1] = x * s + y * c;
    }
}

// Moves the centre to the origin, turns, and moves back. With centre (10, 0, 0) and 90 degrees
// about Z, (11, 0, 0) becomes (1, 0, 0), then (0, 1, 0), then (10, 1, 0).
void TransformWorkPoint(double p[3]) {
    for (int k = 0; k < 3; ++k) p[k] -= g_rotaryCentre[k];
    RotateStlPoint(p);
    for (int k = 0; k < 3; ++k) p[k] += g_rotaryCentre[k];
}

// Adds up the signed angles under which the three edges are seen from the point. From inside they
// make a full turn, about 6.283 either way round, and from outside they cancel to about 0, so the
// winding of the triangle does not matter.
int PointInTriangleXY(const double t[3][3], double x, double y) {
    double u[3][2];
    for (int k = 0; k < 3; ++k) {
        const double dx = t[k][0] - x, dy = t[k][1] - y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // Must come before the division: a point on a vertex has distance 0 and no direction.
        if (d < 0.01) return 1;
        u[k][0] = dx / d;
        u[k][1] = dy / d;
    }
    double w[3];
    for (int k = 0; k < 3; ++k) {
        const double* a = u[k];
        const double* b = u[(k + 1) % 3];
        // Rounding can push the product of two unit vectors just past 1, where acos would give
        // NaN.
        const double cosine = std::clamp(a[0] * b[0] + a[1] * b[1], -1.0, 1.0);
        // Two vertices seen in opposite directions mean that the point lies between them on the
        // edge. The limit corresponds to about 179.92 degrees.
        if (cosine < -0.999999) return 2;
        const double crossZ = a[0] * b[1] - a[1] * b[0];
        w[k] = crossZ >= 0 ? std::acos(cosine) : -std::acos(cosine);
    }
    return std::fabs(w[0] + w[1] + w[2]) > 6.0 ? 3 : 0;
}

namespace {

// A facet whose cell range reaches this size, for example 4000 columns by 2000 rows, pumps
// messages after each row instead of waiting for the reader's next step.
constexpr std::int64_t kLargeFacetCells = 8000000;

void PumpIfEnabled() {
    if (g_pumpDuringRun) PumpMessagesThrottled();
}

// Normalised cross product of the two edges leaving the first vertex, so its direction follows the
// vertex order. When the vertices lie on one line or the length is not finite it returns false and
// leaves n as it was.
bool UnitNormal(const double v[3][3], double n[3]) {
    const double a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
    const double b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (length == 0.0 || !std::isfinite(length)) return false;
    for (int k = 0; k < 3; ++k) n[k] = c[k] / length;
    return true;
}

// Counts the bytes read into the progress display, when it is on.
struct ProgressVisitor : StlVisitor {
    // Read once per pass, so that switching the setting during a read does not change the counting
    // halfway.
    bool progress = g_progressBarOn != 0;
    void OnBytes(std::size_t n) override {
        if (!progress) return;
        AddProgress(static_cast<int>(n));
        UpdateProgress(0);
    }
    void OnStep() override { PumpIfEnabled(); }
};

struct ExtentScanner : ProgressVisitor {
    // The limits start inverted, so an axis that no vertex has updated keeps its minimum above its
    // maximum, which ScanStlExtents rejects.
    double mn[3] = {9999999.0, 9999999.0, 9999999.0};
    double mx[3] = {-9999999.0, -9999999.0, -9999999.0};
    std::int64_t facets = 0;
    void OnVertex(const double v[3]) override {
        double p[3] = {v[0], v[1], v[2]};
        if (g_rotaryLoad == 1) TransformWorkPoint(p);
        for (int k = 0; k < 3; ++k) {
            if (p[k] < mn[k]) mn[k] = p[k];
            if (p[k] > mx[k]) mx[k] = p[k];
        }
    }
    void OnFacet(const StlFacet&) override { ++facets; }
};

// Raises the cells of the grid under each facet to the facet's plane.
struct Rasteriser : ProgressVisitor {
    float* grid = nullptr;
    // The pass of the grid cells, read once.
    int nx = 0, ny = 0;
    double ox = 0, oy = 0, pitch = 1, floorZ = 0;
    const double* coord = nullptr;

    // The same coordinate table serves columns and rows, so when present it must cover the longer
    // side of the grid. Without it the cells are evenly spaced by the pitch.
    double CellX(int i) const { return ox + (coord != nullptr ? coord[i] : i * pitch); }
    double CellY(int j) const { return oy + (coord != nullptr ? coord[j] : j * pitch); }

    void OnFacet(const StlFacet& f) override {
        double n[3] = {f.normal[0], f.normal[1], f.normal[2]};
        double v[3][3];
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 3; ++k) v[p][k] = f.v[p][k];
        // Binary records with two equal vertices are dropped at once; ASCII facets the same.
        if (IsDegenerateTriangle(v[0], v[1], v[2])) return;
        // A normal without X and Y parts cannot belong to a facet whose vertices differ in height,
        // so it is recomputed. This has to happen before the rotation, while vertices and normal
        // are both still in file coordinates.
        if (n[0] == 0.0 && n[1] == 0.0 && !(v[0][2] == v[1][2] && v[1][2] == v[2][2])) UnitNormal(v, n);
        if (g_rotaryLoad == 1)
            for (auto& p : v) TransformWorkPoint(p);
        // A facet with one X or one Y for all its vertices covers no area seen from above.
        if (v[0][0] == v[1][0] && v[1][0] == v[2][0]) return;
        if (v[0][1] == v[1][1] && v[1][1] == v[2][1]) return;
        // A normal that is still zero is computed from vertices that are already turned, so it
        // must not be turned again. One that was present before the rotation is turned here to
        // follow them.
        if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
            UnitNormal(v, n);
        else if (g_rotaryLoad == 1)
            RotateStlPoint(n);
        // Walls are skipped because the height formula below divides by n[2]. The negated test
        // also drops a NaN normal.
        if (!(std::fabs(n[2]) >= 1e-8)) return;

        double lo[3] = {9999999.0, 9999999.0, 9999999.0}, hi[3] = {-9999999.0, -9999999.0, -9999999.0};
        for (const auto& p : v)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        // Plane constant: every point p of the facet's plane satisfies n · p = d.
        const double d = n[0] * v[0][0] + n[1] * v[0][1] + n[2] * v[0][2];

        // The cell range, clamped in floating point before it becomes an index.
        const double q = 1.0 / pitch;
        // The added 0.1 keeps a quotient just under a whole number in its own cell: with origin 0
        // and pitch 0.5, 1.4999999 gives 2.9999998, then 3.0999998, so column 3 and not 2.
        const double c0 = std::max(0.0, std::trunc((lo[0] - ox) * q + 0.1));
        const double c1 = std::min(double(nx - 1), std::trunc((hi[0] - ox) * q + 0.1));
        const double r0 = std::max(0.0, std::trunc((lo[1] - oy) * q + 0.1));
        const double r1 = std::min(double(ny - 1), std::trunc((hi[1] - oy) * q + 0.1));
        // A facet wholly off the grid ends up with its last index below its first.
        if (!(c0 <= c1) || !(r0 <= r1)) return;
        const int firstCol = static_cast<int>(c0), lastCol = static_cast<int>(c1);
        const int firstRow = static_cast<int>(r0), lastRow = static_cast<int>(r1);
        const bool large = static_cast<std::int64_t>(lastCol - firstCol + 1) * (lastRow - firstRow + 1) >=
                           kLargeFacetCells;

        for (int row = firstRow; row <= lastRow; ++row) {
            const double y = CellY(row);
            float* line = grid + static_cast<std::size_t>(row) * nx;
            bool inside = false;
            for (int col = firstCol; col <= lastCol; ++col) {
                const double x = CellX(col);
                const int code = PointInTriangleXY(v, x, y);
                if (code == 0) {
                    // Facets are convex: past the first outside cell after an inside one, the
                    // row has no more.
                    if (inside) break;
                    continue;
                }
                // Vertex and edge hits raise the cell but do not arm the early exit, so a row that
                // has only touched the outline is still searched to the end of its range.
                if (code == 3) inside = true;
                const double z = (d - n[0] * x - n[1] * y) / n[2];
                // A normal from the file may disagree with the vertices. With facet heights 0 to
                // 10, a computed 12 is cut to 10, while 16 is more than 5.0 beyond and counts as
                // the floor.
                const double value = (z > hi[2] + 5.0 || z < lo[2] - 5.0) ? floorZ : std::clamp(z, lo[2], hi[2]);
                const float fz = static_cast<float>(value);
                // Cells only ever rise, so the highest facet wins whatever the order of the facets
                // in the file.
                if (fz > line[col]) line[col] = fz;
            }
            if (large) PumpIfEnabled();
        }
    }
};

}  // namespace

// The early returns for a bad file come before any work geometry is touched. After that the box
// and pitch are changed provisionally, and the failures that follow go through restore.
int ScanStlExtents(int kind, const std::string& path) {
    ExtentScanner scan;
    if (scan.progress) StartProgress(0, 0, path.c_str(), "最大最小チェック", "Checking Min-Max");
    const int read = ReadStlFile(kind, path, scan);
    if (scan.progress) EndProgress();
    if (read == 0 || scan.facets == 0) return LOAD_DAMAGED;
    for (int k = 0; k < 3; ++k)
        if (!(scan.mn[k] <= scan.mx[k])) return LOAD_DAMAGED;

    // The pitch is chosen for the new box; until the grid is known to fit, the old values are kept.
    double oldMin[3], oldMax[3];
    std::copy(g_workBoxMin, g_workBoxMin + 3, oldMin);
    std::copy(g_workBoxMax, g_workBoxMax + 3, oldMax);
    const double oldPitch = g_pitch, oldRequested = g_requestedPitch, oldMovePitch = g_movePitch;
    auto restore = [&] {
        std::copy(oldMin, oldMin + 3, g_workBoxMin);
        std::copy(oldMax, oldMax + 3, g_workBoxMax);
        g_pitch = oldPitch;
        g_requestedPitch = oldRequested;
        g_movePitch = oldMovePitch;
        return LOAD_NO_MEMORY;
    };
    std::copy(scan.mn, scan.mn + 3, g_workBoxMin);
    std::copy(scan.mx, scan.mx + 3, g_workBoxMax);
    if (ChooseWorkPitch() == 0 || !(g_pitch > 0.0)) return restore();
    const double q = 1.0 / g_pitch;
    // Cells are spacings plus one, and the extra 0.001 absorbs a quotient that came out slightly
    // low. A width of 10 at pitch 0.5 gives 21.001, so 21 cells.
    const double ex = (scan.mx[0] - scan.mn[0]) * q + 1.001, ey = (scan.mx[1] - scan.mn[1]) * q + 1.001;
    // Tested as doubles before the casts below, since converting a value too large for int is
    // undefined. The negated form also rejects NaN.
    if (!(ex < double(kMaxGridCells)) || !(ey < double(kMaxGridCells))) return restore();
    const int nx = std::max(2, static_cast<int>(ex)), ny = std::max(2, static_cast<int>(ey));
    if (static_cast<std::int64_t>(nx) * ny > kMaxGridCells) return restore();

    // No failure return follows, so the new geometry is committed from here on. The tool is
    // selected again only after the pitch is set, because its footprint depends on it.
    SetWorkPitch(g_pitch);
    ReselectCurrentTool();
    g_gridOrigin[0] = scan.mn[0];
    g_gridOrigin[1] = scan.mn[1];
    g_gridNx = nx;
    g_gridNy = ny;
    g_floorZ = scan.mn[2];
    g_modelMax[2] = scan.mx[2];
    // The upper X and Y limits move to the last cell, which can lie short of the scanned extent: 0
    // to 10.3 at pitch 0.5 gives 21 cells and a maximum of 10.0. The Z limits stay as scanned.
    g_workBoxMax[0] = g_modelMax[0] = g_gridOrigin[0] + (nx - 1) * g_pitch;
    g_workBoxMax[1] = g_modelMax[1] = g_gridOrigin[1] + (ny - 1) * g_pitch;
    g_gridCells = nx * ny;
    g_gridLastCol = nx - 1;
    g_gridLastRow = ny - 1;
    return LOAD_OK;
}

// The caller owns grid and must provide g_gridNx times g_gridNy floats, all of which are
// overwritten first. The progress display is opened and closed by the callers; this pass only
// feeds it.
int RasteriseStlToGrid(int kind, const std::string& path, float* grid, float initialZ) {
    if (grid == nullptr || g_gridNx < 1 || g_gridNy < 1) return 0;
    std::fill(grid, grid + static_cast<std::size_t>(g_gridNx) * g_gridNy, initialZ);
    Rasteriser r;
    r.grid = grid;
    r.nx = g_gridNx;
    r.ny = g_gridNy;
    r.ox = g_gridOrigin[0];
    r.oy = g_gridOrigin[1];
    r.pitch = g_pitch;
    r.floorZ = g_floorZ;
    r.coord = g_cellCoord;
    return ReadStlFile(kind, path, r);
}

// Needs the sizes from ScanStlExtents and storage allocated for them; otherwise it returns 0
// before writing anything.
int LoadStlIntoWork(int kind, const std::string& path) {
    if (g_workZ == nullptr || WorkBufferCells() < g_gridCells) return 0;
    if (g_progressBarOn) StartProgress(0, 0, path.c_str(), "Z値算出", "Calculating Z-Value");
    const int read = RasteriseStlToGrid(kind, path, g_workZ, static_cast<float>(g_floorZ));
    if (g_progressBarOn) EndProgress();
    g_bottomZ = g_floorZ;
    g_modelKind = MODEL_GRID;
    return read;
}

// The geometry is not scanned again, so parts of the file that reach beyond the work grid are cut
// off by the cell range of each facet.
int LoadStlIntoModelGrid(float* grid, int kind, const std::string& path, bool merge) {
    if (g_progressBarOn) {
        if (merge)
            StartProgress(0, 0, path.c_str(), "マージZ値算出", "Calculating Merge Z-Value");
        else
            StartProgress(0, 0, path.c_str(), "基準Z値算出", "Calculating Basic Z-Value");
    }
    const int read =
        RasteriseStlToGrid(kind, path, grid, merge ? static_cast<float>(g_floorZ) : kNoDataHeight);
    if (g_progressBarOn) EndProgress();
    return read;
}

// Works in place, so a filled cell can serve as a neighbour for the next one, and the column pass
// sees what the row pass filled.
void FilterGridDropouts() {
    if (g_workZ == nullptr || g_gridNx < 1 || g_gridNy < 1) return;
    const int nx = g_gridNx, ny = g_gridNy;
    const double f = g_floorZ;
    // With the floor at 0, heights 5, 0, 7 become 5, 6, 7. In 5, 0, 0, 7 neither gap cell has two
    // raised neighbours, so a gap two cells wide stays open along that line.
    auto fill = [f](const float& l, float& m, const float& r) {
        if (l > f + 0.1 && std::fabs(m - f) < 0.0001 && r > f + 0.1) m = (l + r) * 0.5f;
    };
    for (int j = 0; j < ny; ++j) {
        float* row = g_workZ + static_cast<std::size_t>(j) * nx;
        for (int i = 0; i + 2 < nx; ++i) fill(row[i], row[i + 1], row[i + 2]);
    }
    const std::size_t stride = static_cast<std::size_t>(nx);
    for (int i = 0; i < nx; ++i) {
        float* col = g_workZ + i;
        for (int j = 0; j + 2 < ny; ++j) fill(col[j * stride], col[(j + 1) * stride], col[(j + 2) * stride]);
    }
}

void DrawStlOutline(int kind, const std::string& path) {
    struct Outline : StlVisitor {
        void OnFacet(const StlFacet& f) override {
            std::int16_t points[8];
            for (int p = 0; p < 3; ++p) {
                double v[3] = {f.v[p][0], f.v[p][1], f.v[p][2]};
                if (g_rotaryLoad == 1) TransformWorkPoint(v);
                // X and Y are passed relative to the grid origin but Z as it is, so the origin
                // must be that of the loaded work. The rotation comes first because the origin was
                // measured on turned vertices.
                ProjectPoint(v[0] - g_gridOrigin[0], v[1] - g_gridOrigin[1], v[2], points[2 * p], points[2 * p + 1]);
            }
            // Repeats the first point as the fourth to close the triangle.
            points[6] = points[0];
            points[7] = points[1];
            DrawMarkPolyline(points, 4);
        }
        void OnStep() override { PumpIfEnabled(); }
    } outline;
    ReadStlFile(kind, path, outline);
}

// The kind is stored before any check, so the caller receives it on failure too. Detection and
// extents come first because a file rejected there leaves the existing grid storage in place.
int LoadStlWork(const std::string& path, int& kind) {
    kind = DetectStlKind(path);
    if (kind == STL_NONE) return LOAD_DAMAGED;
    const int sized = ScanStlExtents(kind, path);
    if (sized != LOAD_OK) return sized;
    if (AllocWorkStorage(1) == 0) return LOAD_NO_MEMORY;
    g_storageReady = 1;
    if (LoadStlIntoWork(kind, path) == 0) {
        // The file changed under the second pass: a half-raised grid is not kept.
        FreeWorkStorage();
        return LOAD_DAMAGED;
    }
    ResetWorkModel();
    ClearCellLineNumbers();
    ClearCellAttributes();
    return LOAD_OK;
}

}  // namespace kx
