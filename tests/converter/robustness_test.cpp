// Whatever an import file or a skin holds, a run ends, the bitmaps stay valid and
// the program goes on.

#include "converter/importer.h"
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
        putLittleEndian32(absurd, picture::bmp::kWidth, 1 << 30);
        putLittleEndian32(absurd, picture::bmp::kHeight, -(1 << 30));
        writeFile(skin + "/absurd.bmp", absurd);
        QByteArray zeroSize = good;
        putLittleEndian32(zeroSize, picture::bmp::kWidth, 0);
        writeFile(skin + "/zero.bmp", zeroSize);
        writeFile(skin + "/empty.bmp", {});
        writeFile(skin + "/text.bmp", "this is no picture");
    }

    void runAndCheck(const QByteArray &text)
    {
        writeFile(dir.path() + "/x.imp", text);
        SkinImporter importer(bitmaps);
        importer.setImportFile(dir.path() + "/x.imp");
        int messages = 0;
        importer.setNotify([&messages](const QString &) { ++messages; });
        QString path = skin;
        ASSERT_EQ(importer.ImportSkin(path), ImportResult::Ran);
        for (const auto &canvas : bitmaps) {
            EXPECT_GE(canvas.width(), 1);
            EXPECT_GE(canvas.height(), 1);
            EXPECT_LE(canvas.width(), picture::kMaxCanvasSide);
            EXPECT_LE(canvas.height(), picture::kMaxCanvasSide);
            EXPECT_EQ(canvas.image().size(), canvas.size());
        }
        EXPECT_LE(messages, text.count('R'));
    }

    QTemporaryDir dir;
    QString skin;
    Bitmaps bitmaps = converter::startingBitmaps();
};

TEST_F(Robustness, BrokenBitmapsAreFailedLoadsThatKeepTheSource)
{
    runAndCheck("R2,main.bmp\r\nR2,truncated.bmp\r\nR2,header.bmp\r\nR2,absurd.bmp\r\n"
                "R2,zero.bmp\r\nR2,empty.bmp\r\nR2,text.bmp\r\nR2,.\r\nR2,..\r\nR2,\r\n"
                "Z0,0,0,4,4,0,0\r\n");
    EXPECT_EQ(bitmaps[2].size(), QSize(32, 16));
    EXPECT_EQ(bitmaps[0].image().pixel(3, 3), patternPixel(3, 3, 5));
}

TEST_F(Robustness, MalformedImportFilesRunToTheirEnd)
{
    const QByteArray cases[] = {
        "\"",
        "\"\"\"\"\"\"",
        "R2,\"main.bmp",
        ",,,,,,,,\r\n,,,,\r\n",
        "Z0,,,,,,\r\nW0,,\r\nR2,,\r\n",
        "W0,9e999,-9e999\r\nW1,1e-999,&HFFFFFFFFFFFFFFFFFFFF\r\nW2,16385,0\r\n",
        "R2,main.bmp\r\nZ0,-9e999,9e999,1e308,1e308,-1e308,1e308\r\n",
        "R2,main.bmp\r\nZ1,-2147483648,-2147483648,4294967296,4294967296,0,0\r\n",
        "R2,main.bmp\r\nZ0,0,0,16384,16384,16383,16383\r\n",
        QByteArray("R\0,main.bmp\r\n\0\0\0;\0\r\n", 20),
        "R32768,main.bmp\r\nW-32769,5,5\r\nZ1e5,0,0,1,1,0,0\r\n",
        "R2\r\n",
        ";",
        ";\r\n;\r\n;",
        "\r\r\r\n\n\n\r",
        "&H,&O,&,E,D,.,-,+\r\n",
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.toStdString());
        runAndCheck(text);
    }
}

TEST_F(Robustness, HugeSizesStopAtThePixelBudget)
{
    // Each side is allowed, the area is not: every W keeps its width and fails
    // its height, so three lines cannot ask for gigabytes.
    runAndCheck("W0,16384,16384\r\nW1,16384,16384\r\nW2,16384,16384\r\n");
    EXPECT_EQ(bitmaps[0].size(), QSize(16384, 348));
    EXPECT_EQ(bitmaps[1].size(), QSize(16384, 116));
    EXPECT_EQ(bitmaps[2].size(), QSize(16384, 72));
}

TEST_F(Robustness, RandomBytesNeverCrashOrHang)
{
    QRandomGenerator random(20261222);
    const char alphabet[] = "RWZ;rwz0123456789.,-+eEdD&HhOo \t\"\r\nmain.bmp";
    for (int round = 0; round < 200; ++round) {
        QByteArray text;
        const int length = int(random.bounded(400));
        for (int i = 0; i < length; ++i) {
            text += round % 2 ? char(random.bounded(256))
                              : alphabet[random.bounded(int(sizeof alphabet) - 1)];
        }
        SCOPED_TRACE(round);
        runAndCheck(text);
    }
}

} // namespace
