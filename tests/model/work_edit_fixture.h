/*
 * Gives edit tests a clean global state, a grid to edit and a way to compare that state before and
 * after. SetUp resets the model's globals and diverts message boxes into a list; a test then calls
 * Block to define the grid, takes a Capture, runs an edit and its undo, and compares a second
 * Capture with SameBytes. Z and A index the live cell arrays row by row, so they need a defined
 * grid.
 */
#pragma once
// A small work grid for the edit tests: defined from a box at a pitch, made a MODEL_GRID, the
// undo copy saved before each edit as the commands do.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/common.h"
#include "model/services.h"
#include "model/stl_import.h"
#include "model/undo.h"
#include "model/work_define.h"
#include "model/work_edits.h"
#include "model/work_grid.h"

namespace kx::test {

class WorkEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetWorkGridSettings();
        ResetWorkGrid();
        ResetUndo();
        ResetCommon();
        boxes.clear();
        g_noDisplay = 1;
        g_englishUi = 1;
        g_progressBarOn = 0;
        s_boxes = &boxes;
        g_serviceHooks.messageBox = [](const char* text, const char* caption, int) {
            s_boxes->push_back(std::string(caption) + ": " + text);
            return 1;
        };
    }
    void TearDown() override {
        ResetWorkGrid();
        ResetWorkGridSettings();
        ResetUndo();
        ResetServices();
    }

    // A block of nx x ny cells at the pitch from (x0, y0), floor 0, top.
    static void Block(int nx, int ny, double pitch, double top, double x0 = 0.0, double y0 = 0.0) {
        const double mn[3] = {x0, y0, 0.0};
        // Cells sit on both ends of the box, so n cells span n - 1 pitches: 5 cells at 0.5 reach
        // 2.0 from the start.
        const double mx[3] = {x0 + (nx - 1) * pitch, y0 + (ny - 1) * pitch, top};
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_EQ(DefineWorkFromBox(mn, mx, pitch), 1);
        ASSERT_EQ(g_gridNx, nx);
        ASSERT_EQ(g_gridNy, ny);
        g_modelKind = MODEL_GRID;
    }
    static float& Z(int i, int j) { return g_workZ[i + j * g_gridNx]; }
    static CellAttribute& A(int i, int j) { return g_cellAttr[i + j * g_gridNx]; }

    // Everything an undo must bring back.
    struct State {
        std::vector<float> z;
        std::vector<CellAttribute> a;
        std::vector<double> scalars;
    };
    static State Capture() {
        State s;
        s.z.assign(g_workZ, g_workZ + g_gridCells);
        s.a.assign(g_cellAttr, g_cellAttr + g_gridCells);
        s.scalars = {g_modelMax[0],
                     g_modelMax[1],
                     g_modelMax[2],
                     g_gridOrigin[0],
                     g_gridOrigin[1],
                     g_floorZ,
                     g_pitch,
                     static_cast<double>(g_gridNx),
                     static_cast<double>(g_gridNy),
                     static_cast<double>(g_paintState),
                     static_cast<double>(g_modelKind)};
        return s;
    }
    static bool SameBytes(const State& a, const State& b) {
        // The sizes are compared first so that memcmp stays inside both vectors. Comparing bytes
        // tells -0.0 from 0.0 and accepts a NaN restored bit for bit, which == would not.
        return a.z.size() == b.z.size() && a.a == b.a && a.scalars.size() == b.scalars.size() &&
               std::memcmp(a.z.data(), b.z.data(), a.z.size() * sizeof(float)) == 0 &&
               std::memcmp(a.scalars.data(), b.scalars.data(), a.scalars.size() * sizeof(double)) == 0;
    }

    std::vector<std::string> boxes;
    // The message box lambda captures nothing, so it reaches the current test's list through this
    // pointer.
    static inline std::vector<std::string>* s_boxes = nullptr;
};

}  // namespace kx::test
