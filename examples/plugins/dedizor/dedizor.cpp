// A sample NC-comment plug-in: it reads the tool of a G-code program out of its comments.
//   (DZTOOL KIND=7 D=10 R=2 H=25 NAME=BULL-D10 ONCE)   the tool
//   (DZLEN FORM=1 L=50 SHANK=10)                        its length
//   (DZARBOR FORM=0 D=40/63 L=30/40)                     its holder (up to ten stages)
// Words: KIND (the plug-ins' kind code: 0-6, 9, 99, each + 100 with a top diameter TOP, 7 a
// cutter given by its corner radius, 1000/1100 general tools), D, R, R2, E, F, A (base angle),
// B (side angle), TOP, V (tip width), X, X2 (extra values), H (cutting length), SHIFT, PEN,
// NAME; for the length FORM, L, NS (neck start), NR (neck rise), SHANK, TA, NA (taper and neck
// angle). ONCE answers 2: the program's first such comment holds for the rest of it. Asked for a
// whole file, the plug-in answers with the file's first comment of each kind.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/plugin_entries.h"

namespace {

// The text after "WORD=" up to the next blank or ")", or "" when the comment lacks the word.
std::string Word(const std::string& comment, const char* word) {
    const std::string key = std::string(" ") + word + "=";
    const std::size_t at = comment.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return comment.substr(from, comment.find_first_of(" )", from) - from);
}

float Number(const std::string& comment, const char* word, float otherwise = 0.0f) {
    const std::string text = Word(comment, word);
    return text.empty() ? otherwise : std::strtof(text.c_str(), nullptr);
}

// The comment "(TAG ...)" in the text, from its tag to its ")", or "".
std::string Comment(const std::string& text, const char* tag) {
    const std::size_t at = text.find(std::string("(") + tag + " ");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find(')', at);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

int Answer(const std::string& comment) {
    if (comment.empty()) return 0;
    return comment.find(" ONCE") != std::string::npos ? 2 : 1;
}

// The first line of the file that holds the comment, or "".
std::string FirstInFile(const char* path, const char* tag) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return {};
    char line[1024];
    std::string found;
    while (found.empty() && std::fgets(line, sizeof line, f) != nullptr) found = Comment(line, tag);
    std::fclose(f);
    return found;
}

// Up to ten numbers joined by "/".
int List(const std::string& text, float* values, int room) {
    int n = 0;
    for (const char* p = text.c_str(); *p != '\0' && n < room; ++n) {
        char* end = nullptr;
        values[n] = std::strtof(p, &end);
        if (end == p) break;
        p = *end == '/' ? end + 1 : end;
    }
    return n;
}

void Tool(const std::string& c, int* kind, float* diameter, float radius[2], float* e, float* f, float* baseAngle,
          float side[2], float tip[2], float* cuttingLength, char name[256], float* shift, int* pen, int* answer) {
    *answer = Answer(c);
    if (*answer == 0) return;
    *kind = static_cast<int>(Number(c, "KIND"));
    *diameter = Number(c, "D");
    radius[0] = Number(c, "R");
    radius[1] = Number(c, "R2");
    *e = Number(c, "E");
    *f = Number(c, "F");
    *baseAngle = Number(c, "A");
    side[0] = Number(c, "B");
    side[1] = Number(c, "TOP");
    tip[0] = *kind == 7 ? Number(c, "X") : Number(c, "V");
    tip[1] = Number(c, "X2");
    *cuttingLength = Number(c, "H");
    std::snprintf(name, 256, "%s", Word(c, "NAME").c_str());
    *shift = Number(c, "SHIFT");
    *pen = static_cast<int>(Number(c, "PEN", -1.0f));
}

void Length(const std::string& c, int* form, float* length, float* neckStart, float* neckRise, float extra[3],
            int* answer) {
    *answer = Answer(c);
    if (*answer == 0) return;
    *form = static_cast<int>(Number(c, "FORM", 1.0f));
    *length = Number(c, "L");
    *neckStart = Number(c, "NS");
    *neckRise = Number(c, "NR");
    extra[0] = Number(c, "SHANK");
    extra[1] = Number(c, "TA");
    extra[2] = Number(c, "NA");
}

void Arbor(const std::string& c, int* present, int* form, int* count, float diameters[11], float lengths[10],
           int flags[10], int* answer) {
    *answer = Answer(c);
    if (*answer == 0) return;
    *present = 1;
    *form = static_cast<int>(Number(c, "FORM"));
    const int d = List(Word(c, "D"), diameters, 11);
    const int l = List(Word(c, "L"), lengths, 10);
    *count = d < l ? d : l;
    for (int i = 0; i < 10; ++i) flags[i] = 0;
}

}  // namespace

extern "C" {

void DEDIZORINIT(int* ok) {
    *ok = 1;
}

void DEDIZORTOOL(const char* line, int* kind, float* diameter, float radius[2], float* e, float* f, float* baseAngle,
                 float side[2], float tip[2], float* cuttingLength, char name[256], float* shift, int* pen,
                 int* answer) {
    Tool(Comment(line, "DZTOOL"), kind, diameter, radius, e, f, baseAngle, side, tip, cuttingLength, name, shift, pen,
         answer);
}

void DEDIZORTOOLF(const char* path, int* kind, float* diameter, float radius[2], float* e, float* f,
                  float* baseAngle, float side[2], float tip[2], float* cuttingLength, char name[256], float* shift,
                  int* pen, int* answer) {
    Tool(FirstInFile(path, "DZTOOL"), kind, diameter, radius, e, f, baseAngle, side, tip, cuttingLength, name, shift,
         pen, answer);
}

void DEDIZORTOOLLEN(const char* line, int* form, float* length, float* neckStart, float* neckRise, float extra[3],
                    int* answer) {
    Length(Comment(line, "DZLEN"), form, length, neckStart, neckRise, extra, answer);
}

void DEDIZORTOOLLENF(const char* path, int* form, float* length, float* neckStart, float* neckRise, float extra[3],
                     int* answer) {
    Length(FirstInFile(path, "DZLEN"), form, length, neckStart, neckRise, extra, answer);
}

void DEDIZORARBOR(const char* line, int* present, int* form, int* count, float diameters[11], float lengths[10],
                  int flags[10], int* answer) {
    Arbor(Comment(line, "DZARBOR"), present, form, count, diameters, lengths, flags, answer);
}

void DEDIZORARBORF(const char* path, int* present, int* form, int* count, float diameters[11], float lengths[10],
                   int flags[10], int* answer) {
    Arbor(FirstInFile(path, "DZARBOR"), present, form, count, diameters, lengths, flags, answer);
}

}  // extern "C"
