#pragma once
// Runs small NC programs through the interpreter: the program is written to a fresh folder and
// listed move by move (move_list.h). Expected lists are written compactly ("S=10,0,0") and
// brought to the list's number format before they are compared.

#include <cctype>
#include <cstdlib>
#include <string>

#include "move_list.h"
#include "nc_fixture.h"
#include "support/test_support.h"

namespace kx::test {

// Reformats every number that follows "=", ",", "/" or ">" with four decimals.
inline std::string Expand(const std::string& compact) {
    std::string out;
    std::size_t i = 0;
    while (i < compact.size()) {
        const char c = compact[i];
        const bool afterSep = !out.empty() && (out.back() == '=' || out.back() == ',' || out.back() == '/' ||
                                               out.back() == '>');
        if (afterSep && (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c)))) {
            char* end = nullptr;
            const double v = std::strtod(compact.c_str() + i, &end);
            out += Num(v);
            i = static_cast<std::size_t>(end - compact.c_str());
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

class InterpTest : public NcTest {
protected:
    TempDir dir;
    std::string Run(const std::string& program, const std::string& name = "prog.nc") {
        g_ncPath = dir.write(name, program);
        return RunMoveList();
    }
};

}  // namespace kx::test
