// A reader and a simulator whose tool answers break a rule: the reader's program names a tool of
// an unknown kind code, the simulator writes a diameter that is not a number into the tool it is
// handed. Built as kxread.so and as kxsim.so.
#include <cmath>
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {
#if defined(KX_READER)
void KXREADSUFFIX(char list[10]) {
    std::strcpy(list, ".bad");
}
void KXREADKIND(int*, char name[50]) {
    std::strcpy(name, "bad tool");
}
void KXREADPATH(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}
void KXREADTOOL(int* kind, float* diameter, float*, float*, float*, float*, float*, float*, float*, char name[256],
                float*, int*) {
    *kind = 8;
    *diameter = 6.0f;
    name[0] = '\0';
}
#else
void KXSIMMENUITEM(int*, char text[50]) {
    std::strcpy(text, "bad tool");
}
void KXSIMGETWORK(double*, double*, double*, int*, int*, float*, unsigned char*, int*, int* ok) {
    *ok = 1;
}
void KXSIMGETTOOL(int*, float* diameter, float*, float*, float*, float*, float*, float*, float*, float*, int*) {
    *diameter = std::nanf("");
}
void KXSIMCUTWORK(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int* ok) {
    *ok = 1;
}
#endif
}
