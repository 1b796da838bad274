#pragma once
// The cutting-information report: a text file about the chosen NC program (path lengths,
// machining times, ranges, feeds, codes used, per-tool times, file data, offsets), laid out by
// the user's template verify_form.def whose "$" keywords are replaced by values of the
// pre-scan; without a template a short fixed text.

#include <cstdint>
#include <span>
#include <string>

#include "platform/host.h"

namespace kx {

constexpr const char* kVerifyTemplateName = "verify_form.def";

// The report's path by NAMING MODE(VERIFY): verify.<suffix> in the report folder, or the NC path
// with its extension replaced by _verify.<suffix>.
std::string MakeVerifyReportPath();

// Every n from first to last whose flag is set, "%02d" each, separated by ","; "None" when none.
void WriteUsedCodes(std::string& out, int first, int last, std::span<const bool> flags);
// " %02d:%02d:%02d" (hours unpadded above 99).
void WriteHms(std::string& out, long seconds);
// The report of one template line (at most 1023 characters with its line end) with its keywords
// replaced; gCodes are the G flags the line may clear ($GCODEW).
std::string ExpandTemplateLine(std::string_view line, std::span<bool> gCodes);
// The fixed text written without a template.
std::string FixedReportText();

// Writes the report; noOpen leaves it unopened. Answers 1 when written.
int WriteVerifyReport(platform::WindowId window, int noOpen);
// The report command (32773): the pre-scan, its NC error as an alarm, else the report.
void WriteVerifyReportCommand(platform::WindowId window, platform::LParam lParam);

}  // namespace kx
