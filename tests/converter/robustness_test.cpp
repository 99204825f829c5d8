// Whatever an import file or a skin holds, a run ends, the bitmaps stay valid and
// the program goes on.

#include "converter/import/diagnostics.h"
#include "converter/import/importer.h"
#include "picture/bmpheader.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using converter::Bitmaps;
using converter::ImportResult;
using converter::SkinImporter;

namespace {

QByteArray goodBmp()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    patternImage(32, 16, 5).save(&buffer, "BMP");
    return bytes;
}

// GoogleTest makes a new fixture for each test, so bitmaps starts fresh there, but runs within one
// test go on from what the run before left in it.
class Robustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        skin = dir.path() + "/skin";
        const QByteArray good = goodBmp();
        writeFile(skin + "/main.bmp", good);
        writeFile(skin + "/truncated.bmp", good.left(good.size() / 2));
        QByteArray wrongHeader = good;
        wrongHeader[picture::bmp::kHeaderSize] = 99; // no such kind of header
        writeFile(skin + "/header.bmp", wrongHeader);
        QByteArray absurd = good;
        // Two to the 30th a side: each fits a signed 32-bit field, but the area, 2 to the 60th,
        // overflows a 32-bit product. A negative height is BMP's way of marking rows stored top
        // down, so it is the size and not the sign that is absurd.
        putLittleEndian32(absurd, picture::bmp::kWidth, 1 << 30);
        putLittleEndian32(absurd, picture::bmp::kHeight, -(1 << 30));
        writeFile(skin + "/absurd.bmp", absurd);
        QByteArray zeroSize = good;
        putLittleEndian32(zeroSize, picture::bmp::kWidth, 0);
        writeFile(skin + "/zero.bmp", zeroSize);
        writeFile(skin + "/empty.bmp", {});
        writeFile(skin + "/text.bmp", "this is no picture");
    }

    // Does one run of the text over the fixture's bitmaps, then checks the rules that hold after
    // whatever input. It returns void because ASSERT_EQ needs that; a failed ASSERT_EQ leaves just
    // this method, and the calling test goes on.
    void runAndCheck(const QByteArray &text, converter::ImportObserver *observer = nullptr)
    {
        writeFile(dir.path() + "/x.imp", text);
        SkinImporter importer(bitmaps);
        importer.setImportFile(dir.path() + "/x.imp");
        importer.setObserver(observer);
        messages = 0;
        importer.setNotify([this](const QString &) { ++messages; });
        ASSERT_EQ(importer.ImportSkin(skin).result, ImportResult::Ran);
        for (const auto &canvas : bitmaps) {
            EXPECT_GE(canvas.width(), 1);
            EXPECT_GE(canvas.height(), 1);
            EXPECT_LE(canvas.width(), picture::kMaxCanvasSide);
            EXPECT_LE(canvas.height(), picture::kMaxCanvasSide);
            EXPECT_EQ(canvas.image().size(), canvas.size());
        }
        // A bound, not an exact count: no more notices than there are R bytes in the text, quoted
        // or commented ones included.
        EXPECT_LE(messages, text.count('R'));
    }

    QTemporaryDir dir;
    QString skin;
    Bitmaps bitmaps = converter::startingBitmaps();
    int messages = 0; // of the last run
};

TEST_F(Robustness, BrokenBitmapsAreFailedLoadsThatKeepTheSource)
{
    // main.bmp loads first, then nine loads fail, the last three naming a folder or nothing. The Z
    // at the end copies 4x4 pixels from bitmap 2, so pixel 3,3 of bitmap 0 shows that main.bmp's
    // picture is still there to copy from.
    runAndCheck("R2,main.bmp\r\nR2,truncated.bmp\r\nR2,header.bmp\r\nR2,absurd.bmp\r\n"
                "R2,zero.bmp\r\nR2,empty.bmp\r\nR2,text.bmp\r\nR2,.\r\nR2,..\r\nR2,\r\n"
                "Z0,0,0,4,4,0,0\r\n");
    EXPECT_EQ(bitmaps[2].size(), QSize(32, 16));
    EXPECT_EQ(bitmaps[0].image().pixel(3, 3), patternPixel(3, 3, 5));
    EXPECT_EQ(messages, 0);
}

TEST_F(Robustness, MalformedImportFilesRunToTheirEnd)
{
    const QSize kStart0(275, 348), kStart1(275, 116), kStart2(101, 72), kMain(32, 16);
    const QRgb kRed = qRgb(255, 0, 0), kYellow = qRgb(255, 255, 0);
    struct Case
    {
        QByteArray text;
        QSize size0, size1, size2;
        int messages = 0;
        QRgb pixel0 = kRed, pixel1 = kYellow; // at 3,3
    };
    // A case that gives just sizes expects no notice and untouched pixels. The text with NULs
    // passes its length, 20 bytes, because a plain literal would end at the first NUL. 16385 in
    // the W2 line is one more than the longest side allowed.
    const Case cases[] = {
        {"\"", kStart0, kStart1, kStart2},
        {"\"\"\"\"\"\"", kStart0, kStart1, kStart2},
        // An unclosed quote runs to the end of the file.
        {"R2,\"main.bmp", kStart0, kStart1, kMain},
        {",,,,,,,,\r\n,,,,\r\n", kStart0, kStart1, kStart2},
        // Empty fields count as 0: nothing to copy, sizes out of range, no name.
        {"Z0,,,,,,\r\nW0,,\r\nR2,,\r\n", kStart0, kStart1, kStart2},
        {"W0,9e999,-9e999\r\nW1,1e-999,&HFFFFFFFFFFFFFFFFFFFF\r\nW2,16385,0\r\n", kStart0,
         kStart1, kStart2},
        {"R2,main.bmp\r\nZ0,-9e999,9e999,1e308,1e308,-1e308,1e308\r\n", kStart0, kStart1, kMain},
        {"R2,main.bmp\r\nZ1,-2147483648,-2147483648,4294967296,4294967296,0,0\r\n", kStart0,
         kStart1, kMain},
        // Painted wholly past the edge of bitmap 0.
        {"R2,main.bmp\r\nZ0,0,0,16384,16384,16383,16383\r\n", kStart0, kStart1, kMain},
        // A NUL after R reads as no number, so bitmap 0.
        {QByteArray("R\0,main.bmp\r\n\0\0\0;\0\r\n", 20), kMain, kStart1, kStart2, 0,
         patternPixel(3, 3, 5)},
        // 32768 is a number that is no bitmap; -32769 and 1e5 give no index at all.
        {"R32768,main.bmp\r\nW-32769,5,5\r\nZ1e5,0,0,1,1,0,0\r\n", kStart0, kStart1, kStart2, 1},
        {"R2\r\n", kStart0, kStart1, kStart2},
        {";", kStart0, kStart1, kStart2},
        {";\r\n;\r\n;", kStart0, kStart1, kStart2},
        {"\r\r\r\n\n\n\r", kStart0, kStart1, kStart2},
        {"&H,&O,&,E,D,.,-,+\r\n", kStart0, kStart1, kStart2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // runAndCheck keeps the bitmaps, so without this reset one case's loads would show in the
        // sizes expected of the next.
        bitmaps = converter::startingBitmaps();
        runAndCheck(c.text);
        EXPECT_EQ(bitmaps[0].size(), c.size0);
        EXPECT_EQ(bitmaps[1].size(), c.size1);
        EXPECT_EQ(bitmaps[2].size(), c.size2);
        EXPECT_EQ(bitmaps[0].image().pixel(3, 3), c.pixel0);
        EXPECT_EQ(bitmaps[1].image().pixel(3, 3), c.pixel1);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(Robustness, HugeSizesStopAtThePixelBudget)
{
    // Each side is allowed, the area is not: every W keeps its width and fails
    // its height, each telling why, so three lines cannot ask for gigabytes.
    converter::DiagnosticList told;
    runAndCheck("W0,16384,16384\r\nW1,16384,16384\r\nW2,16384,16384\r\n", &told);
    // The width is set first and passes on its own: 16384x348 is about 5.7 million pixels. The
    // height after it would make 16384x16384, some 268 million, and is refused, so 348 stays.
    EXPECT_EQ(bitmaps[0].size(), QSize(16384, 348));
    EXPECT_EQ(bitmaps[1].size(), QSize(16384, 116));
    EXPECT_EQ(bitmaps[2].size(), QSize(16384, 72));
    EXPECT_EQ(messages, 0);
    // One record for each line: the accepted width adds none of its own.
    ASSERT_EQ(told.items().size(), 3u);
    for (std::size_t i = 0; i < told.items().size(); ++i) {
        EXPECT_EQ(told.items()[i].line, int(i) + 1);
        EXPECT_EQ(told.items()[i].code, converter::Code::TooManyPixels) << i;
    }
}

TEST_F(Robustness, RandomBytesNeverCrashOrHang)
{
    // The fixed seed gives the same texts in every run, so the round in the trace is enough to
    // repeat a failure.
    QRandomGenerator random(20261222);
    const char alphabet[] = "RWZ;rwz0123456789.,-+eEdD&HhOo \t\"\r\nmain.bmp";
    for (int round = 0; round < 200; ++round) {
        QByteArray text;
        const int length = int(random.bounded(400));
        for (int i = 0; i < length; ++i) {
            // Odd rounds draw from all 256 byte values, even ones from the alphabet, whose
            // characters make commands likelier; the 1 taken off its size keeps the closing NUL
            // from being drawn.
            text += round % 2 ? char(random.bounded(256))
                              : alphabet[random.bounded(int(sizeof alphabet) - 1)];
        }
        SCOPED_TRACE(round);
        runAndCheck(text);
    }
}

} // namespace
