// Any bytes as a bitmap file, read by the direct reader and by Qt's: where the
// direct one takes the file, both give the same picture (pixels, size,
// resolution) and the same outcome as a load, and the direct writer writes the
// bytes Qt's writer does. A file the direct reader leaves is Qt's alone. Qt's
// reader leaves pixels that no run reaches as the memory had them, so those the
// direct reader names as such are left out of the comparison.

#include "picture/bmpcodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Every byte of every pixel: QImage's own comparison leaves out the unused
// alpha byte of 32-bit RGB.
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.format() != b.format() || a.size() != b.size())
        return false;
    const auto rowBytes = std::size_t(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

bool samePicture(const QImage &a, const QImage &b)
{
    return samePixels(a, b) && a.dotsPerMeterX() == b.dotsPerMeterX()
           && a.dotsPerMeterY() == b.dotsPerMeterY();
}

// Qt's image with the pixels of the gaps taken from the direct reader's.
QImage withGapsOf(const QImage &qt, const QImage &direct, const std::vector<picture::bmp::Gap> &gaps)
{
    QImage image = qt;
    for (const picture::bmp::Gap &gap : gaps) {
        if (gap.y < 0 || gap.y >= image.height() || gap.from < 0 || gap.from >= gap.to
            || gap.to > image.width() || image.format() != QImage::Format_RGB32
            || direct.size() != image.size())
            std::abort(); // a gap outside the picture
        std::memcpy(image.scanLine(gap.y) + std::size_t(gap.from) * 4,
                    direct.constScanLine(gap.y) + std::size_t(gap.from) * 4,
                    std::size_t(gap.to - gap.from) * 4);
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<picture::bmp::Gap> gaps;
    const auto direct = picture::bmp::decode(bytes, &gaps);
    if (!direct)
        return 0;
    const auto unasked = picture::bmp::decode(bytes);
    if (!unasked || !samePixels(*unasked, *direct))
        std::abort(); // asking for the gaps changes the picture
    const picture::DecodedPicture qt = picture::decodePictureWithQt(bytes);
    if (!qt.picture)
        std::abort(); // taken directly, refused by Qt
    const QImage image = withGapsOf(qt.picture->image(), *direct, gaps);
    // The direct reader's image as it comes, before the load settles its
    // resolution, against Qt's reader's as the load would have it.
    if (!samePixels(*direct, image))
        std::abort();
    const picture::DecodedPicture load = picture::decodePicture(bytes);
    if (!load.picture || load.error != qt.error || load.reason != qt.reason
        || !samePicture(load.picture->image(), image))
        std::abort();
    if (picture::bmp::encode(image) != picture::encodePictureWithQt(image))
        std::abort();
    return 0;
}
