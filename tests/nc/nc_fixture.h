#pragma once

#include <gtest/gtest.h>

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "nc/nc_reset.h"

namespace kx::test {

// Every NC test starts and ends from the start-up state of the services and the interpreter.
class NcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetControllerDef();
        ResetDefineSettings();
        ResetToolTables();
        ResetNcSubsystem();
    }
    void TearDown() override {
        ResetNcSubsystem();
        ResetToolTables();
        ResetDefineSettings();
        ResetControllerDef();
        ResetServices();
    }
};

}  // namespace kx::test
