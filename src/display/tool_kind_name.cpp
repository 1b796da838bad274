/*
 * Turns a tool record into the text shown for it, trying the unused mark first, then the tool's
 * own name, and last a fixed name for its kind in the language that Tr picks.
 */
#include "display/tool_kind_name.h"

#include "model/service_hooks.h"

namespace kx {

std::string ToolKindName(const ToolRecord& tool) {
    if (tool.used == 0) return Tr("No Tool", "工具無し");
    // An absent name and an empty one both fall through to the kind; the presence test must come
    // before the dereference.
    if (tool.name && !tool.name->empty()) return *tool.name;
    switch (tool.kind) {
        case TOOL_BALL:
            return Tr("Ball End mill", "ボールエンドミル");
        case TOOL_FLAT:
            return Tr("Flat End mill", "フラットエンドミル");
        case TOOL_BULL:
            return Tr("Bull End mill", "ブルエンドミル");
        case TOOL_TAPERBALL:
            return Tr("Taper Ball End mill", "テーパーボールエンドミル");
        case TOOL_VERTICAL:
            return Tr("Vertical Mill", "バーティカルミル");
        case TOOL_OVAL:
            // An oval wider than the cutter's radius is the compound oval.
            return tool.valueE > tool.diameter / 2.0f ? Tr("Oval-R Mill", "複合楕円ミル") : Tr("Oval Mill", "オーバルミル");
        case TOOL_PLUGIN_SEVEN:
            return Tr("T-Throw", "Tスロー");
        case TOOL_RADIUS:
            return Tr("Radius Mill", "ラジアスミル");
        case TOOL_KEGAKI:
            return Tr("Kegaki Tool", "ケガキ工具");
        default:
            return Tr("Other Tool", "その他の工具");
    }
}

}  // namespace kx
