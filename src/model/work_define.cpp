#include "model/work_define.h"

#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/undo.h"
#include "model/work_grid.h"

namespace kx {

int DefineWorkFromBox(const double boxMin[3], const double boxMax[3], double requestedPitch) {
    // Kept so that a refused definition leaves the current model exactly as it was.
    double savedMin[3], savedMax[3];
    for (int i = 0; i < 3; ++i) {
        savedMin[i] = g_workBoxMin[i];
        savedMax[i] = g_workBoxMax[i];
    }
    const double savedRequested = g_requestedPitch;
    const double savedPitch = g_pitch;
    const double savedMovePitch = g_movePitch;
    auto restore = [&] {
        for (int i = 0; i < 3; ++i) {
            g_workBoxMin[i] = savedMin[i];
            g_workBoxMax[i] = savedMax[i];
        }
        g_requestedPitch = savedRequested;
        g_pitch = savedPitch;
        g_movePitch = savedMovePitch;
    };

    for (int i = 0; i < 3; ++i) {
        g_workBoxMin[i] = boxMin[i];
        g_workBoxMax[i] = boxMax[i];
    }
    g_requestedPitch = requestedPitch;
    if (!ChooseWorkPitch()) {
        restore();
        ShowMessageBox(Tr(kBadPitchEn, kBadPitchJa), Tr(kWorkSizeCaptionEn, kWorkSizeCaptionJa), MB_OK_ONLY);
        return 0;
    }
    if (!SizeGridFromBox()) {
        restore();
        ShowMessageBox(Tr(kMemoryOverEn, kMemoryOverJa), Tr(kWorkSizeCaptionEn, kWorkSizeCaptionJa),
                       MB_OK_ONLY);
        return 0;
    }
    if (!AllocWorkStorage(1)) {
        ShowMessageBox(Tr(kMemoryOverEn, kMemoryOverJa), Tr(kWorkSizeCaptionEn, kWorkSizeCaptionJa),
                       MB_OK_ONLY);
        return 0;
    }
    g_storageReady = 1;
    g_paintState = PAINT_NONE;
    g_modelKind = MODEL_NONE;
    ResetWorkModel();
    ClearCellLineNumbers();
    ClearCellAttributes();
    SaveWorkUndo();
    return 1;
}

}  // namespace kx
