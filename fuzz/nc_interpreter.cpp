// Fuzz target of the NC interpreter: a program runs through NextMove and FinaliseMove as the run
// loop asks for moves, then through the pre-scan. The first input byte picks the dialect and a
// few controller options, the rest is the program text. Offsets, work systems, subprogram
// numbers and names all come from the program, so every table index is exercised.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_reset.h"
#include "nc/next_move.h"
#include "nc/prescan.h"

namespace {

std::string Folder() {
    static const std::string folder = [] {
        char tmpl[] = "/tmp/kx_fuzz_interp_XXXXXX";
        const char* d = mkdtemp(tmpl);
        std::string f = d != nullptr ? std::string(d) + "/" : std::string("/tmp/");
        if (std::FILE* sub = std::fopen((f + "O0001").c_str(), "wb")) {
            std::fputs("G02 X1. R1.\nM198 P1\nM99\n", sub);
            std::fclose(sub);
        }
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    using namespace kx;
    ResetServices();
    ResetControllerDef();
    ResetDefineSettings();
    ResetToolTables();
    ResetMachineDef();
    ResetNcSubsystem();
    AllocToolTables();
    const std::uint8_t options = data[0];
    static constexpr int kDialects[4] = {DIALECT_FANUC, DIALECT_OSP, DIALECT_HEIDENHAIN, DIALECT_FANUC};
    g_dialectCode = kDialects[options & 3];
    g_productSiemens = (options & 3) == 3;
    g_productHeidenhain = g_dialectCode == DIALECT_HEIDENHAIN;
    g_inFileSubMode = (options >> 2) & 1;
    g_feedrateMode = (options >> 3) & 3;
    g_checkF0 = (options >> 5) & 1;
    if ((options >> 6) & 1) {
        g_machine.tWordSplit = 4;
        g_machine.hDigits = 2;
    }
    g_offsetMemoryType = 1 + ((options >> 7) & 1) * 2;
    const std::string path = Folder() + "prog.nc";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    g_ncPath = path;
    if (g_inFileSubMode == 0 || LoadProgramIntoMemory() != 0) {
        ResetInterpreter();
        if (OpenNcProgram() != 0) {
            for (int moves = 0; moves < 20000; ++moves) {
                NextMove();
                if (g_ncError > 0 || g_ncEndState == NC_END) break;
                if (g_startCodeState == 0 || g_skipMove != 0 || g_blockG == 92 || g_blockG == 68) continue;
                FinaliseMove();
                for (int a = 0; a < 3; ++a) g_controlPoint[a] = g_move.endM[a];
            }
        }
        CloseNcProgram();
    }
    for (int a = 0; a < 3; ++a) g_controlPoint[a] = 0.0;
    g_reportPrescan = PRESCAN_DATA;
    PreScanProgram();
    return 0;
}
