#pragma once
// The pieces the rapid-path model makes of one rapid, as "x,y,z " each (%g), for the rapid-path
// tests of the interpreter and of the start-up wiring.

#include <cstdio>
#include <string>

#include "nc/nc_move.h"
#include "nc/next_move.h"
#include "nc/rapid_path.h"

namespace kx::test {

inline std::string RapidPieces(const double s[3], const double t[3]) {
    for (int a = 0; a < 3; ++a) {
        g_move.prev[a] = s[a];
        g_move.target[a] = t[a];
    }
    const int n = PlanRapidPath();
    std::string out;
    for (int i = 0; i < n && i < RAPID_PIECES_MAX; ++i) {
        const auto& p = g_rapidPiecePoints[static_cast<std::size_t>(i)];
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g,%g,%g ", p[0] + 0.0, p[1] + 0.0, p[2] + 0.0);
        out += buf;
    }
    return out;
}

}  // namespace kx::test
