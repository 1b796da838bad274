/*
 * Answers whether a workpiece exists by reading g_workGrid.modelKind directly at each call.
 */
#include "app/model_state.h"

#include "model/work_grid.h"

namespace kx {

bool ModelExists() {
    return g_workGrid.modelKind > 0;
}
int ModelKind() {
    return g_workGrid.modelKind;
}
void SetModelKindForTest(int kind) {
    g_workGrid.modelKind = kind;
}

}  // namespace kx
