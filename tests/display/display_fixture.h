#pragma once
// A fixture for display tests: a fresh work grid, the display services installed and a
// headless view of a given size.

#include <gtest/gtest.h>

#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/display_services.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/services.h"
#include "model/work_grid.h"

namespace kx::display {

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAll();
        InstallDisplayServices();
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetServices();
        ResetDefineSettings();
        ResetToolSettings();
        ResetWorkGridSettings();
        ResetWorkGrid();
        ResetDisplay();
    }

    // A block from (x0, y0, z0) to (x1, y1, z1) at the pitch, as a new workpiece is made.
    void MakeBlock(double x0, double y0, double z0, double x1, double y1, double z1, double pitch) {
        g_workBoxMin[0] = x0;
        g_workBoxMin[1] = y0;
        g_workBoxMin[2] = z0;
        g_workBoxMax[0] = x1;
        g_workBoxMax[1] = y1;
        g_workBoxMax[2] = z1;
        g_pitch = pitch;
        ASSERT_EQ(SizeGridFromBox(), 1);
        ASSERT_EQ(AllocWorkStorage(1), 1);
        g_storageReady = 1;
        g_modelKind = MODEL_NONE;
        ResetWorkModel();
    }

    // A headless view of w x h pixels at the origin of the window, colours and pens made.
    void MakeView(int w, int h) {
        g_viewRect = platform::PixelRect{0, 0, w, h};
        g_viewWidth = w;
        g_viewHeight = h;
        g_screenOrigin[0] = w / 2 + 0.5;
        g_screenOrigin[1] = h / 2 + 0.5;
        CreateCursorsAndPens();
        ASSERT_TRUE(CreateBackBuffer(w, h));
    }

    void SetAngles(float azimuth, float elevation) {
        g_viewAzimuth = azimuth;
        g_viewElevation = elevation;
        UpdateViewRotation();
    }

    // Sets a cell's height (the grid becomes a general grid).
    static void SetZ(int col, int row, float z) {
        g_workZ[col + row * g_gridNx] = z;
        g_modelKind = MODEL_GRID;
    }
    static void SetAttr(int col, int row, int attr) {
        g_cellAttr[col + row * g_gridNx] = static_cast<CellAttribute>(attr);
    }

    // Centre, fit, project and render, as a new workpiece is shown.
    void ShowModel() {
        CentreViewOnModel();
        FitViewToModel();
        RenderFullPicture();
    }
};

}  // namespace kx::display
