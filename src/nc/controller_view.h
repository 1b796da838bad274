/*
 * Stateless read accessors over global settings: flags become bool by a nonzero test, dialects by
 * comparing g_dialectCode, and lists come back as views cut to their stored count. Nothing is
 * cached, so a call sees the globals as they are then, and a view must not outlive a change to the
 * storage behind it.
 */
#pragma once
// The controller and settings values the NC front end reads, in one place.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "model/stl_import.h"

namespace kx::ncfg {

inline bool PreReadOn() {
    return g_preReadLines != 0;
}
inline bool CodeCheckOn() {
    return g_codeCheck != 0;
}
inline bool ProgressBarOn() {
    return g_progressBarOn != 0;
}
inline bool OspDialect() {
    return g_dialectCode == DIALECT_OSP;
}
inline bool FanucFamily() {
    return g_dialectCode == DIALECT_FANUC;
}
inline int UnitDivisor() {
    return g_unitDivisor;
}
inline int InitialPlane() {
    return g_initialPlane;
}
inline int ReturnLevelMode() {
    return g_returnLevelMode;
}
inline int DecimalPointMode() {
    return g_decimalPointMode;
}
inline char EorChar() {
    return g_eorChar;
}

// A negative count gives an empty span; unclamped, it would convert to a huge size_t.
inline std::span<const std::string> ReplaceFrom() {
    return {g_replaceFrom.data(), static_cast<std::size_t>(std::clamp(g_replaceCount, 0, kMaxReplacePairs))};
}
// Cut by the same count as ReplaceFrom, so one index addresses both halves of a pair.
inline std::span<const std::string> ReplaceTo() {
    return {g_replaceTo.data(), static_cast<std::size_t>(std::clamp(g_replaceCount, 0, kMaxReplacePairs))};
}
inline std::string_view CheckChars() {
    // With 5 characters stored, a length of 8 gives 5 and a length of -1 gives 0.
    const std::size_t n =
        std::min(g_checkChars.size(), static_cast<std::size_t>(std::max(g_checkCharsLength, 0)));
    // The view is made before substr, so the result points into g_checkChars and not into a
    // temporary copy.
    return std::string_view(g_checkChars).substr(0, n);
}
inline std::span<const std::string> StopStrings() {
    return {g_stopStrings.data(),
            static_cast<std::size_t>(std::clamp(g_stopStringCount, 0, kMaxStopStrings))};
}

}  // namespace kx::ncfg
