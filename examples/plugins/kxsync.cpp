// A sample controller-link plug-in for a machine named "TEST FANUC": GET reads the offsets the
// controller would report from "kxsync.in" in the current folder (lines "D n value",
// "H n value", "W n x y z"); PUT writes the program's D1, H1 and G54 to "kxsync.out".

#include <cstdio>
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {

void KXSYNCGETNAME(char* machineName, int* supported) {
    *supported = std::strcmp(machineName, "TEST FANUC") == 0 ? 1 : 0;
}

void KXSYNCGET(float* radius, float*, float* length, float*, float* workOffsets, int* changed) {
    *changed = 0;
    std::FILE* f = std::fopen("kxsync.in", "r");
    if (f == nullptr) return;
    char kind = 0;
    int n = 0;
    float v[3] = {0, 0, 0};
    char text[128];
    while (std::fgets(text, sizeof text, f) != nullptr) {
        const int got = std::sscanf(text, " %c %d %f %f %f", &kind, &n, &v[0], &v[1], &v[2]);
        if (got >= 3 && kind == 'D' && n >= 1 && n <= 999) radius[n - 1] = v[0];
        if (got >= 3 && kind == 'H' && n >= 1 && n <= 999) length[n - 1] = v[0];
        if (got == 5 && kind == 'W' && n >= 1 && n <= 200)
            for (int a = 0; a < 3; ++a) workOffsets[(n - 1) * 3 + a] = v[a];
        *changed = 1;
    }
    std::fclose(f);
}

void KXSYNCPUT(float* radius, float*, float* length, float*, float* workOffsets, int*) {
    std::FILE* f = std::fopen("kxsync.out", "w");
    if (f == nullptr) return;
    std::fprintf(f, "D1 %g\nH1 %g\nG54 %g %g %g\n", radius[0], length[0], workOffsets[0], workOffsets[1],
                 workOffsets[2]);
    std::fclose(f);
}

}  // extern "C"
