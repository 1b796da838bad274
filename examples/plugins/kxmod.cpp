// A sample work-modifier plug-in: "Face 1 mm" takes one millimetre off the top of the work;
// cells that lie lower than the new top keep their height.

#include <algorithm>
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {

void KXMODMENUITEM(int* english, char text[50]) {
    std::strcpy(text, *english ? "Face 1 mm" : "上面を1mm削る");
}

void KXMODMODWORK(double maximum[3], double[3], double*, int* nx, int* ny, float* heights, unsigned char*, int*,
                  int* ok) {
    const float top = static_cast<float>(maximum[2]) - 1.0f;
    for (long i = 0; i < static_cast<long>(*nx) * *ny; ++i) heights[i] = std::min(heights[i], top);
    *ok = 1;
}

}  // extern "C"
