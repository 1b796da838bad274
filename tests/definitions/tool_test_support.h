#pragma once
// Fixture shared by the tool, arbor, machine and current-tool tests: every value these readers
// touch starts from its start-up default.

#include <gtest/gtest.h>

#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/machine_file.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "model/work_grid.h"

namespace kx::test {

inline void ResetToolState() {
    ResetServices();
    ResetWorkGridSettings();
    g_pitch = 0.0;
    g_cellArea = 0.0;
    ResetDefinitionFiles();
    ResetToolSettings();
    ResetToolTables();
    ResetCurrentTool();
    ResetMachineDef();
}

class ToolStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolState();
        ASSERT_EQ(AllocToolTables(), 1);
    }
    void TearDown() override { ResetToolState(); }
};

}  // namespace kx::test
