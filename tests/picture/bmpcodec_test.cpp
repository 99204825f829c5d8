// The direct BMP reader and writer against Qt's: every kind of bitmap the direct
// reader takes decodes to Qt's pixels, and every file it leaves to Qt loads as
// it did; the bitmaps written are Qt's bytes.

#include "picture/bmpcodec.h"
#include "picture/bmpheader.h"
#include "picture/picture.h"
#include "support/fixtures.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace picture::bmp;

// What a test bitmap's headers say.
struct Header
{
    // Decides the layout bitmapFile() writes: kCoreHeaderBytes gives the short one with 16-bit
    // sides, any other size the long one, and from kV4HeaderBytes on the masks are written inside
    // the header. The defaults describe a 1×1 bitmap of 24 bits, so a case changes just what it is
    // about.
    quint32 size = kInfoHeaderBytes; // 12, 40, 108, 124 or another
    qint32 width = 1;
    qint32 height = 1; // negative: top-down
    quint16 planes = 1;
    quint16 bitsPerPixel = 24;
    quint32 compression = kRgb;
    // The number of palette colours the header states, 0 leaving it unsaid. The palette really
    // written is the `entries` of bitmapFile(), so the two can disagree: one case states 7 and
    // writes none.
    quint32 used = 0;
    qint32 dotsX = 0;
    qint32 dotsY = 0;
    // In a V4 or V5 header; the first three also after a 40-byte header when
    // `masksAfter` is set.
    std::array<quint32, 4> masks{};
    bool masksAfter = false;
};

// Low byte first, as BMP fields are stored: 0x1234 becomes 34 12. It overwrites bytes that are
// already there, so the array must reach at least to `at` + 1.
void put16(QByteArray &b, std::size_t at, quint16 value)
{
    b[qsizetype(at)] = char(value & 0xff);
    b[qsizetype(at) + 1] = char(value >> 8);
}

// A bitmap file: the headers, a palette of `entries` random colours, `gap` more
// bytes, then the pixel data. The pixel offset is where the data starts, or
// `offset` where one is given.
QByteArray bitmapFile(const Header &h, int entries, const QByteArray &pixels, std::mt19937 &random,
                      int gap = 0, qint64 offset = -1)
{
    // Zero-filled, so a field not set below, such as the size of the pixel data, reads as 0.
    QByteArray b(qsizetype(kFileHeaderSize + h.size), '\0');
    b[0] = 'B';
    b[1] = 'M';
    putLittleEndian32(b, int(kHeaderSize), qint32(h.size));
    if (h.size == kCoreHeaderBytes) {
        put16(b, kCoreWidth, quint16(h.width));
        // The core header has 16 unsigned bits for the height, so a height of -2 is stored as
        // 65534: it cannot say top-down.
        put16(b, kCoreHeight, quint16(h.height));
        put16(b, kCorePlanes, h.planes);
        put16(b, kCoreBitsPerPixel, h.bitsPerPixel);
    } else {
        putLittleEndian32(b, int(kWidth), h.width);
        putLittleEndian32(b, int(kHeight), h.height);
        put16(b, kPlanes, h.planes);
        put16(b, kBitsPerPixel, h.bitsPerPixel);
        putLittleEndian32(b, int(kCompression), qint32(h.compression));
        putLittleEndian32(b, int(kXPelsPerMeter), h.dotsX);
        putLittleEndian32(b, int(kYPelsPerMeter), h.dotsY);
        putLittleEndian32(b, int(kColoursUsed), qint32(h.used));
        if (h.size >= kV4HeaderBytes)
            for (std::size_t i = 0; i < 4; ++i)
                putLittleEndian32(b, int(kRedMask + 4 * i), qint32(h.masks[i]));
    }
    // The 12 new bytes are filled completely by three masks of 4 bytes. This has to come before
    // the palette is appended, which then starts after the masks.
    if (h.masksAfter) {
        b.resize(b.size() + 12);
        for (std::size_t i = 0; i < 3; ++i)
            putLittleEndian32(b, int(kRedMask + 4 * i), qint32(h.masks[i]));
    }
    // A core palette has blue, green and red alone; the other headers add a fourth byte, which is
    // random here like the colours. 256 entries thus take 768 or 1024 bytes.
    const int entryBytes = h.size == kCoreHeaderBytes ? 3 : 4;
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < entries * entryBytes + gap; ++i)
        b.append(char(byte(random)));
    // Written before the pixels are appended, while b.size() is still the place where they begin:
    // 14 + 40 + 1024 = 1078 for 8 bits with a full palette.
    putLittleEndian32(b, int(kPixelOffset), qint32(offset >= 0 ? offset : b.size()));
    b.append(pixels);
    // Written last, as it counts the pixels too. A case that cuts its file afterwards leaves the
    // full length stated here.
    putLittleEndian32(b, int(kFileSize), qint32(b.size()));
    return b;
}

// `rows` rows of random stored pixels, `bits` each, each padded to four bytes
// with random bytes; indices (up to 8 bits) below `colours`.
QByteArray storedRows(int width, int rows, int bits, int colours, std::mt19937 &random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    // The smaller of the palette and what the bits can hold: 4 bits with 5 colours draw 0 to 4.
    // `colours` must be at least 1, or the range would be empty. Stopping the shift at 8 bits
    // keeps it valid for 32-bit pixels, which draw no index.
    std::uniform_int_distribution<int> index(0, std::min(colours, 1 << std::min(bits, 8)) - 1);
    const auto stride = qsizetype(rowBytes(width, bits));
    QByteArray data;
    for (int y = 0; y < rows; ++y) {
        QByteArray row(stride, '\0');
        // The whole row is made random first, so that the padding, and the spare bits of a last
        // byte, hold noise a reader has to ignore.
        for (auto &c : row)
            c = char(byte(random));
        if (bits <= 8) {
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 is shifted by
                // 4 and pixel 1 by 0; with 1 bit, pixel 9 is shifted by 6 in the second byte.
                const int shift = 8 - bits - (x * bits) % 8;
                char &c = row[x * bits / 8];
                // Clears the pixel's own bits before setting them, leaving its neighbours in the
                // byte alone. The index is below 1 << bits, so it cannot spill over.
                c = char((uchar(c) & ~(((1 << bits) - 1) << shift)) | index(random) << shift);
            }
        }
        data += row;
    }
    return data;
}

// Run-length data, built code by code.
class Runs
{
public:
    // With `nibbles` set a value byte holds two 4-bit indices, otherwise one of 8 bits. Nothing
    // here knows the bitmap's size or checks the codes, which lets the cases build broken data as
    // easily as good.
    explicit Runs(bool nibbles)
        : mNibbles(nibbles)
    {
    }
    // A count of 1 to 255, since a 0 in its place begins an escape. With 4 bits the two halves of
    // the value take turns, the high one first: repeat(9, 0x25) gives 2 5 2 5 2 5 2 5 2.
    Runs &repeat(int count, int value) { return bytes({count, value}); }
    // `indices` as they are; 3 or more.
    Runs &copy(const std::vector<int> &indices)
    {
        // Fewer than 3 cannot be copied, because 0, 1 and 2 after the escape mean a line's end,
        // the bitmap's end and a jump. The count must also fit a byte.
        const int count = int(indices.size());
        bytes({0, count});
        QByteArray packed;
        // Two indices share a byte with 4 bits, the first in the high half: {1, 2, 3} is packed as
        // 12 30.
        for (int i = 0; i < count; ++i) {
            if (!mNibbles)
                packed.append(char(indices[std::size_t(i)]));
            else if (i % 2 == 0)
                packed.append(char(indices[std::size_t(i)] << 4));
            else
                packed.back() = char(packed.back() | indices[std::size_t(i)]);
        }
        // Copied data is padded to an even number of bytes. Three indices of 8 bits need the pad,
        // three of 4 bits fill two bytes and do not.
        if (packed.size() % 2 != 0)
            packed.append(char(0x5a)); // the pad byte, whose value means nothing
        mBytes += packed;
        return *this;
    }
    Runs &lineEnd() { return bytes({0, 0}); }
    Runs &bitmapEnd() { return bytes({0, 1}); }
    // Moves right and on by whole rows from where the last run stopped. The rows are stored from
    // the bottom, so `down` goes up in the picture: after two pixels of the bottom row, jump(1, 2)
    // lands on x = 3 two rows higher.
    Runs &jump(int across, int down) { return bytes({0, 2, across, down}); }
    Runs &bytes(std::initializer_list<int> values)
    {
        for (const int v : values)
            mBytes.append(char(v));
        return *this;
    }

    // Rows of random runs that fill each row exactly, a line's end after each
    // but the last.
    Runs &rows(int width, int height, int colours, std::mt19937 &random)
    {
        std::uniform_int_distribution<int> index(0, colours - 1);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width;) {
                // A count is one byte, so a row of 300 pixels takes at least two runs.
                const int left = std::min(width - x, 255);
                const int count = std::uniform_int_distribution<int>(1, left)(random);
                // Shorter stretches have to be repeats, as copy() needs 3 indices; the longer ones
                // become either at random.
                if (count >= 3 && random() % 2 == 0) {
                    std::vector<int> indices;
                    for (int i = 0; i < count; ++i)
                        indices.push_back(index(random));
                    copy(indices);
                } else {
                    repeat(count, mNibbles ? index(random) << 4 | index(random) : index(random));
                }
                x += count;
            }
            // Nothing is written after the last row, so that the caller chooses how the data ends:
            // with the bitmap's end, a line's end, a lone escape or nothing.
            if (y + 1 < height)
                lineEnd();
        }
        return *this;
    }
    QByteArray data() const { return mBytes; }

private:
    bool mNibbles;
    QByteArray mBytes;
};

// Every byte of every pixel: QImage's comparison leaves out the unused alpha
// byte of 32-bit RGB.
::testing::AssertionResult samePixels(const QImage &a, const QImage &b)
{
    // Has to come first: the byte comparison below reads both images with the width, height and
    // depth of `a`.
    if (a.format() != b.format() || a.size() != b.size())
        return ::testing::AssertionFailure() << "formats or sizes differ";
    const auto bytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        for (std::size_t x = 0; x < bytes; x += 4)
            if (std::memcmp(a.constScanLine(y) + x, b.constScanLine(y) + x, 4) != 0)
                return ::testing::AssertionFailure()
                       << "pixel " << x / 4 << "," << y << ": " << std::hex
                       << a.pixel(int(x / 4), y) << " against " << b.pixel(int(x / 4), y);
    return ::testing::AssertionSuccess();
}

// Qt's picture with the pixels no run reached taken from the direct reader's,
// whose own are checked on their own (RunLengthGaps).
QImage withGaps(const QImage &qt, const QImage &direct, const std::vector<Gap> &gaps)
{
    // A copy, so Qt's own picture stays as it was. A gap runs from `from` up to but not including
    // `to`, and the gaps must come from the same decoding as `direct`.
    QImage image = qt;
    for (const Gap &gap : gaps)
        for (int x = gap.from; x < gap.to; ++x)
            image.setPixel(x, gap.y, direct.pixel(x, gap.y));
    return image;
}

// One row of the table. With `direct` false the direct reader must turn the bitmap down, and the
// load must still agree with Qt's. The bitmap is made anew from the generator passed in, so the
// same seed gives the same file.
struct Kind
{
    const char *name;
    bool direct; // whether the direct reader takes it
    std::function<QByteArray(std::mt19937 &)> make;
};

// Found by googletest through the argument's namespace, so a failure shows the case's name and not
// the raw bytes of the struct.
void PrintTo(const Kind &kind, std::ostream *out)
{
    *out << kind.name;
}

// An uncompressed bitmap of random pixels of that header; indices below
// `colours` (the palette's entries unless given).
Kind plain(const char *name, bool direct, Header h, int entries, int colours = 0)
{
    // The captures are copies, since the function runs long after plain() has returned.
    return {name, direct, [h, entries, colours](std::mt19937 &random) {
                // At least 1, as bitmaps without a palette pass 0 entries and storedRows() needs a
                // range. A `colours` above `entries` is how a case gets indices past its palette:
                // 3 entries with 9 colours draw up to 8.
                const int indices = colours > 0 ? colours : std::max(entries, 1);
                return bitmapFile(h, entries,
                                  storedRows(h.width, std::abs(h.height), h.bitsPerPixel, indices,
                                             random),
                                  random);
            }};
}

Header with(std::function<void(Header &)> change)
{
    Header h;
    change(h);
    return h;
}

Header sized(int width, int height, int bits, quint32 size = kInfoHeaderBytes)
{
    return with([=](Header &h) {
        h.size = size;
        h.width = width;
        h.height = height;
        h.bitsPerPixel = quint16(bits);
    });
}

// `after` is true for a 40-byte header, whose masks follow it, and false for V4 and V5, which have
// room for them inside.
Header coded(Header h, quint32 compression, std::array<quint32, 4> masks, bool after)
{
    h.compression = compression;
    h.masks = masks;
    h.masksAfter = after;
    return h;
}

// Changes what the header states and nothing else; the palette's real length is passed to plain()
// separately.
Header withUsed(Header h, quint32 used)
{
    h.used = used;
    return h;
}

// Masks in the order red, green, blue, alpha. Here each colour has 5 bits, red in bits 10 to 14;
// in k565 green has 6, which moves red up to bits 11 to 15.
constexpr std::array<quint32, 4> k555{0x7c00, 0x03e0, 0x001f, 0};
constexpr std::array<quint32, 4> k565{0xf800, 0x07e0, 0x001f, 0};
constexpr std::array<quint32, 4> k888{0xff0000, 0xff00, 0xff, 0};

// A run-length bitmap of those runs, with a palette of `entries`.
Kind runs(const char *name, bool direct, int width, int height, bool nibbles, int entries,
          std::function<void(Runs &, std::mt19937 &)> build)
{
    // The runs are built for `width` and `height` by the caller's function, which has to keep to
    // them itself. The height is positive, so the first run belongs to the bottom row.
    return {name, direct, [=](std::mt19937 &random) {
                Runs r(nibbles);
                build(r, random);
                Header h = sized(width, height, nibbles ? 4 : 8);
                h.compression = nibbles ? kRle4 : kRle8;
                h.used = quint32(entries);
                return bitmapFile(h, entries, r.data(), random);
            }};
}

const std::vector<Kind> &kinds()
{
    // Made once; the entries hold functions, so no bitmap exists until a test asks for it.
    static const std::vector<Kind> table = {
        // Taken directly: every width from 1 to 5 somewhere, for each row padding.
        plain("core, 1 bit", true, sized(9, 3, 1, kCoreHeaderBytes), 2),
        plain("core, 4 bits", true, sized(5, 2, 4, kCoreHeaderBytes), 16),
        plain("core, 8 bits", true, sized(3, 4, 8, kCoreHeaderBytes), 256),
        plain("core, 24 bits", true, sized(2, 3, 24, kCoreHeaderBytes), 0),
        plain("1 bit", true, sized(33, 4, 1), 2),
        plain("1 bit, two colours said", true, withUsed(sized(7, -3, 1), 2), 2),
        plain("4 bits", true, sized(5, 3, 4), 16),
        plain("4 bits, top-down", true, sized(4, -3, 4), 16),
        plain("4 bits, a palette of 5", true, withUsed(sized(3, 5, 4), 5), 5),
        plain("8 bits", true, sized(1, 4, 8), 256),
        plain("8 bits, top-down", true, sized(6, -2, 8), 256),
        plain("8 bits, a palette of 40", true, withUsed(sized(2, 3, 8), 40), 40),
        plain("8 bits, a palette of 1", true, withUsed(sized(3, 2, 8), 1), 1),
        plain("16 bits, 5-5-5", true, sized(3, 3, 16), 0),
        plain("16 bits, 5-5-5 top-down", true, sized(1, -2, 16), 0),
        plain("16 bits, 5-5-5 bit fields", true, coded(sized(5, 2, 16), kBitfields, k555, true), 0),
        plain("16 bits, 5-6-5 bit fields", true, coded(sized(2, 3, 16), kBitfields, k565, true), 0),
        plain("24 bits", true, sized(4, 3, 24), 0),
        plain("24 bits, one pixel", true, sized(1, 1, 24), 0),
        plain("24 bits, top-down", true, sized(3, -4, 24), 0),
        plain("24 bits, a resolution", true, with([](Header &h) {
                  // Two different numbers, one negative, so that swapped axes or a lost sign would
                  // show when the resolutions are compared.
                  h = sized(5, 2, 24);
                  h.dotsX = 3780;
                  h.dotsY = -7;
              }),
              0),
        plain("24 bits, colours used said", true, withUsed(sized(2, 2, 24), 7), 0),
        plain("32 bits", true, sized(3, 2, 32), 0),
        plain("32 bits, top-down", true, sized(2, -3, 32), 0),
        plain("32 bits, bit fields", true, coded(sized(3, 3, 32), kBitfields, k888, true), 0),
        plain("V4, 8 bits", true, sized(5, 3, 8, kV4HeaderBytes), 256),
        plain("V4, 16 bits 5-6-5", true,
              coded(sized(3, 2, 16, kV4HeaderBytes), kBitfields, k565, false), 0),
        plain("V4, 24 bits", true, sized(2, 2, 24, kV4HeaderBytes), 0),
        plain("V4, 24 bits with masks, unused", true,
              coded(sized(3, 2, 24, kV4HeaderBytes), kRgb, {1, 2, 3, 0xff000000}, false), 0),
        plain("V5, 1 bit", true, sized(10, 2, 1, kV5HeaderBytes), 2),
        plain("V5, 24 bits top-down", true, sized(4, -2, 24, kV5HeaderBytes), 0),
        plain("V5, 32 bits", true, sized(3, 3, 32, kV5HeaderBytes), 0),
        plain("V5, 32 bits bit fields", true,
              coded(sized(2, 2, 32, kV5HeaderBytes), kBitfields, k888, false), 0),
        {"pixels after a gap", true,
         [](std::mt19937 &random) {
             // The palette ends at 14 + 40 + 1024 = 1078 and the pixels start at 1088: a reader
             // that took them straight after the palette would be 10 bytes off.
             return bitmapFile(sized(3, 2, 8), 256, storedRows(3, 2, 8, 256, random), random, 10);
         }},
        {"bytes after the pixels", true,
         [](std::mt19937 &random) {
             return bitmapFile(sized(3, 2, 24), 0, storedRows(3, 2, 24, 1, random) + "tail",
                               random);
         }},
        {"a bitmap Qt wrote", true,
         [](std::mt19937 &) { return picture::encodePictureWithQt(patternImage(13, 7, 5)); }},
        runs("run-length 8 bits, random runs", true, 37, 9, false, 256,
             [](Runs &r, std::mt19937 &random) { r.rows(37, 9, 256, random).bitmapEnd(); }),
        runs("run-length 8 bits, the last line ended", true, 300, 3, false, 20,
             [](Runs &r, std::mt19937 &random) { r.rows(300, 3, 20, random).lineEnd(); }),
        runs("run-length 8 bits, nothing after the last row", true, 5, 2, false, 4,
             [](Runs &r, std::mt19937 &random) { r.rows(5, 2, 4, random); }),
        runs("run-length 8 bits, odd copies", true, 8, 2, false, 9,
             [](Runs &r, std::mt19937 &) {
                 // 3 + 5 indices fill the row of 8, and both copies carry a pad byte. The next row
                 // is an even copy of 4 with no pad, then a repeat of 4.
                 r.copy({1, 2, 3}).copy({4, 5, 6, 7, 8}).lineEnd();
                 r.copy({8, 7, 6, 5}).repeat(4, 3).bitmapEnd();
             }),
        runs("run-length 4 bits, random runs", true, 41, 7, true, 16,
             [](Runs &r, std::mt19937 &random) { r.rows(41, 7, 16, random).bitmapEnd(); }),
        runs("run-length 4 bits, copies of 3 to 6", true, 18, 1, true, 16,
             [](Runs &r, std::mt19937 &) {
                 // The four copies pack into 2, 2, 3 and 3 bytes, so the last two are padded and
                 // the first two are not; together they fill the 18 pixels.
                 r.copy({1, 2, 3}).copy({4, 5, 6, 7}).copy({8, 9, 10, 11, 12});
                 r.copy({13, 14, 15, 0, 1, 2}).bitmapEnd();
             }),
        runs("run-length 4 bits, a palette of 6", true, 9, 2, true, 6,
             [](Runs &r, std::mt19937 &) {
                 // An odd run, ending on the high half of its value. The indices stay at 5 or
                 // below, inside the palette of 6.
                 r.repeat(9, 0x25).lineEnd().copy({5, 4, 3, 2, 1, 0, 1, 2, 3}).bitmapEnd();
             }),
        runs("run-length, a lone escape after the last row", true, 4, 2, false, 8,
             [](Runs &r, std::mt19937 &random) { r.rows(4, 2, 8, random).bytes({0}); }),
        // With pixels no run reaches, which Qt's reader leaves as the memory had
        // them: the others are compared.
        runs("run-length, a jump", true, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) {
                 // The second row stops at x = 2, and the jump goes to x = 5 one row on, where one
                 // pixel finishes the row. Left over are pixels 2 to 5 of the second row and 0 to
                 // 4 of the third.
                 r.repeat(6, 1).lineEnd().repeat(2, 2).jump(3, 1).repeat(1, 3).bitmapEnd();
             }),
        runs("run-length, a line ended early", true, 6, 2, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(4, 1).lineEnd().repeat(6, 2).bitmapEnd(); }),
        runs("run-length, the bitmap ended early", true, 6, 2, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(6, 1).lineEnd().repeat(3, 2).bitmapEnd(); }),
        runs("run-length, nothing but the end", true, 60, 60, false, 2,
             [](Runs &r, std::mt19937 &) { r.bitmapEnd(); }),
        runs("run-length 4 bits, gaps of every kind", true, 23, 5, true, 16,
             [](Runs &r, std::mt19937 &) {
                 // Counting rows from the bottom: row 0 stops after 8 pixels, row 1 is jumped over
                 // whole, and row 2 starts at x = 7, skips two pixels at 12 and stops at 15. Row 3
                 // is full and row 4 is never reached.
                 r.repeat(5, 0x12).copy({3, 4, 5}).lineEnd().jump(7, 1);
                 r.copy({6, 7, 8, 9, 10}).jump(2, 0).repeat(1, 0xf0).lineEnd();
                 r.repeat(23, 0xab).bitmapEnd();
             }),
        runs("run-length 8 bits, random rows and gaps", true, 31, 12, false, 256,
             [](Runs &r, std::mt19937 &random) {
                 // Three full rows, then 9 pixels and a jump to x = 28 two rows on, where a copy
                 // of 3 just reaches the edge at 31. Four more full rows leave the top two of the
                 // 12 untouched.
                 r.rows(31, 3, 256, random).lineEnd().repeat(9, 200).jump(19, 2);
                 r.copy({1, 2, 3}).lineEnd().rows(31, 4, 256, random).bitmapEnd();
             }),

        // Left to Qt's reader.
        plain("OS/2 header of 64 bytes", false, sized(3, 2, 24, 64), 0),
        plain("V3 header of 56 bytes", false, sized(3, 2, 24, 56), 0),
        plain("core header, top-down", false, sized(3, -2, 24, kCoreHeaderBytes), 0),
        plain("two planes", false, with([](Header &h) {
                  h = sized(2, 2, 24);
                  h.planes = 2;
              }),
              0),
        plain("2 bits", false, sized(4, 2, 2), 4),
        plain("8 bits, an index past the palette", false, withUsed(sized(4, 4, 8), 3), 3, 9),
        plain("4 bits, an index past the palette", false, withUsed(sized(5, 2, 4), 2), 2, 16),
        plain("4 bits, a palette of 20", false, withUsed(sized(3, 2, 4), 20), 20, 16),
        plain("1 bit, a palette of 1", false, withUsed(sized(8, 2, 1), 1), 1, 2),
        plain("1 bit, a palette of 3", false, withUsed(sized(8, 2, 1), 3), 3, 2),
        plain("8 bits, a palette of 300", false, withUsed(sized(4, 2, 8), 300), 300),
        plain("16 bits, 4-4-4 bit fields", false,
              coded(sized(3, 2, 16), kBitfields, {0x0f00, 0x00f0, 0x000f, 0}, true), 0),
        plain("16 bits, bit fields crossing", false,
              coded(sized(3, 2, 16), kBitfields, {0x001f, 0x03e0, 0x7c00, 0}, true), 0),
        plain("V4, 16 bits with an alpha bit", false,
              coded(sized(3, 2, 16, kV4HeaderBytes), kBitfields, {0x7c00, 0x03e0, 0x001f, 0x8000},
                    false),
              0),
        plain("V5, 32 bits with an alpha mask", false,
              coded(sized(3, 2, 32, kV5HeaderBytes), kRgb, {0, 0, 0, 0xff000000}, false), 0),
        plain("V5, 32 bits bit fields with alpha", false,
              coded(sized(3, 2, 32, kV5HeaderBytes), kBitfields,
                    {0xff0000, 0xff00, 0xff, 0xff000000}, false),
              0),
        plain("24 bits, bit fields", false, coded(sized(3, 2, 24), kBitfields, k888, true), 0),
        plain("8 bits, bit fields", false, coded(sized(3, 2, 8), kBitfields, k888, true), 256),
        plain("8 bits, run-length 4", false, coded(sized(3, 2, 8), kRle4, {}, false), 256),
        plain("wider than a canvas", false, sized(16385, 1, 24), 0),
        plain("zero height", false, sized(3, 0, 24), 0),
        {"the last row cut", false,
         [](std::mt19937 &random) {
             // Five pixels fill 15 of a row's 16 bytes, so the byte cut off is padding. No pixel
             // is lost, yet the direct reader must leave the file to Qt's.
             return bitmapFile(sized(5, 3, 24), 0, storedRows(5, 3, 24, 1, random), random)
                 .chopped(1);
         }},
        {"the pixel offset inside the palette", false,
         [](std::mt19937 &random) {
             // The headers end at 54 and 16 entries of palette at 118, so an offset of 60 points
             // among the colours.
             return bitmapFile(sized(4, 2, 8), 16, storedRows(4, 2, 8, 16, random), random, 0, 60);
         }},
        {"the pixel offset past the file", false,
         [](std::mt19937 &random) {
             return bitmapFile(sized(4, 2, 24), 0, storedRows(4, 2, 24, 1, random), random, 0,
                               100000);
         }},
        {"the header cut short", false,
         [](std::mt19937 &random) {
             // The headers alone would take 14 + 124 = 138 bytes.
             return bitmapFile(sized(4, 2, 24, kV5HeaderBytes), 0, {}, random).left(100);
         }},
        {"the palette cut short", false,
         [](std::mt19937 &random) {
             // A palette of 256 would end at byte 1078; here it stops midway through an entry.
             return bitmapFile(sized(4, 2, 8), 256, {}, random).left(500);
         }},
        runs("run-length, a jump past the edge", false, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(6, 1).lineEnd().jump(200, 9).bitmapEnd(); }),
        runs("run-length, a jump onto the row's end", false, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(2, 1).jump(4, 1).lineEnd().bitmapEnd(); }),
        runs("run-length, a jump from a full row", false, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(6, 1).jump(0, 1).bitmapEnd(); }),
        runs("run-length, a jump past the last row", false, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(2, 1).jump(1, 3).bitmapEnd(); }),
        runs("run-length 4 bits, a jump past the last row", false, 5, 2, true, 16,
             [](Runs &r, std::mt19937 &) { r.lineEnd().jump(0, 1).bitmapEnd(); }),
        runs("run-length, a jump cut short", false, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(2, 1).bytes({0, 2, 1}); }),
        runs("run-length, stopping after a line's end", false, 6, 3, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(6, 1).lineEnd().repeat(6, 2).lineEnd(); }),
        runs("run-length, stopping mid-row", false, 6, 1, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(5, 1); }),
        runs("run-length, a lone escape mid-row", false, 6, 1, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(5, 1).bytes({0}); }),
        runs("run-length, no line's end between rows", false, 6, 2, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(6, 1).repeat(6, 2).bitmapEnd(); }),
        runs("run-length, a run past the edge", false, 6, 2, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(8, 1).lineEnd().repeat(6, 2).bitmapEnd(); }),
        runs("run-length, a copy past the edge", false, 4, 1, false, 8,
             [](Runs &r, std::mt19937 &) { r.copy({1, 2, 3, 4, 5}).bitmapEnd(); }),
        runs("run-length, more runs after the last row", false, 4, 2, false, 8,
             [](Runs &r, std::mt19937 &) { r.repeat(4, 1).lineEnd().repeat(4, 2).repeat(2, 3); }),
        runs("run-length, an index past the palette", false, 4, 1, false, 3,
             [](Runs &r, std::mt19937 &) { r.repeat(2, 1).repeat(2, 5).bitmapEnd(); }),
        runs("run-length, cut in a run", false, 4, 1, false, 8,
             [](Runs &r, std::mt19937 &) { r.bytes({4}); }),
        runs("run-length, cut in a copy", false, 5, 1, false, 8,
             [](Runs &r, std::mt19937 &) { r.bytes({0, 5, 1, 2}); }),
        {"run-length, top-down", false,
         [](std::mt19937 &random) {
             Header h = sized(4, -2, 8);
             h.compression = kRle8;
             return bitmapFile(h, 256, Runs(false).rows(4, 2, 256, random).bitmapEnd().data(),
                               random);
         }},
        {"a PNG", false, [](std::mt19937 &) {
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             patternImage(3, 2, 1).save(&buffer, "PNG");
             return bytes;
         }},
    };
    return table;
}

class BmpKinds : public ::testing::TestWithParam<Kind>
{
};

// Each kind a few times over, with other random pixels and palettes.
TEST_P(BmpKinds, LoadAsQtsReaderHasThem)
{
    // Fixed seeds, so a failure comes back on the next run, and the trace names the seed.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const QByteArray bytes = GetParam().make(random);
        std::vector<Gap> gaps;
        const auto direct = picture::bmp::decode(bytes, &gaps);
        EXPECT_EQ(direct.has_value(), GetParam().direct);
        const picture::DecodedPicture qt = picture::decodePictureWithQt(bytes);
        const picture::DecodedPicture load = picture::decodePicture(bytes);
        EXPECT_EQ(load.error, qt.error);
        EXPECT_EQ(load.reason, qt.reason);
        // Asserted, because the lines below read through both pictures on the strength of one
        // being there.
        ASSERT_EQ(load.picture.has_value(), qt.picture.has_value());
        if (!direct) {
            // Qt's reader alone, whose pixels no run reached are whatever the
            // memory held: only the size can be compared.
            if (qt.picture) {
                EXPECT_EQ(load.picture->size(), qt.picture->size());
            }
            continue;
        }
        // What the direct reader takes must be readable by Qt's as well, or there would be nothing
        // to measure it by.
        ASSERT_TRUE(qt.picture) << qt.reason.toStdString();
        // In the gaps this image holds the direct reader's own pixels, so the first comparison
        // says nothing about them. The second still does: the load must have the same pixels there
        // as the direct reading.
        const QImage byQt = withGaps(qt.picture->image(), *direct, gaps);
        EXPECT_TRUE(samePixels(*direct, byQt));
        EXPECT_TRUE(samePixels(load.picture->image(), byQt));
        EXPECT_EQ(load.picture->image().dotsPerMeterX(), byQt.dotsPerMeterX());
        EXPECT_EQ(load.picture->image().dotsPerMeterY(), byQt.dotsPerMeterY());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BmpKinds, ::testing::ValuesIn(kinds()), [](const auto &info) {
    std::string name;
    // googletest takes letters, digits and underscores in a name: "24 bits, one pixel" becomes
    // 24_bits__one_pixel. Names must therefore still differ once their punctuation is gone. The
    // uchar keeps a negative char away from isalnum.
    for (const char c : std::string(info.param.name))
        name += std::isalnum(uchar(c)) ? c : '_';
    return name;
});

// A palette whose every entry differs from the others, entry 0 most of all.
QRgb gapColour(int index)
{
    // For the indices up to 15 the parts stay within a byte: red ends at 135, green at 143 and
    // blue at 180. Red rises by 9 each time, so no two entries agree.
    return index == 0 ? qRgb(0xf0, 0x0f, 0x5a) : qRgb(index * 9, 0x80 + index, 0xff - index * 5);
}

// A run-length bitmap of those runs, with the 16 entries of gapColour().
QByteArray gapBitmap(bool nibbles, int width, int height, const Runs &runs)
{
    // The seed does not matter: all the generator fills here is the palette, and the loop below
    // overwrites that.
    std::mt19937 random(7);
    Header h = sized(width, height, nibbles ? 4 : 8);
    h.compression = nibbles ? kRle4 : kRle8;
    h.used = 16;
    QByteArray file = bitmapFile(h, 16, runs.data(), random);
    // The mask drops the opaque alpha that qRgb() sets, leaving blue, green, red and a 0 in each
    // entry.
    for (int i = 0; i < 16; ++i)
        putLittleEndian32(file, int(kInfoHeadersEnd) + 4 * i, qint32(gapColour(i) & 0xffffff));
    return file;
}

struct GapCase
{
    const char *name;
    bool nibbles;
    // Each string in `rows` must be this long, and the number of strings is the bitmap's height.
    int width;
    // The rows from the top: a hex digit is the palette index a run gives the
    // pixel, '.' a pixel no run reaches.
    std::vector<std::string> rows;
    // Writes the runs in file order, from the bottom row up, the reverse of how `rows` is read.
    std::function<void(Runs &)> build;
};

void PrintTo(const GapCase &c, std::ostream *out)
{
    *out << c.name;
}

QByteArray gapFile(const GapCase &c)
{
    Runs runs(c.nibbles);
    c.build(runs);
    return gapBitmap(c.nibbles, c.width, int(c.rows.size()), runs);
}

// The pixels the rows say, with '.' as palette entry 0.
QImage expectedImage(const GapCase &c)
{
    QImage image(c.width, int(c.rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < c.width; ++x) {
            const char cell = c.rows[std::size_t(y)].at(std::size_t(x));
            // A digit stands for itself and 'a' to 'f' for 10 to 15, so 'c' is 12. A '.' and a
            // painted '0' get the same colour; the list of gaps is what tells them apart.
            const int index = cell == '.' ? 0 : cell <= '9' ? cell - '0' : cell - 'a' + 10;
            image.setPixel(x, y, gapColour(index));
        }
    return image;
}

// The '.' of the rows as the stretches of each row, top row first.
std::vector<Gap> expectedGaps(const GapCase &c)
{
    std::vector<Gap> gaps;
    for (int y = 0; y < int(c.rows.size()); ++y) {
        const std::string &row = c.rows[std::size_t(y)];
        for (int x = 0; x < c.width; ++x) {
            if (row[std::size_t(x)] != '.')
                continue;
            // Runs on to the first pixel that is not a '.', or to the row's end: "1..222" gives
            // the stretch from 1 up to, not including, 3.
            int to = x;
            while (to < c.width && row[std::size_t(to)] == '.')
                ++to;
            gaps.push_back({y, x, to});
            // The loop's own step then passes over the pixel at `to`, which is known not to be a
            // '.'.
            x = to;
        }
    }
    return gaps;
}

class RunLengthGaps : public ::testing::TestWithParam<GapCase>
{
};

// Gaps are told as they are met, from the bottom row up: sorted from the top,
// they are the rows' stretches of '.' (no case here leaves two stretches side
// by side in a row).
std::vector<Gap> fromTheTop(std::vector<Gap> gaps)
{
    std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) {
        return a.y != b.y ? a.y < b.y : a.from < b.from;
    });
    return gaps;
}

TEST_P(RunLengthGaps, LeaveEveryPixelNoRunReachesAsPaletteEntryZero)
{
    const QByteArray file = gapFile(GetParam());
    std::vector<Gap> gaps;
    const auto direct = picture::bmp::decode(file, &gaps);
    ASSERT_TRUE(direct);
    EXPECT_TRUE(samePixels(*direct, expectedImage(GetParam())));
    EXPECT_EQ(fromTheTop(gaps), expectedGaps(GetParam()));
    // The load takes them directly too.
    const auto load = picture::Picture::fromData(file);
    ASSERT_TRUE(load);
    EXPECT_TRUE(samePixels(load->image(), expectedImage(GetParam())));
}

// Memory of the sizes a bitmap's pixels take, filled and let go, so that a
// reader that leaves pixels as the memory had them gets these bytes back.
void dirtyFreedMemory(char value)
{
    // All blocks are alive together until the function returns, so each size gets memory of its
    // own before the lot is let go. Whether it is handed out again is up to the allocator.
    std::vector<QByteArray> blocks;
    for (int size = 16; size <= 8192; size += 16)
        blocks.emplace_back(size, value);
}

TEST_P(RunLengthGaps, DecodeTheSameOnEveryReading)
{
    const QByteArray file = gapFile(GetParam());
    const QImage expected = expectedImage(GetParam());
    // Several fillings, since pixels left unset might match the expected colours by chance under
    // one of them.
    for (const char value : {char(0xa5), char(0x00), char(0xff), char(0x03)}) {
        SCOPED_TRACE(int(uchar(value)));
        dirtyFreedMemory(value);
        const auto direct = picture::bmp::decode(file);
        ASSERT_TRUE(direct);
        EXPECT_TRUE(samePixels(*direct, expected));
        // Filled again, because the reading above may have taken and rewritten the memory freed
        // before.
        dirtyFreedMemory(value);
        const auto load = picture::Picture::fromData(file);
        ASSERT_TRUE(load);
        EXPECT_TRUE(samePixels(load->image(), expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunLengthGaps,
    ::testing::Values(
        GapCase{"Rle8Full", false, 5, {"77777", "12045", "33a00"},
                [](Runs &r) {
                    // The bottom row "33a00" comes first. Its zeros are painted by a run, as is
                    // the 0 in the copy, so no gap may be told for them.
                    r.repeat(2, 3).repeat(1, 10).repeat(2, 0).lineEnd();
                    r.copy({1, 2, 0, 4, 5}).lineEnd().repeat(5, 7).bitmapEnd();
                }},
        GapCase{"Rle8LineEndMidRow", false, 5, {"7777.", "12...", "3...."},
                [](Runs &r) {
                    r.repeat(1, 3).lineEnd().repeat(1, 1).repeat(1, 2).lineEnd();
                    r.repeat(4, 7).lineEnd();
                }},
        GapCase{"Rle8LineEndAtRowStart", false, 4, {"9999", "....", "0000"},
                [](Runs &r) { r.repeat(4, 0).lineEnd().lineEnd().repeat(4, 9); }},
        GapCase{"Rle8JumpWithinRow", false, 6, {"555555", "1..222"},
                [](Runs &r) {
                    // After one pixel the jump of 2 lands on x = 3, and the copy of 3 ends exactly
                    // at the edge.
                    r.repeat(1, 1).jump(2, 0).copy({2, 2, 2}).lineEnd().repeat(6, 5).bitmapEnd();
                }},
        GapCase{"Rle8JumpUpRows", false, 5, {"...33", ".....", "11..."},
                [](Runs &r) { r.repeat(2, 1).jump(1, 2).repeat(2, 3).bitmapEnd(); }},
        GapCase{"Rle8JumpToTheLastPixel", false, 4, {"...f", "....", "...."},
                [](Runs &r) { r.jump(3, 2).repeat(1, 15).bitmapEnd(); }},
        GapCase{"Rle8BitmapEndEarly", false, 4, {"....", "....", "6...", "4444"},
                [](Runs &r) { r.repeat(4, 4).lineEnd().repeat(1, 6).bitmapEnd(); }},
        GapCase{"Rle8NothingButTheEnd", false, 3, {"...", "..."},
                [](Runs &r) { r.bitmapEnd(); }},
        GapCase{"Rle4Full", true, 7, {"fedcba9", "1212120"},
                [](Runs &r) {
                    // A run of one pixel uses the high half alone: 0x03 paints a 0, and the 3 must
                    // not appear.
                    r.repeat(6, 0x12).repeat(1, 0x03).lineEnd();
                    r.copy({15, 14, 13, 12, 11, 10, 9}).bitmapEnd();
                }},
        GapCase{"Rle4LineEndMidRow", true, 7, {"3434...", "567...."},
                [](Runs &r) { r.copy({5, 6, 7}).lineEnd().repeat(4, 0x34).lineEnd(); }},
        GapCase{"Rle4JumpWithinAndUp", true, 6, {"....9a", "......", "e..f.."},
                [](Runs &r) {
                    // The second jump moves no pixels across: from x = 4 it goes two rows up to x
                    // = 4 again, leaving the row between empty.
                    r.repeat(1, 0xe0).jump(2, 0).repeat(1, 0xf0).jump(0, 2).repeat(2, 0x9a);
                    r.bitmapEnd();
                }},
        GapCase{"Rle4BitmapEndEarly", true, 5, {".....", "b....", "12345"},
                [](Runs &r) { r.copy({1, 2, 3, 4, 5}).lineEnd().repeat(1, 0xbc).bitmapEnd(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// An RGB image of random pixels, the unused alpha byte random too.
QImage randomImage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = QRgb(random());
    }
    return image;
}

// The widths whose rows are padded by 3, 2, 1 and no bytes, and tall ones.
TEST(BmpWriter, WritesQtsBytes)
{
    // At three bytes a pixel, a width of 1 takes 3 bytes and 1 of padding, a width of 3 takes 9
    // and 3, and a width of 4 takes 12 and none.
    const std::vector<QSize> sizes = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 3},  {1, 300},
                                      {2, 257}, {3, 128}, {4, 99}, {275, 348}, {17, 2}};
    unsigned seed = 0;
    for (const QSize size : sizes) {
        for (const int dots : {0, 3937, 2835, -12, 1}) {
            SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height() << " at "
                                              << dots);
            QImage image = randomImage(size.width(), size.height(), ++seed);
            // 0 states none: the image keeps the resolution it was made with.
            image.setDotsPerMeterX(dots);
            // One more than across, so that a writer that mixed up the two would be caught.
            image.setDotsPerMeterY(dots == 0 ? 0 : dots + 1);
            const QByteArray qt = picture::encodePictureWithQt(image);
            // Two empty results would compare as equal, so Qt's must be seen to hold something
            // first.
            ASSERT_FALSE(qt.isEmpty());
            EXPECT_EQ(picture::bmp::encode(image), qt);
            EXPECT_EQ(picture::encodePicture(image), qt);
        }
    }
}

TEST(BmpWriter, TakesOtherFormatsAsQtDoesAfterConverting)
{
    for (const QImage::Format format :
         {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888,
          QImage::Format_Indexed8, QImage::Format_Mono}) {
        SCOPED_TRACE(int(format));
        // The format's number doubles as the seed, giving each format other pixels.
        const QImage image = randomImage(7, 5, unsigned(format)).convertToFormat(format);
        // Only 32-bit RGB is written directly.
        EXPECT_TRUE(picture::bmp::encode(image).isEmpty());
        EXPECT_EQ(picture::encodePicture(image), picture::encodePictureWithQt(image));
    }
    // A null image is turned down by both: encodePicture() too gives back nothing.
    EXPECT_TRUE(picture::bmp::encode(QImage()).isEmpty());
    EXPECT_TRUE(picture::encodePicture(QImage()).isEmpty());
}

} // namespace
