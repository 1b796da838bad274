#pragma once
// The tool requirement list of a run whose holder, flute-length or tip-width check is set to
// OUTPUT: one line per tool used, with the stick-out, flute length, tip width or centre height
// the tool would need, written at every tool change and at the end of the run.

#include <cstdio>
#include <string>

namespace kx {

extern std::FILE* g_neededLengthFile;
extern std::string g_neededLengthPath;

// The list's path by NAMING MODE(LENGTH): by check kind, FIXED or AUTO (beside the NC file).
std::string MakeNeededLengthPath();
// Run set-up (modes below 4): opens the list and writes the NC path as its section's first line.
void OpenNeededLengthFile();
// The line of the tool in use; aborted and alarm tell why the run ended early (0, 0 at a change).
void WriteToolRequirementLine(int aborted, int alarm);
// The end of the run: the list is closed, and opened in its viewer when open is set.
void CloseNeededLengthFile(int open);

void InstallRequirementLists();
void ResetRequirementLists();

}  // namespace kx
