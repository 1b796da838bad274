#include "nc/cutter_compensation.h"

#include "nc/next_move.h"

namespace kx {

bool CutterCompensationAvailable() {
    return false;
}

int StartCutterCompensation() {
    return 0;
}

void NextMoveLookAhead() {
    NextMoveDirect();
}

}  // namespace kx
