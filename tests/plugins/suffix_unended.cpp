// A reader whose suffix list fills all ten bytes without a terminator.
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
void KXREADSUFFIX(char list[10]) {
    std::memset(list, 'x', 10);
}
void KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "unended");
}
void KXREADPATH(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}
}
