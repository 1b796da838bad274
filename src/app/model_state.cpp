#include "app/model_state.h"

#include "model/work_grid.h"

namespace kx {

bool ModelExists() {
    return g_modelKind > 0;
}
int ModelKind() {
    return g_modelKind;
}
void SetModelKindForTest(int kind) {
    g_modelKind = kind;
}

}  // namespace kx
