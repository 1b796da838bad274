#pragma once
// What the main window asks of the workpiece model's state, kept in one place so that the window's
// code does not depend on the model's headers.

namespace kx {

// A workpiece exists (its model kind is above 0).
bool ModelExists();
int ModelKind();
// Tests set the model kind without building a model.
void SetModelKindForTest(int kind);

}  // namespace kx
