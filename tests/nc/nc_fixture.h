#pragma once

#include <gtest/gtest.h>

#include "model/services.h"
#include "nc/nc_reset.h"

namespace kx::test {

// Every NC test starts and ends from the start-up state of the services and the interpreter.
class NcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetServices();
        ResetNcSubsystem();
    }
    void TearDown() override {
        ResetNcSubsystem();
        ResetServices();
    }
};

}  // namespace kx::test
