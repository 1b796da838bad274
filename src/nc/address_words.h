#pragma once
// The address words of an NC block other than G and the axes (tool, M, feed, offsets, cycle and
// parameter words, subprogram calls and returns, G10 offset setting) in every dialect. The word
// loop of the block interpreter calls the handlers; these two are for the rest of the program.

#include <string_view>

namespace kx {

// The first tool 1..MAX MAGAZINE in use whose name equals the text ignoring case; 0 when none.
int FindToolByName(std::string_view name);
// One P0n word of the HEIDENHAIN dialect; the column stands behind the P.
void ReadHeidenhainCycleParameter(int* column, std::string_view line);

}  // namespace kx
