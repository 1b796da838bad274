#include "nc/nurbs_moves.h"

namespace kx {

void ReadNurbsBlocks(int* column, std::string_view line, char /*knotLetter*/) {
    *column = static_cast<int>(line.size());
}

double NurbsTotalLength() {
    return 0.0;
}

void AddNurbsMoveToScan() {}

void FreeNurbsBuffers() {}

}  // namespace kx
