// An NC-comment library that answers every comment with a 6 mm flat end mill, a length and a
// holder, but breaks one rule in one of them, chosen when it is built (KX_FAULT_<name>).
#include <cmath>
#include <cstring>

#include "ui/plugin_entries.h"

extern "C" {

// Each entry writes a complete answer and sets its answer flag to 1, and only then does the
// preprocessor branch chosen at build time spoil it, so the flag still reports success. The
// entries share no state, and without a KX_FAULT_ macro they return just the base values.
void DEDIZORTOOL(const char*, int* kind, float* diameter, float radius[2], float* e, float* f, float* baseAngle,
                 float side[2], float tip[2], float* cuttingLength, char name[256], float* shift, int* pen,
                 int* answer) {
    *kind = 2;
    *diameter = 6.0f;
    radius[0] = radius[1] = *e = *f = *baseAngle = side[0] = side[1] = tip[0] = tip[1] = 0.0f;
    *cuttingLength = 12.0f;
    std::strcpy(name, "FAULTY");
    *shift = 0.0f;
    *pen = 1;
    *answer = 1;
#if defined(KX_FAULT_name_unended)
    // Overwrites the terminated "FAULTY" copied above, leaving no zero byte in the 256.
    std::memset(name, 'N', 256);
#elif defined(KX_FAULT_pair_overrun)
    radius[2] = 1.0f;
#elif defined(KX_FAULT_kind_code)
    *kind = 8;
#elif defined(KX_FAULT_not_a_number)
    *diameter = std::nanf("");
#elif defined(KX_FAULT_pen)
    *pen = 9;
#endif
}

void DEDIZORTOOLLEN(const char*, int* form, float* length, float* neckStart, float* neckRise, float extra[3],
                    int* answer) {
    *form = 1;
    *length = 40.0f;
    *neckStart = *neckRise = extra[0] = extra[1] = extra[2] = 0.0f;
    *answer = 1;
#if defined(KX_FAULT_length_form)
    *form = 4;
#elif defined(KX_FAULT_extra_overrun)
    // Valid indices are 0 to 2, so this lands one float past the array while form and length stay
    // as set.
    extra[3] = 1.0f;
#endif
}

void DEDIZORARBOR(const char*, int* present, int* form, int* count, float diameters[11], float lengths[10],
                  int flags[10], int* answer) {
    *present = 1;
    *form = 0;
    *count = 1;
    // Matches the count of 1: only index 0 of the three arrays is filled.
    diameters[0] = 30.0f;
    lengths[0] = 20.0f;
    flags[0] = 0;
    *answer = 1;
#if defined(KX_FAULT_arbor_count)
    *count = 11;
#elif defined(KX_FAULT_arbor_overrun)
    lengths[10] = 1.0f;
#endif
}
}
