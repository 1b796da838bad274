/*
 * Defines the tool settings as shared globals; each default is written both as initialiser and in
 * the reset, so change both together.
 */
#include "definitions/tool_settings.h"

namespace kx {

int g_maxMagazine = kDefaultMaxMagazine;
int g_toolBasePoint = TOOL_BASE_BOTTOM;
int g_toolClearanceMode = CLEARANCE_NO;
double g_toolClearanceValue = 0.0;
int g_arborClearanceMode = CLEARANCE_NO;
double g_arborClearanceValue = 0.0;
int g_lengthType = 1;
int g_toolDisplayOn = 1;
int g_toolTopColourMode = 1;

void ResetToolSettings() {
    // Tables already allocated keep their size until AllocToolTables next runs; 200 here means 201
    // entries, numbers 0 to 200.
    g_maxMagazine = kDefaultMaxMagazine;
    g_toolBasePoint = TOOL_BASE_BOTTOM;
    g_toolClearanceMode = CLEARANCE_NO;
    g_toolClearanceValue = 0.0;
    g_arborClearanceMode = CLEARANCE_NO;
    g_arborClearanceValue = 0.0;
    g_lengthType = 1;
    g_toolDisplayOn = 1;
    g_toolTopColourMode = 1;
}

}  // namespace kx
