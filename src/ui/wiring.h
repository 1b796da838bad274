#pragma once
// The program's composition root: one call installs every service that a part of the program
// gives the parts below it, so the running program and every test that starts it are wired the
// same way. A test may then swap a single service for a fake of its own, in plain sight.

#include <string>
#include <vector>

namespace kx {

// Installs every built service into the seams of the parts below it. Called by main() before
// WinMain and by the fixtures that start the real program.
void InstallServices();

// One seam: a replaceable entry of a lower part that a higher part fills.
struct SeamInfo {
    std::string table;     // the record that holds the entry (g_appServices, g_serviceHooks, ...)
    std::string name;      // the entry
    bool installed;        // something is installed in it now
    std::string waitsFor;  // the feature that will fill it; empty for a seam that is filled today
};
// Every seam of the program with its state. A seam is either filled by InstallServices or waits
// for a feature that is not built yet: the list of those features, by subject, is in wiring.cpp
// (kAwaitingSeams), together with any main-window entry that does nothing until its feature
// lands.
std::vector<SeamInfo> DescribeSeams();
// Entries of that list that name no seam of the program (a misspelt or removed entry); empty
// while the list is right.
std::vector<std::string> ListedSeamsNotFound();

}  // namespace kx
