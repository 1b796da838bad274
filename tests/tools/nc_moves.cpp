// nc_moves CTL NC [TTL [MTL]]: runs an NC program through the interpreter and prints one line per
// move a run executes and the final NC state. A test instrument, not part of the product.

#include <cstdio>

#include "../nc/move_list.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "nc/nc_reset.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: nc_moves CTL NC [TTL [MTL]]\n");
        return 2;
    }
    using namespace kx;
    ResetServices();
    ResetControllerDef();
    ResetToolTables();
    ResetNcSubsystem();
    g_englishUi = 1;
    if (argc > 3) {
        g_defFiles.ttlPath = argv[3];
        ReadToolFile();
    }
    if (argc > 4) {
        g_defFiles.mtlPath = argv[4];
        ReadMachineFile();
    }
    g_defFiles.ctlPath = argv[1];
    ReadControllerFile();
    g_ncPath = argv[2];
    const std::string list = test::RunMoveList();
    std::fputs(list.c_str(), stdout);
    return g_ncError > 0 ? 1 : 0;
}
