#pragma once
// Defining a new workpiece block from a box: the whole sequence the work commands run, from the
// pitch choice to the first undo snapshot.

namespace kx {

// Texts of a refused definition (caption, and the message when the grid cannot be held).
constexpr const char* kWorkSizeCaptionEn = "Work Size";
constexpr const char* kWorkSizeCaptionJa = "ワークサイズ";
constexpr const char* kMemoryOverEn = "Memory over! Try again!";
constexpr const char* kMemoryOverJa = "メモリオーバー! 再度実行して下さい!";
constexpr const char* kBadPitchEn = "The work pitch must be greater than 0!";
constexpr const char* kBadPitchJa = "ワークピッチは0より大きい値にして下さい!";

// Sets the box and the requested pitch, chooses the pitch, sizes the grid, allocates the storage
// and completes the new block (cells at the top Z, attributes and line words cleared, undo
// snapshot taken). Returns 1 on success. A pitch of 0 or below, a box that is not finite or a
// grid too large to index is refused before anything changes, with a message box; when the
// storage cannot be allocated every grid buffer is freed, no model is left and the message box
// "Memory over! Try again!" (caption "Work Size") is shown.
int DefineWorkFromBox(const double boxMin[3], const double boxMax[3], double requestedPitch);

}  // namespace kx
