#pragma once
// The workpiece definition and save commands of the Work menu: a fresh block from two corner
// points (32787), a block placed by the work-coordinate origin (32901), and the save of the model
// as DMF, STL, VRML or through a saver plug-in (32786), interactive or unattended.

#include <array>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "resources/command_ids.h"

namespace kx {


// Save formats (g_saveWorkKind and the unattended save's parameter).
constexpr int SAVE_DMF = 1;
constexpr int SAVE_STL_TEXT = 2;
constexpr int SAVE_STL_BINARY = 3;
constexpr int SAVE_STL_BINARY_BE = 4;
constexpr int SAVE_VRML_FACES = 5;
constexpr int SAVE_VRML_GRID = 6;
constexpr int SAVE_PLUGIN_FIRST = 7;  // 7, 8, 9: saver plug-in slot 1, 2, 3

// A saver plug-in slot, filled by the plug-in loader.
struct SaverPluginEntries {
    bool loaded = false;
    std::string suffixes;
    void (*parameter)(int* ok) = nullptr;                // KXSAVEPARAMETER
    void (*getBasicModel)(float* basicModel) = nullptr;  // KXSAVEGETBASICMODEL
    void (*getSaveLevel)(int* level) = nullptr;           // KXSAVEGETSAVELEVEL
    // KXSAVESAVEWORK: path, maximum X, Y, Z, minimum (origin X, origin Y, floor Z), pitch, nx and
    // ny by address, heights, attributes, line words.
    void (*saveWork)(const char* path, double maximum[3], double minimum[3], double* pitch, int* nx, int* ny,
                     float* heights, unsigned char* attributes, int* lines) = nullptr;
};
constexpr int kSaverPluginSlots = 3;
extern std::array<SaverPluginEntries, kSaverPluginSlots> g_savePluginSet;

// The control-point mode words of the settings file.
const char* ControlPointModeWord(int mode);

// 32787: the two-point dialog (148) fills g_workGrid.workBoxMin/Max, the requested pitch and the
// control-point mode; the box is checked axis by axis and the new block defined.
void DefineWorkTwoPointCommand(platform::WindowId window);
// 32901: the origin dialog (275) fills g_originBlock, the pitch and the control-point mode.
void DefineWorkByOriginCommand(platform::WindowId window);
// 32786: format 0 asks with the save dialog; 1-9 saves g_outputWorkPath unattended in that
// format (a bare name goes into the DMF folder of the settings). Answers the write result (1
// written, 0 failed, -9 out of resources; 0 also when nothing was written).
int SaveWorkCommand(platform::WindowId window, int format);

// The dispatch's entry for the three commands.
void WorkDefineOrSaveCommand(platform::WindowId window, unsigned id, platform::LParam lParam);

void ResetWorkDefineSave();

}  // namespace kx
