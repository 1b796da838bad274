/*
 * Writes the height grid as a solid in STL or VRML, or as a VRML elevation grid. ExportWorkModel
 * and WriteVrmlElevationGrid have WorkView describe the shared grid as an ExportGridView, which
 * the two ExportGrid functions then write. For a solid, ForEachTopRectangle merges cells of the
 * top surface to save facets, and the walls and the bottom follow. BeginExport must run before the
 * writing loops, because they compare the stop count with the one it stores. A stopped run ends in
 * Abandon, a finished one in Commit.
 */
#include "model/model_export.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "platform/stop_request.h"

namespace kx {

namespace {

using platform::SafeFileWriter;
using platform::WriteStatus;

// Writes the two triangles of a quad, (P0, P1, P2) and (P3, P2, P1), in the STL form of the kind;
// a triangle without area is left out. Each facet written to a binary file counts.
void WriteStlFacet(int kind, SafeFileWriter& file, const float quad[12], std::uint32_t& counter) {
    // Both triangles wind the same way around their shared edge P1-P2. On the top surface the
    // corners are (i, j), (r, j), (i, t) and (r, t), which makes both normals point up.
    static constexpr int triangles[2][3] = {{0, 1, 2}, {3, 2, 1}};
    float swapped[12];
    // The swapped copy is used for the stored vertices alone; the normal has to be calculated from
    // the native floats.
    if (kind == STL_BINARY_SWAPPED) {
        std::memcpy(swapped, quad, sizeof swapped);
        SwapWordBytes(swapped, 12);
    }
    for (const auto& t : triangles) {
        const float* a = quad + 3 * t[0];
        const float* b = quad + 3 * t[1];
        const float* c = quad + 3 * t[2];
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Written so that a NaN length is skipped too. Wall pieces rely on this test: where both
        // ends are at floor height nothing is written, and with one end there a single triangle
        // remains.
        if (!(length > 0.0)) continue;
        for (double& x : n) x /= length;
        if (kind == STL_ASCII) {
            file.Printf("  facet normal %f %f %f\n", n[0], n[1], n[2]);
            file.Write("    outer loop\n");
            for (const float* p : {a, b, c}) file.Printf("      vertex %f %f %f\n", p[0], p[1], p[2]);
            file.Write("    endloop\n");
            file.Write("  endfacet\n");
        } else {
            // Zeroed so that the attribute count of binary STL, which follows the normal and the
            // vertices, goes out as 0.
            std::uint8_t record[STL_BINARY_RECORD_SIZE] = {};
            float normal[3] = {float(n[0]), float(n[1]), float(n[2])};
            const float* source = quad;
            if (kind == STL_BINARY_SWAPPED) {
                SwapWordBytes(normal, 3);
                source = swapped;
            }
            std::memcpy(record, normal, 12);
            for (int k = 0; k < 3; ++k) std::memcpy(record + 12 + 12 * k, source + 3 * t[k], 12);
            file.Write(record, sizeof record);
            ++counter;
        }
    }
}

// The pieces of one wall: runs of equal edge heights become one piece, every change of height a
// piece of its own.
template <class HeightAt, class Piece>
void ForEachWallPiece(int length, HeightAt z, Piece piece) {
    // s is the start of the open run. Heights 5 5 5 7 7 give the pieces (0, 2), (2, 3) and (3, 4):
    // the flat run, the step and the rest. The pieces join end to end and cover the whole wall.
    int s = 0;
    for (int k = 0; k <= length - 2; ++k) {
        // The last step closes whatever run is open, and it keeps the look-ahead to k + 2 inside
        // the wall.
        const bool last = k == length - 2;
        if (z(s) == z(k + 1) && !last) {
            if (z(k + 1) != z(k + 2)) {
                piece(s, k + 1);
                s = k + 1;
            }
        } else {
            piece(s, k + 1);
            s = k + 1;
        }
    }
}

struct Rectangle {
    int i, j, r, t;  // corner columns i, r and rows j, t
};

// Covers the top surface with rectangles, row by row, growing flat and singly sloped runs.
// The stop requests there were when the export began: one that comes while a file of millions of
// facets is written stops it; the save of what a stopped run cut, asked for after the request,
// goes on.
int s_stopsAtStart = 0;

// The count lives in one variable for the whole file, so exports have to run one after another.
void BeginExport() {
    s_stopsAtStart = platform::StopRequestCount();
}

bool ExportStopped() {
    return platform::StopRequestCount() != s_stopsAtStart;
}

// done has one byte per grid point, set once the cell starting at that point is covered; it must
// arrive zeroed with nx * ny entries. On a flat grid of 4 by 3 points the first cell grows to r =
// 3 and t = 2, so one rectangle covers all 6 cells and the scan skips the rest.
template <class Emit>
void ForEachTopRectangle(const ExportGridView& g, std::vector<std::uint8_t>& done, Emit emit) {
    const int nx = g.nx, ny = g.ny;
    auto Z = [&](int i, int j) { return g.z[static_cast<std::size_t>(j) * nx + i]; };
    auto isDone = [&](int i, int j) { return done[static_cast<std::size_t>(j) * nx + i] != 0; };
    // A stop is noticed once per row and leaves the surface incomplete, so the caller must discard
    // the file.
    for (int j = 0; j <= ny - 2 && !ExportStopped(); ++j) {
        for (int i = 0; i <= nx - 2; ++i) {
            if (isDone(i, j)) continue;
            const float h1 = Z(i, j), h2 = Z(i + 1, j), h3 = Z(i, j + 1), h4 = Z(i + 1, j + 1);
            int r = i + 1, t = j + 1;
            // A rectangle is drawn from its four corners alone, so it may grow only while it stays
            // plane. A flat cell grows both ways, one sloping along Y grows along X, and one
            // sloping along X grows along Y; any other cell is emitted alone. Heights are compared
            // exactly, as merging unequal ones would move the surface.
            if (h1 == h2 && h1 == h3 && h1 == h4) {
                while (r < nx - 1 && !isDone(r, j) && Z(r + 1, j) == h1 && Z(r + 1, j + 1) == h1) ++r;
                // No isDone test is needed here: an earlier rectangle reaching beyond row j began
                // at or before it and so covers row j too, where the growth of r already stopped.
                while (t < ny - 1) {
                    bool flat = true;
                    for (int p = i; p <= r && flat; ++p) flat = Z(p, t + 1) == h1;
                    if (!flat) break;
                    ++t;
                }
            } else if (h1 == h2 && h3 == h4) {
                while (r < nx - 1 && !isDone(r, j) && Z(r + 1, j) == h1 && Z(r + 1, j + 1) == h3) ++r;
            } else if (h1 == h3 && h2 == h4) {
                while (t < ny - 1 && Z(i, t + 1) == h1 && Z(i + 1, t + 1) == h2) ++t;
            }
            // Marks the r - i cells of a row, not its r - i + 1 points, because column r starts
            // the neighbouring cell.
            for (int q = j; q < t; ++q)
                std::memset(&done[static_cast<std::size_t>(q) * nx + i], 1, static_cast<std::size_t>(r - i));
            emit(Rectangle{i, j, r, t});
        }
    }
}

void WriteStlSolid(int kind, const ExportGridView& g, SafeFileWriter& file, std::vector<std::uint8_t>& done,
                   std::uint32_t& counter) {
    const int nx = g.nx, ny = g.ny;
    std::vector<float> xs(nx), ys(ny);
    // Calculated from the index rather than by adding up the pitch, so rounding errors do not grow
    // along the grid, and top and walls share the same floats.
    for (int i = 0; i < nx; ++i) xs[i] = static_cast<float>(g.originX + i * g.pitch);
    for (int j = 0; j < ny; ++j) ys[j] = static_cast<float>(g.originY + j * g.pitch);
    auto Z = [&](int i, int j) { return g.z[static_cast<std::size_t>(j) * nx + i]; };
    const float floorZ = static_cast<float>(g.floorZ);

    ForEachTopRectangle(g, done, [&](const Rectangle& q) {
        const float quad[12] = {xs[q.i], ys[q.j], Z(q.i, q.j), xs[q.r], ys[q.j], Z(q.r, q.j),
                                xs[q.i], ys[q.t], Z(q.i, q.t), xs[q.r], ys[q.t], Z(q.r, q.t)};
        WriteStlFacet(kind, file, quad, counter);
    });

    // The corner order decides which way a wall faces. Top u, floor u, top v gives a normal
    // towards -Y here and +X on the right wall; the back and left walls exchange u and v to face
    // +Y and -X.
    const float frontY = static_cast<float>(g.originY);
    ForEachWallPiece(nx, [&](int k) { return Z(k, 0); }, [&](int u, int v) {
        const float quad[12] = {xs[u], frontY, Z(u, 0), xs[u], frontY, floorZ,
                                xs[v], frontY, Z(v, 0), xs[v], frontY, floorZ};
        WriteStlFacet(kind, file, quad, counter);
    });
    // The top surface ends at xs[nx - 1], so maxX must equal originX + (nx - 1) * pitch or a gap
    // opens along this edge. The same holds for maxY and the back wall.
    const float rightX = static_cast<float>(g.maxX);
    ForEachWallPiece(ny, [&](int k) { return Z(nx - 1, k); }, [&](int u, int v) {
        const float quad[12] = {rightX, ys[u], Z(nx - 1, u), rightX, ys[u], floorZ,
                                rightX, ys[v], Z(nx - 1, v), rightX, ys[v], floorZ};
        WriteStlFacet(kind, file, quad, counter);
    });
    const float backY = static_cast<float>(g.maxY);
    ForEachWallPiece(nx, [&](int k) { return Z(k, ny - 1); }, [&](int u, int v) {
        const float quad[12] = {xs[v], backY, Z(v, ny - 1), xs[v], backY, floorZ,
                                xs[u], backY, Z(u, ny - 1), xs[u], backY, floorZ};
        WriteStlFacet(kind, file, quad, counter);
    });
    const float leftX = static_cast<float>(g.originX);
    ForEachWallPiece(ny, [&](int k) { return Z(0, k); }, [&](int u, int v) {
        const float quad[12] = {leftX, ys[v], Z(0, v), leftX, ys[v], floorZ,
                                leftX, ys[u], Z(0, u), leftX, ys[u], floorZ};
        WriteStlFacet(kind, file, quad, counter);
    });
    const float ox = static_cast<float>(g.originX), oy = static_cast<float>(g.originY);
    // The second corner lies along Y instead of X, which turns both normals down.
    const float bottom[12] = {ox, oy, floorZ, ox, backY, floorZ, rightX, oy, floorZ, rightX, backY, floorZ};
    WriteStlFacet(kind, file, bottom, counter);
}

void WriteColourLine(SafeFileWriter& file, std::uint32_t colour) {
    // Red is the lowest byte: 0x0000FF gives 1 0 0.
    const double scale = 1.0 / 255;
    file.Printf("   diffuseColor %f %f %f\n", (colour & 0xFF) * scale, ((colour >> 8) & 0xFF) * scale,
                ((colour >> 16) & 0xFF) * scale);
}

void WriteVrmlFaces(const ExportGridView& g, SafeFileWriter& file, std::vector<std::uint8_t>& done) {
    const int nx = g.nx, ny = g.ny;
    file.Write("#VRML V2.0 utf8\nShape {\n appearance Appearance {\n  material Material {\n");
    WriteColourLine(file, g.workColour);
    file.Write("  }\n }\n  geometry IndexedFaceSet {\n    coord Coordinate {\n      point [\n");
    // Row order gives point (p, q) the index q * nx + p. The four floor corners follow as n to n +
    // 3 with n = nx * ny: front left, front right, back left, back right. The faces below count on
    // exactly this order.
    for (int j = 0; j < ny && file.good() && !ExportStopped(); ++j) {
        const float y = static_cast<float>(g.originY + j * g.pitch);
        for (int i = 0; i < nx; ++i) {
            const float x = static_cast<float>(g.originX + i * g.pitch);
            file.Printf("        %f %f %f,\n", x, y, g.z[static_cast<std::size_t>(j) * nx + i]);
        }
    }
    const float ox = static_cast<float>(g.originX), oy = static_cast<float>(g.originY);
    const float mx = static_cast<float>(g.originX + (nx - 1) * g.pitch);
    const float my = static_cast<float>(g.originY + (ny - 1) * g.pitch);
    const float f = static_cast<float>(g.floorZ);
    file.Printf("        %f %f %f,\n", ox, oy, f);
    file.Printf("        %f %f %f,\n", mx, oy, f);
    file.Printf("        %f %f %f,\n", ox, my, f);
    file.Printf("        %f %f %f\n", mx, my, f);
    file.Write("      ]\n    }\n    coordIndex [\n");

    auto index = [&](int p, int q) { return q * nx + p; };
    auto Z = [&](int i, int j) { return g.z[static_cast<std::size_t>(j) * nx + i]; };
    ForEachTopRectangle(g, done, [&](const Rectangle& q) {
        const float e1 = Z(q.i, q.j), e2 = Z(q.r, q.j), e3 = Z(q.i, q.t), e4 = Z(q.r, q.t);
        // A face must be plane. Equal heights along two opposite edges guarantee that, so one quad
        // is enough; otherwise the rectangle is split along the same diagonal as in the STL form.
        if ((e1 == e2 && e3 == e4) || (e1 == e3 && e2 == e4)) {
            file.Printf("  %d %d %d %d -1,\n", index(q.i, q.j), index(q.r, q.j), index(q.r, q.t), index(q.i, q.t));
        } else {
            file.Printf("  %d %d %d -1,\n", index(q.i, q.j), index(q.r, q.j), index(q.i, q.t));
            file.Printf("  %d %d %d -1,\n", index(q.r, q.t), index(q.i, q.t), index(q.r, q.j));
        }
    });

    // Each wall is a single polygon: along the top edge, then back along the floor,
    // counter-clockwise seen from outside. With nx = 3 and ny = 2, n is 6 and the front wall reads
    // 2 1 0 6 7 -1.
    const int n = nx * ny;
    for (int k = nx - 1; k >= 0; --k) file.Printf("%d,\n", k);
    file.Printf("%d %d -1,\n", n, n + 1);
    for (int k = ny - 1; k >= 0; --k) file.Printf("%d,\n", (nx - 1) + k * nx);
    file.Printf("%d %d -1,\n", n + 1, n + 3);
    for (int k = 0; k <= nx - 1; ++k) file.Printf("%d,\n", (ny - 1) * nx + k);
    file.Printf("%d %d -1,\n", n + 3, n + 2);
    for (int k = 0; k <= ny - 1; ++k) file.Printf("%d,\n", k * nx);
    file.Printf("%d %d -1,\n", n + 2, n);
    file.Printf("%d %d %d %d -1\n", n, n + 2, n + 3, n + 1);
    file.Write("    ]\n  }\n}\n");
}

bool GridIsExportable(const ExportGridView& g) {
    // At least one cell is needed, and the margin of 4 keeps the floor corner indices up to nx *
    // ny + 3 within an int. The product is formed in 64 bits so that the test itself cannot
    // overflow.
    return g.nx >= 2 && g.ny >= 2 && g.z != nullptr &&
           static_cast<std::int64_t>(g.nx) * g.ny <= 0x7FFFFFFF - 4;
}

}  // namespace

int WriteStatusResult(WriteStatus status) {
    switch (status) {
        case WriteStatus::ok:
            return EXPORT_OK;
        case WriteStatus::noResources:
            return EXPORT_NO_RESOURCES;
        default:
            return EXPORT_FAILED;
    }
}

void FillStlBinaryHeader(std::string_view title, char header[80]) {
    // The field has a fixed length: a short title is padded with spaces and no terminator is
    // written.
    std::memset(header, ' ', 80);
    std::size_t length = title.size() < 80 ? title.size() : 80;
    // title[length] is the first byte left out. If a two-byte character occupies bytes 79 and 80,
    // byte 80 is a continuation byte, so the cut moves back to 79 and the last place stays a
    // space.
    if (length < title.size()) {
        // Do not leave half of a UTF-8 character at the end.
        while (length > 0 && (static_cast<unsigned char>(title[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(header, title.data(), length);
}

int ExportGridModel(int kind, const ExportGridView& grid, const std::string& path, std::string_view title) {
    if (kind != STL_ASCII && kind != STL_BINARY && kind != STL_BINARY_SWAPPED && kind != VRML_FACES)
        return EXPORT_FAILED;
    if (!GridIsExportable(grid)) return EXPORT_FAILED;
    std::vector<std::uint8_t> done;
    // Reserved before the file is opened, so running out of memory here leaves no writer to
    // abandon.
    try {
        done.assign(static_cast<std::size_t>(grid.nx) * grid.ny, 0);
    } catch (const std::bad_alloc&) {
        return EXPORT_NO_RESOURCES;
    }
    BeginExport();
    SafeFileWriter file;
    if (!file.Open(path)) return WriteStatusResult(file.Commit());
    try {
        std::uint32_t counter = 0;
        if (kind == VRML_FACES) {
            WriteVrmlFaces(grid, file, done);
        } else {
            if (kind == STL_ASCII) {
                file.Write("solid\n");
            } else {
                char header[80];
                FillStlBinaryHeader(title, header);
                file.Write(header, sizeof header);
                // Holds the place of the facet count, which is known only after triangles without
                // area have been left out. Zero reads the same in either byte order.
                const std::uint32_t zero = 0;
                file.Write(&zero, 4);
            }
            WriteStlSolid(kind, grid, file, done, counter);
            if (kind == STL_ASCII) {
                file.Write("endsolid\n");
            } else if (file.good()) {
                std::uint32_t count = counter;
                if (kind == STL_BINARY_SWAPPED) SwapWordBytes(&count, 1);
                // The count follows the 80-byte header. If the seek fails the file would keep a
                // count of 0, so it is abandoned.
                if (std::fseek(file.stream(), 80, SEEK_SET) != 0) {
                    file.Abandon();
                    return EXPORT_FAILED;
                }
                file.Write(&count, 4);
            }
        }
    } catch (const std::bad_alloc&) {
        file.Abandon();
        return EXPORT_NO_RESOURCES;
    }
    // Checked before Commit, because a stop makes the loops end early without a write error and
    // the file would otherwise pass as complete.
    if (ExportStopped()) {
        file.Abandon();
        return EXPORT_STOPPED;
    }
    return WriteStatusResult(file.Commit());
}

// The file receives the heights, the spacing and the colour; the origin and the floor of the work
// are not written.
int ExportGridElevation(const ExportGridView& g, const std::string& path) {
    if (!GridIsExportable(g)) return EXPORT_FAILED;
    BeginExport();
    SafeFileWriter file;
    if (!file.Open(path)) return WriteStatusResult(file.Commit());
    const double scale = 1.0 / 255;
    const std::uint32_t c = g.workColour;
    file.Write("#VRML V2.0 utf8\r\nShape {\r\n appearance Appearance {\r\n  material Material {\r\n");
    file.Printf("   diffuseColor %f %f %f\r\n", (c & 0xFF) * scale, ((c >> 8) & 0xFF) * scale,
                ((c >> 16) & 0xFF) * scale);
    file.Write("  }\r\n }\r\n geometry ElevationGrid {\r\n");
    file.Printf("  xDimension %d\r\n  zDimension %d\r\n", g.nx, g.ny);
    file.Printf("  xSpacing %f\r\n  zSpacing %f\r\n", g.pitch, g.pitch);
    file.Write("  height[\r\n");
    // The rows of an ElevationGrid advance along +Z with Y up. Starting at the last grid row lets
    // the grid's Y run towards -Z, so the model is not mirrored.
    for (int j = g.ny - 1; j >= 0 && file.good() && !ExportStopped(); --j) {
        for (int i = 0; i < g.nx; ++i) {
            const float z = g.z[static_cast<std::size_t>(j) * g.nx + i];
            if (j == 0 && i == g.nx - 1)
                file.Printf("  %f\r\n", z);
            else
                file.Printf("  %f,\r\n", z);
        }
    }
    file.Write("  ]\r\n }\r\n}\r\n");
    if (ExportStopped()) {
        file.Abandon();
        return EXPORT_STOPPED;
    }
    return WriteStatusResult(file.Commit());
}

namespace {

// The view borrows g_workZ without copying it, so the grid must not be changed or freed while an
// export uses it.
bool WorkView(ExportGridView& view) {
    // The buffer size is compared with the counts because the writers index all nx * ny heights
    // without further checks.
    if (g_modelKind == MODEL_NONE || g_workZ == nullptr || g_gridNx < 2 || g_gridNy < 2 ||
        WorkBufferCells() < static_cast<std::int64_t>(g_gridNx) * g_gridNy)
        return false;
    view.nx = g_gridNx;
    view.ny = g_gridNy;
    view.originX = g_gridOrigin[0];
    view.originY = g_gridOrigin[1];
    view.pitch = g_pitch;
    view.floorZ = g_floorZ;
    view.maxX = g_modelMax[0];
    view.maxY = g_modelMax[1];
    view.z = g_workZ;
    view.workColour = g_colours[COLOUR_WORK];
    return true;
}

}  // namespace

int ExportWorkModel(int kind) {
    ExportGridView view;
    if (!WorkView(view) || g_outputWorkPath.empty()) return EXPORT_FAILED;
    // The file name serves as the title, which goes into the header of the binary kinds; the other
    // kinds ignore it.
    return ExportGridModel(kind, view, g_outputWorkPath, platform::FileNamePart(g_outputWorkPath));
}

int WriteVrmlElevationGrid() {
    ExportGridView view;
    if (!WorkView(view) || g_outputWorkPath.empty()) return EXPORT_FAILED;
    return ExportGridElevation(view, g_outputWorkPath);
}

}  // namespace kx
