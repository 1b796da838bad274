#pragma once
// The controller link's GET and PUT (status panel cells 14 and 15): the offset memories and the
// work offsets exchanged with a machine controller through the link plug-in. What GET hands
// back is checked before it replaces anything: arrays that were written past or hold values
// that are not numbers are refused with a line naming the library, and nothing changes.

#include <string>

#include "platform/host.h"

namespace kx {

using SyncOffsetsEntry = void (*)(float* radius, float* radiusWear, float* length, float* lengthWear,
                                  float* workOffsets, int* changed);
struct ControllerLinkEntries {
    std::string library;
    SyncOffsetsEntry get = nullptr;  // KXSYNCGET
    SyncOffsetsEntry put = nullptr;  // KXSYNCPUT
};
extern ControllerLinkEntries g_controllerLink;

// GET: answers 1 when the library's values were taken (and, when it said they changed, written
// into the controller file), 0 when there is no GET or its answer was refused.
int ControllerLinkGet(platform::WindowId window);
// PUT: hands the library the program's offsets and work offsets; 0 when there is no PUT.
int ControllerLinkPut(platform::WindowId window);

void ResetControllerLink();

}  // namespace kx
