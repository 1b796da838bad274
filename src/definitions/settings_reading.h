#pragma once
// How a key of the settings file is read: its text with the key's default, a number, an integer
// or a word switch. Both readers of the file (the sections of settings.cpp and the [Define]
// section of define_settings.cpp) read every key through these.

#include <string>
#include <string_view>

#include "definitions/settings.h"
#include "platform/profile.h"

namespace kx::settings_reading {

// The value, or the default when the key or the file is missing, cut to size - 1 bytes.
std::string Text(const platform::ProfileFile& ini, std::string_view section, std::string_view key,
                 std::string_view def, std::size_t size = kSettingsPathSize);
// The longest integer prefix of the value (0 when there is none).
int Integer(const platform::ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def);
// The longest numeric prefix of the value (0 when there is none).
double Number(const platform::ProfileFile& ini, std::string_view section, std::string_view key,
              std::string_view def);
float Float(const platform::ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def);
// 1 when the value begins with the word (case-insensitive), else 0.
int Flag(const platform::ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def,
         std::string_view word);

}  // namespace kx::settings_reading
