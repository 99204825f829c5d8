#include "picture/picture.h"

#include "picture/bmpheader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace picture {

namespace {

// The fixed part of a bitmap's headers, zero-filled where the file is shorter.
using Header = std::array<unsigned char, bmp::kCheckedBytes>;

std::uint32_t le32(const Header &h, std::size_t at)
{
    return std::uint32_t(h[at]) | std::uint32_t(h[at + 1]) << 8 | std::uint32_t(h[at + 2]) << 16
           | std::uint32_t(h[at + 3]) << 24;
}

std::uint16_t le16(const Header &h, std::size_t at)
{
    return std::uint16_t(h[at] | h[at + 1] << 8);
}

// Qt's BMP decoder hands back a partly filled image when the pixel data stops
// short. For uncompressed bitmaps, check that all the rows the header promises
// are there; compressed and other formats are left to the decoder.
bool hasAllRows(const QByteArray &b)
{
    if (b.size() < qsizetype(bmp::kCoreHeadersEnd) || !b.startsWith("BM"))
        return true;
    Header h{};
    std::memcpy(h.data(), b.constData(), std::min<std::size_t>(h.size(), std::size_t(b.size())));
    const std::uint32_t offset = le32(h, bmp::kPixelOffset);
    const std::uint32_t headerSize = le32(h, bmp::kHeaderSize);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bpp = 0;
    std::uint32_t compression = 0;
    if (headerSize == bmp::kCoreHeaderBytes) {
        width = le16(h, bmp::kCoreWidth);
        height = le16(h, bmp::kCoreHeight);
        bpp = le16(h, bmp::kCoreBitsPerPixel);
    } else if (headerSize >= bmp::kInfoHeaderBytes && b.size() >= qsizetype(bmp::kCheckedBytes)) {
        width = std::int32_t(le32(h, bmp::kWidth));
        height = std::int32_t(le32(h, bmp::kHeight));
        bpp = le16(h, bmp::kBitsPerPixel);
        compression = le32(h, bmp::kCompression);
    } else {
        return true;
    }
    if (compression != bmp::kRgb && compression != bmp::kBitfields
        && compression != bmp::kAlphaBitfields)
        return true;
    if (width <= 0 || bpp == 0 || bpp > 32)
        return true; // the decoder refuses these itself
    const std::int64_t rowBytes = (width * bpp + 31) / 32 * 4;
    const std::int64_t needed = std::int64_t(offset) + rowBytes * std::llabs(height);
    return needed <= b.size();
}

} // namespace

void findPictureFormats()
{
    QImageReader::supportedImageFormats();
    QImageWriter::supportedImageFormats();
}

std::optional<Picture> Picture::fromData(const QByteArray &bytes)
{
    return decodePicture(bytes).picture;
}

DecodedPicture decodePicture(const QByteArray &bytes)
{
    using Error = DecodedPicture::Error;
    if (bytes.isEmpty())
        return {std::nullopt, Error::Empty, QStringLiteral("the file is empty")};
    QByteArray copy = bytes; // shares the data; QBuffer wants a non-const array
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {std::nullopt, Error::Damaged, buffer.errorString()};
    QImageReader reader(&buffer);
    // A compressed bitmap of a few bytes can stand for gigabytes of pixels; the
    // reader refuses any whose 32-bit pixels would pass the limit.
    reader.setAllocationLimit(kAllocationLimitMiB);
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            return {std::nullopt, Error::NotAPicture,
                    QStringLiteral("not a bitmap nor any other known picture format")};
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
            return {std::nullopt, Error::TooLarge,
                    QStringLiteral("too large: %1\u00d7%2 pixels, over the limit of %3 MiB")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(kAllocationLimitMiB)};
        return {std::nullopt, Error::Damaged,
                QStringLiteral("damaged: %1").arg(reader.errorString())};
    }
    if (!hasAllRows(bytes))
        return {std::nullopt, Error::Truncated,
                QStringLiteral("truncated: its pixel rows stop short of what its header says")};
    return {Picture(image), Error::None, {}};
}

Picture::Picture(const QImage &image)
    : mImage(image.format() == QImage::Format_RGB32 ? image
                                                    : image.convertToFormat(QImage::Format_RGB32))
{
}

std::optional<Picture> Picture::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromData(file.readAll());
}

QByteArray encodePicture(const QImage &image)
{
    if (image.isNull())
        return {};
    // Qt writes 24-bit rows for any 32-bit image; palette images would come out
    // as 8-bit, so convert those first.
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(rgb))
        return {};
    return bytes;
}

bool savePicture(const QImage &image, const QString &path)
{
    const QByteArray bytes = encodePicture(image);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace picture
