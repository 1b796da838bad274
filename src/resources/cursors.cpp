/*
 * Draws the cursors as text, one character per pixel, and lists which resource number uses which
 * drawing. Several numbers share a drawing, so a change to one picture shows in each cursor that
 * points to it. CursorPictures hands out a view of the constant table, which stays valid for the
 * whole run.
 */
#include "resources/cursors.h"

#include <array>

namespace kx::resources {

namespace {

// '#' black, '+' white, ' ' transparent.
constexpr const char* kTurn[] = {
    "      ++++      ", "    ++ ## ++    ", "   +##++++##+   ", "  +#+      +#+  ",
    " +#+        +#+ ", " +#+       +###+", "+#+        +##+ ", "+#+       +#+#+ ",
    "+#+        + +  ", "+#+             ", " +#+        +   ", " +#+       +#+  ",
    "  +#+     +#+   ", "   +##+++##+    ", "    ++####+     ", "      ++++      ",
};
constexpr const char* kMove[] = {
    "       ++       ", "      +##+      ", "     +####+     ", "    ++ ## ++    ",
    "   +  +##+  +   ", "  +#+ +##+ +#+  ", " +##+++##+++##+ ", "+##############+",
    "+##############+", " +##+++##+++##+ ", "  +#+ +##+ +#+  ", "   +  +##+  +   ",
    "    ++ ## ++    ", "     +####+     ", "      +##+      ", "       ++       ",
};
// The dot stands at column 8 of row 7, where the arms would meet, and kPictures gives this drawing
// the same pair 8, 7. The last row is blank so that both upright arms are 7 long.
constexpr const char* kCross[] = {
    "       +#+      ", "       +#+      ", "       +#+      ", "       +#+      ",
    "       +#+      ", "       +#+      ", "++++++++ ++++++ ", "####### . ######",
    "++++++++ ++++++ ", "       +#+      ", "       +#+      ", "       +#+      ",
    "       +#+      ", "       +#+      ", "       +#+      ", "                ",
};
constexpr const char* kRing[] = {
    "     ++++++     ", "   ++######++   ", "  +##++++++##+  ", " +#+        +#+ ",
    " +#+        +#+ ", "+#+    ++    +#+", "+#+   +##+   +#+", "+#+  +####+  +#+",
    "+#+  +####+  +#+", "+#+   +##+   +#+", "+#+    ++    +#+", " +#+        +#+ ",
    " +#+        +#+ ", "  +##++++++##+  ", "   ++######++   ", "     ++++++     ",
};
// The black spot inside the lens covers column 5 of row 5, the pair given for this drawing, so the
// lens and not the handle marks the place.
constexpr const char* kZoom[] = {
    "   ++++++       ", "  +######+      ", " +#++++++#+     ", "+#+      +#+    ",
    "+#+  ++  +#+    ", "+#+ +##+ +#+    ", "+#+  ++  +#+    ", "+#+      +#+    ",
    " +#++++++##+    ", "  +#######+#+   ", "   ++++++ +##+  ", "           +##+ ",
    "            +##+", "             +#+", "              + ", "                ",
};

// Passed along with each drawing; a picture of another height needs a count of its own.
constexpr int kRows = 16;

// The size 22 is written by hand: an entry too many doesn't compile, but one too few leaves an
// empty picture at the end.
constexpr std::array<platform::CursorPicture, 22> kPictures = {{
    {238, 8, 8, kTurn, kRows},  {247, 8, 8, kTurn, kRows},  {257, 8, 8, kTurn, kRows},
    {258, 8, 8, kMove, kRows},  {239, 5, 5, kZoom, kRows},  {240, 8, 7, kCross, kRows},
    {248, 8, 7, kCross, kRows}, {265, 8, 7, kCross, kRows}, {266, 8, 7, kCross, kRows},
    {243, 8, 7, kCross, kRows}, {244, 8, 7, kCross, kRows}, {245, 8, 7, kCross, kRows},
    {250, 8, 7, kCross, kRows}, {251, 8, 7, kCross, kRows}, {252, 8, 7, kCross, kRows},
    {253, 8, 7, kCross, kRows}, {254, 8, 7, kCross, kRows}, {255, 8, 7, kCross, kRows},
    {249, 8, 8, kRing, kRows},  {241, 8, 8, kRing, kRows},  {242, 8, 8, kRing, kRows},
    {246, 8, 8, kRing, kRows},
}};

}  // namespace

std::span<const platform::CursorPicture> CursorPictures() {
    return kPictures;
}

}  // namespace kx::resources
