#pragma once
// The information dialogs: the control-origin popup the right button shows over the work-origin
// marker (225, modeless, while the button is held) and the version dialog with the machine's
// figures refreshed every second (103, modal).

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace kx {

// The version dialog's product texts.
constexpr const char* kProductName = "kirvex";
constexpr const char* kProductEdition = "Verifier";
constexpr const char* kNoWorkSize = "undefined ";
constexpr unsigned kVersionRefreshTimer = 1;
constexpr unsigned kVersionRefreshMs = 1000;

// "1234567" as "1,234,567", from a full 64-bit count (never capped or wrapped); more than 15
// digits stay ungrouped.
std::string FormatThousands(std::uint64_t value);
// A memory figure in KB as the version dialog shows it: whole KB with thousands separators
// (below 0 or not a number shows 0).
std::string FormatKbFigure(double kb);

// Makes the origin popup at a screen point with the work offset in effect; NO_WINDOW when it
// could not be made. Installed as the mouse's g_mouseSeams.openOriginPopup.
platform::WindowId OpenOriginPopup(platform::WindowId owner, platform::Point screen);

}  // namespace kx
