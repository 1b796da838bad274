// A reader that lacks KXREADPATH: the loader must refuse it.
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
void KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".np");
}
void KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "no path");
}
}
