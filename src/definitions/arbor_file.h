#pragma once
// Holder (arbor) profiles: the three written forms shared by the tool file and the arbor file
// (ATL), and the reader of an arbor file.

#include <string>
#include <string_view>

#include "definitions/tool_tables.h"

namespace kx {

// Reads the values of an ARBOR (form 0), ARBOR2 (1) or ARBOR3 (2) keyword from pos (behind the
// keyword) into record: form, count and the stages; every stage value is cleared first and at most
// ten stages are kept. present is left to the caller.
void ReadArborForm(int form, int& pos, std::string_view line, ArborRecord& record);
// Tests the start of a line for "ARBOR3", "ARBOR2" or "ARBOR" (in that order, since each
// shorter keyword is a prefix of the longer ones): the arbor form and the column after the
// keyword, or -1 when the line holds no arbor profile.
int MatchArborKeyword(std::string_view line, int& pos);

// Reads the profile of the first ARBOR, ARBOR2 or ARBOR3 line of an arbor file into record (no
// holder when the file cannot be opened or has no such line). A path without a folder is taken
// from the tool file's folder and rewritten in place. When record is g_defaultArbor the file's
// time and loaded state go into g_defFiles (atlTime, atlLoaded). A path longer than the 255-byte
// limit is refused as a file that cannot be opened.
void ReadArborFile(std::string& path, ArborRecord& record);

}  // namespace kx
