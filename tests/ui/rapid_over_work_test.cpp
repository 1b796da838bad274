// The UNKNOWN rapid model asks the work model, through the start-up wiring, where a rapid would
// run into material.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "nc/nc_reset.h"
#include "nc/rapid_pieces.h"
#include "ui/wiring.h"

namespace kx {
namespace {

TEST(RapidOverWork, UnknownOrderPassesThroughTheFirstCellAboveTheRapid) {
    ResetServices();
    ResetNcSubsystem();
    InstallServices();
    // An uncut block 80 x 40 at pitch 2 whose corner stands at (20, 10), its top at 10.
    std::vector<float> z(41 * 21, 10.0f);
    g_workZ = z.data();
    g_gridNx = 41;
    g_gridNy = 21;
    g_gridLastCol = 40;
    g_gridLastRow = 20;
    g_pitch = 2.0;
    g_gridOrigin[0] = 20.0;
    g_gridOrigin[1] = 10.0;
    g_modelKind = MODEL_UNIFORM;
    g_g00Mode = 9;
    const double high[3] = {0, 0, 50}, low[3] = {100, 50, 5};
    EXPECT_EQ(test::RapidPieces(high, low), "0,0,5 20,10,5 100,50,5 ");
    EXPECT_EQ(test::RapidPieces(low, high), "20,10,5 0,0,5 0,0,50 ");
    // Above the block nothing is in the way: both axis orders are driven.
    const double above[3] = {100, 50, 12};
    EXPECT_EQ(test::RapidPieces(high, above), "0,0,12 0,50,12 100,50,12 0,0,12 100,0,12 100,50,12 ");
    g_workZ = nullptr;  // the test's own cells: not the grid's to free
    ResetWorkGrid();
    ResetControllerDef();
    ResetNcSubsystem();
    ResetServices();
}

}  // namespace
}  // namespace kx
