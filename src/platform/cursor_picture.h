#pragma once
// A cursor picture of the program's own: rows of characters, '#' black, '+' white and ' '
// transparent, with the hot spot. An interactive back end makes its cursors from them.

namespace kx::platform {

struct CursorPicture {
    int resource = 0;  // the cursor number the program shows it by
    int hotX = 0, hotY = 0;
    const char* const* rows = nullptr;
    int height = 0;  // number of rows; every row has the same width
};

}  // namespace kx::platform
