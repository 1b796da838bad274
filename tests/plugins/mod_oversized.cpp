// A modifier that answers a grid twice as wide as the one it was given, after lowering every
// cell it was given: the program must refuse the answer and keep the work as it was.
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
void KXMODMENUITEM(int*, char text[50]) {
    std::strcpy(text, "oversized");
}
void KXMODMODWORK(double*, double*, double*, int* nx, int* ny, float* heights, unsigned char*, int*, int* ok) {
    for (long i = 0; i < static_cast<long>(*nx) * *ny; ++i) heights[i] -= 5.0f;
    *nx *= 2;
    *ok = 1;
}
}
