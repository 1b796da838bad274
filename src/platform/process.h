#pragma once
// Starting another program: by its path with an argument vector, never through a shell, so no
// character of a name or an option is ever interpreted.

#include <string>
#include <string_view>
#include <vector>

namespace kx::platform {

// Splits an option text into arguments at blanks; a part in double quotes keeps its blanks (the
// quotes go).
std::vector<std::string> SplitArguments(std::string_view text);

// Starts program (an absolute path) with the arguments in folder (empty: the current one) and
// does not wait for it. Answers false when it could not be started.
bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder);

}  // namespace kx::platform
