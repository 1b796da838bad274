#pragma once
// The two further height grids laid over the work grid: the Basic Model, the reference shape the
// comparison measures the work against, and the Merge Model, a second shape combined into the work
// (keeping the higher or the lower surface) and then dropped. Both are read from a DMF or STL file
// or a loader plug-in's file onto the work's geometry; a file on another grid is resampled by
// triangle interpolation.

#include <cstdint>
#include <string>

namespace kx {

extern float* g_mergeModelZ;  // the Merge Model on the work grid; only between its load and the merge
extern int g_mergeHigher;     // 1 the merge keeps the higher Z, -1 the lower

// Why a model file was not loaded.
enum ModelLoadResult : int {
    MODEL_LOAD_OK = 1,
    MODEL_LOAD_FAILED = 0,        // cannot be opened, not recognised, damaged
    MODEL_LOAD_NO_MEMORY = -1,    // "Memory over!" was shown
    MODEL_LOAD_NOT_ON_WORK = -2,  // the model does not cover any cell of the work, or its grid is unusable
    MODEL_LOAD_REFUSED = -3,      // a loader plug-in's answer was refused, with a message naming it
};

// Loads the file onto the work geometry: into the Basic Model grid, or while g_mergeLoading is
// set into a new Merge Model grid. The file is read into a grid of its own first, so a failed load
// leaves the Basic Model that was there (and g_mergeModelZ stays null). A DMF on the work's grid is
// read as it is; another DMF is resampled (a source of one row or column, or a pitch not above 0,
// is refused); an STL file is rasterised; a file whose ending a loader plug-in claims is read by
// that plug-in, straight onto the work when its box and pitch are the work's, else resampled. A
// model that covers no cell of the work is refused with a message. Answers ModelLoadResult (1
// loaded).
int LoadModelFile(const std::string& path);

// Fills the destination grid from the source grid by linear interpolation on the two triangles
// of each source cell square (split from (k + 1, t) to (k, t + 1)); destination cells outside
// the source stay at the no-data height. Answers 1, or 0 without writing when the source has fewer
// than two rows or columns or a pitch not above 0.
int ResampleGrid(int sourceNx, int sourceNy, const double sourceOrigin[2], double sourcePitch,
                 const float* sourceZ, int destNx, int destNy, const double destOrigin[2], double destPitch,
                 float* destZ);

// Combines g_mergeModelZ into the work heights: higher > 0 keeps the higher surface, otherwise
// the lower (a merge cell below the floor never wins); a changed cell loses its attribute byte and
// line word. No-data merge cells never win.
void CombineMergeModel(int higher);
void FreeMergeModelGrid();

void ResetBasicModel();

}  // namespace kx
