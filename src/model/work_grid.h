#pragma once
// The workpiece as a height field: nx by ny grid nodes ("cells") at one pitch from an origin, with
// per cell the Z of the top of the material, an attribute byte and, when kept, the NC line that
// cut it last. There is one work model per process: one WorkGrid record, g_workGrid.
//
// Every grid-sized buffer is owned here. Buffers only grow: a smaller grid reuses the larger
// blocks, so an undo snapshot of a larger grid survives an edit that makes the grid smaller. In
// share mode the first Z, attribute and line buffers live in named shared memory that other
// processes may open ("<SHARE NAME>_TOP", "_TOPC", "_TOPN"; see platform/shared_memory.h).
//
// All allocation, sizing and resetting happen on the GUI thread while no run is active; during a
// run the cutting workers and the offset threads write disjoint rows of these buffers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/run_settings.h"
#include "platform/shared_memory.h"

namespace kx {

// ---- codes ---------------------------------------------------------------------------------

enum ModelKind : int {
    MODEL_NONE = 0,     // no model
    MODEL_UNIFORM = 1,  // every cell holds the same Z: a block never cut
    MODEL_GRID = 2,     // a general grid
};

enum PaintState : int {
    PAINT_NONE = 0,  // no cell marked
    PAINT_ALL = 1,   // the whole surface painted
    PAINT_SOME = 2,  // some cells carry the mark bit or a marking pen
};

// ---- the attribute byte of a cell ----------------------------------------------------------
// The bit values of the direction field; the direction codes themselves (CUT_DIR_*, 0-3) belong to
// the cutting engine (cutting/cut_results.h).

using CellAttribute = std::uint8_t;

constexpr CellAttribute CELL_MARK = 0x01;      // bit 0: mark or paint
constexpr CellAttribute CELL_PEN_MASK = 0x0E;  // bits 1-3: pen number 0-7
constexpr int CELL_PEN_SHIFT = 1;
constexpr CellAttribute CELL_DIR_MASK = 0x30;     // bits 4-5: cutting direction of the last cut
constexpr CellAttribute CELL_DIR_UP = 0x10;       // the cell lies left of the move's XY direction
constexpr CellAttribute CELL_DIR_DOWN = 0x20;     // right of it
constexpr CellAttribute CELL_DIR_PLUNGE = 0x30;   // no XY motion
constexpr CellAttribute CELL_CUT_CLEARED = 0x40;  // bit 6: cleared by every cut
constexpr CellAttribute CELL_KEPT = 0x80;         // bit 7: left alone by normal cuts and marking

// Attribute code of pens 0-7 (the pen number shifted left by one) and of pen 8 (the mark bit).
constexpr std::array<CellAttribute, 9> PenCodeTable = {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A, 0x0C, 0x0E, 0x01};

// The code a normal cut ORs into a cell: PenCodeTable[the current tool's pen], set when a tool
// becomes current.
extern CellAttribute g_cutPenCode;

// ---- limits --------------------------------------------------------------------------------

// The largest cell count a grid may have: the lattice points hold two int16 per cell indexed by
// int32, so twice the count must stay an int32.
constexpr std::int64_t kMaxGridCells = 0x3FFFFFFF;
// Candidates of the automatic pitch, smallest first.
constexpr std::array<double, 23> AutoPitchCandidates = {0.001, 0.002, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1,
                                                        0.2,   0.25,  0.5,   1.0,  1.5,  2.0,   2.5,  3.0,
                                                        4.0,   5.0,   6.0,   7.0,  8.0,  9.0,   10.0};
constexpr std::uint32_t kDefaultAutoPitchCellLimit = 20000;
// SHARE NAME field size including the terminator: names longer than 35 bytes are cut.
constexpr std::size_t kShareNameSize = 36;
// Height that marks a cell without data (a Basic Model cell without reference).
constexpr float kNoDataHeight = -100000.0f;

// ---- settings the settings reader fills ([DMFdata] and [Define]) ---------------------------
// Start values are the settings' defaults; ResetWorkGridSettings puts them back.

extern int g_keepUndo;                      // DATA_LEVEL: the undo pair is kept (levels 1, 2); 1
extern int g_keepCellLines;                 // DATA_LEVEL: the line words are kept (levels 1, 3); 1
extern int g_shareMode;                     // SHARE MODE YES; 0
extern std::string g_shareName;             // SHARE NAME, at most 35 bytes; "KIRVEXDMF"
extern int g_bottomFilter;                  // BOTTOM FILTER ON: clamp a loaded DMF grid to its floor; 0
extern int g_autoWorkPitch;                 // PITCH(WORK) AUTO...; 0
extern std::uint32_t g_autoPitchCellLimit;  // the number after AUTO, 20000 when none
extern double g_minWorkPitch;               // MINIMUM PITCH(WORK); 0.001 (0 or less: no bound)
extern int g_discolorationMode;             // DISCOLORATION MODE ON: keep the user's shade band; 0

// Whether anything of this session may read the undo copy, and the line words. Both are 1 unless
// the start-up knows that nobody will: an unattended job without a display or a script whose
// outputs do not hold them. Then the storage does not make those buffers, whatever DATA_LEVEL
// keeps, and what the job writes is the same as with them.
extern int g_undoCopyRead;
extern int g_cellLinesRead;

// DATA_LEVEL as the settings and the retention menu give it: 1 keeps both the undo pair and the
// line words, 2 the undo pair only, 3 the line words only, 4 neither; any other value keeps both.
void SetDataLevel(int level);
// The level the two flags stand for (1-4).
int DataLevel();
// Stores a SHARE NAME value, cut to 35 bytes.
void SetShareName(std::string_view name);

void ResetWorkGridSettings();

// ---- the grid ------------------------------------------------------------------------------

// A screen point of the batched fills and side walls.
struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The work model: its sizes, pitch, placement and every grid-sized buffer. The buffers are owned
// by this file (AllocWorkStorage, FreeWorkStorage); the record only points at them, so a copy of
// it borrows the same cells. The cutting kernels take the grid they cut as a `const WorkGrid&`.
struct WorkGrid {
    std::int32_t nx = 0;         // cells along X; also the row stride
    std::int32_t ny = 0;         // cells along Y (rows)
    std::int32_t lastCol = 0;    // nx - 1
    std::int32_t lastRow = 0;    // ny - 1
    std::int32_t cells = 0;      // nx * ny; cell (i, j) has index i + j * nx
    double pitch = 0.0;          // distance between neighbouring cells in X and Y (mm)
    double requestedPitch = 0.0; // the pitch asked for; ChooseWorkPitch turns it into the pitch
    double cellArea = 0.0;       // pitch * pitch
    double origin[2] = {0.0, 0.0};          // X and Y of cell (0, 0)
    double floorZ = 0.0;                    // lowest Z a cell may take
    double bottomZ = 0.0;                   // bottom Z of the model as a DMF file records it
    double modelMax[3] = {0.0, 0.0, 0.0};   // max X, max Y of the grid, top Z of the work
    double workBoxMin[3] = {0.0, 0.0, 0.0}; // the work box as defined
    double workBoxMax[3] = {0.0, 0.0, 0.0}; // (max X and Y snapped to the grid after sizing)
    int modelKind = MODEL_NONE;             // ModelKind
    int storageReady = 0;                   // 1 while the buffers exist for the current size
    int paintState = PAINT_NONE;            // PaintState
    std::int32_t prevNx = 0;                // size the buffers were last allocated for
    std::int32_t prevNy = 0;
    double* cellCoord = nullptr;            // max(nx, ny) entries: i * pitch

    float* zBuffer = nullptr;               // first Z buffer (shared "_TOP" in share mode)
    float* zUndo = nullptr;                 // second Z buffer, when g_keepUndo (heap)
    float* z = nullptr;                     // the Z buffer in use
    CellAttribute* attrBuffer = nullptr;    // first attribute buffer (shared "_TOPC")
    CellAttribute* attrUndo = nullptr;      // second attribute buffer, when g_keepUndo (heap)
    CellAttribute* attr = nullptr;          // the attribute buffer in use (switched with z)
    std::int32_t* line = nullptr;           // NC line of the last cut, 0 = none (shared "_TOPN")
    std::int32_t* dmfRow = nullptr;         // nx values: one row for the DMF reader and writer
    std::int16_t* latticePoints = nullptr;  // 2 * cells: screen X of cell i at i, Y at i + cells
    ScreenPoint* polyPoints = nullptr;      // max(300, max(nx, ny)) + 3 points
    ScreenPoint* wallPointsX = nullptr;     // nx + 2 points
    ScreenPoint* wallPointsY = nullptr;     // ny + 2 points
    float* basicModelZ = nullptr;           // reference grid; kNoDataHeight marks a cell without reference
    std::int32_t basicModelCells = 0;       // cell count of basicModelZ
};

// The one work model of the process.
extern WorkGrid g_workGrid;

// The names the rest of the program reads the work model by.
inline std::int32_t& g_gridNx = g_workGrid.nx;
inline std::int32_t& g_gridNy = g_workGrid.ny;
inline std::int32_t& g_gridLastCol = g_workGrid.lastCol;
inline std::int32_t& g_gridLastRow = g_workGrid.lastRow;
inline std::int32_t& g_gridCells = g_workGrid.cells;
inline double& g_pitch = g_workGrid.pitch;
inline double& g_requestedPitch = g_workGrid.requestedPitch;
inline double& g_cellArea = g_workGrid.cellArea;
inline double (&g_gridOrigin)[2] = g_workGrid.origin;
inline double& g_floorZ = g_workGrid.floorZ;
inline double& g_bottomZ = g_workGrid.bottomZ;
inline double (&g_modelMax)[3] = g_workGrid.modelMax;
inline double (&g_workBoxMin)[3] = g_workGrid.workBoxMin;
inline double (&g_workBoxMax)[3] = g_workGrid.workBoxMax;
inline int& g_modelKind = g_workGrid.modelKind;
inline int& g_storageReady = g_workGrid.storageReady;
inline int& g_paintState = g_workGrid.paintState;
inline std::int32_t& g_prevNx = g_workGrid.prevNx;
inline std::int32_t& g_prevNy = g_workGrid.prevNy;
inline double*& g_cellCoord = g_workGrid.cellCoord;
inline float*& g_workZBuffer = g_workGrid.zBuffer;
inline float*& g_workZUndo = g_workGrid.zUndo;
inline float*& g_workZ = g_workGrid.z;
inline CellAttribute*& g_cellAttrBuffer = g_workGrid.attrBuffer;
inline CellAttribute*& g_cellAttrUndo = g_workGrid.attrUndo;
inline CellAttribute*& g_cellAttr = g_workGrid.attr;
inline std::int32_t*& g_cellLine = g_workGrid.line;
inline std::int32_t*& g_dmfRowBuffer = g_workGrid.dmfRow;
inline std::int16_t*& g_latticePoints = g_workGrid.latticePoints;
inline ScreenPoint*& g_wallPointsX = g_workGrid.wallPointsX;
inline ScreenPoint*& g_wallPointsY = g_workGrid.wallPointsY;
inline float*& g_basicModelZ = g_workGrid.basicModelZ;
inline std::int32_t& g_basicModelCells = g_workGrid.basicModelCells;

// The three regions in share mode.
extern platform::SharedMemoryRegion g_workZMapping;
extern platform::SharedMemoryRegion g_cellAttrMapping;
extern platform::SharedMemoryRegion g_cellLineMapping;

// Region name suffixes of the shared buffers.
constexpr const char* kShareSuffixZ = "_TOP";
constexpr const char* kShareSuffixAttr = "_TOPC";
constexpr const char* kShareSuffixLine = "_TOPN";

// How many cells the Z and attribute buffers hold now (the smallest of those that exist; at
// least g_gridCells while storage is ready), 0 when there are none. Code that must not trust nx
// and ny (an undo swap to a larger size) checks against it.
std::int64_t WorkBufferCells();

// ---- operations ----------------------------------------------------------------------------

// Sets g_pitch (and g_requestedPitch in automatic mode) and, with an automatic move pitch,
// g_movePitch. Returns 1, or 0 when the pitch would be 0, negative or not a number: then
// g_pitch is left as it was.
int ChooseWorkPitch();

// Whether a new work pitch takes an automatic move pitch with it.
enum class MovePitchRule {
    follow,  // PITCH(MOVE) AUTO: the move pitch becomes the work pitch times the rate
    keep,    // the move pitch stays: the user set it beside the work pitch, or the caller settles it
};

// Sets the work pitch with the cell area that goes with it and, as the rule says, the move pitch.
// Every change of the work pitch goes through here (ChooseWorkPitch aside, which picks it).
void SetWorkPitch(double pitch, MovePitchRule movePitch = MovePitchRule::follow);

// The finest sub-step a run cuts by, as a share of the work pitch.
constexpr double kFinestCutStepPerPitch = 0.01;

// The length a run steps its moves by: the move pitch, but never below a hundredth of the work
// pitch. A tool moved by less than that changes the height it leaves in a cell by less than the
// cell stores (the ridge between two positions of a tool of radius R a step s apart is s^2 / 8R
// high: 2.5e-6 mm for a 1 mm cell and a 10 mm tool), while a move pitch of a millionth of a
// millimetre would cost one cut of the whole footprint per step, hours for one move. At a move
// pitch of a hundredth of the work pitch or more it is the move pitch itself.
double CutStepPitch();

// Sizes the grid from g_workBoxMin/g_workBoxMax at g_pitch: origin, floor, top, nx and ny (at
// least 2 each), the snapped max X and Y, cells and last column and row. Returns 1, or 0 without
// changing anything when the pitch is not above 0, the box is not finite or the grid would
// have more than kMaxGridCells cells.
int SizeGridFromBox();

// Makes every grid buffer (except the Basic Model grid) exist for g_gridNx x g_gridNy, reusing
// what is big enough; points g_workZ and g_cellAttr at the first buffers whenever those are
// newly made; with fillCoordinates != 0 fills g_cellCoord. Returns 1, or 0 when nx or ny is
// below 1, the cell count is beyond kMaxGridCells, or any allocation or mapping fails (then
// every buffer is freed, as FreeWorkStorage does). The caller sets g_storageReady.
int AllocWorkStorage(int fillCoordinates);
// Frees each buffer too small for the current nx, ny (AllocWorkStorage calls it first).
void ReleaseGrowingBuffers();
// Frees every buffer but the Basic Model grid; model kind MODEL_NONE, storage not ready.
void FreeWorkStorage();
// At the very end of the process: the grid-sized heap buffers are not given back one by one (the
// system takes the whole memory back in one go when the process ends); they stay where the grid
// record points. Nothing may use the storage afterwards but FreeWorkStorage, which then frees
// only the small buffers. Share mode frees as usual.
void LeaveWorkStorageToProcessEnd();

// The lattice point planes (2 * cells), made zeroed when they do not exist yet for the current
// size: without a display the storage leaves them out until something reads or writes them.
// Null without storage or when the memory cannot be had.
std::int16_t* EnsureLatticePoints();

// Fills g_cellCoord with i * g_pitch for i below max(nx, ny) (after the pitch or the size changed
// without a new allocation, as an undo swap does). 0 when the buffer is too small.
int RefillCellCoordinates();

int AllocBasicModelGrid();
void FreeBasicModelGrid();

// Bytes held by the grid buffers for the current size; 0 without a model.
std::uint64_t EstimateWorkMemory();

// Completes a newly defined or loaded model: a new block (MODEL_NONE) gets every cell at the
// top Z; then the watched cell, view centre, eye distance and shade band are set.
void ResetWorkModel();
void ClearCellLineNumbers();
void ClearCellAttributes();
// Raises every cell below the floor (and every NaN) to the floor.
void ClampGridToFloor();

// Puts the whole grid state back to its start-up values, freeing every buffer (tests and
// shutdown). The settings above are left alone; g_undoCopyRead and g_cellLinesRead go back to 1.
void ResetWorkGrid();

}  // namespace kx
