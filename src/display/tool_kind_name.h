#pragma once
// The name of a tool as the program shows it: its own name from the tool file, else the name of
// its kind, in the language of the interface.

#include <string>

#include "definitions/tool_tables.h"

namespace kx {

std::string ToolKindName(const ToolRecord& tool);

}  // namespace kx
