#pragma once
// The Qt back end of the tests, on Qt's offscreen platform. Qt lives once per process, to its very
// end (it must not be torn down by the exit handlers).

#include <cstdlib>

#include "platform/qt/qt_backend.h"

namespace kx::platform {

inline QtBackend& SharedQt() {
    static QtBackend* qt = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        return new QtBackend(argc, argv);
    }();
    return *qt;
}

}  // namespace kx::platform
