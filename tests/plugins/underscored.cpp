// A reader that exports only underscored names: it is accepted, every entry in that form.
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
void _KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".us");
}
void _KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "underscored");
}
void _KXREADPATH(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}
}
