// Run with a screen (the offscreen platform's, 96 dots an inch), where Qt gives
// every new image the screen's resolution: what the converter saves must not
// depend on it, so that the window writes the command line's bytes.

#include "picture/bmpcodec.h"
#include "picture/bmpheader.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

using picture::kDotsPerMeter;

// The pattern picture in that format, stating that resolution.
QByteArray encoded(const char *format, int across, int down)
{
    QImage image = patternImage(6, 4, 3);
    image.setDotsPerMeterX(across);
    image.setDotsPerMeterY(down);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

QByteArray bmpStating(qint32 across, qint32 down)
{
    QByteArray bytes = encoded("bmp", 1000, 1000);
    putLittleEndian32(bytes, int(picture::bmp::kXPelsPerMeter), across);
    putLittleEndian32(bytes, int(picture::bmp::kYPelsPerMeter), down);
    return bytes;
}

// The PNG without its pHYs chunk: it states no resolution.
QByteArray pngWithoutResolution()
{
    QByteArray bytes = encoded("png", 2000, 2000);
    const qsizetype at = bytes.indexOf("pHYs") - 4;
    EXPECT_GT(at, 0);
    return bytes.remove(at, 4 + 4 + 9 + 4);
}

// The JPEG with its JFIF density unit replaced: 0 gives only the aspect ratio.
QByteArray jpegWithUnit(char unit)
{
    QByteArray bytes = encoded("jpeg", 3779, 3779);
    const qsizetype jfif = bytes.indexOf(QByteArrayView("JFIF\0", 5));
    EXPECT_GT(jfif, 0);
    if (jfif > 0)
        bytes[jfif + 7] = unit;
    return bytes;
}

std::pair<int, int> resolutionOf(const QImage &image)
{
    return {image.dotsPerMeterX(), image.dotsPerMeterY()};
}

TEST(PictureResolution, TheScreenGivesNewImagesAnotherResolution)
{
    // Otherwise the tests below could not tell the two apart.
    EXPECT_NE(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX(), kDotsPerMeter);
}

// A file's own resolution stays; where it states none, the picture gets
// kDotsPerMeter, not the screen's.
TEST(PictureResolution, IsTheFilesOwnOrTheFixedOne)
{
    const int screen = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::pair<int, int> resolution;
    };
    std::vector<Case> cases = {
        {"bitmap stating none", bmpStating(0, 0), {kDotsPerMeter, kDotsPerMeter}},
        {"bitmap stating the screen's", bmpStating(screen, screen), {screen, screen}},
        {"bitmap stating one across only", bmpStating(1234, 0), {1234, kDotsPerMeter}},
        {"bitmap stating one down only", bmpStating(0, 4321), {kDotsPerMeter, 4321}},
        {"PNG stating one", encoded("png", 2000, 2100), {2000, 2100}},
        {"PNG stating the screen's", encoded("png", screen, screen), {screen, screen}},
        {"PNG stating none", pngWithoutResolution(), {kDotsPerMeter, kDotsPerMeter}},
        {"GIF, which has no resolution",
         QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"),
         {kDotsPerMeter, kDotsPerMeter}},
    };
    // Where Qt reads JPEG at all (a build of Qt without its plugins does not).
    if (QImageWriter::supportedImageFormats().contains("jpeg")) {
        cases.push_back({"JPEG stating 96 dots an inch", jpegWithUnit(1), {3779, 3779}});
        cases.push_back(
            {"JPEG stating an aspect ratio only", jpegWithUnit(0), {kDotsPerMeter, kDotsPerMeter}});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = picture::decodePicture(c.bytes);
        ASSERT_TRUE(decoded.picture) << decoded.reason.toStdString();
        EXPECT_EQ(resolutionOf(decoded.picture->image()), c.resolution);
        // The bitmaps are read directly; Qt's reader settles on the same.
        const auto byQt = picture::decodePictureWithQt(c.bytes);
        ASSERT_TRUE(byQt.picture);
        EXPECT_EQ(resolutionOf(byQt.picture->image()), c.resolution);
    }
}

// A canvas's own background, at the start and where it grows, has the fixed
// resolution; a picture assigned to it keeps the file's until the canvas is
// resized, which makes a new background.
TEST(PictureResolution, OfACanvasIsFixedUntilAPictureIsAssigned)
{
    picture::Canvas canvas({4, 3}, Qt::red);
    EXPECT_EQ(resolutionOf(canvas.image()), std::make_pair(kDotsPerMeter, kDotsPerMeter));
    ASSERT_TRUE(canvas.setWidth(9));
    EXPECT_EQ(resolutionOf(canvas.image()), std::make_pair(kDotsPerMeter, kDotsPerMeter));

    const auto stating = picture::Picture::fromData(bmpStating(2500, 2600));
    ASSERT_TRUE(stating);
    ASSERT_TRUE(canvas.setPicture(*stating));
    EXPECT_EQ(resolutionOf(canvas.image()), std::make_pair(2500, 2600));
    ASSERT_TRUE(canvas.setHeight(4)); // the picture's own height: nothing changes
    EXPECT_EQ(resolutionOf(canvas.image()), std::make_pair(2500, 2600));
    ASSERT_TRUE(canvas.setHeight(5));
    EXPECT_EQ(resolutionOf(canvas.image()), std::make_pair(kDotsPerMeter, kDotsPerMeter));

    // And the bitmap saved says so in its header.
    const QByteArray saved = picture::encodePicture(canvas.image());
    ASSERT_GE(saved.size(), qsizetype(picture::bmp::kInfoHeadersEnd));
    EXPECT_EQ(qFromLittleEndian<qint32>(saved.constData() + picture::bmp::kXPelsPerMeter),
              kDotsPerMeter);
    EXPECT_EQ(qFromLittleEndian<qint32>(saved.constData() + picture::bmp::kYPelsPerMeter),
              kDotsPerMeter);
}

} // namespace
