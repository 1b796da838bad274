#pragma once
// Starting another program: by its path with an argument vector, never through a shell, so no
// character of a name or an option is ever interpreted.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::platform {

// Splits an option text into arguments at blanks; a part in double quotes keeps its blanks (the
// quotes go).
std::vector<std::string> SplitArguments(std::string_view text);

// What the started program reads as its standard input: ours (an editor started from a terminal
// reads the terminal), or nothing (/dev/null), for a program that must not take what is meant for
// us, such as another instance of this program, which would read our script.
enum class SpawnInput { inherited, none };

// Starts program (an absolute path) with the arguments in folder (empty: the current one) and
// does not wait for it. Answers false when it could not be started.
bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder, SpawnInput input = SpawnInput::inherited);

// Opens a file or an address with the program the desktop associates with it (xdg-open); false
// when there is no such opener or it could not be started.
bool OpenWithAssociatedProgram(const std::string& target);

// The running program's own executable (its /proc/self/exe link resolved); empty when unknown.
std::string OwnExecutablePath();

// Tests see what would be started instead of starting it (null: start for real).
using SpawnObserver = std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::string& folder)>;
void SetSpawnObserver(SpawnObserver observer);

}  // namespace kx::platform
