#pragma once
// Runs the loaded NC program (g_ncPath) through the interpreter as the run loop does and lists
// every move the run executes, one line each, then the final NC state. Shared by the golden
// move-list tests and the nc_moves tool.

#include <cstdio>
#include <string>

#include "definitions/controller_file.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "nc/compensation_lookahead.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_warnings.h"
#include "nc/next_move.h"

namespace kx::test {

inline std::string Num(double v) {
    if (v > -0.00005 && v < 0.00005) v = 0.0;  // no "-0.0000"
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}
inline std::string Point(const double p[3]) {
    return Num(p[0]) + "," + Num(p[1]) + "," + Num(p[2]);
}

// One line per move: line mode plane S=start T=target [C=centre R=r0/r1 A=angle] F=feed
// M=machine start>machine end. Arcs also give the machine centre.
inline std::string MoveLine(const NcMove& m) {
    std::string s = std::to_string(m.lineNo) + " G" + std::to_string(m.motion) + " P" +
                    std::to_string(g_planeCode) + " S=" + Point(m.prev) + " T=" + Point(m.target);
    if (m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW) {
        s += " C=" + Point(m.centre) + " R=" + Num(m.r0) + "/" + Num(m.r1) + " A=" + Num(m.arcAngle) +
             " MC=" + Point(m.centreM);
    }
    s += " F=" + Num(m.feed) + " M=" + Point(m.startM) + ">" + Point(m.endM);
    return s;
}

// Finalises the move NextMove has left and answers whether the run executes it, by the run
// loop's rules: nothing while the start code is awaited or when the call gave nothing; no move
// for a G92 or G68 block, nor under a rotation for a straight move without axis words or an arc
// without length; after the finalisation no move when the tool stays where it is (a straight
// move without travel, an arc without length). Everything else is executed: full circles given
// by their centre words alone, NURBS moves, moves in the air. Under PRE READ a move the
// compensation look-ahead still holds is not executed.
inline bool FinaliseExecutedMove() {
    if (g_startCodeState == 0 || g_skipMove != 0) return false;
    if (g_preReadLines > 0 && IsMoveDeferred() != 0) return false;
    if (g_blockG == 92 || g_blockG == 68) return false;
    NcMove& m = g_move;
    const bool straight = m.motion == MOVE_RAPID || m.motion == MOVE_LINE;
    const bool arc = m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW;
    if (g_rotation.state == ROTATION_ON) {
        if (straight && m.axisGiven == 0) return false;
        if (arc && m.arcLength == 0.0) return false;
    }
    FinaliseMove();
    if (straight && m.endM[0] == m.startM[0] && m.endM[1] == m.startM[1] && m.endM[2] == m.startM[2])
        return false;
    if (arc && m.arcLength == 0.0) return false;
    for (int a = 0; a < 3; ++a) g_controlPoint[a] = m.endM[a];
    return true;
}

// The whole list of what the run executes. There is no cap: the program bounds itself (at most
// four subprogram levels, repeat counts up to 9999).
inline std::string RunMoveList() {
    std::string out;
    if (g_inFileSubMode != 0 && LoadProgramIntoMemory() == 0) return "cannot load " + g_ncPath + "\n";
    ResetInterpreter();
    if (OpenNcProgram() == 0) return "cannot open " + g_ncPath + "\n";
    for (;;) {
        NextMove();
        if (g_ncError > 0) break;
        if (FinaliseExecutedMove()) out += MoveLine(g_move) + "\n";
        if (g_ncEndState == NC_END) break;
    }
    if (g_ncError > 0)
        out += "error " + std::to_string(g_ncError) + " " +
               FormatNcErrorMessage(g_ncError, true, g_lineNo, g_eorChar) + "\n";
    else
        out += "end\n";
    if (g_ncWarning != 0) out += "warning " + FormatNcWarningMessage(true) + "\n";
    CloseNcProgram();
    return out;
}

}  // namespace kx::test
