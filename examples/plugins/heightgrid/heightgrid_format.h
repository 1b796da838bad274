#pragma once
// The height-grid file the sample loader (kxload) and saver (kxsave) share, ending ".kxh". It is
// plain text, one item a line:
//
//   KXH 1                      the format and its version
//   <nx> <ny>                  cells along X and along Y, 2 or more each
//   <pitch>                    the cell size in mm, above 0
//   <x0> <y0> <floor>          the centre of the first cell and the floor Z
//   <top>                      the highest Z of the model
//   <z> ... (nx values)        then ny lines of heights, from the lowest Y row up, X rising
//
// Heights are written with nine significant digits and the other numbers with seventeen, so
// every value reads back as it was.

#include <cmath>
#include <cstdio>

namespace heightgrid {

struct Header {
    int nx = 0, ny = 0;
    double pitch = 0.0;
    double x0 = 0.0, y0 = 0.0, floor = 0.0, top = 0.0;
};

// Reads the header of an open file; false for anything that is not a sound header.
inline bool ReadHeader(std::FILE* f, Header& h) {
    int version = 0;
    if (std::fscanf(f, " KXH %d", &version) != 1 || version != 1) return false;
    if (std::fscanf(f, "%d %d %lf %lf %lf %lf %lf", &h.nx, &h.ny, &h.pitch, &h.x0, &h.y0, &h.floor, &h.top) != 7)
        return false;
    if (h.nx < 2 || h.ny < 2 || h.nx > 100000 || h.ny > 100000) return false;
    if (!(h.pitch > 0.0) || !std::isfinite(h.pitch)) return false;
    return std::isfinite(h.x0) && std::isfinite(h.y0) && std::isfinite(h.floor) && std::isfinite(h.top);
}

}  // namespace heightgrid
