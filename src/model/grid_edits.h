#pragma once
// Whole-workpiece edits besides the offset: the XYZ cut (a Z band, and a crop to an XY box), the
// turn by 90, 180 or -90 degrees about the Z axis through the coordinate origin and the mirror in
// X or Y, the move (by a shift or to a new minimum corner) and the thinning that coarsens the grid
// by a whole factor. Each reads the undo copy that the command has just saved, or works in place
// when none is kept, and leaves the grid's describing values consistent for a redraw.

namespace kx {

enum RotateMirrorMode : int {
    ROTATE_90 = 1,        // "90(Deg)": a point (x, y) goes to (-y, x)
    ROTATE_180 = 2,       // "180(Deg)"
    ROTATE_MINUS_90 = 3,  // "-90(Deg)": (x, y) goes to (y, -x)
    MIRROR_X = 4,         // "X-Mirror"
    MIRROR_Y = 5,         // "Y-Mirror"
};

// Set by the edit dialogs and the command line (the thinning values in model/settings_values.h).
extern float g_cutLevels[2];     // [0] the Z cut level "Z-Cut VALUE", [1] the Z minimum "Z-Min VALUE"
extern double g_cutLimits[4];    // the XY box: min X, min Y, max X, max Y
extern int g_xyzCutToBottom;     // "Cut-Part to Bottom"
extern int g_xyzCutBottomToMin;  // "Bottom-Part to Minimum"
extern int g_rotateMirrorMode;   // RotateMirrorMode
extern int g_moveMode;           // 1 shift by g_moveShift, 2 minimum corner to g_movePosition

// The Z levels of the XYZ cut over every cell: above the cut level the material goes (to the
// level, or with g_xyzCutToBottom to the floor), below the Z minimum it is filled up (with
// g_xyzCutBottomToMin also the floor cells); changed cells lose their attributes and line words.
// Afterwards top Z = the cut level, floor and bottom = the Z minimum.
void CutZLevels();

// Crops the grid to the cells within the box (corners rounded to grid positions), then applies
// the Z levels when they change anything. The new origin is that of the first kept column and row.
// Answers 1, or 0 without any change when the box does not lie within the work or keeps no cell.
int CropWorkToBox(double minX, double minY, double maxX, double maxY);
// Whether CropWorkToBox would take the box: 1 its columns and rows lie within the work.
int CropBoxInsideWork(double minX, double minY, double maxX, double maxY);

// Moves every cell with its attribute byte by g_rotateMirrorMode; heights are kept, line words
// become 0. A quarter turn leaves nx and ny to FinishQuarterTurn. Answers 1, or 0 without change
// for another mode or without memory for the copy it needs when no undo copy is kept.
int RotateMirrorWork();
// After a quarter turn: nx and ny exchanged, last column and row, the maximum X and Y of the model
// and the work box, and the storage sized again. 0 when the storage could not be sized (the work
// storage is freed then, as AllocWorkStorage does).
int FinishQuarterTurn();

// Moves the workpiece by g_moveMode (1 shift, otherwise position); attributes and line words stay.
void MoveWork();

// Coarsens the grid by g_thinCount (g_thinXEdge, g_thinYEdge keep the last column and row); the
// caller refreshes the derived grid values. Answers 1, or 0 without change for a count below 2.
int ThinWorkGrid();

void ResetGridEdits();

}  // namespace kx
