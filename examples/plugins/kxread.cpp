// A sample reader plug-in: programs of the ".kxp" kind, one move per line as plain numbers,
//   code  x y z  cx cy cz  plane  feed
// code 0 rapid, 1 feed, 2/3 arcs (centre cx cy cz), 1000 + n a change to tool n. Empty lines and
// lines starting with "#" are skipped; the NC line number is the file's line number. The program's
// tool may be given by lines of their own:
//   TOOL code D R TOP H [name]   plug-in kind code (7: by its corner radius R, + 100 with a top
//                                diameter TOP), diameter, corner radius, top diameter, cutting length
//   LENGTH L [shank]             the tool's length (and its shank diameter)
//   ARBOR D L                    a holder of one stage

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/plugin_entries.h"

namespace {
std::FILE* g_file = nullptr;
int g_line = 0;
std::string g_path;

// The first line of the open program that starts with the word, without it; "" when none does.
std::string LineOf(const char* word) {
    std::FILE* f = std::fopen(g_path.c_str(), "r");
    if (f == nullptr) return {};
    char text[512];
    std::string found;
    const std::size_t n = std::strlen(word);
    while (found.empty() && std::fgets(text, sizeof text, f) != nullptr)
        if (std::strncmp(text, word, n) == 0 && text[n] == ' ') found = text + n;
    std::fclose(f);
    return found;
}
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
    g_path = ncPath;
}

void KXREADTOOL(int* kind, float* diameter, float radius[2], float* e, float* f, float* baseAngle, float side[2],
                float tip[2], float* cuttingLength, char name[256], float* shift, int* pen) {
    const std::string line = LineOf("TOOL");
    char text[256] = "";
    if (line.empty() || std::sscanf(line.c_str(), "%d %f %f %f %f %255s", kind, diameter, &radius[0], &side[1],
                                    cuttingLength, text) < 5) {
        *kind = -1;  // the program names no tool
        return;
    }
    radius[1] = 0.0f;
    *e = *f = *baseAngle = side[0] = tip[0] = tip[1] = 0.0f;
    std::strcpy(name, text);
    *shift = 0.0f;
    *pen = -1;
}

void KXREADTOOLLEN(int* form, float* length, float* neckStart, float* neckRise, float extra[3]) {
    const std::string line = LineOf("LENGTH");
    *form = 0;
    extra[0] = extra[1] = extra[2] = 0.0f;
    if (!line.empty() && std::sscanf(line.c_str(), "%f %f", length, &extra[0]) >= 1) *form = 1;
    *neckStart = *neckRise = 0.0f;
}

void KXREADARBOR(int* present, int* form, int* count, float diameters[11], float lengths[10], int flags[10]) {
    const std::string line = LineOf("ARBOR");
    *present = 0;
    *form = 0;
    *count = 0;
    for (int i = 0; i < 10; ++i) flags[i] = 0;
    if (!line.empty() && std::sscanf(line.c_str(), "%f %f", &diameters[0], &lengths[0]) == 2) *present = *count = 1;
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
