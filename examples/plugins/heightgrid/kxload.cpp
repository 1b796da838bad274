// A sample work-model loader: reads the height-grid files of heightgrid_format.h (".kxh") as the
// work, a Basic Model or a Merge Model. The program gives the loader buffers for the grid size it
// derived from the box this loader reported; cells the file does not have are left at the floor.

#include <cstdio>
#include <cstring>

#include "heightgrid_format.h"
#include "ui/plugin_entries.h"

extern "C" {

void KXLOADSUFFIX(char list[10]) {
    std::strcpy(list, ".kxh");
}

void KXLOADKIND(int* english, char name[50]) {
    std::strcpy(name, *english ? "Height grid (*.kxh)" : "高さグリッド (*.kxh)");
}

// The box of the file and its pitch; a file that cannot be read cancels the load (pitch -1).
void KXLOADGETWORKSIZE(const char* path, double maximum[3], double minimum[3], double* pitch) {
    *pitch = -1.0;
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return;
    heightgrid::Header h;
    const bool ok = heightgrid::ReadHeader(f, h);
    std::fclose(f);
    if (!ok) return;
    minimum[0] = h.x0;
    minimum[1] = h.y0;
    minimum[2] = h.floor;
    maximum[0] = h.x0 + (h.nx - 1) * h.pitch;
    maximum[1] = h.y0 + (h.ny - 1) * h.pitch;
    maximum[2] = h.top;
    *pitch = h.pitch;
}

void KXLOADLOADWORK(const char* path, double*, int* nx, int* ny, float* heights, unsigned char*, int*) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return;
    heightgrid::Header h;
    if (heightgrid::ReadHeader(f, h)) {
        const long cells = static_cast<long>(*nx) * *ny;
        for (long c = 0; c < cells; ++c) heights[c] = static_cast<float>(h.floor);
        for (int j = 0; j < h.ny; ++j)
            for (int i = 0; i < h.nx; ++i) {
                float z = 0.0f;
                if (std::fscanf(f, "%f", &z) != 1) {
                    std::fclose(f);
                    return;
                }
                if (i < *nx && j < *ny) heights[static_cast<long>(j) * *nx + i] = z;
            }
    }
    std::fclose(f);
}

}  // extern "C"
