// A reader whose kind name has no terminator within its 50 bytes (found at window creation).
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
void KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".ko");
}
void KXREADKIND(int*, char name[50]) {
    std::memset(name, 'k', 50);
}
void KXREADPATH(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}
}
