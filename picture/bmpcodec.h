#pragma once

#include "picture/picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>

// A reader and a writer of their own for the bitmaps skins are made of, which
// give what Qt's BMP reader and writer give, pixel for pixel and byte for byte,
// at a fraction of the work. Everything else stays with Qt's.
namespace picture::bmp {

// The bitmap as a 32-bit RGB image with the resolution its header states, as
// Qt's reader gives it once converted; nothing for a file this reader does not
// take, which is then Qt's to read, to fail on or to hand back part of.
//
// It takes a file only where it gives exactly what Qt's reader does: the info,
// V4, V5 and old core headers; 24- and 32-bit pixels, 16-bit 5-5-5 and (with bit
// fields) 5-6-5, and palettes of 1, 4 and 8 bits, from the bottom up or the top
// down; run-length 8- and 4-bit bitmaps from the bottom up whose runs fill every
// row to its end. It leaves to Qt any file that is short of its rows, holds an
// index past its palette, jumps or ends a run-length row early, has other masks
// or an alpha mask, sides past 16384 or more pixels than a picture may have
// (kAllocationLimitMiB), and every other header, depth or compression.
std::optional<QImage> decode(QByteArrayView bytes);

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
