/*
 * Converts the DMF header between its 156 stored bytes and a DmfHeader, and works out from the
 * decoded fields how long the file must be and whether the values can be used. Decoding checks
 * nothing, so a reader decodes first, then checks against the real file size, and only then sizes
 * a grid. The check uses the same origin and size functions that callers can use, so both apply
 * one set of rules. Nothing is kept between calls.
 */
#include "model/dmf_format.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kx {

static_assert(std::endian::native == std::endian::little, "the file formats are read with native stores");

std::int32_t LoadLeInt32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint32_t LoadLeUint32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float LoadLeFloat(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
// The copy goes through memcpy because the fields are packed: the first pitch starts at byte 124,
// which is not a multiple of 8, so reading it through a double pointer would be undefined.
double LoadLeDouble(const std::uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
void StoreLeInt32(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }
void StoreLeUint32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
void StoreLeFloat(std::uint8_t* p, float v) { std::memcpy(p, &v, 4); }
void StoreLeDouble(std::uint8_t* p, double v) { std::memcpy(p, &v, 8); }

DmfHeader DecodeDmfHeader(std::span<const std::uint8_t, DMF_HEADER_SIZE> bytes) {
    const std::uint8_t* b = bytes.data();
    DmfHeader h;
    for (int i = 0; i < 12; ++i) h.transform[i] = LoadLeDouble(b + DMF_OFFSET_TRANSFORM + 8 * i);
    h.nx = LoadLeInt32(b + DMF_OFFSET_NX);
    h.ny = LoadLeInt32(b + DMF_OFFSET_NY);
    h.third = LoadLeInt32(b + DMF_OFFSET_THIRD);
    h.pitch = LoadLeDouble(b + DMF_OFFSET_PITCH);
    h.pitch2 = LoadLeDouble(b + DMF_OFFSET_PITCH2);
    h.unit = LoadLeDouble(b + DMF_OFFSET_UNIT);
    h.extraSize = LoadLeInt32(b + DMF_OFFSET_EXTRA);
    h.layout = LoadLeInt32(b + DMF_OFFSET_LAYOUT);
    return h;
}

// The fields join without a gap up to byte 156, so every byte of the buffer is set and it needs no
// clearing beforehand. The text goes in without its closing zero, which would not fit before T0.
void EncodeDmfHeader(const DmfHeader& h, std::span<std::uint8_t, DMF_HEADER_SIZE> bytes) {
    std::uint8_t* b = bytes.data();
    std::memcpy(b, DMF_PRODUCT_TEXT, 16);
    for (int i = 0; i < 12; ++i) StoreLeDouble(b + DMF_OFFSET_TRANSFORM + 8 * i, h.transform[i]);
    StoreLeInt32(b + DMF_OFFSET_NX, h.nx);
    StoreLeInt32(b + DMF_OFFSET_NY, h.ny);
    StoreLeInt32(b + DMF_OFFSET_THIRD, h.third);
    StoreLeDouble(b + DMF_OFFSET_PITCH, h.pitch);
    StoreLeDouble(b + DMF_OFFSET_PITCH2, h.pitch2);
    StoreLeDouble(b + DMF_OFFSET_UNIT, h.unit);
    StoreLeInt32(b + DMF_OFFSET_EXTRA, h.extraSize);
    StoreLeInt32(b + DMF_OFFSET_LAYOUT, h.layout);
}

void DmfOriginFromTransform(const double t[12], double& originX, double& originY) {
    static constexpr double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool isIdentity = true;
    // The comparison is exact: a matrix one rounding step away from identity, or one holding a
    // NaN, falls under the 3 x 4 rule.
    for (int i = 0; i < 9; ++i) isIdentity = isIdentity && t[i] == identity[i];
    if (isIdentity) {
        originX = t[9];
        originY = t[10];
    } else {
        originX = t[3];
        originY = t[7];
    }
}

namespace {
bool SizesAreSound(const DmfHeader& h) {
    if (h.nx < 1 || h.ny < 1) return false;
    // Widened before multiplying, because 65536 x 65536 does not fit 32 bits.
    const std::int64_t cells = static_cast<std::int64_t>(h.nx) * h.ny;
    return cells <= std::numeric_limits<std::int32_t>::max();
}
}  // namespace

std::uint64_t DmfDataSize(const DmfHeader& h) {
    if (!SizesAreSound(h)) return 0;
    const std::uint64_t items = h.layout == DMF_LAYOUT_UNIFORM
                                    ? 1u
                                    : static_cast<std::uint64_t>(h.nx) * static_cast<std::uint64_t>(h.ny);
    // A 100 x 50 grid with extra size 5 takes 5000 * 9 = 45000 bytes; a uniform block with extra
    // size 0 takes 4, whatever nx and ny are.
    std::uint64_t perItem = 4;
    if (h.extraSize >= 1) perItem += 1;
    if (h.extraSize > 1) perItem += 4;
    return items * perItem;
}

std::uint64_t DmfFileSize(const DmfHeader& h) { return DMF_HEADER_SIZE + DmfDataSize(h) + DMF_TRAILER_SIZE; }

// The sizes must be tested first: DmfDataSize answers 0 for unsound ones, which would let a nearly
// empty file pass the length test. Extra size and layout are settled before the length is computed
// from them.
DmfHeaderCheck CheckDmfHeader(const DmfHeader& h, std::uint64_t fileSize) {
    if (!SizesAreSound(h)) return DMF_HEADER_BAD_SIZE;
    if (!std::isfinite(h.pitch2) || !(h.pitch2 > 0.0)) return DMF_HEADER_BAD_PITCH;
    if (h.unit != 0.0) {
        // The unit is kept as float32 and divided by on the next INT save.
        const float unit = static_cast<float>(h.unit);
        // A unit of 1e-50 is finite as a double but becomes 0 in float32, so it is refused here.
        if (!std::isfinite(h.unit) || !std::isfinite(unit) || unit == 0.0f) return DMF_HEADER_BAD_UNIT;
    }
    if (h.extraSize != 0 && h.extraSize != 1 && h.extraSize != 5) return DMF_HEADER_BAD_EXTRA;
    if (h.layout != DMF_LAYOUT_GRID && h.layout != DMF_LAYOUT_UNIFORM) return DMF_HEADER_BAD_LAYOUT;
    double ox = 0.0, oy = 0.0;
    DmfOriginFromTransform(h.transform, ox, oy);
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(h.transform[11])) return DMF_HEADER_BAD_ORIGIN;
    // The grid's far edges are coordinates of the work as well.
    if (!std::isfinite(ox + (h.nx - 1) * h.pitch2) || !std::isfinite(oy + (h.ny - 1) * h.pitch2))
        return DMF_HEADER_BAD_PITCH;
    // Only missing bytes count; a longer file is accepted.
    if (fileSize < DmfFileSize(h)) return DMF_HEADER_SHORT_FILE;
    return DMF_HEADER_OK;
}

int DmfExtraSizeForLevel(int saveLevel, bool lineWordsExist) {
    if (saveLevel == 2) return 1;
    if (saveLevel == 3) return lineWordsExist ? 5 : 1;
    return 0;
}

// A product of 2147483647.4 still rounds to the largest int32, while 2147483647.5 would round past
// it. The range test is negated so that NaN, which fails both comparisons, is refused too.
bool DmfEncodeInt(double value, double inverseUnit, std::int32_t& out) {
    const double x = value * inverseUnit;
    // Rounded halves away from zero must land inside the int32 range.
    if (!(x > -2147483648.5 && x < 2147483647.5)) return false;
    if (x > 0)
        out = static_cast<std::int32_t>(std::trunc(x + 0.5));
    else if (x < 0)
        out = static_cast<std::int32_t>(std::trunc(x - 0.5));
    else
        out = 0;
    return true;
}

}  // namespace kx
