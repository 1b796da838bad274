#include "definitions/colour_file.h"

#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "model/common.h"
#include "model/view_settings.h"
#include "platform/files.h"

namespace kx {

namespace {

// Keys in the order they are tested: WORK COLOR2 before WORK COLOR, since keys match as prefixes.
struct ColourFileKey {
    std::string_view key;
    int editSlot;
};
constexpr ColourFileKey kKeys[] = {
    {"WORK COLOR2", 8},         {"WORK COLOR", 0},          {"UP-CUT COLOR", 11},
    {"DOWN-CUT COLOR", 12},     {"VERTICAL-CUT COLOR", 10}, {"PENKI COLOR", 9},
    {"TOOL-TOP COLOR", 13},     {"TOOL-SIDE COLOR", 14},    {"ARBOR COLOR", 15},
    {"ATTACHMENT COLOR", 16},   {"TOP-PATH COLOR", 17},     {"CUT-PATH COLOR", 19},
    {"CONTROL-PATH COLOR", 18}, {"CONSTRUCTION COLOR", 20}, {"PLUS COLOR", 21},
    {"MINUS COLOR", 22},        {"BACKGROUND COLOR", 23},   {"PEN7 COLOR", 7},
    {"PEN6 COLOR", 6},          {"PEN5 COLOR", 5},          {"PEN4 COLOR", 4},
    {"PEN3 COLOR", 3},          {"PEN2 COLOR", 2},          {"PEN1 COLOR", 1},
};

// Lines are read as a 256-byte line buffer would hold them.
constexpr std::size_t kColourLineLength = 255;

}  // namespace

void ParseColourValue(std::string_view text, std::uint32_t& colour) { colour = ParseSettingColour(text); }

int ReadColourFile(const std::string& path) {
    std::string bytes;
    const platform::ReadRefusal why = platform::ReadRegularFile(path, bytes, kMaxColourFileBytes);
    if (why != platform::ReadRefusal::none) {
        // The colours stay as they are; a file that is there but cannot be a colour file is named.
        if (IsNotAFileOfItsKind(why)) ReportRefusedFile(path, why);
        return 0;
    }
    CopyColoursToEdit();
    const std::string text = DefinitionTextToUtf8(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (line.size() > kColourLineLength) line = line.substr(0, kColourLineLength);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (const ColourFileKey& k : kKeys) {
            if (!MatchKeyword(line, 0, k.key)) continue;
            // One separating character follows the key.
            const std::string_view value = line.size() > k.key.size() + 1 ? line.substr(k.key.size() + 1) : "";
            ParseColourValue(value, g_editColours[k.editSlot]);
            break;
        }
    }
    return 1;
}

}  // namespace kx
