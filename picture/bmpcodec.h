#pragma once

#include "picture/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>
#include <vector>

// A reader and a writer of their own for the bitmaps skins are made of, which
// give what Qt's BMP reader and writer give, pixel for pixel and byte for byte,
// at a fraction of the work; only the pixels Qt's reader leaves unset are set
// here. Everything else stays with Qt's.
namespace picture::bmp {

// Pixels of a run-length bitmap that no run reaches: in the image's row `y`,
// those from `from` up to `to`.
struct Gap
{
    int y = 0;
    int from = 0;
    int to = 0;
    bool operator==(const Gap &) const = default;
};

// The bitmap as a 32-bit RGB image with the resolution its header states, as
// Qt's reader gives it once converted; nothing for a file this reader does not
// take, which is then Qt's to read, to fail on or to hand back part of.
//
// It takes a file only where it gives what Qt's reader does: the info, V4, V5
// and old core headers; 24- and 32-bit pixels, 16-bit 5-5-5 and (with bit
// fields) 5-6-5, and palettes of 1, 4 and 8 bits, from the bottom up or the top
// down; run-length 8- and 4-bit bitmaps from the bottom up. It leaves to Qt any
// file that is short of its rows, holds an index past its palette, has other
// masks or an alpha mask, sides past 16384 or more pixels than a picture may
// have (kAllocationLimitMiB), and every other header, depth or compression; of
// run-length data, a run past its row's end, a jump past the last column or
// row, runs after the last row, and data that stops before the last pixel
// without the bitmap's end.
//
// The pixels that no run reaches (a line's or the bitmap's end before the row
// or the rows are full, a jump) are palette index 0 here, the same on every
// reading; Qt's reader leaves them as its memory had them. Where `gaps` is
// given it receives them, and Qt's reader gives the same pixels everywhere
// else.
std::optional<QImage> decode(QByteArrayView bytes, std::vector<Gap> *gaps = nullptr);

// A 32-bit RGB image as the bytes of the 24-bit uncompressed BMP that Qt's
// writer makes of it; empty for any other format, an empty image, or one too
// large for a BMP file.
QByteArray encode(const QImage &image);

} // namespace picture

namespace picture {

// decodePicture() and encodePicture() with Qt's reader and writer alone, as
// they treat whatever the direct ones above leave: the tests and the fuzz target
// hold the two to the same results.
DecodedPicture decodePictureWithQt(const QByteArray &bytes);
QByteArray encodePictureWithQt(const QImage &image);

} // namespace picture
