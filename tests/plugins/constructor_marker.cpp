// A reader whose constructor leaves a marker file (the path in KX_PLUGIN_MARKER) the moment the
// library is loaded, before the program asks it anything: a test sees whether any of its code ran.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/plugin_entries.h"

namespace {

__attribute__((constructor)) void LeaveMarker() {
    const char* path = std::getenv("KX_PLUGIN_MARKER");
    if (path == nullptr || *path == '\0') return;
    if (std::FILE* f = std::fopen(path, "w")) {
        std::fputs("loaded\n", f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" {
void KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".mk");
}
void KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "marker");
}
void KXREADPATH(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}
}
