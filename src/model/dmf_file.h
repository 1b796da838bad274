#pragma once
// The DMF workpiece file on the work grid: the writer, the plain and the rotated reader, the
// reader of Z values into another grid (Basic and Merge Model) and the check whether a file fits
// the current grid. The byte layout itself is in dmf_format.h.
//
// Every reader checks the whole header and the file's size before anything of the loaded work is
// changed, so a damaged file is refused ("Data Destroyed!") with the old workpiece intact. Every
// save goes to a temporary file beside the target that replaces it only when every write and the
// close succeeded.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

namespace kx {

// ---- state ---------------------------------------------------------------------------------

extern std::FILE* g_dmfFile;        // the stream being read (one at a time)
extern double g_dmfTransform[12];   // the transform block of the file last read
extern int g_dmfSaveLevel;          // [DMFdata] SAVE_LEVEL: 1 Z only, 2 plus attributes, 3 plus line words
extern int g_dmfIntValues;          // [DMFdata] VALUE TYPE "INT": write int32 values in g_dmfUnit
extern float g_dmfUnit;             // unit of int32 values; every read of an INT file replaces it
extern int g_dmfReadInt;            // the file being read stores int32 values
extern float g_dmfBottomValue;      // the trailer's bottom value as last read or written
extern int g_dmfFileNx;             // rotated load: the file's own sizes and layout
extern int g_dmfFileNy;
extern int g_dmfFileLayout;

// Start-up values of the above; closes an open stream.
void ResetDmfFile();

// ---- results -------------------------------------------------------------------------------

constexpr int DMF_WRITE_OK = 1;
constexpr int DMF_WRITE_FAILED = 0;           // "Write Error" / "Disk Over?"
constexpr int DMF_WRITE_STOPPED = -3;         // a signal came while the file was written: the old file stays
constexpr int DMF_WRITE_NO_RESOURCES = -9;    // "Please close some applications and try again!" / "Resource Over!"

// Results of a whole workpiece load (DMF or STL).
enum WorkLoadResult : int {
    LOAD_OK = 1,
    LOAD_NOT_OPENED = 0,   // the file cannot be opened
    LOAD_DAMAGED = -1,     // "Data Destroyed!" / "Data error": nothing was changed
    LOAD_NO_MEMORY = -2,   // "Memory over! Try again!" / "Work Size"
};

// The message boxes of the save and load commands.
constexpr const char* kTextWriteError = "Write Error";
constexpr const char* kCaptionWriteError = "Disk Over?";
constexpr const char* kTextResourceOver = "Please close some applications and try again!";
constexpr const char* kCaptionResourceOver = "Resource Over!";
constexpr const char* kTextDataDestroyed = "Data Destroyed!";
constexpr const char* kCaptionDataError = "Data error";

// Shows the box of a write result (nothing for DMF_WRITE_OK).
void ShowWriteResult(int result);
// Shows the box of a load result (nothing for LOAD_OK and LOAD_NOT_OPENED, which the load command
// reports in its own words); LOAD_NO_MEMORY shows the work definition's "Memory over!" box.
void ShowLoadResult(int result);

// ---- writer --------------------------------------------------------------------------------

// Writes the work grid: 1 ok, 0 failed (also for an INT value that does not fit 32 bits), -9
// out of resources. The previous file stays as it was unless 1 is returned.
int WriteDmfFile(const std::string& path);

// Write all items; 1 when all were written, 0 otherwise.
int WriteWordsRetrying(const void* data, std::size_t count, platform::SafeFileWriter& file);
int WriteBytesRetrying(const void* data, std::size_t count, platform::SafeFileWriter& file);

// ---- readers -------------------------------------------------------------------------------

// Opens a file for binary reading into g_dmfFile; null when it cannot be opened.
std::FILE* OpenDmfFile(const std::string& path);
void CloseDmfFile();

// Reads and checks the header of the open file: origin X, Y by the transform rules and
// origin[2] = T11 (the floor). 1 ok; 0 when the header is inconsistent or the file shorter than
// it promises (nothing is changed then).
int ReadDmfHeader(double origin[3], int& nx, int& ny);
// After ReadDmfHeader and AllocWorkStorage for the file's nx and ny: pitch, values, attributes,
// line words and trailer into the grid. 1 ok, 0 a read failed.
int ReadDmfBody();

// The two halves of the rotated load. The first reads the whole file once and sizes the turned
// grid: 1 ok, LOAD_DAMAGED, or LOAD_NO_MEMORY when the turned grid would be too large; nothing of
// the work is changed unless it returns 1. The second, after AllocWorkStorage, scan-converts the
// turned profiles into the grid (1 ok, 0 a read failed).
int ReadDmfHeaderTransformed();
int ReadDmfGridTransformed();

// After ReadDmfHeader: the Z values only into a caller's grid of the file's own size nx x ny. The
// pitch read goes to pitch. 1 ok, 0 when the sizes differ from the header's, a read failed or a
// height is infinite (NaN heights are read as they stand).
int ReadDmfGridInto(int nx, int ny, double& pitch, float* destination);

// 0 the file fits the work grid, 1 it cannot be opened (or its header is cut short), 2 origin
// differs, 3 size differs, 4 pitch differs.
int CheckDmfCompatible(const std::string& path);

// ---- whole loads ---------------------------------------------------------------------------

// Loads a DMF file as the work (rotated when g_rotaryLoad is set): the plain load up to
// ResetWorkModel, the rotated one up to ClearCellAttributes. The caller marks the storage ready
// and saves the undo copy. A damaged file leaves the loaded work as it was. A NaN height is kept
// as it stands by the plain load (ClampGridToFloor makes it the floor) and taken at the bottom
// by the rotated one; an infinite height, a uniform block of NaN and a bottom that is not finite
// count as damage.
int LoadDmfWork(const std::string& path);

// Turns a work just loaded by a loader plug-in by the load rotation: writes it to a private
// temporary DMF file, loads that rotated and removes it. Returns the write result (1, 0, -9) or
// LOAD_DAMAGED / LOAD_NO_MEMORY from the rotated read. After a failed write the work stays
// unturned; in every case attributes and line words are cleared and ResetWorkModel runs.
int RotateWorkThroughDmf();

}  // namespace kx
