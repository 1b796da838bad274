// A simulator that answers -2 (the arbor interfered) at its second move: the run must end there
// with that alarm.
#include <cstring>

#include "ui/plugin_entries.h"

namespace {
int g_calls = 0;
}

extern "C" {
void KXSIMMENUITEM(int*, char text[50]) {
    std::strcpy(text, "alarm");
}
void KXSIMGETWORK(double*, double*, double*, int*, int*, float*, unsigned char*, int*, int* ok) {
    g_calls = 0;
    *ok = 1;
}
void KXSIMCUTWORK(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int* ok) {
    *ok = ++g_calls >= 2 ? -2 : 1;
}
}
