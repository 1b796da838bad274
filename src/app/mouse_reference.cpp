#include "app/mouse_reference.h"

#include "app/main_window.h"
#include "model/basic_compare.h"
#include "model/basic_model.h"
#include "model/settings_values.h"
#include "model/view_values.h"
#include "platform/menu.h"
#include "resources/command_ids.h"

namespace kx {

void LoadBasicModelForPick(platform::WindowId) {
    if (g_basicModelPath.empty()) return;
    if (LoadModelFile(g_basicModelPath) == MODEL_LOAD_OK)
        platform::EnableMenuItem(g_mainMenu, IDM_DIFFERENCE_PAINT, platform::MF_BYCOMMAND | platform::MF_ENABLED);
}

int MeasureBasicModelAtPick(int col, int row, float* a, float* b, double p1[3], double p2[3]) {
    // The measurement works on the picked cell; the pick has set it to this cell already, this
    // keeps the two from ever parting.
    g_pickedCell[0] = col;
    g_pickedCell[1] = row;
    return MeasureBasicModelFileAtCell(*a, *b, p1, p2);
}

}  // namespace kx
