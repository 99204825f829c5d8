#include "picture/bmpcodec.h"

#include "picture/bmpheader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace picture::bmp {

namespace {

// A file's bytes, read only where it holds them.
class Bytes
{
public:
    explicit Bytes(QByteArrayView bytes)
        : mData(reinterpret_cast<const unsigned char *>(bytes.data()))
        , mSize(std::size_t(bytes.size()))
    {
    }

    std::size_t size() const { return mSize; }
    const unsigned char *at(std::size_t offset) const { return mData + offset; }
    // Whether `count` bytes lie from `offset` on.
    bool holds(std::size_t offset, std::size_t count) const
    {
        return offset <= mSize && count <= mSize - offset;
    }
    std::uint32_t u32(std::size_t offset) const { return le32(at(offset)); }
    std::uint16_t u16(std::size_t offset) const { return le16(at(offset)); }

private:
    const unsigned char *mData;
    std::size_t mSize;
};

// The longest side taken here; Qt's reader takes longer ones (up to 16384 x
// 16384 pixels in all), which no canvas takes.
constexpr std::int64_t kMaxSide = 16384;

// What Qt's writer states for an image of no resolution: 72 dots an inch.
constexpr std::int32_t kWriterDotsPerMeter = 2834;

enum class Kind { Indexed1, Indexed4, Indexed8, Rle4, Rle8, Rgb555, Rgb565, Rgb24, Rgb32 };

// Where a bitmap's parts lie and how its pixels are stored.
struct Layout
{
    Kind kind = Kind::Rgb24;
    int width = 0;
    int height = 0; // rows, whichever way they run
    bool topDown = false;
    int bitsPerPixel = 0;
    std::int32_t dotsX = 0;
    std::int32_t dotsY = 0;
    // The palette's colours, opaque as Qt makes every entry; those past its end
    // are 0, so that a row's pixels all came from the palette exactly when
    // their alpha bits are all set.
    std::array<QRgb, 256> palette{};
    std::size_t pixelsAt = 0;
};

struct Masks
{
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Masks &) const = default;
};

constexpr Masks kRgb555{0x7c00, 0x03e0, 0x001f, 0};
constexpr Masks kRgb565{0xf800, 0x07e0, 0x001f, 0};
constexpr Masks kRgb888{0x00ff0000, 0x0000ff00, 0x000000ff, 0};

bool compressed(Kind kind)
{
    return kind == Kind::Rle4 || kind == Kind::Rle8;
}

// What a bitmap's header says beside the layout's own fields.
struct Header
{
    std::int64_t width = 0;
    std::int64_t height = 0; // negative for rows from the top down
    unsigned planes = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t used = 0;     // colours of the palette; 0 for all the pixels can have
    std::size_t entryBytes = 4; // of a palette entry
    Masks masks;
    bool masksInHeader = false;
};

// A core header (OS/2) or an info header of 40 bytes or more (V4, V5 with their
// masks); nothing for any other, or one cut short.
std::optional<Header> headerOf(const Bytes &b, Layout &l)
{
    const std::uint32_t headerSize = b.u32(kHeaderSize);
    Header h;
    if (headerSize == kCoreHeaderBytes) {
        h.width = std::int16_t(b.u16(kCoreWidth));
        h.height = std::int16_t(b.u16(kCoreHeight));
        // The check that every row is there reads a core header's height as
        // unsigned, so a top-down one fails it: such a file is left to Qt's
        // reader and that check.
        if (h.height < 0)
            return std::nullopt;
        h.planes = b.u16(kCorePlanes);
        l.bitsPerPixel = b.u16(kCoreBitsPerPixel);
        h.entryBytes = 3;
        return h;
    }
    if ((headerSize != kInfoHeaderBytes && headerSize != kV4HeaderBytes && headerSize != kV5HeaderBytes)
        || !b.holds(0, kFileHeaderSize + headerSize))
        return std::nullopt;
    h.width = std::int32_t(b.u32(kWidth));
    h.height = std::int32_t(b.u32(kHeight));
    h.planes = b.u16(kPlanes);
    l.bitsPerPixel = b.u16(kBitsPerPixel);
    h.compression = b.u32(kCompression);
    l.dotsX = std::int32_t(b.u32(kXPelsPerMeter));
    l.dotsY = std::int32_t(b.u32(kYPelsPerMeter));
    h.used = b.u32(kColoursUsed);
    if (headerSize >= kV4HeaderBytes) {
        h.masks = {b.u32(kRedMask), b.u32(kGreenMask), b.u32(kBlueMask), b.u32(kAlphaMask)};
        h.masksInHeader = true;
    }
    return h;
}

// The size, within what a canvas takes; false for a size it does not take.
bool takeSize(const Header &h, Layout &l)
{
    if (h.planes != 1 || h.width < 1 || h.width > kMaxSide || h.height == 0 || std::llabs(h.height) > kMaxSide
        || h.width * std::llabs(h.height) > kMaxPixels)
        return false;
    l.width = int(h.width);
    l.height = int(std::llabs(h.height));
    l.topDown = h.height < 0;
    return true;
}

// How the pixels are stored, from their bits and compression, and how many
// colours the palette has (0 for none); nothing for a storage not taken.
std::optional<int> takeKind(const Header &h, Layout &l)
{
    switch (l.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        if (h.compression == kRgb)
            l.kind = l.bitsPerPixel == 1 ? Kind::Indexed1
                     : l.bitsPerPixel == 4 ? Kind::Indexed4
                                           : Kind::Indexed8;
        else if (h.compression == kRle8 && l.bitsPerPixel == 8 && !l.topDown)
            l.kind = Kind::Rle8;
        else if (h.compression == kRle4 && l.bitsPerPixel == 4 && !l.topDown)
            l.kind = Kind::Rle4;
        else
            return std::nullopt;
        if (h.used > (1u << l.bitsPerPixel) || (l.bitsPerPixel == 1 && h.used == 1))
            return std::nullopt;
        return h.used != 0 ? int(h.used) : 1 << l.bitsPerPixel;
    case 16:
        if (h.compression == kRgb || (h.compression == kBitfields && h.masks == kRgb555))
            l.kind = Kind::Rgb555;
        else if (h.compression == kBitfields && h.masks == kRgb565)
            l.kind = Kind::Rgb565;
        else
            return std::nullopt;
        return 0;
    case 24:
        if (h.compression != kRgb)
            return std::nullopt;
        l.kind = Kind::Rgb24;
        return 0;
    case 32:
        // An alpha mask makes Qt's reader give a picture with alpha.
        if ((h.compression == kRgb && h.masks.alpha == 0)
            || (h.compression == kBitfields && h.masks == kRgb888))
            l.kind = Kind::Rgb32;
        else
            return std::nullopt;
        return 0;
    default:
        return std::nullopt;
    }
}

// The palette's colours, from `from` on; false when the file ends first.
bool readPalette(const Bytes &b, std::size_t from, int colours, std::size_t entryBytes, Layout &l)
{
    if (!b.holds(from, std::size_t(colours) * entryBytes))
        return false;
    for (int i = 0; i < colours; ++i) {
        const unsigned char *entry = b.at(from + std::size_t(i) * entryBytes);
        l.palette[std::size_t(i)] = qRgb(entry[2], entry[1], entry[0]);
    }
    return true;
}

// Where the pixels lie: where the file header says, past the headers, masks and
// palette that end at `pixelsFrom`, with every row there, or at least a byte of
// runs; false otherwise.
bool placePixels(const Bytes &b, std::size_t pixelsFrom, Layout &l)
{
    const std::uint32_t offset = b.u32(kPixelOffset);
    if (offset < pixelsFrom || offset > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    l.pixelsAt = offset;
    const std::size_t stride = std::size_t(rowBytes(l.width, l.bitsPerPixel));
    const std::size_t needed = compressed(l.kind) ? 1 : stride * std::size_t(l.height);
    return b.holds(offset, needed);
}

// The layout of a bitmap this reader takes, read as Qt's reader reads it: the
// masks after an info header of 40 bytes, the palette after the header (3-byte
// entries after a core header), the pixels where the file header says. A pixel
// offset inside the headers, masks or palette is not taken: Qt's reader reads
// the pixels from where it stands then.
std::optional<Layout> layoutOf(const Bytes &b)
{
    if (!b.holds(0, kCoreHeadersEnd) || b.at(0)[0] != 'B' || b.at(0)[1] != 'M')
        return std::nullopt;
    Layout l;
    std::optional<Header> h = headerOf(b, l);
    if (!h || !takeSize(*h, l))
        return std::nullopt;
    std::size_t pixelsFrom = kFileHeaderSize + b.u32(kHeaderSize);
    if (h->compression == kBitfields && !h->masksInHeader) {
        if (!b.holds(kRedMask, 12))
            return std::nullopt;
        h->masks = {b.u32(kRedMask), b.u32(kGreenMask), b.u32(kBlueMask), 0};
        pixelsFrom += 12;
    }
    const std::optional<int> colours = takeKind(*h, l);
    if (!colours)
        return std::nullopt;
    if (*colours > 0) {
        if (!readPalette(b, pixelsFrom, *colours, h->entryBytes, l))
            return std::nullopt;
        pixelsFrom += std::size_t(*colours) * h->entryBytes;
    }
    if (!placePixels(b, pixelsFrom, l))
        return std::nullopt;
    return l;
}

// The rows of the image being filled, reached without the check for shared data
// that every scanLine() makes.
class Rows
{
public:
    explicit Rows(QImage &image)
        : mBits(image.bits())
        , mStride(std::size_t(image.bytesPerLine()))
    {
    }
    QRgb *operator[](int y) const
    {
        return reinterpret_cast<QRgb *>(mBits + std::size_t(y) * mStride);
    }

private:
    uchar *mBits;
    std::size_t mStride;
};

bool opaque(QRgb all)
{
    return qAlpha(all) == 0xff;
}

// Blue, green and red bytes as opaque pixels, four at a time from three 32-bit
// words: most of a skin's bitmaps are 24-bit, and this is most of the reading.
void rgb24Row(const unsigned char *from, QRgb *to, int width)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, from += 12) {
        const std::uint32_t a = le32(from);
        const std::uint32_t b = le32(from + 4);
        const std::uint32_t c = le32(from + 8);
        to[x] = 0xff000000u | (a & 0x00ffffffu);
        to[x + 1] = 0xff000000u | a >> 24 | (b & 0xffffu) << 8;
        to[x + 2] = 0xff000000u | b >> 16 | (c & 0xffu) << 16;
        to[x + 3] = 0xff000000u | c >> 8;
    }
    for (; x < width; ++x, from += 3)
        to[x] = qRgb(from[2], from[1], from[0]);
}

// One row of stored pixels as Qt's reader gives them; false when an index
// lies past the palette.
bool readRow(const Layout &l, const unsigned char *from, QRgb *to)
{
    const int width = l.width;
    QRgb all = ~QRgb(0);
    switch (l.kind) {
    case Kind::Indexed1:
        for (int x = 0; x < width; ++x)
            to[x] = l.palette[(from[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case Kind::Indexed4:
        for (int x = 0; x < width; ++x) {
            const unsigned pair = from[x >> 1];
            all &= to[x] = l.palette[x & 1 ? pair & 0x0f : pair >> 4];
        }
        break;
    case Kind::Indexed8:
        for (int x = 0; x < width; ++x)
            all &= to[x] = l.palette[from[x]];
        break;
    case Kind::Rgb555:
        for (int x = 0; x < width; ++x, from += 2) {
            const unsigned c = le16(from);
            to[x] = qRgb((c >> 7) & 0xf8, (c >> 2) & 0xf8, (c << 3) & 0xf8);
        }
        break;
    case Kind::Rgb565:
        for (int x = 0; x < width; ++x, from += 2) {
            const unsigned c = le16(from);
            to[x] = qRgb((c >> 8) & 0xf8, (c >> 3) & 0xfc, (c << 3) & 0xf8);
        }
        break;
    case Kind::Rgb24:
        rgb24Row(from, to, width);
        break;
    case Kind::Rgb32:
        for (int x = 0; x < width; ++x, from += 4)
            to[x] = 0xff000000u | (le32(from) & 0x00ffffffu);
        break;
    case Kind::Rle4:
    case Kind::Rle8:
        return false;
    }
    return opaque(all);
}

bool readRows(const Bytes &b, const Layout &l, const Rows &rows)
{
    const std::size_t stride = std::size_t(rowBytes(l.width, l.bitsPerPixel));
    for (int r = 0; r < l.height; ++r) {
        const int y = l.topDown ? r : l.height - 1 - r;
        if (!readRow(l, b.at(l.pixelsAt + std::size_t(r) * stride), rows[y]))
            return false;
    }
    return true;
}

// Run-length rows. Every pixel no run reaches (a line's or the bitmap's end
// before the row or the rows are full, the pixels a jump passes over) is
// palette index 0, as a decoder into zeroed memory shows it; Qt's reader
// leaves them as the memory had them. What Qt's reader would read otherwise
// than as it stands is not taken: a run past the row's end, a jump past the
// last column or row (which it moves back onto them), runs after the last row,
// data that stops before the last pixel without the bitmap's end.
// Reads run-length data into the rows, a step at a time: `x` and `y` (from the
// bottom) are where the next pixel goes.
class RunReader
{
public:
    RunReader(const Bytes &b, const Layout &l, const Rows &rows, std::vector<Gap> *gaps)
        : b(b), l(l), rows(rows), gaps(gaps), nibbles(l.kind == Kind::Rle4),
          width(unsigned(l.width)), height(unsigned(l.height)), at(l.pixelsAt)
    {
    }

    bool read()
    {
        while (y < height) {
            if (!b.holds(at, 2))
                // Nothing more, or a lone escape, once the last pixel is read
                // ends Qt's reading as the bitmap's end does.
                return y + 1 == height && x == width && (!b.holds(at, 1) || b.at(at)[0] == 0);
            const unsigned count = b.at(at)[0];
            const unsigned second = b.at(at)[1];
            at += 2;
            if (!(count > 0 ? repeat(count, second) : escape(second)))
                return false;
        }
        return true;
    }

    // Whether every pixel read is opaque.
    bool opaqueAll() const { return opaque(all); }

private:
    QRgb *row() const { return rows[l.height - 1 - int(y)]; }

    // From `from` to `to` of the y-th row from the bottom: no run reaches them.
    void leave(unsigned line, unsigned from, unsigned to)
    {
        if (from == to)
            return;
        const int r = l.height - 1 - int(line);
        std::fill(rows[r] + from, rows[r] + to, l.palette[0]);
        if (gaps)
            gaps->push_back({r, int(from), int(to)});
    }

    // One index repeated, or two alternating.
    bool repeat(unsigned count, unsigned second)
    {
        if (count > width - x)
            return false;
        const QRgb first = l.palette[nibbles ? second >> 4 : second];
        const QRgb other = l.palette[nibbles ? second & 0x0f : second];
        all &= first & (count > 1 ? other : first);
        QRgb *to = row();
        for (unsigned i = 0; i < count; ++i)
            to[x++] = i & 1 ? other : first;
        return true;
    }

    bool escape(unsigned second)
    {
        switch (second) {
        case 0: // the line's end
            leave(y, x, width);
            x = 0;
            ++y;
            return true;
        case 1: // the bitmap's end
            leave(y, x, width);
            while (++y < height)
                leave(y, 0, width);
            return true;
        case 2:
            return jump();
        default:
            return literal(second);
        }
    }

    // Across and up.
    bool jump()
    {
        if (!b.holds(at, 2))
            return false;
        const unsigned across = b.at(at)[0];
        const unsigned up = b.at(at)[1];
        at += 2;
        if (across >= width - x || up >= height - y)
            return false;
        if (up == 0) {
            leave(y, x, x + across);
        } else {
            leave(y, x, width);
            for (unsigned passed = y + 1; passed < y + up; ++passed)
                leave(passed, 0, width);
            leave(y + up, 0, x + across);
        }
        x += across;
        y += up;
        return true;
    }

    // 3 or more: that many indices as they are.
    bool literal(unsigned count)
    {
        if (count > width - x)
            return false;
        const std::size_t bytes = nibbles ? (count + 1) / 2 : count;
        if (!b.holds(at, bytes))
            return false;
        const unsigned char *from = b.at(at);
        QRgb *to = row();
        for (unsigned i = 0; i < count; ++i) {
            const unsigned index = nibbles ? (i & 1 ? from[i / 2] & 0x0f : from[i / 2] >> 4)
                                           : from[i];
            all &= to[x++] = l.palette[index];
        }
        at += bytes;
        // The indices are padded to 16 bits, by Qt's rule for 4 bits.
        if (nibbles ? (((count & 3) + 1) & 2) != 0 : (count & 1) != 0)
            ++at;
        return true;
    }

    const Bytes &b;
    const Layout &l;
    const Rows &rows;
    std::vector<Gap> *gaps;
    const bool nibbles;
    const unsigned width;
    const unsigned height;
    std::size_t at;
    unsigned x = 0;
    unsigned y = 0;
    QRgb all = ~QRgb(0);
};

bool readRuns(const Bytes &b, const Layout &l, const Rows &rows, std::vector<Gap> *gaps)
{
    RunReader reader(b, l, rows, gaps);
    return reader.read() && reader.opaqueAll();
}

void put32(unsigned char *to, std::size_t at, std::uint32_t value)
{
    qToLittleEndian<quint32>(value, to + at);
}

void put16(unsigned char *to, std::size_t at, std::uint16_t value)
{
    qToLittleEndian<quint16>(value, to + at);
}

} // namespace

std::optional<QImage> decode(QByteArrayView bytes, std::vector<Gap> *gaps)
{
    if (gaps)
        gaps->clear();
    const Bytes b(bytes);
    const auto layout = layoutOf(b);
    if (!layout)
        return std::nullopt;
    QImage image(layout->width, layout->height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // As Qt's reader does: 0 leaves the resolution a new image has.
    image.setDotsPerMeterX(layout->dotsX);
    image.setDotsPerMeterY(layout->dotsY);
    const Rows rows(image);
    const bool read = compressed(layout->kind) ? readRuns(b, *layout, rows, gaps)
                                               : readRows(b, *layout, rows);
    if (!read) {
        if (gaps)
            gaps->clear();
        return std::nullopt;
    }
    return image;
}

QByteArray encode(const QImage &image)
{
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        return {};
    const int width = image.width();
    const int height = image.height();
    const std::size_t stride = std::size_t(rowBytes(width, 24));
    const std::int64_t pixelBytes = std::int64_t(stride) * height;
    const std::int64_t fileSize = std::int64_t(kInfoHeadersEnd) + pixelBytes;
    if (fileSize > std::numeric_limits<std::int32_t>::max())
        return {};
    QByteArray bytes(qsizetype(fileSize), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    std::memset(out, 0, kInfoHeadersEnd);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, kFileSize, std::uint32_t(fileSize));
    put32(out, kPixelOffset, kInfoHeadersEnd);
    put32(out, kHeaderSize, kInfoHeaderBytes);
    put32(out, kWidth, std::uint32_t(width));
    put32(out, kHeight, std::uint32_t(height));
    put16(out, kPlanes, 1);
    put16(out, kBitsPerPixel, 24);
    put32(out, kCompression, kRgb);
    put32(out, kImageSize, std::uint32_t(pixelBytes));
    const auto dots = [](int stated) {
        return std::uint32_t(stated != 0 ? stated : kWriterDotsPerMeter);
    };
    put32(out, kXPelsPerMeter, dots(image.dotsPerMeterX()));
    put32(out, kYPelsPerMeter, dots(image.dotsPerMeterY()));
    // No palette: the colours used and important stay 0.
    unsigned char *row = out + kInfoHeadersEnd;
    const std::size_t padding = stride - std::size_t(width) * 3;
    for (int y = height - 1; y >= 0; --y, row += stride) {
        const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        unsigned char *to = row;
        int x = 0;
        // Four pixels at a time as three 32-bit words of blue, green and red.
        for (; x + 4 <= width; x += 4, to += 12) {
            const QRgb p0 = from[x], p1 = from[x + 1], p2 = from[x + 2], p3 = from[x + 3];
            put32(to, 0, (p0 & 0x00ffffffu) | p1 << 24);
            put32(to, 4, (p1 >> 8 & 0xffffu) | p2 << 16);
            put32(to, 8, (p2 >> 16 & 0xffu) | p3 << 8);
        }
        for (; x < width; ++x, to += 3) {
            to[0] = static_cast<unsigned char>(qBlue(from[x]));
            to[1] = static_cast<unsigned char>(qGreen(from[x]));
            to[2] = static_cast<unsigned char>(qRed(from[x]));
        }
        std::memset(to, 0, padding);
    }
    return bytes;
}

} // namespace picture::bmp
