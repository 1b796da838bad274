// A reader that writes a 20-byte suffix list into its 10-byte buffer.
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
void KXREADSUFFIX(char list[10]) {
    std::memcpy(list, ".abcdefghijklmnopqr", 20);
}
void KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "overrun");
}
void KXREADPATH(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}
}
