// A sample reader plug-in: programs of the ".kxp" kind, one move per line as plain numbers,
//   code  x y z  cx cy cz  plane  feed
// code 0 rapid, 1 feed, 2/3 arcs (centre cx cy cz), 1000 + n a change to tool n. Empty lines and
// lines starting with "#" are skipped; the NC line number is the file's line number.

#include <cstdio>
#include <cstring>

#include "ui/plugin_entries.h"

namespace {
std::FILE* g_file = nullptr;
int g_line = 0;
}  // namespace

extern "C" {

void KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".kxp");
}

void KXREADKIND(int* english, char name[50]) {
    std::strcpy(name, *english ? "Move list" : "移動リスト");
}

void KXREADPATHCOLOR(int* count, unsigned colours[10]) {
    *count = 2;
    colours[0] = 0x0000FF;
    colours[1] = 0x00FF00;
}

void KXREADOPEN(const char* ncPath) {
    if (g_file != nullptr) std::fclose(g_file);
    g_file = std::fopen(ncPath, "r");
    g_line = 0;
}

void KXREADPATH(int* lineNo, int* code, double point[3], double target[3], double centre[3], int* plane,
                double* feed, unsigned char* moveData, int* colour, int* more) {
    *more = 0;
    char text[512];
    while (g_file != nullptr && std::fgets(text, sizeof text, g_file) != nullptr) {
        ++g_line;
        if (text[0] == '#' || text[0] == '\n') continue;
        double c[3] = {0, 0, 0};
        int n = std::sscanf(text, "%d %lf %lf %lf %lf %lf %lf %d %lf", code, &target[0], &target[1], &target[2],
                            &c[0], &c[1], &c[2], plane, feed);
        if (n != 9) continue;
        for (int a = 0; a < 3; ++a) {
            centre[a] = c[a];
            point[a] = target[a];
        }
        *lineNo = g_line;
        *colour = *code == 0 ? 1 : 0;
        std::memcpy(moveData, &g_line, sizeof g_line);
        *more = 1;
        return;
    }
}

void KXREADCLOSE() {
    if (g_file != nullptr) std::fclose(g_file);
    g_file = nullptr;
}

void KXREADTOTALBLOCK(const char* ncPath, int* total) {
    *total = 0;
    std::FILE* f = std::fopen(ncPath, "r");
    if (f == nullptr) return;
    char text[512];
    while (std::fgets(text, sizeof text, f) != nullptr)
        if (text[0] != '#' && text[0] != '\n') ++*total;
    std::fclose(f);
}

}  // extern "C"
