// A sample simulator plug-in: a flat end mill of the current tool's diameter (10 mm until it is
// handed a tool) that cuts the program's grid itself. It
// writes what it is called with to "kxsim.log" in the current folder, one line per call, so the
// call order can be followed.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/plugin_entries.h"

namespace {

struct Grid {
    double origin[2] = {0, 0};
    double pitch = 1.0;
    int nx = 0, ny = 0;
    float* z = nullptr;
} g_grid;

std::FILE* g_log = nullptr;
double g_radius = 5.0;

void Note(const char* text) {
    if (g_log != nullptr) std::fprintf(g_log, "%s\n", text);
}

// The flat end of the mill at (x, y, z): every cell under it goes down to z.
void CutAt(double x, double y, double z) {
    const int i0 = std::max(0, static_cast<int>(std::floor((x - g_radius - g_grid.origin[0]) / g_grid.pitch)));
    const int i1 = std::min(g_grid.nx - 1, static_cast<int>(std::ceil((x + g_radius - g_grid.origin[0]) / g_grid.pitch)));
    const int j0 = std::max(0, static_cast<int>(std::floor((y - g_radius - g_grid.origin[1]) / g_grid.pitch)));
    const int j1 = std::min(g_grid.ny - 1, static_cast<int>(std::ceil((y + g_radius - g_grid.origin[1]) / g_grid.pitch)));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double dx = g_grid.origin[0] + i * g_grid.pitch - x, dy = g_grid.origin[1] + j * g_grid.pitch - y;
            if (dx * dx + dy * dy > g_radius * g_radius) continue;
            float& h = g_grid.z[static_cast<long>(j) * g_grid.nx + i];
            h = std::min(h, static_cast<float>(z));
        }
}

}  // namespace

extern "C" {

void KXSIMMENUITEM(int* english, char text[50]) {
    std::strcpy(text, *english ? "Sample simulator" : "サンプルシミュレータ");
}

void KXSIMPARAMETER(int* ok) {
    if (g_log == nullptr) g_log = std::fopen("kxsim.log", "w");
    Note("PARAMETER");
    *ok = 1;
}

void KXSIMPATHTYPE(int* arcs, int* offPlane, int* helix) {
    Note("PATHTYPE");
    *arcs = 1;
    *offPlane = 0;
    *helix = 0;
}

void KXSIMGETWORK(double[3], double minimum[3], double* pitch, int* nx, int* ny, float* heights, unsigned char*, int*,
                  int* ok) {
    g_grid.origin[0] = minimum[0];
    g_grid.origin[1] = minimum[1];
    g_grid.pitch = *pitch;
    g_grid.nx = *nx;
    g_grid.ny = *ny;
    g_grid.z = heights;
    char text[80];
    std::snprintf(text, sizeof text, "GETWORK %d %d %g", *nx, *ny, *pitch);
    Note(text);
    *ok = 1;
}

void KXSIMSTART(int* ok) {
    Note("START");
    *ok = 1;
}

void KXSIMGETTOOL(int* kind, float* diameter, float radius[2], float*, float*, float*, float[2], float[2], float*,
                  float*, int*) {
    char text[80];
    std::snprintf(text, sizeof text, "TOOL %d %g %g", *kind, *diameter, radius[0]);
    Note(text);
    if (*diameter > 0.0f) g_radius = *diameter * 0.5;
}

void KXSIMCUTWORK(int* line, int* motion, double start[3], double end[3], double centre[3], int* plane, double*,
                  unsigned char*, int* ok) {
    char text[160];
    std::snprintf(text, sizeof text, "CUT %d %d %g %g %g %g %g %g %d", *line, *motion, start[0], start[1], start[2],
                  end[0], end[1], end[2], *plane);
    Note(text);
    // Along the move in steps of half a cell; arcs by their angle about the centre.
    const double dx = end[0] - start[0], dy = end[1] - start[1];
    const double length = *motion >= 2 ? 2.0 * M_PI * std::hypot(start[0] - centre[0], start[1] - centre[1])
                                       : std::hypot(dx, dy);
    const int n = std::max(1, static_cast<int>(length / (g_grid.pitch * 0.5)));
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        CutAt(start[0] + dx * t, start[1] + dy * t, std::max(start[2], end[2]) + (std::min(start[2], end[2]) -
                                                                                  std::max(start[2], end[2])) * t);
    }
    *ok = 1;
}

void KXSIMEND() {
    Note("END");
    if (g_log != nullptr) std::fclose(g_log);
    g_log = nullptr;
}

}  // extern "C"
