// A sample work-model saver: writes the work as a height-grid file of heightgrid_format.h (".kxh"),
// which the sample loader reads back.

#include <cstdio>
#include <cstring>

#include "heightgrid_format.h"
#include "ui/plugin_entries.h"

extern "C" {

void KXSAVESUFFIX(char list[10]) {
    std::strcpy(list, ".kxh");
}

void KXSAVEKIND(int* english, char name[50]) {
    std::strcpy(name, *english ? "Height grid (*.kxh)" : "高さグリッド (*.kxh)");
}

void KXSAVESAVEWORK(const char* path, double maximum[3], double minimum[3], double* pitch, int* nx, int* ny,
                    float* heights, unsigned char*, int*) {
    if (*nx < 2 || *ny < 2) return;
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return;
    std::fprintf(f, "KXH 1\n%d %d\n%.17g\n%.17g %.17g %.17g\n%.17g\n", *nx, *ny, *pitch, minimum[0], minimum[1],
                 minimum[2], maximum[2]);
    for (int j = 0; j < *ny; ++j) {
        for (int i = 0; i < *nx; ++i) {
            if (i > 0) std::fputc(' ', f);
            std::fprintf(f, "%.9g", static_cast<double>(heights[static_cast<long>(j) * *nx + i]));
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
}

}  // extern "C"
