// Feeds arbitrary bytes to the DMF and STL readers: the header checks, the plain and the rotated
// DMF load, the Z-only reader, the compatibility check, the STL kind detection, the ASCII line
// parser, the extents scan and the rasteriser. A refused file must leave the loaded work intact.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/dmf_file.h"
#include "model/services.h"
#include "model/stl_import.h"
#include "model/work_grid.h"

namespace {

using namespace kx;

// Grids the fuzzer may allocate; larger ones are checked up to the allocation and no further.
constexpr std::int64_t kFuzzCellLimit = 1 << 18;

std::string InputPath() {
    static std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string p = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kirvex-fuzz-XXXXXX";
        std::vector<char> name(p.begin(), p.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd >= 0) ::close(fd);
        return std::string(name.data());
    }();
    return path;
}

bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void DefineSmallBlock() {
    ResetWorkGrid();
    g_workBoxMin[0] = g_workBoxMin[1] = g_workBoxMin[2] = 0.0;
    g_workBoxMax[0] = 8.0;
    g_workBoxMax[1] = 6.0;
    g_workBoxMax[2] = 3.0;
    g_requestedPitch = 1.0;
    if (!ChooseWorkPitch() || !SizeGridFromBox() || !AllocWorkStorage(1)) std::abort();
    g_storageReady = 1;
    g_modelKind = MODEL_NONE;
    ResetWorkModel();
    g_workZ[5] = 1.5f;
    g_modelKind = MODEL_GRID;
}

void CheckSmallBlockIntact() {
    if (g_gridNx != 9 || g_gridNy != 7 || g_workZ == nullptr || g_workZ[5] != 1.5f || g_workZ[6] != 3.0f ||
        g_pitch != 1.0 || g_modelKind != MODEL_GRID)
        std::abort();
}

// The plain or rotated DMF load, with the grid size bounded for the fuzzer's memory.
void FuzzDmf(const std::string& path, std::uint8_t selector) {
    DefineSmallBlock();
    if (OpenDmfFile(path) == nullptr) return;
    double origin[3];
    int nx = 0, ny = 0;
    const int header = ReadDmfHeader(origin, nx, ny);
    CloseDmfFile();
    if (header == 0) {
        // Refused: the whole load must refuse it too and keep the work.
        g_rotaryLoad = selector & 1;
        g_rotaryAxis = (selector >> 1) % 3;
        SetRotaryAngle(((selector >> 3) % 8) * 45.0);
        if (LoadDmfWork(path) != LOAD_DAMAGED) std::abort();
        CheckSmallBlockIntact();
        g_rotaryLoad = 0;
        return;
    }
    if (static_cast<std::int64_t>(nx) * ny > kFuzzCellLimit) return;

    CheckDmfCompatible(path);
    std::vector<float> other(static_cast<std::size_t>(nx) * ny);
    if (OpenDmfFile(path) != nullptr) {
        double pitch = 0;
        if (ReadDmfHeader(origin, nx, ny) == 1) ReadDmfGridInto(nx, ny, pitch, other.data());
        CloseDmfFile();
    }

    if (selector & 1) {
        g_rotaryLoad = 1;
        g_rotaryAxis = (selector >> 1) % 3;
        SetRotaryAngle(((selector >> 3) % 8) * 45.0);
        g_rotaryCentre[0] = origin[0];
        // Only rotated grids the fuzzer can hold are loaded.
        if (OpenDmfFile(path) != nullptr) {
            const int sized = ReadDmfHeaderTransformed();
            CloseDmfFile();
            if (sized == 1 && g_gridCells > kFuzzCellLimit) {
                g_rotaryLoad = 0;
                return;
            }
            DefineSmallBlock();
        }
    }
    const int loaded = LoadDmfWork(path);
    g_rotaryLoad = 0;
    if (loaded == LOAD_OK && (selector & 2)) {
        g_dmfSaveLevel = 1 + (selector >> 2) % 3;
        g_dmfIntValues = (selector >> 4) & 1;
        WriteDmfFile(path + ".out");
        std::remove((path + ".out").c_str());
    }
    if (loaded == LOAD_DAMAGED) CheckSmallBlockIntact();
}

void FuzzStl(const std::string& path, const std::uint8_t* data, std::size_t size, std::uint8_t selector) {
    DetectStlKindOfBytes(std::span<const std::uint8_t>(data, size < 256 ? size : 256), size);
    const std::string_view text(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
    ParseStlAsciiLine(text);

    DefineSmallBlock();
    const int kind = DetectStlKind(path);
    if (kind == STL_NONE) return;
    g_rotaryLoad = selector & 1;
    g_rotaryAxis = (selector >> 1) % 3;
    SetRotaryAngle(((selector >> 3) % 8) * 30.0);
    // Automatic pitch keeps most grids small; the rest are refused before they are allocated.
    g_autoWorkPitch = 1;
    g_autoPitchCellLimit = 20000;
    const int sized = ScanStlExtents(kind, path);
    if (sized != LOAD_OK) {
        CheckSmallBlockIntact();
    } else if (g_gridCells <= kFuzzCellLimit && AllocWorkStorage(1) != 0) {
        g_storageReady = 1;
        LoadStlIntoWork(kind, path);
        FilterGridDropouts();
    }
    g_autoWorkPitch = 0;
    g_rotaryLoad = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    ++data;
    --size;
    const std::string path = InputPath();
    if (!WriteInput(path, data, size)) return 0;
    ResetServices();
    ResetDmfFile();
    ResetStlImport();
    ResetWorkGridSettings();
    g_progressBarOn = 0;
    if (selector & 0x80)
        FuzzStl(path, data, size, selector);
    else
        FuzzDmf(path, selector);
    ResetWorkGrid();
    return 0;
}
