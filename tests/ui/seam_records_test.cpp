#include "ui/seam_records.h"

#include <gtest/gtest.h>

#include "app/mouse.h"
#include "display/shaded_render.h"

namespace kx {
namespace {

struct TwoSeams {
    void (*first)() = nullptr;
    int (*second)(int) = nullptr;
};
// As large as three pointers, but the last is a flag and its padding.
struct TwoSeamsAndAFlag {
    void (*first)() = nullptr;
    void (*second)() = nullptr;
    int installed = 0;
};
struct TwoSeamsAndABool {
    void (*first)() = nullptr;
    bool installed = false;
};
// A flag in the middle, padded to a pointer's size.
struct FlagBetween {
    void (*first)() = nullptr;
    int flag = 0;
    void (*second)() = nullptr;
};

TEST(SeamRecordsTest, OnlyFunctionPointersCountAsSeams) {
    static_assert(sizeof(TwoSeamsAndAFlag) == 3 * sizeof(void (*)()));
    static_assert(sizeof(FlagBetween) == 3 * sizeof(void (*)()));
    EXPECT_TRUE((IsSeamRecordOf<TwoSeams, 2>));
    EXPECT_FALSE((IsSeamRecordOf<TwoSeams, 1>));
    EXPECT_FALSE((IsSeamRecordOf<TwoSeams, 3>));
    EXPECT_FALSE((IsSeamRecordOf<TwoSeamsAndAFlag, 3>));
    EXPECT_FALSE((IsSeamRecordOf<TwoSeamsAndABool, 2>));
    EXPECT_FALSE((IsSeamRecordOf<FlagBetween, 3>));
    EXPECT_TRUE((IsSeamRecordOf<display::PaintHooks, 5>));
    EXPECT_TRUE((IsSeamRecordOf<MouseSeams, 8>));
}

}  // namespace
}  // namespace kx
