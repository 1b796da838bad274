// A reader whose records break one rule each, in this order: a plane of 42, a colour of 10, a
// code of 7, a write past the move data, then a sound record. Each KXREADOPEN starts again.
#include <cstring>

#include "ui/plugin_entries.h"

namespace {
int g_next = 0;
}

extern "C" {
void KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".bad");
}
void KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "bad records");
}
void KXREADOPEN(const char*) {
    g_next = 0;
}
void KXREADPATH(int* lineNo, int* code, double*, double target[3], double centre[3], int* plane, double* feed,
                unsigned char* moveData, int* colour, int* more) {
    *lineNo = 0;
    *code = 1;
    *plane = 17;
    *colour = 0;
    *feed = 100.0;
    for (int a = 0; a < 3; ++a) target[a] = centre[a] = 1.0;
    *more = 1;
    switch (g_next++) {
        case 0: *plane = 42; break;
        case 1: *colour = 10; break;
        case 2: *code = 7; break;
        case 3: std::memset(moveData, 1, 801); break;
        default: break;
    }
}
}
