#pragma once
// What the word handlers of one block share while the block is scanned (inside the NC
// interpreter only).

#include <string_view>

namespace kx::detail {

struct BlockScan {
    std::string_view line;
    int col = 0;   // the column the word loop goes on at
    int last = 0;  // columns 0 .. last - 1 are scanned (the final line feed is not)
    bool ended = false;
    bool g68Ijk = false;  // I, J or K met in a G68 block
    bool rotationCentreGiven[3] = {false, false, false};
    int g10Number = 0;  // P of a G10 block
    bool g10NumberGiven = false;
    bool osp15Or16H = false;  // H of an OSP G16 block, taken at block end
    int ospWorkH = 0;
    int levelAtStart = 0;     // the subprogram level the block was read at
    bool lWordGiven = false;  // an L word outside G10, and its value
    int lWord = 0;
};

// Word handlers of the address words other than G and the axes; the column stands just behind
// the letter and is left where the word loop goes on.
void HandleToolWord(BlockScan& s, int letterColumn);
void HandleMWord(BlockScan& s);
void HandleFeedWord(BlockScan& s);
void HandleDWord(BlockScan& s);
void HandleHWord(BlockScan& s);
void HandleLWord(BlockScan& s);
void HandlePWord(BlockScan& s);
void HandleQWord(BlockScan& s);
void HandleRWord(BlockScan& s, int letterColumn);
void HandleCycleKWord(BlockScan& s);
void HandleCentreWord(BlockScan& s, int axis);
void HandleOspCall(BlockScan& s, int letterColumn);
void HandleNWord(BlockScan& s);

// Raises the range error for a number taken from the program ("D1200", "G54.1 P300").
void RaiseNumberRange(const char* what, long long number);
// The work system switch: the new offset of index, the position re-expressed in it.
void SwitchWorkSystem(int index, bool withShifts);
// Offset memory index check: 0..999, else the range error; returns the index or -1.
int CheckedOffsetIndex(const char* letter, long long number);

}  // namespace kx::detail
