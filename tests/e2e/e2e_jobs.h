#pragma once
// The small job the end-to-end tests run: a 10 mm end mill, a FANUC-like controller, a slot
// through a 40 x 30 x 20 block, and the folder that holds them with the English texts.

#include <string>
#include <vector>

#include "model/dmf_file.h"
#include "support/test_support.h"

namespace kx {

// The heights of a DMF file the program wrote.
struct DmfHeights {
    int nx = 0, ny = 0;
    double origin[3] = {0, 0, 0};
    double pitch = 0.0;
    std::vector<float> z;
    float at(int ix, int iy) const { return z[static_cast<std::size_t>(iy) * nx + ix]; }
};

inline bool ReadDmfHeights(const std::string& path, DmfHeights& out) {
    if (OpenDmfFile(path) == nullptr) return false;
    bool ok = ReadDmfHeader(out.origin, out.nx, out.ny) == 1 && out.nx > 0 && out.ny > 0;
    if (ok) {
        out.z.assign(static_cast<std::size_t>(out.nx) * out.ny, 0.0f);
        ok = ReadDmfGridInto(out.nx, out.ny, out.pitch, out.z.data()) == 1;
    }
    CloseDmfFile();
    return ok;
}

// A 10 mm flat end mill; tool length offsets stay 0, so the programmed Z is the tool tip.
inline constexpr const char* kTools =
    "ARBOR 40, 30, 63, 40\n"
    "MAGAZINE 1 FLAT 10, 22 \"END MILL D10\"\n"
    "LENGTH 50\n";
inline constexpr const char* kController =
    "NAME(MAX20) = TEST FANUC\n"
    "PRODUCT = FANUC\n"
    "UNIT = 1/1000\n"
    "DECIMAL POINT = NORMAL\n"
    "EOR = %\n"
    "R-TOLERANCE = 0.01\n"
    "MEMORY H01= 0.0\n";
// One slot 5 deep along Y = 15 through the whole 40 x 30 x 20 block.
inline constexpr const char* kSlot =
    "%\n"
    "O0001\n"
    "G21 G17 G40 G49 G80 G90\n"
    "T1 M06\n"
    "S5000 M03\n"
    "G00 X-10. Y15.\n"
    "G43 Z25. H1\n"
    "G01 Z15. F500\n"
    "G01 X50.\n"
    "G00 Z50.\n"
    "M30\n"
    "%\n";
// The same slot broken off by an arc whose end lies off its circle (radius 4 at the start, 16 at
// the end): the block is finished, then the run ends on the error.
inline constexpr const char* kBrokenSlot =
    "%\n"
    "O0002\n"
    "G21 G17 G40 G49 G80 G90\n"
    "T1 M06\n"
    "S5000 M03\n"
    "G00 X-10. Y15.\n"
    "G43 Z25. H1\n"
    "G01 Z15. F500\n"
    "G01 X10.\n"
    "G02 X30. Y15. I4. J0.\n"
    "G01 X50.\n"
    "M30\n"
    "%\n";
inline constexpr const char* kSettings = "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n";

struct JobFolder {
    test::TempDir dir;
    JobFolder() {
        dir.write("tools.ttl", kTools);
        dir.write("vmc.ctl", kController);
        dir.write("slot.nc", kSlot);
        dir.write("broken.nc", kBrokenSlot);
        dir.write("kirvex.ini", kSettings);
        // English texts: the translation file beside the program's current folder.
        dir.write("kirvex.mes", test::ReadFileBytes(test::FixturePath("../../examples/kirvex.mes")));
    }
    std::string log() const { return test::ReadFileBytes(dir.file("kirvex.log")); }
    std::string out() const { return test::ReadFileBytes(dir.file("out.txt")); }
};

// Work box 40 x 30 x 20 from the origin, pitch 1, move pitch 0.5, definition files by option.
inline std::vector<std::string> BoxJob(const std::string& program, const std::string& output) {
    return {"-T",        "tools.ttl", "-C",  "vmc.ctl", "-D(40,30,20,0,0,0)",
            "-P(1,0.5)", program,     "-X6", "-O",      output};
}

// "<stamp>：" at the start of a log line.
inline const std::string kStamp = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\xEF\xBC\x9A)";

}  // namespace kx
