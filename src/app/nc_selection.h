#pragma once
// The two first commands of the NC data menu: choose the NC program (32771) and choose it and
// define the optimal work from the extents of its feed moves (32772). A dropped file and the
// command-line batch use the same commands with the path set beforehand.

#include <array>
#include <string>

#include "platform/host.h"
#include "resources/command_ids.h"

namespace kx {


// Texts of the selection.
constexpr const char* kNcMissingEn = "The NC data does not exist.";
constexpr const char* kNcMissingJa = "NCデータが存在しません";
constexpr const char* kOptimalWorkEn = "Is the most suitable work set?";
constexpr const char* kOptimalWorkJa = "最適な被切削材をセットしますか？";
constexpr const char* kLoadWorkEn = "Please Load Work.";
constexpr const char* kLoadWorkJa = "被切削材をLOADして下さい";
constexpr const char* kUpdateWorkEn = "Do you update the work?";
constexpr const char* kUpdateWorkJa = "被切削材を更新してよいですね？";

// The NC error code the selection sets when the command line's program does not exist.
constexpr int NC_ERR_PROGRAM_MISSING = 101;

// g_ncFileGiven and g_verifyRequest, which the command line sets, are in model/services.h.
// A dropped work file is being loaded in the same drop (no definition question then).
extern int g_dropLoading;
// The suffix lists of the reader plug-in slots (";"-separated), filled by the plug-in loader.
extern std::array<std::string, 3> g_readerSuffixes;

// The reader slot (0-2) whose suffix list matches the end of the path, -1 for the built-in reader.
int ChooseReaderPlugin(const std::string& path);

// Defines the optimal work for the chosen program: pre-scan, the box of the feed moves (or of all
// moves when the feed moves are empty in X or Y), margins, pitch, grid. An NC error of the
// pre-scan raises its alarm and keeps the previous model and its grid values. Returns 1 when a
// new model was defined.
int DefineOptimalWork(platform::WindowId window);

// The command (32771 or 32772). Returns the window procedure's answer: 1 on the paths that
// abandon a missing command-line program, else 0.
int SelectNcProgramCommand(platform::WindowId window, unsigned id);

// The dispatch's entries.
void ChooseNcProgram(platform::WindowId window, platform::LParam lParam);
void ChooseNcAndDefineOptimalWork(platform::WindowId window, platform::LParam lParam);

// The NC program a start with the window named on its command line that did not open (empty
// when none): start-up shows "The NC data does not exist." for it, with the path as caption,
// once the window is there. An unattended job reports its own in its log instead.
extern std::string g_missingNcProgram;
// Shows that box for g_missingNcProgram and forgets it; nothing when it is empty.
void ReportMissingNcProgram(platform::WindowId window);

void ResetNcSelection();

}  // namespace kx
