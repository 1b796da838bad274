#pragma once
// State of the tool data that plug-ins supply for an NC program, as the interpreter's reset and
// the stop test see it.

#include "definitions/current_tool.h"

namespace kx {

// g_pluginToolActive and g_pluginToolFromFile live with the current tool.
extern int g_keepPluginTool0;  // the per-file query delivered a tool: a reset keeps tool 0
// Last answers of the NC-comment plug-in for tool, length and holder (2: do not ask again).
extern int g_ncComResults[3];

// Asks the NC-comment plug-in about the comments of g_ncLine. Nothing happens without the
// plug-in's tool entry or while the queries are switched off.
void QueryNcComToolsForLine();

}  // namespace kx
