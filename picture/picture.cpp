#include "picture/picture.h"

#include "picture/bmpcodec.h"
#include "picture/bmpheader.h"

#include "common/safefiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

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
    return bmp::le32(h.data() + at);
}

std::uint16_t le16(const Header &h, std::size_t at)
{
    return bmp::le16(h.data() + at);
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
    const std::int64_t needed =
        std::int64_t(offset) + bmp::rowBytes(width, bpp) * std::llabs(height);
    return needed <= b.size();
}

std::uint32_t be32(const char *at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(at);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8
           | std::uint32_t(b[3]);
}

std::uint16_t be16(const char *at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(at);
    return std::uint16_t(b[0] << 8 | b[1]);
}

// Which resolutions a picture file states of its own, as Qt's decoders take them
// (a value of 0 states none).
struct Stated
{
    bool across = false;
    bool down = false;
};

Stated bmpResolution(const QByteArray &b)
{
    if (b.size() < qsizetype(bmp::kYPelsPerMeter + 4))
        return {};
    Header h{};
    std::memcpy(h.data(), b.constData(), h.size());
    if (le32(h, bmp::kHeaderSize) < bmp::kInfoHeaderBytes)
        return {}; // the core header has no resolution
    const auto at = [&b](std::size_t offset) {
        std::uint32_t value = 0;
        std::memcpy(&value, b.constData() + offset, 4);
        return qFromLittleEndian(value);
    };
    return {at(bmp::kXPelsPerMeter) != 0, at(bmp::kYPelsPerMeter) != 0};
}

// The pHYs chunk, before the image data, in pixels a metre (unit 1).
Stated pngResolution(const QByteArray &b)
{
    for (qsizetype at = 8; at + 8 <= b.size();) {
        const std::uint32_t length = be32(b.constData() + at);
        const QByteArrayView type(b.constData() + at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "pHYs" && length == 9 && at + 8 + 9 <= b.size()) {
            const char *data = b.constData() + at + 8;
            if (data[8] != 1)
                return {};
            return {be32(data) != 0, be32(data + 4) != 0};
        }
        if (length > std::uint32_t(b.size()))
            break;
        at += 12 + qsizetype(length);
    }
    return {};
}

// The JFIF segment's density, in dots an inch (unit 1) or a centimetre (2).
Stated jpegResolution(const QByteArray &b)
{
    for (qsizetype at = 2; at + 4 <= b.size();) {
        if (uchar(b[at]) != 0xff)
            break;
        const uchar marker = uchar(b[at + 1]);
        if (marker == 0xda || marker == 0xd9) // the image data, or its end
            break;
        const qsizetype length = be16(b.constData() + at + 2);
        const char *data = b.constData() + at + 4;
        if (marker == 0xe0 && length >= 14 && at + 2 + length <= b.size()
            && QByteArrayView(data, 5) == QByteArrayView("JFIF\0", 5)) {
            const uchar unit = uchar(data[7]);
            if (unit != 1 && unit != 2)
                return {};
            return {be16(data + 8) != 0, be16(data + 10) != 0};
        }
        at += 2 + length;
    }
    return {};
}

Stated statedResolution(const QByteArray &b)
{
    if (b.startsWith("BM"))
        return bmpResolution(b);
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return pngResolution(b);
    if (b.startsWith("\xff\xd8"))
        return jpegResolution(b);
    return {};
}

// A picture that states no resolution gets kDotsPerMeter rather than the
// screen's, so that it is saved the same wherever it was read. Only the
// resolution Qt gave on its own is replaced: where there is no screen it is
// kDotsPerMeter already, and nothing changes.
void settleResolution(QImage &image, const QByteArray &bytes)
{
    const Stated stated = statedResolution(bytes);
    const QImage fresh(1, 1, QImage::Format_RGB32);
    if (!stated.across && image.dotsPerMeterX() == fresh.dotsPerMeterX())
        image.setDotsPerMeterX(kDotsPerMeter);
    if (!stated.down && image.dotsPerMeterY() == fresh.dotsPerMeterY())
        image.setDotsPerMeterY(kDotsPerMeter);
}

// Pictures are held, and saved, as 32-bit RGB: Qt writes 24-bit rows for any
// 32-bit image, where a palette image would come out as 8-bit.
QImage asRgb32(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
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
    // The bitmaps skins are made of are read directly; every other file, and
    // every failure, is Qt's reader's.
    if (auto image = bmp::decode(bytes); image && hasAllRows(bytes)) {
        settleResolution(*image, bytes);
        return {Picture(*image), DecodedPicture::Error::None, {}};
    }
    return decodePictureWithQt(bytes);
}

DecodedPicture decodePictureWithQt(const QByteArray &bytes)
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
    settleResolution(image, bytes);
    return {Picture(image), Error::None, {}};
}

Picture::Picture(const QImage &image)
    : mImage(asRgb32(image))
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
    const QImage rgb = asRgb32(image);
    const QByteArray bytes = bmp::encode(rgb);
    return bytes.isEmpty() ? encodePictureWithQt(rgb) : bytes;
}

QByteArray encodePictureWithQt(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgb = asRgb32(image);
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
    QString reason;
    return !bytes.isEmpty() && common::writeFileDurably(path, bytes, reason);
}

} // namespace picture
