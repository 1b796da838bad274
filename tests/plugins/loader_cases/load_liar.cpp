// A loader that lies in the way the first word of the file it reads names. It reports the box
// 0..40 x 0..30, floor 0, top 17, at pitch 1, and fills the grid with 17, then:
//   size     answers one more cell along X than it was given
//   pitch    answers a pitch of 0
//   nan      leaves one height that is not a number
//   overrun  writes eight cells past the end of the height buffer
//   box      reports a box corner that is not a number
//   huge     reports a box of 10^12 mm each way at pitch 0.001
// Any other word: an honest load of that grid.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "ui/plugin_entries.h"

namespace {

bool Lie(const char* path, const char* word) {
    char first[16] = {0};
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    const bool read = std::fscanf(f, "%15s", first) == 1;
    std::fclose(f);
    return read && std::strcmp(first, word) == 0;
}

}  // namespace

extern "C" {

void KXLOADSUFFIX(char list[10]) {
    std::strcpy(list, ".lie");
}

void KXLOADKIND(int*, char name[50]) {
    std::strcpy(name, "Lying loader (*.lie)");
}

void KXLOADGETWORKSIZE(const char* path, double maximum[3], double minimum[3], double* pitch) {
    minimum[0] = minimum[1] = minimum[2] = 0.0;
    maximum[0] = 40.0;
    maximum[1] = 30.0;
    maximum[2] = 17.0;
    *pitch = 1.0;
    if (Lie(path, "box")) maximum[0] = std::numeric_limits<double>::quiet_NaN();
    if (Lie(path, "huge")) {
        maximum[0] = maximum[1] = 1e12;
        *pitch = 0.001;
    }
}

void KXLOADLOADWORK(const char* path, double* pitch, int* nx, int* ny, float* heights, unsigned char*, int*) {
    const long cells = static_cast<long>(*nx) * *ny;
    for (long c = 0; c < cells; ++c) heights[c] = 17.0f;
    if (Lie(path, "size")) *nx += 1;
    if (Lie(path, "pitch")) *pitch = 0.0;
    if (Lie(path, "nan")) heights[cells / 2] = std::numeric_limits<float>::quiet_NaN();
    if (Lie(path, "overrun"))
        for (long c = cells; c < cells + 8; ++c) heights[c] = 17.0f;
}

}  // extern "C"
