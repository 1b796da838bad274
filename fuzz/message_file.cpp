// Fuzz target of the translation file: the bytes as kirvex.mes through the menu, palette and
// caption translation of a freshly built main menu.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/menus.h"
#include "platform/host.h"
#include "platform/menu.h"
#include "resources/main_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kx;
    platform::ResetHost();
    ResetMenuTexts();
    const platform::MenuId menu = resources::BuildMainMenu();
    MessageFileReader reader =
        MakeMessageFileReader(std::string_view(reinterpret_cast<const char*>(data), size));
    TranslateFromMessageFile(menu, reader);
    platform::DestroyMenu(menu);
    return 0;
}
