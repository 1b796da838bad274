#include "model/dmf_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "model/dmf_format.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "platform/stop_request.h"

namespace kx {

std::FILE* g_dmfFile = nullptr;
double g_dmfTransform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
int g_dmfSaveLevel = 1;
int g_dmfIntValues = 0;
float g_dmfUnit = 0.001f;
int g_dmfReadInt = 0;
float g_dmfBottomValue = 0.0f;
int g_dmfFileNx = 0;
int g_dmfFileNy = 0;
int g_dmfFileLayout = 0;

namespace {

using platform::SafeFileWriter;
using platform::WriteStatus;

// What the reader knows of the open file.
struct OpenDmf {
    std::uint64_t size = 0;
    DmfHeader header;
    bool headerRead = false;   // ReadDmfHeader accepted the header
    bool rotatedSized = false; // ReadDmfHeaderTransformed sized the turned grid
    double originX = 0.0;      // the file's own origin
    double originY = 0.0;
};
OpenDmf s_open;

bool ReadExact(void* data, std::size_t bytes) {
    return g_dmfFile != nullptr && std::fread(data, 1, bytes, g_dmfFile) == bytes;
}

bool SkipBytes(std::uint64_t bytes) {
    return g_dmfFile != nullptr && ::fseeko(g_dmfFile, static_cast<off_t>(bytes), SEEK_CUR) == 0;
}

bool ReadValue(bool isInt, float unit, float& out) {
    std::uint8_t b[4];
    if (!ReadExact(b, 4)) return false;
    out = isInt ? DmfDecodeInt(LoadLeInt32(b), unit) : LoadLeFloat(b);
    return true;
}

// One row of n values into out, through scratch (n int32) for int values.
bool ReadRow(float* out, std::size_t n, bool isInt, float unit, std::int32_t* scratch) {
    if (!isInt) return ReadExact(out, 4 * n);
    if (!ReadExact(scratch, 4 * n)) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = DmfDecodeInt(scratch[i], unit);
    return true;
}

// Reads the 156 header bytes and checks them against the file's size.
bool ReadCheckedHeader(DmfHeader& header) {
    std::uint8_t bytes[DMF_HEADER_SIZE];
    if (!ReadExact(bytes, sizeof bytes)) return false;
    header = DecodeDmfHeader(std::span<const std::uint8_t, DMF_HEADER_SIZE>(bytes));
    return CheckDmfHeader(header, s_open.size) == DMF_HEADER_OK;
}

// What the heights and the bottom value of the open file hold, read ahead from just after the
// header; the file is left there again.
struct HeightScan {
    bool read = false;        // every height and the bottom value could be read
    bool infinite = false;    // a height is infinite
    bool notANumber = false;  // a height is NaN
    float bottom = 0.0f;
};

HeightScan ScanHeights(const DmfHeader& h) {
    HeightScan scan;
    const bool isInt = h.unit != 0.0;
    const float unit = isInt ? static_cast<float>(h.unit) : g_dmfUnit;
    const std::uint64_t cells =
        h.layout == DMF_LAYOUT_GRID ? static_cast<std::uint64_t>(h.nx) * static_cast<std::uint64_t>(h.ny) : 1;
    bool ok = true;
    try {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(cells, 65536));
        std::vector<float> values(chunk);
        std::vector<std::int32_t> scratch(isInt ? chunk : 0);
        for (std::uint64_t done = 0; ok && done < cells; done += chunk) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, cells - done));
            ok = ReadRow(values.data(), n, isInt, unit, scratch.data());
            for (std::size_t i = 0; ok && i < n; ++i) {
                scan.infinite = scan.infinite || std::isinf(values[i]);
                scan.notANumber = scan.notANumber || std::isnan(values[i]);
            }
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = ok && SkipBytes(static_cast<std::uint64_t>(h.extraSize) * cells + 8) &&
         ReadValue(isInt, unit, scan.bottom);
    scan.read = ::fseeko(g_dmfFile, static_cast<off_t>(DMF_HEADER_SIZE), SEEK_SET) == 0 && ok;
    return scan;
}

// Whether the heights can become the work. A NaN cell is kept: it loses every comparison, so no
// cut, maximum or merge ever takes it, and BOTTOM FILTER turns it into the floor. What no later
// step could mend is refused: an infinite height (it would be the top of the work, or turn into
// one), a uniform block whose one value is NaN (the top of the work would be NaN), and a bottom
// value that is not finite (the floor of the work).
bool HeightsFitTheWork(const DmfHeader& h) {
    const HeightScan scan = ScanHeights(h);
    return scan.read && !scan.infinite && !(h.layout == DMF_LAYOUT_UNIFORM && scan.notANumber) &&
           std::isfinite(scan.bottom);
}

void FillCellCoordinates() {
    const int m = std::max(g_gridNx, g_gridNy);
    if (g_cellCoord == nullptr) return;
    for (int i = 0; i < m; ++i) g_cellCoord[i] = i * g_pitch;
}

void ResetOpenState() { s_open = OpenDmf{}; }

}  // namespace

void ResetDmfFile() {
    CloseDmfFile();
    for (int i = 0; i < 12; ++i) g_dmfTransform[i] = (i == 0 || i == 4 || i == 8) ? 1.0 : 0.0;
    g_dmfSaveLevel = 1;
    g_dmfIntValues = 0;
    g_dmfUnit = 0.001f;
    g_dmfReadInt = 0;
    g_dmfBottomValue = 0.0f;
    g_dmfFileNx = g_dmfFileNy = g_dmfFileLayout = 0;
}

void ShowWriteResult(int result) {
    if (result == DMF_WRITE_NO_RESOURCES)
        ShowMessageBox(kTextResourceOver, kCaptionResourceOver, MB_OK_ONLY);
    else if (result == DMF_WRITE_FAILED)
        ShowMessageBox(kTextWriteError, kCaptionWriteError, MB_OK_ONLY);
}

void ShowLoadResult(int result) {
    if (result == LOAD_DAMAGED)
        ShowMessageBox(kTextDataDestroyed, kCaptionDataError, MB_OK_ONLY);
    else if (result == LOAD_NO_MEMORY)
        ShowMessageBox(Tr(kMemoryOverEn, kMemoryOverJa), Tr(kWorkSizeCaptionEn, kWorkSizeCaptionJa), MB_OK_ONLY);
}

// ---- writer --------------------------------------------------------------------------------

int WriteWordsRetrying(const void* data, std::size_t count, SafeFileWriter& file) {
    return file.Write(data, count * 4) ? 1 : 0;
}

int WriteBytesRetrying(const void* data, std::size_t count, SafeFileWriter& file) {
    return file.Write(data, count) ? 1 : 0;
}

namespace {

int StatusResult(WriteStatus status) {
    switch (status) {
        case WriteStatus::ok:
            return DMF_WRITE_OK;
        case WriteStatus::noResources:
            return DMF_WRITE_NO_RESOURCES;
        default:
            return DMF_WRITE_FAILED;
    }
}

}  // namespace

int WriteDmfFile(const std::string& path) {
    if (g_modelKind == MODEL_NONE || g_workZ == nullptr || g_cellAttr == nullptr || g_gridNx < 1 ||
        g_gridNy < 1)
        return DMF_WRITE_FAILED;
    const bool asInt = g_dmfIntValues != 0;
    if (asInt && (!std::isfinite(g_dmfUnit) || g_dmfUnit == 0.0f)) return DMF_WRITE_FAILED;
    const double inverseUnit = asInt ? 1.0 / static_cast<double>(g_dmfUnit) : 0.0;
    const std::size_t nx = static_cast<std::size_t>(g_gridNx);
    const std::size_t cells = nx * static_cast<std::size_t>(g_gridNy);
    const bool linesExist = g_keepCellLines != 0 && g_cellLine != nullptr;

    DmfHeader h;
    h.transform[9] = g_gridOrigin[0];
    h.transform[10] = g_gridOrigin[1];
    h.transform[11] = 0.0;
    h.nx = g_gridNx;
    h.ny = g_gridNy;
    h.pitch = h.pitch2 = g_pitch;
    h.unit = asInt ? static_cast<double>(g_dmfUnit) : 0.0;
    h.extraSize = DmfExtraSizeForLevel(g_dmfSaveLevel, linesExist);
    h.layout = g_modelKind == MODEL_UNIFORM ? DMF_LAYOUT_UNIFORM : DMF_LAYOUT_GRID;

    // Every value is converted before anything is written: a value that does not fit is refused.
    std::int32_t bottomInt = 0;
    if (asInt && !DmfEncodeInt(g_bottomZ, inverseUnit, bottomInt)) return DMF_WRITE_FAILED;

    // A request to stop that comes while the file is written drops it; one from before (a run the
    // request stopped, whose cut is saved) does not.
    const int stopsAtStart = platform::StopRequestCount();
    SafeFileWriter file;
    if (!file.Open(path)) return StatusResult(file.Commit());
    std::uint8_t header[DMF_HEADER_SIZE];
    EncodeDmfHeader(h, std::span<std::uint8_t, DMF_HEADER_SIZE>(header));
    file.Write(header, sizeof header);

    auto writeValue = [&](float z) {
        std::uint8_t b[4];
        if (asInt) {
            std::int32_t v = 0;
            if (!DmfEncodeInt(z, inverseUnit, v)) return false;
            StoreLeInt32(b, v);
        } else {
            StoreLeFloat(b, z);
        }
        return file.Write(b, 4);
    };

    bool ok = true;
    if (h.layout == DMF_LAYOUT_UNIFORM) {
        ok = writeValue(g_workZ[0]);
        if (ok && h.extraSize >= 1) ok = WriteBytesRetrying(g_cellAttr, 1, file) == 1;
        if (ok && h.extraSize > 1) ok = WriteWordsRetrying(g_cellLine, 1, file) == 1;
    } else {
        if (asInt) {
            std::int32_t* row = g_dmfRowBuffer;
            std::vector<std::int32_t> ownRow;
            if (row == nullptr) {
                ownRow.resize(nx);
                row = ownRow.data();
            }
            for (std::size_t j = 0; ok && j < static_cast<std::size_t>(g_gridNy); ++j) {
                const float* z = g_workZ + j * nx;
                for (std::size_t i = 0; ok && i < nx; ++i) ok = DmfEncodeInt(z[i], inverseUnit, row[i]);
                if (ok) ok = WriteWordsRetrying(row, nx, file) == 1;
            }
        } else {
            ok = WriteWordsRetrying(g_workZ, cells, file) == 1;
        }
        if (ok && h.extraSize >= 1) ok = WriteBytesRetrying(g_cellAttr, cells, file) == 1;
        if (ok && h.extraSize > 1) ok = WriteWordsRetrying(g_cellLine, cells, file) == 1;
    }
    if (!ok) {
        // A value out of range is refused and its file dropped; a failed write reports its cause.
        if (file.good()) {
            file.Abandon();
            return DMF_WRITE_FAILED;
        }
        return StatusResult(file.Commit());
    }

    std::uint8_t trailer[DMF_TRAILER_SIZE];
    StoreLeInt32(trailer, 0);
    StoreLeInt32(trailer + 4, 1);
    g_dmfBottomValue = static_cast<float>(g_bottomZ);
    if (asInt)
        StoreLeInt32(trailer + 8, bottomInt);
    else
        StoreLeFloat(trailer + 8, g_dmfBottomValue);
    file.Write(trailer, sizeof trailer);
    if (platform::StopRequestCount() != stopsAtStart) {
        file.Abandon();
        return DMF_WRITE_STOPPED;
    }
    return StatusResult(file.Commit());
}

// ---- readers -------------------------------------------------------------------------------

std::FILE* OpenDmfFile(const std::string& path) {
    CloseDmfFile();
    g_dmfFile = platform::OpenForRead(path);
    if (g_dmfFile == nullptr) return nullptr;
    struct stat st {};
    if (::fstat(::fileno(g_dmfFile), &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseDmfFile();
        return nullptr;
    }
    s_open.size = static_cast<std::uint64_t>(st.st_size);
    return g_dmfFile;
}

void CloseDmfFile() {
    if (g_dmfFile != nullptr) std::fclose(g_dmfFile);
    g_dmfFile = nullptr;
    ResetOpenState();
}

int ReadDmfHeader(double origin[3], int& nx, int& ny) {
    s_open.headerRead = false;
    s_open.rotatedSized = false;
    DmfHeader h;
    if (!ReadCheckedHeader(h)) return 0;
    std::memcpy(g_dmfTransform, h.transform, sizeof g_dmfTransform);
    DmfOriginFromTransform(h.transform, origin[0], origin[1]);
    origin[2] = h.transform[11];
    nx = h.nx;
    ny = h.ny;
    s_open.header = h;
    s_open.originX = origin[0];
    s_open.originY = origin[1];
    s_open.headerRead = true;
    return 1;
}

int ReadDmfBody() {
    if (g_dmfFile == nullptr || !s_open.headerRead) return 0;
    const DmfHeader& h = s_open.header;
    if (g_gridNx != h.nx || g_gridNy != h.ny || g_workZBuffer == nullptr || g_cellAttrBuffer == nullptr ||
        g_dmfRowBuffer == nullptr || WorkBufferCells() < static_cast<std::int64_t>(h.nx) * h.ny)
        return 0;
    s_open.headerRead = false;  // the body is read once
    g_workZ = g_workZBuffer;
    g_cellAttr = g_cellAttrBuffer;

    // The loading command settles the move pitch once the whole work is in.
    SetWorkPitch(h.pitch2, MovePitchRule::keep);
    FillCellCoordinates();
    ReselectCurrentTool();
    const bool isInt = h.unit != 0.0;
    if (isInt) g_dmfUnit = static_cast<float>(h.unit);
    g_dmfReadInt = isInt ? 1 : 0;
    const float unit = g_dmfUnit;

    g_modelKind = g_shareMode ? MODEL_GRID : 2 - h.layout;
    g_modelMax[0] = g_gridOrigin[0] + (h.nx - 1) * g_pitch;
    g_modelMax[1] = g_gridOrigin[1] + (h.ny - 1) * g_pitch;
    double maxZ = -99999.0;
    const std::size_t nx = static_cast<std::size_t>(h.nx);
    const std::size_t cells = nx * static_cast<std::size_t>(h.ny);
    const bool lines = g_keepCellLines != 0 && g_cellLine != nullptr;

    if (h.layout == DMF_LAYOUT_GRID) {
        for (std::size_t j = 0; j < static_cast<std::size_t>(h.ny); ++j)
            if (!ReadRow(g_workZ + j * nx, nx, isInt, unit, g_dmfRowBuffer)) return 0;
        for (std::size_t c = 0; c < cells; ++c)
            if (g_workZ[c] > maxZ) maxZ = g_workZ[c];
        if (h.extraSize >= 1) {
            if (!ReadExact(g_cellAttr, cells)) return 0;
        } else {
            std::memset(g_cellAttr, 0, cells);
        }
        if (h.extraSize > 1) {
            if (lines ? !ReadExact(g_cellLine, 4 * cells) : !SkipBytes(4 * cells)) return 0;
        } else if (lines) {
            std::memset(g_cellLine, 0, 4 * cells);
        }
    } else {
        float z = 0.0f;
        if (!ReadValue(isInt, unit, z)) return 0;
        std::fill(g_workZ, g_workZ + cells, z);
        maxZ = z;
        std::uint8_t attr = 0;
        if (h.extraSize >= 1 && !ReadExact(&attr, 1)) return 0;
        std::memset(g_cellAttr, attr, cells);
        std::int32_t line = 0;
        if (h.extraSize > 1 && !ReadExact(&line, 4)) return 0;
        if (lines) std::fill(g_cellLine, g_cellLine + cells, line);
    }

    float bottom = 0.0f;
    if (!SkipBytes(8) || !ReadValue(isInt, unit, bottom)) return 0;
    g_dmfBottomValue = bottom;
    g_bottomZ = bottom;
    g_floorZ = g_workBoxMin[2] = g_bottomZ;
    g_modelMax[2] = maxZ;
    for (int k = 0; k < 3; ++k) g_workBoxMax[k] = g_modelMax[k];
    return 1;
}

int ReadDmfGridInto(int nx, int ny, double& pitch, float* destination) {
    if (g_dmfFile == nullptr || !s_open.headerRead || destination == nullptr) return 0;
    const DmfHeader& h = s_open.header;
    if (nx != h.nx || ny != h.ny) return 0;
    s_open.headerRead = false;
    // Another grid is only compared with the work or merged into it, where a NaN never wins; an
    // infinite height would win a merge and become the top of the work.
    const HeightScan scan = ScanHeights(h);
    if (!scan.read || scan.infinite) return 0;
    pitch = h.pitch2;
    const bool isInt = h.unit != 0.0;
    if (isInt) g_dmfUnit = static_cast<float>(h.unit);
    g_dmfReadInt = isInt ? 1 : 0;
    const std::size_t n = static_cast<std::size_t>(nx);
    const std::size_t cells = n * static_cast<std::size_t>(ny);
    if (h.layout == DMF_LAYOUT_UNIFORM) {
        float z = 0.0f;
        if (!ReadValue(isInt, g_dmfUnit, z)) return 0;
        std::fill(destination, destination + cells, z);
        return 1;
    }
    std::vector<std::int32_t> row;
    try {
        if (isInt) row.resize(n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (std::size_t j = 0; j < static_cast<std::size_t>(ny); ++j)
        if (!ReadRow(destination + j * n, n, isInt, g_dmfUnit, row.data())) return 0;
    return 1;
}

int CheckDmfCompatible(const std::string& path) {
    std::FILE* f = platform::OpenForRead(path);
    if (f == nullptr) return 1;
    std::uint8_t bytes[DMF_HEADER_SIZE] = {};
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (got < DMF_OFFSET_UNIT) return 1;
    const DmfHeader h = DecodeDmfHeader(std::span<const std::uint8_t, DMF_HEADER_SIZE>(bytes));
    double ox = 0.0, oy = 0.0;
    DmfOriginFromTransform(h.transform, ox, oy);
    if (!(std::fabs(ox - g_gridOrigin[0]) <= 0.001) || !(std::fabs(oy - g_gridOrigin[1]) <= 0.001)) return 2;
    if (h.nx != g_gridNx || h.ny != g_gridNy) return 3;
    if (h.pitch2 != g_pitch) return 4;
    return 0;
}

// ---- rotated load --------------------------------------------------------------------------

int ReadDmfHeaderTransformed() {
    s_open.headerRead = false;
    s_open.rotatedSized = false;
    DmfHeader h;
    if (!ReadCheckedHeader(h)) return LOAD_DAMAGED;
    double ox = 0.0, oy = 0.0;
    DmfOriginFromTransform(h.transform, ox, oy);
    const double pitch = h.pitch2;
    const bool isInt = h.unit != 0.0;
    const float unit = isInt ? static_cast<float>(h.unit) : g_dmfUnit;
    const std::size_t fnx = static_cast<std::size_t>(h.nx), fny = static_cast<std::size_t>(h.ny);

    double mn[3] = {9999999.0, 9999999.0, 9999999.0};
    double mx[3] = {-9999999.0, -9999999.0, -9999999.0};
    // A point with a NaN height turns into NaN coordinates, which every comparison passes over, so
    // it stays out of the box; the grid takes it at the bottom, inside the box of the bottom's
    // corners. An infinite height makes the box infinite and is refused below.
    auto grow = [&](double x, double y, double z) {
        double p[3] = {x, y, z};
        TransformWorkPoint(p);
        for (int k = 0; k < 3; ++k) {
            if (p[k] < mn[k]) mn[k] = p[k];
            if (p[k] > mx[k]) mx[k] = p[k];
        }
    };
    const double lastX = ox + (h.nx - 1) * pitch, lastY = oy + (h.ny - 1) * pitch;
    try {
        if (h.layout == DMF_LAYOUT_GRID) {
            std::vector<float> row(fnx);
            std::vector<std::int32_t> scratch(isInt ? fnx : 0);
            for (std::size_t j = 0; j < fny; ++j) {
                if (!ReadRow(row.data(), fnx, isInt, unit, scratch.data())) return LOAD_DAMAGED;
                for (std::size_t i = 0; i < fnx; ++i) grow(ox + i * pitch, oy + j * pitch, row[i]);
            }
            if (!SkipBytes(static_cast<std::uint64_t>(h.extraSize) * fnx * fny)) return LOAD_DAMAGED;
        } else {
            float v = 0.0f;
            if (!ReadValue(isInt, unit, v)) return LOAD_DAMAGED;
            grow(ox, oy, v);
            grow(lastX, oy, v);
            grow(ox, lastY, v);
            grow(lastX, lastY, v);
            if (!SkipBytes(static_cast<std::uint64_t>(h.extraSize))) return LOAD_DAMAGED;
        }
    } catch (const std::bad_alloc&) {
        return LOAD_NO_MEMORY;
    }
    float bottom = 0.0f;
    // The bottom closes every profile and is the floor of the turned work.
    if (!SkipBytes(8) || !ReadValue(isInt, unit, bottom) || !std::isfinite(bottom)) return LOAD_DAMAGED;
    grow(ox, oy, bottom);
    grow(lastX, oy, bottom);
    grow(ox, lastY, bottom);
    grow(lastX, lastY, bottom);
    for (int k = 0; k < 3; ++k)
        if (!(mn[k] <= mx[k]) || !std::isfinite(mn[k]) || !std::isfinite(mx[k])) return LOAD_DAMAGED;

    // The turned grid must be sizeable before anything of the loaded work changes.
    const double q = 1.0 / pitch;
    const double ex = (mx[0] - mn[0]) * q + 1.5, ey = (mx[1] - mn[1]) * q + 1.5;
    if (!(ex < static_cast<double>(kMaxGridCells)) || !(ey < static_cast<double>(kMaxGridCells)))
        return LOAD_NO_MEMORY;
    const int nx = std::max(2, static_cast<int>(ex));
    const int ny = std::max(2, static_cast<int>(ey));
    if (static_cast<std::int64_t>(nx) * ny > kMaxGridCells) return LOAD_NO_MEMORY;

    std::memcpy(g_dmfTransform, h.transform, sizeof g_dmfTransform);
    g_dmfFileNx = h.nx;
    g_dmfFileNy = h.ny;
    g_dmfFileLayout = h.layout;
    SetWorkPitch(pitch, MovePitchRule::keep);
    if (isInt) g_dmfUnit = unit;
    g_dmfReadInt = isInt ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        g_workBoxMin[k] = mn[k];
        g_workBoxMax[k] = mx[k];
    }
    g_modelKind = MODEL_GRID;
    g_dmfBottomValue = bottom;
    g_floorZ = bottom;
    g_bottomZ = mn[2];
    g_gridNx = nx;
    g_gridNy = ny;
    g_gridCells = nx * ny;
    g_gridLastCol = nx - 1;
    g_gridLastRow = ny - 1;
    g_workBoxMax[0] = mn[0] + (nx - 1) * pitch;
    g_workBoxMax[1] = mn[1] + (ny - 1) * pitch;
    ReselectCurrentTool();
    s_open.header = h;
    s_open.originX = ox;
    s_open.originY = oy;
    s_open.rotatedSized = true;
    return 1;
}

namespace {

// Raises the cells of one grid line whose coordinate lies within the turned segment a -> b
// (coordinates along the line in u, heights in z; only segments with growing u count) to the
// height of the segment there.
void RaiseLineUnderSegment(double au, double az, double bu, double bz, double lineStart, double pitch,
                           int count, float* cell, std::size_t stride) {
    if (!(bu > au)) return;
    // A hair of tolerance keeps nodes that lie on the segment's ends in floating point.
    const double first = std::ceil((au - lineStart) / pitch - 1e-9);
    const double last = std::floor((bu - lineStart) / pitch + 1e-9);
    const int k0 = first < 0.0 ? 0 : (first > count ? count : static_cast<int>(first));
    const int k1 = last > count - 1 ? count - 1 : (last < -1.0 ? -1 : static_cast<int>(last));
    for (int k = k0; k <= k1; ++k) {
        const double u = lineStart + k * pitch;
        double t = (u - au) / (bu - au);
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const float z = static_cast<float>(az + (bz - az) * t);
        float& c = cell[static_cast<std::size_t>(k) * stride];
        if (z > c) c = z;
    }
}

}  // namespace

int ReadDmfGridTransformed() {
    if (g_dmfFile == nullptr || !s_open.rotatedSized) return 0;
    if (g_workZBuffer == nullptr || g_cellAttrBuffer == nullptr ||
        WorkBufferCells() < static_cast<std::int64_t>(g_gridNx) * g_gridNy)
        return 0;
    s_open.rotatedSized = false;
    const DmfHeader& h = s_open.header;
    g_workZ = g_workZBuffer;
    g_cellAttr = g_cellAttrBuffer;
    if (::fseeko(g_dmfFile, static_cast<off_t>(DMF_HEADER_SIZE), SEEK_SET) != 0) return 0;
    const int nx = g_gridNx, ny = g_gridNy;
    const std::size_t cells = static_cast<std::size_t>(nx) * ny;
    std::fill(g_workZ, g_workZ + cells, static_cast<float>(g_bottomZ));
    FillCellCoordinates();
    g_modelKind = MODEL_GRID;

    const double pitch = g_pitch;
    const double ox = s_open.originX, oy = s_open.originY;
    const bool isInt = h.unit != 0.0;
    const float unit = g_dmfUnit;
    const std::size_t fnx = static_cast<std::size_t>(h.nx), fny = static_cast<std::size_t>(h.ny);
    const double b = g_dmfBottomValue;
    const double lastX = ox + (h.nx - 1) * pitch, lastY = oy + (h.ny - 1) * pitch;
    const double minX = g_workBoxMin[0], minY = g_workBoxMin[1];
    auto turn = [](double x, double y, double z, double out[3]) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
        TransformWorkPoint(out);
    };

    try {
        std::vector<float> row(fnx), prev(fnx);
        std::vector<std::int32_t> scratch(isInt ? fnx : 0);
        float uniform = 0.0f;
        if (h.layout == DMF_LAYOUT_UNIFORM && !ReadValue(isInt, unit, uniform)) return 0;
        // A height that is not a number stands for no material: it is taken at the bottom, as the
        // bottom filter would take it, so that the profiles through it stay closed.
        auto readRow = [&](std::vector<float>& out) {
            if (h.layout == DMF_LAYOUT_UNIFORM) {
                std::fill(out.begin(), out.end(), uniform);
            } else if (!ReadRow(out.data(), fnx, isInt, unit, scratch.data())) {
                return false;
            }
            for (float& z : out)
                if (std::isnan(z)) z = static_cast<float>(b);
            return true;
        };

        if (g_rotaryAxis == 1) {
            // Each file row is a profile in the XZ plane, closed through the bottom.
            for (std::size_t j = 0; j < fny; ++j) {
                if (!readRow(row)) return 0;
                if (j >= static_cast<std::size_t>(ny)) continue;
                const double y = oy + j * pitch;
                float* line = g_workZ + j * static_cast<std::size_t>(nx);
                double a[3], c[3];
                turn(ox, y, b, a);
                auto step = [&](double x, double z) {
                    turn(x, y, z, c);
                    RaiseLineUnderSegment(a[0], a[2], c[0], c[2], minX, pitch, nx, line, 1);
                    std::copy(c, c + 3, a);
                };
                for (std::size_t i = 0; i < fnx; ++i) step(ox + i * pitch, row[i]);
                step(lastX, b);
                step(ox, b);
            }
        } else if (g_rotaryAxis == 0) {
            // Each file column is a profile in the YZ plane, closed through the bottom; the
            // previous row gives the segment's start.
            auto segment = [&](std::size_t i, double y0, double z0, double y1, double z1) {
                if (i >= static_cast<std::size_t>(nx)) return;
                const double x = ox + i * pitch;
                double a[3], c[3];
                turn(x, y0, z0, a);
                turn(x, y1, z1, c);
                RaiseLineUnderSegment(a[1], a[2], c[1], c[2], minY, pitch, ny, g_workZ + i,
                                      static_cast<std::size_t>(nx));
            };
            for (std::size_t j = 0; j < fny; ++j) {
                if (!readRow(row)) return 0;
                const double y = oy + j * pitch;
                for (std::size_t i = 0; i < fnx; ++i) {
                    if (j == 0)
                        segment(i, oy, b, y, row[i]);
                    else
                        segment(i, y - pitch, prev[i], y, row[i]);
                }
                std::swap(row, prev);
            }
            for (std::size_t i = 0; i < fnx; ++i) {
                segment(i, lastY, prev[i], lastY, b);
                segment(i, lastY, b, oy, b);
            }
        } else {
            // About Z the heights do not change: each new cell takes the file's surface at the
            // point that turns onto it (bilinear between the file's cells), or stays at the bottom.
            std::vector<float> all(fnx * fny);
            for (std::size_t j = 0; j < fny; ++j) {
                if (!readRow(row)) return 0;
                std::copy(row.begin(), row.end(), all.begin() + j * fnx);
            }
            const double cx = g_rotaryCentre[0], cy = g_rotaryCentre[1];
            const double s = g_rotarySin, co = g_rotaryCos;
            const double eps = 1e-9;
            for (int l = 0; l < ny; ++l) {
                for (int k = 0; k < nx; ++k) {
                    const double x = minX + k * pitch - cx, y = minY + l * pitch - cy;
                    const double fx = cx + x * co + y * s, fy = cy - x * s + y * co;
                    double u = (fx - ox) / pitch, w = (fy - oy) / pitch;
                    if (!(u >= -eps && u <= (h.nx - 1) + eps && w >= -eps && w <= (h.ny - 1) + eps)) continue;
                    u = std::clamp(u, 0.0, double(h.nx - 1));
                    w = std::clamp(w, 0.0, double(h.ny - 1));
                    // The cell pair around the point; a file one cell wide has a single cell there.
                    const std::size_t i0 = std::min(static_cast<std::size_t>(u), fnx > 1 ? fnx - 2 : 0);
                    const std::size_t j0 = std::min(static_cast<std::size_t>(w), fny > 1 ? fny - 2 : 0);
                    const std::size_t di = fnx > 1 ? 1 : 0, dj = fny > 1 ? fnx : 0;
                    const double tu = u - i0, tw = w - j0;
                    const float* r0 = &all[j0 * fnx + i0];
                    const float* r1 = r0 + dj;
                    const double z =
                        (r0[0] * (1 - tu) + r0[di] * tu) * (1 - tw) + (r1[0] * (1 - tu) + r1[di] * tu) * tw;
                    float& c = g_workZ[static_cast<std::size_t>(l) * nx + k];
                    if (static_cast<float>(z) > c) c = static_cast<float>(z);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }

    g_floorZ = g_workBoxMin[2];
    for (int k = 0; k < 3; ++k) g_modelMax[k] = g_workBoxMax[k];
    g_gridOrigin[0] = g_workBoxMin[0];
    g_gridOrigin[1] = g_workBoxMin[1];
    return 1;
}

// ---- whole loads ---------------------------------------------------------------------------

namespace {

int LoadRotated() {
    const int sized = ReadDmfHeaderTransformed();
    if (sized != 1) return sized;
    if (AllocWorkStorage(0) == 0) return LOAD_NO_MEMORY;
    g_storageReady = 1;
    if (ReadDmfGridTransformed() == 0) {
        FreeWorkStorage();
        return LOAD_DAMAGED;
    }
    return LOAD_OK;
}

}  // namespace

int LoadDmfWork(const std::string& path) {
    if (OpenDmfFile(path) == nullptr) return LOAD_NOT_OPENED;
    int result = LOAD_OK;
    if (g_rotaryLoad) {
        result = LoadRotated();
        CloseDmfFile();
        if (result != LOAD_OK) return result;
        ResetWorkModel();
        ClearCellLineNumbers();
        ClearCellAttributes();
        return LOAD_OK;
    }
    double origin[3] = {0, 0, 0};
    int nx = 0, ny = 0;
    if (ReadDmfHeader(origin, nx, ny) == 0) {
        CloseDmfFile();
        return LOAD_DAMAGED;
    }
    if (static_cast<std::int64_t>(nx) * ny > kMaxGridCells) {
        CloseDmfFile();
        return LOAD_NO_MEMORY;
    }
    if (!HeightsFitTheWork(s_open.header)) {
        CloseDmfFile();
        return LOAD_DAMAGED;
    }
    g_gridOrigin[0] = origin[0];
    g_gridOrigin[1] = origin[1];
    g_floorZ = origin[2];
    g_workBoxMin[0] = origin[0];
    g_workBoxMin[1] = origin[1];
    g_workBoxMin[2] = origin[2];
    g_gridNx = nx;
    g_gridNy = ny;
    g_gridCells = nx * ny;
    g_gridLastCol = nx - 1;
    g_gridLastRow = ny - 1;
    if (AllocWorkStorage(0) == 0) {
        CloseDmfFile();
        return LOAD_NO_MEMORY;
    }
    g_storageReady = 1;
    if (ReadDmfBody() == 0) {
        // Only a read error after the size check gets here; a half-read grid is not kept.
        CloseDmfFile();
        FreeWorkStorage();
        return LOAD_DAMAGED;
    }
    CloseDmfFile();
    ResetWorkModel();
    return LOAD_OK;
}

namespace {

// A folder only this user can enter, for temporary files that must not collide or be read by
// anyone else; "" when it cannot be made.
std::string MakePrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "kirvex-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return "";
    return std::string(name.data());
}

}  // namespace

int RotateWorkThroughDmf() {
    const std::string folder = MakePrivateFolder();
    int result = DMF_WRITE_FAILED;
    if (!folder.empty()) {
        const std::string path = folder + "/###furitmp###.dmf";
        // The turn goes through exact float values of the heights only, whatever the save
        // settings say: attributes and line words are cleared afterwards anyway.
        const int saveLevel = g_dmfSaveLevel, intValues = g_dmfIntValues;
        g_dmfSaveLevel = 1;
        g_dmfIntValues = 0;
        result = WriteDmfFile(path);
        g_dmfSaveLevel = saveLevel;
        g_dmfIntValues = intValues;
        if (result == DMF_WRITE_OK) {
            if (OpenDmfFile(path) == nullptr) {
                result = LOAD_DAMAGED;
            } else {
                result = LoadRotated();
                CloseDmfFile();
            }
        }
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
    }
    if (g_storageReady && g_workZ != nullptr) {
        ResetWorkModel();
        ClearCellLineNumbers();
        ClearCellAttributes();
    }
    return result;
}

}  // namespace kx
