#include "nc/plugin_tools.h"

#include "model/services.h"

namespace kx {

int g_keepPluginTool0 = 0;
int g_ncComResults[3] = {0, 0, 0};

void QueryNcComToolsForLine() {
    if (g_ncComEnabled == 0 || g_ncComPlugin.tool == nullptr) return;
    // Taking the plug-in's answers into tool 0 comes with the tool data from plug-ins; until
    // then a present plug-in is not asked, so no answer is half taken.
}

}  // namespace kx
