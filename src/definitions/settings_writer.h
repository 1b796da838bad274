#pragma once
// Writing the settings back at shutdown: the [Save] window and view state, the colour groups the
// user chose to keep in [Define], and the work box of [DMFdata] in both of its forms. Everything a
// save writes goes into the settings file in one write, so the file holds either the old keys or
// all the new ones; every line the save does not write keeps its bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/profile.h"

namespace kx {

// The keys of one save, in the order they are written.
using SettingsBatch = std::vector<platform::ProfileSetting>;

// Adds a [Define] colour key as "(r,g,b)" (red is the colour's low byte).
void WriteColourSetting(SettingsBatch& batch, std::string_view key, std::uint32_t colour);

// A number as the settings hold it: a whole value as an integer (exactly, also beyond the int
// range), any other as "%f" cut to size - 1 characters with its trailing zeros removed; the point
// stays, so a value that prints with six zero decimals ends in ".".
std::string FormatSettingNumber(std::size_t size, double value);

// INITIAL SIZE: "(minX,minY,minZ,maxX,maxY,maxZ)" of the work box.
std::string FormatInitialSize();
// INITIAL SIZE2: per axis the alignment word and its three numbers, as ParseInitialSize2 reads
// them: "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)".
std::string FormatInitialSize2();

// The keys a save writes, from the current state; updates g_cmdWindowRect from the window's
// normal placement when the placement is kept and the window is not minimised.
SettingsBatch CollectSettingsToSave(platform::WindowId window);

// Writes the keys above into the settings file. A failed write leaves the file as it was and is
// reported with the file's path. Called when the main window is destroyed, not in no-display mode.
void SaveSettings(platform::WindowId window);

// Tells the user that a file could not be written (a box captioned with the condition, showing the
// path; a log line in unattended runs).
void ReportWriteFailure(const std::string& path, platform::WriteStatus status);

}  // namespace kx
