/*
 * Exercises loading a picture from bytes or a file, and saving one as a BMP, against generated
 * pattern images whose pixels can be computed again for comparison. Broken inputs start from a
 * valid BMP encoded in memory, which is then cut short or has header fields overwritten; one table
 * feeds each of them to both ways of loading. Save tests work in a temporary folder of their own
 * and check what is left on disk after a failure as well as the returned result.
 */
#include "picture/bmpheader.h"
#include "picture/picture.h"
#include "support/filesystemcalls.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using picture::Picture;

namespace {

QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Overwrites four bytes in place, lowest first, as BMP headers store them. The cast to unsigned
// keeps the shifts well defined for negative values: -16 becomes 0xFFFFFFF0 and is written as F0
// FF FF FF. All four bytes must already exist in the array.
void putLe32(QByteArray &b, std::size_t at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        b[qsizetype(at) + i] = char((quint32(value) >> (8 * i)) & 0xff);
}

TEST(PictureLoad, ReadsBmpPixelsExactly)
{
    QTemporaryDir dir;
    writePatternBmp(dir.path() + "/main.bmp", 40, 30, 7);
    const auto loaded = Picture::load(dir.path() + "/main.bmp");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), QSize(40, 30));
    EXPECT_EQ(loaded->image().pixel(39, 29), patternPixel(39, 29, 7));
    EXPECT_EQ(loaded->image().pixel(5, 0), patternPixel(5, 0, 7));
}

TEST(PictureLoad, DecoderFollowsContentNotName)
{
    QTemporaryDir dir;
    // The explicit format overrides the suffix, so the file holds PNG data under a .bmp name.
    ASSERT_TRUE(patternImage(8, 4, 1).save(dir.path() + "/main.bmp", "PNG"));
    const auto loaded = Picture::load(dir.path() + "/main.bmp");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), QSize(8, 4));
}

struct BrokenCase
{
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It is called
    // twice per case, giving each way of loading its own fresh bytes.
    QByteArray (*make)();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const BrokenCase &c, std::ostream *out)
{
    *out << c.name;
}

class PictureLoadFails : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(PictureLoadFails, AsFailedLoad)
{
    EXPECT_EQ(Picture::fromData(GetParam().make()), std::nullopt);
    QTemporaryDir dir;
    writeFile(dir.path() + "/x.bmp", GetParam().make());
    EXPECT_EQ(Picture::load(dir.path() + "/x.bmp"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureLoadFails,
    ::testing::Values(
        BrokenCase{"Empty", [] { return QByteArray(); }},
        BrokenCase{"NotAPicture", [] { return QByteArray("R2,main.bmp\r\nW0,1,1\r\n"); }},
        BrokenCase{"TruncatedPixels",
                   [] { return bmpBytes(patternImage(64, 64, 3)).chopped(500); }},
        BrokenCase{"LastRowCut", [] { return bmpBytes(patternImage(16, 16, 3)).chopped(1); }},
        BrokenCase{"HeaderOnly",
                   [] {
                       return bmpBytes(patternImage(16, 16, 3)).left(picture::bmp::kInfoHeadersEnd);
                   }},
        BrokenCase{"TopDownLastRowCut",
                   [] {
                       // A negative height: the same rows, stored from the top down.
                       QByteArray b = bmpBytes(patternImage(16, 16, 3));
                       putLe32(b, picture::bmp::kHeight, -16);
                       return b.chopped(1);
                   }},
        BrokenCase{"WrongMagic",
                   [] {
                       QByteArray b = bmpBytes(patternImage(4, 4, 3));
                       b[0] = 'X';
                       return b;
                   }},
        BrokenCase{"AbsurdDimensions",
                   [] {
                       QByteArray b = bmpBytes(patternImage(4, 4, 3));
                       // Each side fits a positive qint32, but the product is 2^60 pixels, which
                       // overflows 32-bit arithmetic.
                       putLe32(b, picture::bmp::kWidth, 1 << 30);
                       putLe32(b, picture::bmp::kHeight, 1 << 30);
                       return b;
                   }},
        BrokenCase{"NegativeWidth",
                   [] {
                       QByteArray b = bmpBytes(patternImage(4, 4, 3));
                       putLe32(b, picture::bmp::kWidth, -4);
                       return b;
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

// A run-length bitmap that is nothing but its end mark: a few bytes for any size.
QByteArray emptyRleBitmap(qint32 width, qint32 height)
{
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    return runLengthBitmap(width, height, {qRgb(0, 0, 0), qRgb(0, 0, 0xff)}, QByteArray("\0\1", 2));
}

TEST(PictureLoad, RefusesPicturesPastTheMemoryLimit)
{
    // 256 MiB of 32-bit pixels is 8192 x 8192; 6000 x 6000 passes the reader's
    // own default of 128 MiB, so it shows that the limit is raised.
    const auto large = Picture::fromData(emptyRleBitmap(6000, 6000));
    // 6000 x 6000 x 4 is 144,000,000 bytes, about 137 MiB: over 128 but under 256.
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), QSize(6000, 6000));
    // One column too many: 8193 x 8192 x 4 is 256 MiB plus 32 KiB.
    EXPECT_EQ(Picture::fromData(emptyRleBitmap(8193, 8192)), std::nullopt);
    EXPECT_EQ(Picture::fromData(emptyRleBitmap(100000, 100000)), std::nullopt);
}

TEST(PictureLoad, MissingFileFails)
{
    EXPECT_EQ(Picture::load("/nonexistent/main.bmp"), std::nullopt);
}

TEST(SavePicture, WritesTwentyFourBitBmpThatReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.bmp";
    ASSERT_TRUE(picture::savePicture(patternImage(13, 7, 9), path));
    const QByteArray bytes = readFile(path);
    // Must stop the test when it fails, since the header bytes are indexed below.
    ASSERT_GE(bytes.size(), qsizetype(picture::bmp::kInfoHeadersEnd));
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(int(bytes[picture::bmp::kBitsPerPixel]), 24);
    EXPECT_EQ(int(bytes[picture::bmp::kCompression]), int(picture::bmp::kRgb));
    const auto back = Picture::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->image(), patternImage(13, 7, 9));
}

TEST(SavePicture, FailureLeavesPreviousFileAndNoLeftovers)
{
    QTemporaryDir dir;
    EXPECT_FALSE(picture::savePicture(patternImage(4, 4, 1), dir.path() + "/missing/out.bmp"));
    EXPECT_FALSE(QDir(dir.path() + "/missing").exists());

    // A folder where the file should go cannot be replaced.
    QDir(dir.path()).mkdir("taken.bmp");
    EXPECT_FALSE(picture::savePicture(patternImage(4, 4, 1), dir.path() + "/taken.bmp"));
    // Empty although taken.bmp exists, because that is a folder; a leftover temporary file would
    // show up here.
    EXPECT_EQ(folderFiles(dir.path()), QStringList());

    EXPECT_FALSE(picture::savePicture(QImage(), dir.path() + "/null.bmp"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/null.bmp"));
}

// A save the system fails at any step before the picture is in place leaves
// the previous file as it was and no temporary file beside it.
TEST(SavePicture, AFailedStepLeavesThePreviousFileAndNothingElse)
{
    using Kind = FileSystemCalls::Kind;
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.bmp";
    writeFile(path, "old contents");
    // A failed save must leave the old contents, so the second round starts from the same state as
    // the first.
    for (const Kind kind : {Kind::SyncFile, Kind::Replace}) {
        SCOPED_TRACE(int(kind));
        FileSystemCalls calls;
        calls.fail(kind, {}, "Input/output error (made by the test)");
        EXPECT_FALSE(picture::savePicture(patternImage(3, 3, 2), path));
        EXPECT_EQ(readFile(path), "old contents");
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"out.bmp"}));
    }
}

TEST(SavePicture, ReplacesExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/out.bmp";
    // This text is no picture, so a successful load afterwards can only come from the new file.
    writeFile(path, "old contents");
    ASSERT_TRUE(picture::savePicture(patternImage(3, 3, 2), path));
    EXPECT_EQ(Picture::load(path)->image(), patternImage(3, 3, 2));
}

} // namespace
