#pragma once
// The DMF workpiece file, byte for byte: the 156-byte header, the data block and the trailer, and
// the checks that decide whether a header can be trusted before any of the grid is touched.
// Everything here is pure: no grid, no files.
//
// Layout (little-endian, no padding):
//   0    16 bytes  "KIRVEX          " (never checked on reading)
//   16   12 doubles transform block T0..T11
//   112  int32 nx, 116 int32 ny, 120 int32 2 (not checked)
//   124  double pitch, 132 double pitch again (readers take this one)
//   140  double unit (0.0: float32 values; otherwise int32 values counting in this unit)
//   148  int32 extra bytes per cell (0, 1 or 5), 152 int32 layout (1 uniform, 0 full grid)
//   156  data, then the trailer int32 0, int32 1, bottom Z (int32 in the unit, or float32)

#include <cstddef>
#include <cstdint>
#include <span>

namespace kx {

constexpr char DMF_PRODUCT_TEXT[17] = "KIRVEX          ";
constexpr std::size_t DMF_HEADER_SIZE = 156;
constexpr std::size_t DMF_TRAILER_SIZE = 12;
constexpr std::size_t DMF_OFFSET_TRANSFORM = 16;
constexpr std::size_t DMF_OFFSET_NX = 112;
constexpr std::size_t DMF_OFFSET_NY = 116;
constexpr std::size_t DMF_OFFSET_THIRD = 120;
constexpr std::size_t DMF_OFFSET_PITCH = 124;
constexpr std::size_t DMF_OFFSET_PITCH2 = 132;
constexpr std::size_t DMF_OFFSET_UNIT = 140;
constexpr std::size_t DMF_OFFSET_EXTRA = 148;
constexpr std::size_t DMF_OFFSET_LAYOUT = 152;

constexpr int DMF_LAYOUT_GRID = 0;
constexpr int DMF_LAYOUT_UNIFORM = 1;

// The header as it is stored.
struct DmfHeader {
    double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t third = 2;
    double pitch = 0.0;
    double pitch2 = 0.0;
    double unit = 0.0;
    std::int32_t extraSize = 0;
    std::int32_t layout = DMF_LAYOUT_GRID;
};

// Why a header was refused (DMF_HEADER_OK when it was not).
enum DmfHeaderCheck : int {
    DMF_HEADER_OK = 0,
    DMF_HEADER_BAD_SIZE = 1,    // nx or ny below 1, or nx * ny beyond a 32-bit signed cell count
    DMF_HEADER_BAD_PITCH = 2,   // the pitch read is not a positive finite number
    DMF_HEADER_BAD_UNIT = 3,    // a unit that is not finite or does not survive float32
    DMF_HEADER_BAD_EXTRA = 4,   // extra size other than 0, 1 or 5
    DMF_HEADER_BAD_LAYOUT = 5,  // layout other than 0 or 1
    DMF_HEADER_BAD_ORIGIN = 6,  // origin or floor not finite
    DMF_HEADER_SHORT_FILE = 7,  // the file is shorter than the header promises
};

DmfHeader DecodeDmfHeader(std::span<const std::uint8_t, DMF_HEADER_SIZE> bytes);
void EncodeDmfHeader(const DmfHeader& header, std::span<std::uint8_t, DMF_HEADER_SIZE> bytes);

// Origin X, Y of the grid by the two rules of the transform block: an exact identity matrix puts
// the origin in T9, T10; anything else is a 3 x 4 matrix in rows with the origin in T3, T7. The
// floor Z is T11 in both cases.
void DmfOriginFromTransform(const double transform[12], double& originX, double& originY);

// Bytes of data between the header and the trailer, in 64 bits (0 for a header that fails the
// size check).
std::uint64_t DmfDataSize(const DmfHeader& header);
// Header + data + trailer.
std::uint64_t DmfFileSize(const DmfHeader& header);

// Checks everything a reader relies on before it sizes a grid from the header. fileSize is the
// size of the file on disk.
DmfHeaderCheck CheckDmfHeader(const DmfHeader& header, std::uint64_t fileSize);

// The extra size a writer stores for a SAVE_LEVEL (1 Z only, 2 plus attributes, 3 plus line
// numbers when the line words exist).
int DmfExtraSizeForLevel(int saveLevel, bool lineWordsExist);

// An int32 value of a value in a unit: RoundHalfAway(value * inverseUnit). False (and out left
// alone) when the product is not a number or does not fit 32 bits: such a value is refused, not
// wrapped.
bool DmfEncodeInt(double value, double inverseUnit, std::int32_t& out);
// The float32 of a stored int32: the int converted to float32, multiplied by the unit in single
// precision.
inline float DmfDecodeInt(std::int32_t stored, float unit) { return static_cast<float>(stored) * unit; }

// Little-endian loads and stores of the 4- and 8-byte fields.
std::int32_t LoadLeInt32(const std::uint8_t* p);
std::uint32_t LoadLeUint32(const std::uint8_t* p);
float LoadLeFloat(const std::uint8_t* p);
double LoadLeDouble(const std::uint8_t* p);
void StoreLeInt32(std::uint8_t* p, std::int32_t v);
void StoreLeUint32(std::uint8_t* p, std::uint32_t v);
void StoreLeFloat(std::uint8_t* p, float v);
void StoreLeDouble(std::uint8_t* p, double v);

}  // namespace kx
