#pragma once
// The controller and settings values the NC front end reads, in one place.

#include <span>
#include <string>
#include <string_view>

namespace kx::ncfg {

inline bool PreReadOn() { return false; }
inline bool CodeCheckOn() { return false; }
inline bool ProgressBarOn() { return true; }
inline bool OspDialect() { return false; }
inline std::span<const std::string> ReplaceFrom() { return {}; }
inline std::span<const std::string> ReplaceTo() { return {}; }
inline std::string_view CheckChars() { return {}; }
inline int UnitDivisor() { return 1000; }

}  // namespace kx::ncfg

namespace kx::ncfg {
inline std::span<const std::string> StopStrings() { return {}; }
}  // namespace kx::ncfg

namespace kx::ncfg {
inline int InitialPlane() { return 17; }
inline int ReturnLevelMode() { return 1; }
inline int DecimalPointMode() { return 0; }
inline char EorChar() { return ' '; }
inline bool FanucFamily() { return true; }
}  // namespace kx::ncfg
