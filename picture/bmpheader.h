#pragma once

#include <QtEndian>

#include <cstddef>
#include <cstdint>

// Where the fields of a BMP file's headers lie, in bytes from the start of the
// file. All numbers in them are little-endian.
namespace picture::bmp {

// The file header: "BM", the file's size, and where the pixel rows start.
inline constexpr std::size_t kFileSize = 2;
inline constexpr std::size_t kPixelOffset = 10;
inline constexpr std::size_t kFileHeaderSize = 14;

// The bitmap header follows; its first field is its own size, which tells its kind.
inline constexpr std::size_t kHeaderSize = 14;

// The old core header (12 bytes): 16-bit width and height.
inline constexpr std::size_t kCoreHeaderBytes = 12;
inline constexpr std::size_t kCoreWidth = 18;
inline constexpr std::size_t kCoreHeight = 20;
inline constexpr std::size_t kCorePlanes = 22;
inline constexpr std::size_t kCoreBitsPerPixel = 24;
inline constexpr std::size_t kCoreHeadersEnd = kFileHeaderSize + kCoreHeaderBytes;

// The info header (40 bytes or more): 32-bit signed width and height, a negative
// height meaning the rows run top-down.
inline constexpr std::size_t kInfoHeaderBytes = 40;
inline constexpr std::size_t kWidth = 18;
inline constexpr std::size_t kHeight = 22;
inline constexpr std::size_t kPlanes = 26;
inline constexpr std::size_t kBitsPerPixel = 28;
inline constexpr std::size_t kCompression = 30;
inline constexpr std::size_t kImageSize = 34;
// Pixels a metre across and down; 0 where the file states none.
inline constexpr std::size_t kXPelsPerMeter = 38;
inline constexpr std::size_t kYPelsPerMeter = 42;
inline constexpr std::size_t kColoursUsed = 46;
inline constexpr std::size_t kColoursImportant = 50;
// The end of the fields read to check a file's rows.
inline constexpr std::size_t kCheckedBytes = 34;
// Where a palette or the pixel rows start after an info header of 40 bytes.
inline constexpr std::size_t kInfoHeadersEnd = kFileHeaderSize + kInfoHeaderBytes;

// The masks of bit-field pixels: in the V4 (108 bytes) and V5 (124 bytes)
// headers, the alpha mask too; after an info header of 40 bytes, the three
// colour masks alone, at the same places.
inline constexpr std::size_t kV4HeaderBytes = 108;
inline constexpr std::size_t kV5HeaderBytes = 124;
inline constexpr std::size_t kRedMask = 54;
inline constexpr std::size_t kGreenMask = 58;
inline constexpr std::size_t kBlueMask = 62;
inline constexpr std::size_t kAlphaMask = 66;

// Values of the compression field.
inline constexpr unsigned kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// The bytes of one row of pixels: every row is padded to a multiple of four.
constexpr std::int64_t rowBytes(std::int64_t width, std::int64_t bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

inline std::uint32_t le32(const unsigned char *at)
{
    return qFromLittleEndian<quint32>(at);
}

inline std::uint16_t le16(const unsigned char *at)
{
    return qFromLittleEndian<quint16>(at);
}

} // namespace picture::bmp
