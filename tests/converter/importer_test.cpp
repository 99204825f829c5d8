/*
 * Runs short import scripts through SkinImporter on a generated skin and checks what they leave in
 * the three bitmaps. The fixture writes the pictures and the script to a temporary folder and
 * collects the importer's messages; the Bitmaps belong to the test and are passed by reference, so
 * they outlive each importer. Source pictures carry a tagged pattern, so comparing a pixel with
 * patternPixel(x, y, tag) tells both which picture it came from and which position. Rules of the
 * script language are rows of one table, while archives, repeated runs, file limits and index
 * rounding have tests of their own.
 */
#include "converter/import/importer.h"

#include "common/skinsource.h"
#include "picture/picture.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using converter::Bitmaps;
using converter::ImportResult;
using converter::SkinImporter;

namespace {

// The colours that untouched pixels are expected to keep: red in bitmap 0, yellow in bitmap 1. A
// pixel that still has one of them was reached by no Z command.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// A skin folder with two pattern bitmaps: main.bmp (tag 1) and titlebar.bmp (tag 2).
class ImportFixture
{
public:
    ImportFixture()
    {
        skin = dir.path() + "/skins/Chrome";
        writePatternBmp(skin + "/main.bmp", 275, 116, 1);
        // Mixed case on disk, while the scripts ask for titlebar.bmp or TITLEBAR.bmp, so on a
        // case-sensitive file system the load works only if the name is matched without regard to
        // case.
        writePatternBmp(skin + "/TitleBar.BMP", 344, 87, 2);
        // A comma ends a field, so a script can name this file only in quotes.
        writePatternBmp(skin + "/a,b.bmp", 3, 3, 3);
        writePatternBmp(skin + QString::fromUtf8("/café.bmp"), 4, 4, 4);
        // The euro sign is byte 0x80 in Windows-1252 but a control character in Latin-1, whereas é
        // is 0xE9 in both. This name therefore tells the two encodings apart, which the one before
        // it cannot.
        writePatternBmp(skin + QString::fromUtf8("/€uro.bmp"), 5, 5, 5);
        // One pixel past the canvas side, well inside the pixel budget.
        writePatternBmp(skin + "/wide.bmp", picture::kMaxCanvasSide + 1, 1, 6);
        writePatternBmp(skin + "/tall.bmp", 1, picture::kMaxCanvasSide + 1, 6);
    }

    // Builds a new importer on each call, so nothing but the bitmaps can carry state from one run
    // to the next. The script file is overwritten each time, but messages pile up over all runs of
    // one fixture.
    converter::ImportOutcome run(Bitmaps &bitmaps, const QByteArray &text, QString folder = {},
                                 const converter::GapFilling &filling = {})
    {
        const QString importFile = dir.path() + "/test.imp";
        writeFile(importFile, text);
        SkinImporter importer(bitmaps);
        importer.setImportFile(importFile);
        // The callback holds a pointer to the fixture, which is fine because the importer is a
        // local that ends before the fixture does.
        importer.setNotify([this](const QString &message) { messages.push_back(message); });
        importer.setGapFilling(filling);
        // An empty folder stands for the fixture's own skin; a default argument cannot name a
        // non-static member, so the choice is made here.
        if (folder.isEmpty())
            folder = skin;
        return importer.ImportSkin(folder);
    }

    // Deletes the folder and its content when the fixture is destroyed, so tests share no files.
    QTemporaryDir dir;
    QString skin;
    std::vector<QString> messages;
};

// An expected colour at one place, counted from the top left as QImage does; bitmap is an index
// from 0 to 2.
struct Pixel
{
    int bitmap, x, y;
    QRgb colour;
};

// One table row. The last two members have defaults, so a row that checks only sizes can stop
// after size2; a row that expects a message but no pixels has to give {} for the pixels first.
struct ImportCase
{
    const char *name;
    QByteArray text;
    // The sizes of all three bitmaps are required, so each row also checks the bitmaps that its
    // script should leave alone.
    QSize size0, size1, size2;
    std::vector<Pixel> pixels = {};
    int messages = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImportCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ImportCase &c, std::ostream *out)
{
    *out << c.name;
}

class ImportRun : public ::testing::TestWithParam<ImportCase>
{
};

// Commas and line ends both end a field, and a command takes its fields wherever they stand. A
// comment takes one field more: in ";a" followed by "W0,9,9" it swallows "W0", and the two 9s are
// then read as commands that do nothing. With ";a,b" the extra field is "b", and the next line
// runs.
TEST_P(ImportRun, LeavesTheBitmapsAsTheFileSays)
{
    const ImportCase c = GetParam();
    ImportFixture fixture;
    Bitmaps bitmaps = converter::startingBitmaps();
    // A run counts as ran even if its commands were refused, ignored or failed; only the bitmaps
    // and the messages show what became of them.
    EXPECT_TRUE(fixture.run(bitmaps, c.text).ran());
    // W treats width and height separately: "W0,abc,50" keeps the width 275 and sets the height
    // 50, and "W0,5" keeps the height 348. Values up to 16384 are taken, 0 and negative ones are
    // not. Here 10.5 becomes 11, unlike a bitmap number, where halves go to the even side.
    EXPECT_EQ(bitmaps[0].size(), c.size0);
    EXPECT_EQ(bitmaps[1].size(), c.size1);
    EXPECT_EQ(bitmaps[2].size(), c.size2);
    // Z reads the picture that R2 last loaded, not the present content of bitmap 2. After
    // "Z2,0,0,5,5,10,10" the command "Z0,10,10,1,1,0,0" still brings the picture's own pixel (10,
    // 10) to (0, 0). An R2 that fails leaves the earlier picture as the source.
    for (const Pixel &p : c.pixels)
        EXPECT_EQ(bitmaps[std::size_t(p.bitmap)].image().pixel(p.x, p.y), p.colour)
            << "bitmap " << p.bitmap << " at " << p.x << "," << p.y;
    EXPECT_EQ(int(fixture.messages.size()), c.messages);
    // The message belongs to R with a number above 2, compared before rounding: 2.4 is refused
    // although it would round to 2. R-1 fails without a word, and so do W3, Z3 and a missing
    // picture.
    for (const QString &message : fixture.messages)
        EXPECT_EQ(message, "Invalid bitmap number (Must be 0 to 2)!");
}

// Sizes of the bitmaps that startingBitmaps() returns; a row that expects them expects no resize.
const QSize kStart0(275, 348), kStart1(275, 116), kStart2(101, 72);
// Sizes of main.bmp and TitleBar.BMP, which a bitmap takes on when R loads the picture into it.
const QSize kMain(275, 116), kTitle(344, 87);

// The fields of Z are the target bitmap, source x and y, width and height, then target x and y.
// "Z1,27,3,5,5,100,50" copies a 5 by 5 block, so (104, 54) in bitmap 1 shows source pixel (31, 7),
// while (105, 50), just right of the block, stays yellow. Each row's name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportRun,
    ::testing::Values(
        ImportCase{"LoadSizeAndCopyTopRows",
                   "R2,main.bmp\r\nW0,275,116\r\nZ0,0,0,275,14,0,0\r\n",
                   kMain, kStart1, kMain,
                   {{0, 10, 13, patternPixel(10, 13, 1)}, {0, 274, 0, patternPixel(274, 0, 1)},
                    {0, 10, 14, kRed}}},
        ImportCase{"CopyFromAnOffsetToAnOffset", "R2,titlebar.bmp\nZ1,27,3,5,5,100,50\n",
                   kStart0, kStart1, kTitle,
                   {{1, 100, 50, patternPixel(27, 3, 2)}, {1, 104, 54, patternPixel(31, 7, 2)},
                    {1, 105, 50, kYellow}, {1, 99, 50, kYellow}}},
        ImportCase{"NamesFoundInAnyCase", "R2,TITLEBAR.bmp\r\n", kStart0, kStart1, kTitle},
        ImportCase{"LowerCaseLetterDoesNothing", "r2,main.bmp\r\n", kStart0, kStart1, kStart2},
        ImportCase{"NoNumberMeansBitmapZero", "R,main.bmp\r\n", kMain, kStart1, kStart2,
                   {{0, 3, 4, patternPixel(3, 4, 1)}}},
        ImportCase{"TextNumberMeansBitmapZero", "Rx,main.bmp\r\n", kMain, kStart1, kStart2},
        ImportCase{"BlanksInTheNumber", "R 1 ,main.bmp\r\n", kStart0, kMain, kStart2},
        ImportCase{"BitmapThreeRefused", "R3,main.bmp\r\n", kStart0, kStart1, kStart2, {}, 1},
        ImportCase{"CheckedBeforeRounding", "R2.4,main.bmp\r\n", kStart0, kStart1, kStart2, {}, 1},
        ImportCase{"HalfAboveTwoRefused", "R2.5,main.bmp\r\n", kStart0, kStart1, kStart2, {}, 1},
        ImportCase{"HugeNumberRefused", "R9e999,main.bmp\r\n", kStart0, kStart1, kStart2, {}, 1},
        ImportCase{"SmallNegativeRoundsToZero", "R-0.4,main.bmp\r\n", kMain, kStart1, kStart2},
        ImportCase{"HalfGoesToEven", "R1.5,main.bmp\r\nR0.5,titlebar.bmp\r\n", kTitle, kStart1,
                   kMain},
        ImportCase{"NegativeIndexSilentlyFails", "R-1,main.bmp\r\nR-99999,main.bmp\r\n", kStart0,
                   kStart1, kStart2},
        ImportCase{"WAndZIntoThreeDoNothingSilently",
                   "R2,main.bmp\r\nW3,10,10\r\nZ3,0,0,1,1,0,0\r\n", kStart0, kStart1, kMain},
        ImportCase{"CommentWithoutCommaEatsNextLine", ";a\r\nW0,9,9\r\nW1,9,9\r\n", kStart0,
                   QSize(9, 9), kStart2},
        ImportCase{"CommentWithCommaEatsItsOwnLine", ";a,b\r\nW0,9,9\r\n", QSize(9, 9), kStart1,
                   kStart2},
        ImportCase{"CommentAtTheEndOfTheFile", "W0,9,9\r\n; the end", QSize(9, 9), kStart1,
                   kStart2},
        ImportCase{"BlankAndSpaceLinesSkipped", "\r\n   \r\n\r\nW0,5,6\r\n", QSize(5, 6),
                   kStart1, kStart2},
        ImportCase{"ExtraFieldIsIgnoredCommand", "R2,main.bmp,x\r\nW0,7,7,\r\n", QSize(7, 7),
                   kStart1, kMain},
        ImportCase{"QuotedNameWithComma", "R2,\"a,b.bmp\"\r\n", kStart0, kStart1, QSize(3, 3)},
        ImportCase{"NameInTheWindowsCodePage", "R2,caf\xe9.bmp\r\n", kStart0, kStart1,
                   QSize(4, 4)},
        ImportCase{"NameInTheWindowsCodePageNotLatin1", "R2,\x80uro.bmp\r\n", kStart0, kStart1,
                   QSize(5, 5)},
        ImportCase{"RefusedNumberStillTakesItsName", "R3,W0.bmp\r\nW1,9,9\r\n", kStart0,
                   QSize(9, 9), kStart2, {}, 1},
        ImportCase{"PictureWiderThanACanvasKeepsTheSource",
                   "R2,main.bmp\r\nR2,wide.bmp\r\nZ0,5,6,1,1,0,0\r\n", kStart0, kStart1, kMain,
                   {{0, 0, 0, patternPixel(5, 6, 1)}, {2, 7, 8, patternPixel(7, 8, 1)}}},
        ImportCase{"PictureTallerThanACanvasKeepsTheSource",
                   "R2,main.bmp\r\nR2,tall.bmp\r\nZ0,5,6,1,1,0,0\r\n", kStart0, kStart1, kMain,
                   {{0, 0, 0, patternPixel(5, 6, 1)}, {2, 7, 8, patternPixel(7, 8, 1)}}},
        ImportCase{"BadWidthStillSetsHeight", "W0,abc,50\r\n", QSize(275, 50), kStart1, kStart2},
        ImportCase{"WidthsOutsideTheLimitFail", "W0,0,-5\r\nW1,20000,10\r\nW0,1e9,16384\r\n",
                   QSize(275, 16384), QSize(275, 10), kStart2},
        ImportCase{"FractionalSizesRound", "W0,10.5,2.4\r\n", QSize(11, 2), kStart1, kStart2},
        ImportCase{"FieldsRunningPastTheEnd", "W0,5", QSize(5, 348), kStart1, kStart2},
        ImportCase{"ZBeforeAnyPicturePaintsNothing", "Z0,0,0,10,10,0,0\r\n", kStart0, kStart1,
                   kStart2, {{0, 0, 0, kRed}}},
        ImportCase{"ZWithATextFieldPaintsNothing", "R2,main.bmp\r\nZ0,0,0,x,10,0,0\r\n", kStart0,
                   kStart1, kMain, {{0, 0, 0, kRed}}},
        ImportCase{"ZWithTooFewFieldsPaintsNothing", "R2,main.bmp\r\nZ0,0,0,10", kStart0, kStart1,
                   kMain, {{0, 0, 0, kRed}}},
        ImportCase{"MissingFileKeepsThePreviousSource",
                   "R2,main.bmp\r\nR2,missing.bmp\r\nZ0,5,6,1,1,0,0\r\n", kStart0, kStart1, kMain,
                   {{0, 0, 0, patternPixel(5, 6, 1)}}},
        ImportCase{"ZPaintsFromThePictureNotFromWhatWasPainted",
                   "R2,main.bmp\r\nZ2,0,0,5,5,10,10\r\nZ0,10,10,1,1,0,0\r\n", kStart0, kStart1,
                   kMain, {{0, 0, 0, patternPixel(10, 10, 1)}, {2, 10, 10, patternPixel(0, 0, 1)}}},
        ImportCase{"ZNumberIsTheTargetSourceIsAlwaysTwo",
                   "R0,titlebar.bmp\r\nR2,main.bmp\r\nZ0,1,2,1,1,0,0\r\n", kTitle, kStart1, kMain,
                   {{0, 0, 0, patternPixel(1, 2, 1)}, {0, 1, 0, patternPixel(1, 0, 2)}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImportSkin, FolderWithOrWithoutItsSeparatorIsTheSameSkin)
{
    ImportFixture fixture;
    for (const QString &path : {fixture.skin, fixture.skin + "/", fixture.skin + "//"}) {
        // New bitmaps for each spelling; otherwise the size left by the round before would let a
        // failed load pass.
        Bitmaps bitmaps = converter::startingBitmaps();
        EXPECT_TRUE(fixture.run(bitmaps, "R2,titlebar.bmp\r\n", path).ran());
        EXPECT_EQ(bitmaps[2].size(), kTitle) << path.toStdString();
    }
}

// An archive that cannot be read runs nothing, not even from a fallback that
// holds every file, and says why in the unpacker's or the system's words.
TEST(ImportSkin, UnreadableArchiveRunsNothingAndSaysWhy)
{
    ImportFixture fixture;
    const QString random = fixture.dir.path() + "/random.wsz";
    writeFile(random, randomBytes(4096, 18));
    const QString cut = fixture.dir.path() + "/cut.wsz";
    writeZip(cut, {{"main.bmp", readFile(fixture.skin + "/main.bmp")}});
    // Both reads finish before writeFile starts, so the file is cut from its full content. A zip
    // keeps its directory at the end, and the first half has lost it.
    writeFile(cut, readFile(cut).left(readFile(cut).size() / 2));
    for (const QString &archive : {random, cut}) {
        // The second filling points to a folder that does hold main.bmp. If it were used, bitmap 2
        // would become 275 by 116 and the corner of bitmap 0 would lose its red.
        for (const converter::GapFilling &filling :
             {converter::GapFilling{}, converter::GapFilling{true, fixture.skin}}) {
            SCOPED_TRACE(archive.toStdString() + (filling.any() ? " with a fallback" : ""));
            Bitmaps bitmaps = converter::startingBitmaps();
            const auto outcome = fixture.run(bitmaps, "R2,main.bmp\r\nZ0,0,0,9,9,0,0\r\n",
                                             archive, filling);
            EXPECT_EQ(outcome.result, ImportResult::SkinUnreadable);
            EXPECT_FALSE(outcome.reason.isEmpty());
            EXPECT_EQ(outcome.reason, common::skinProblem(archive));
            EXPECT_EQ(bitmaps[2].size(), QSize(101, 72));
            EXPECT_EQ(bitmaps[0].image().pixel(0, 0), kRed);
        }
    }
}

TEST(ImportSkin, BitmapsKeepTheirStateFromOneRunToTheNext)
{
    ImportFixture fixture;
    QTemporaryDir other;
    writePatternBmp(other.path() + "/main.bmp", 20, 20, 9);

    Bitmaps bitmaps = converter::startingBitmaps();
    fixture.run(bitmaps, "R2,main.bmp\r\nZ0,0,0,10,10,0,0\r\n");
    // The second run paints only a corner of what the first painted.
    fixture.run(bitmaps, "R2,main.bmp\r\nZ0,0,0,2,2,0,0\r\n", other.path());
    // The second run painted 2 by 2 pixels from the picture with tag 9, so (1, 1) is new. (5, 5)
    // lies in the 10 by 10 block of the first run and keeps tag 1, and (10, 10) is one step
    // outside both.
    EXPECT_EQ(bitmaps[0].image().pixel(1, 1), patternPixel(1, 1, 9));
    EXPECT_EQ(bitmaps[0].image().pixel(5, 5), patternPixel(5, 5, 1));
    EXPECT_EQ(bitmaps[0].image().pixel(10, 10), kRed);
    EXPECT_EQ(bitmaps[2].size(), QSize(20, 20));
}

// A bitmap whose runs leave pixels unreached reads the same on every run, with
// whatever the memory held before: those pixels are its palette's first entry.
TEST(ImportSkin, RunLengthGapsGiveTheSameBitmapOnEveryRun)
{
    ImportFixture fixture;
    const QRgb first = qRgb(0x12, 0x34, 0x56);
    const QRgb second = qRgb(0xfe, 0xdc, 0xba);
    // 6 x 4: the bottom row's first two pixels, a jump to the next row's last
    // pixel, that pixel and the bitmap's end.
    writeFile(fixture.skin + "/gaps.bmp",
              runLengthBitmap(6, 4, {first, second},
                              QByteArray("\x02\x01\x00\x02\x03\x01\x01\x01\x00\x01", 10)));
    // W0 first cuts bitmap 0 to the picture's size, so Z covers it fully and no starting red can
    // hide a gap.
    const QByteArray text = "R2,gaps.bmp\r\nW0,6,4\r\nZ0,0,0,6,4,0,0\r\n";
    QByteArray saved;
    for (const char dirt : {char(0x00), char(0xa7), char(0xff)}) {
        // Goes through uchar so that 0xa7 is shown as 167 even where char is signed.
        SCOPED_TRACE(int(uchar(dirt)));
        {
            // Fills blocks of many sizes with one byte and frees them at the end of this scope,
            // before the run, so that the allocator is likely to hand that memory to the decoder.
            // Gaps left unset would then differ between rounds.
            std::vector<QByteArray> freed;
            for (int size = 16; size <= 4096; size += 16)
                freed.emplace_back(size, dirt);
        }
        Bitmaps bitmaps = converter::startingBitmaps();
        // These two are assertions because the pixel reads below need a 6 by 4 image.
        ASSERT_TRUE(fixture.run(bitmaps, text).ran());
        const QImage &image = bitmaps[0].image();
        ASSERT_EQ(image.size(), QSize(6, 4));
        // Bitmap files store the bottom row first, so the first run lands at y = 3 and ends before
        // x = 2. The jump of 3 right and 1 up leads from there to (5, 2).
        EXPECT_EQ(image.pixel(0, 3), second);
        EXPECT_EQ(image.pixel(1, 3), second);
        EXPECT_EQ(image.pixel(2, 3), first); // passed over by the jump
        EXPECT_EQ(image.pixel(4, 2), first);
        EXPECT_EQ(image.pixel(5, 2), second);
        EXPECT_EQ(image.pixel(3, 0), first); // after the bitmap's end
        const QByteArray bytes = picture::encodePicture(image);
        // The first round supplies the reference, so the comparison starts to count with the
        // second.
        if (saved.isEmpty())
            saved = bytes;
        EXPECT_EQ(bytes, saved);
    }
}

TEST(ImportSkin, UnreadableImportFileChangesNothing)
{
    ImportFixture fixture;
    Bitmaps bitmaps = converter::startingBitmaps();
    // Built by hand because run() would create the import file. The importer also has to manage
    // with no notify callback set.
    SkinImporter importer(bitmaps);
    importer.setImportFile(fixture.dir.path() + "/missing.imp");
    const auto outcome = importer.ImportSkin(fixture.skin);
    EXPECT_EQ(outcome.result, ImportResult::ImportFileUnreadable);
    EXPECT_FALSE(outcome.reason.isEmpty());
    EXPECT_EQ(bitmaps[0].size(), kStart0);
    EXPECT_EQ(bitmaps[0].image().pixel(0, 0), kRed);
}

// The import reader's limit is the largest file it reads: one byte more and
// nothing runs.
TEST(ImportSkin, ImportFileOfTheSizeLimitRunsAndOneByteMoreIsRefused)
{
    ImportFixture fixture;
    const qint64 limit = converter::FieldReader::kMaxFileBytes;
    const struct
    {
        qint64 size;
        ImportResult result;
        QSize size1; // bitmap 1's after the run
    } cases[] = {
        {limit, ImportResult::Ran, QSize(40, 30)},
        {limit + 1, ImportResult::ImportFileTooLarge, kStart1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // A command, then blanks to the size, which the run reads as one empty field.
        QByteArray text = "W1,40,30\r\n";
        // The command takes 10 bytes, so limit - 10 blanks follow it in the first case and one
        // more in the second.
        text.append(QByteArray(c.size - text.size(), ' '));
        ASSERT_EQ(text.size(), c.size);
        Bitmaps bitmaps = converter::startingBitmaps();
        const auto outcome = fixture.run(bitmaps, text);
        EXPECT_EQ(outcome.result, c.result);
        // The W1 command stands at the very start, so an unchanged size in the second case shows
        // that the file is refused before any command runs.
        EXPECT_EQ(bitmaps[1].size(), c.size1);
        if (!outcome.ran()) {
            EXPECT_EQ(outcome.reason, "over 16 MiB");
        }
    }
}

TEST(ImportSkin, EachRefusedNumberTellsOnceAndTheRunGoesOn)
{
    ImportFixture fixture;
    Bitmaps bitmaps = converter::startingBitmaps();
    // Each refused R still takes its file name; otherwise "main.bmp" would be read as a command of
    // its own.
    fixture.run(bitmaps, "R3,main.bmp\r\nR7,main.bmp\r\nW1,8,8\r\n");
    EXPECT_EQ(fixture.messages.size(), 2u);
    EXPECT_EQ(bitmaps[1].size(), QSize(8, 8));
}

TEST(ImportSkin, PackedSkinGivesTheSameBitmapsAsTheFolder)
{
    ImportFixture fixture;
    const QString archive = fixture.dir.path() + "/Chrome.wsz";
    // The entries sit in a subfolder, use backslashes and differ in case from the files on disk,
    // yet the same script must find them.
    writeZip(archive, {{"Chrome\\MAIN.BMP", readFile(fixture.skin + "/main.bmp")},
                       {"Chrome\\titlebar.bmp", readFile(fixture.skin + "/TitleBar.BMP")}});
    // Bitmap 0 is 300 by 200, so the title picture, 344 by 87 and placed at (0, 116), is cut at
    // the right and at the bottom.
    const QByteArray text = "R2,main.bmp\r\nW0,300,200\r\nZ0,0,0,275,116,0,0\r\n"
                            "R2,titlebar.bmp\r\nZ1,27,0,275,14,0,0\r\nZ0,0,0,344,87,0,116\r\n";
    Bitmaps fromFolder = converter::startingBitmaps();
    Bitmaps fromArchive = converter::startingBitmaps();
    fixture.run(fromFolder, text);
    fixture.run(fromArchive, text, archive);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(fromArchive[i].image(), fromFolder[i].image()) << "bitmap " << i;
    EXPECT_EQ(fromArchive[2].size(), kTitle);
    // Row 120 is row 4 of the picture placed at y = 116, hence patternPixel(10, 4, 2).
    EXPECT_EQ(fromArchive[0].image().pixel(10, 120), patternPixel(10, 4, 2));
}

// Of the entries of one name in an archive's folder, in any case, a run loads
// the later, whichever spelling the import file asks for; the earlier is
// another picture, of another size.
TEST(ImportSkin, PackedCaseTwinsLoadTheLaterEntry)
{
    ImportFixture fixture;
    // The twins differ in size and tag, so both the size of bitmap 2 and the pixels of bitmap 0
    // give away which one was loaded.
    const QByteArray early = patternBmpBytes(5, 3, 1);
    const QByteArray late = patternBmpBytes(6, 4, 2);
    struct Case
    {
        const char *name;
        ArchiveEntries entries;
        const char *asked;
    };
    // Entries are listed in archive order. In the last case the folder names differ in case too,
    // and still count as one folder.
    const Case cases[] = {
        {"lower case first, asked so", {{"Skin\\main.bmp", early}, {"Skin\\main.BMP", late}}, "main.bmp"},
        {"upper case first, asked so", {{"Skin\\main.BMP", early}, {"Skin\\main.bmp", late}}, "main.BMP"},
        {"neither asked", {{"Skin\\main.BMP", early}, {"skin\\MAIN.bmp", late}}, "Main.bmp"},
    };
    const QString archive = fixture.dir.path() + "/Twins.wsz";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive, c.entries);
        Bitmaps bitmaps = converter::startingBitmaps();
        fixture.run(bitmaps, QByteArray("R2,") + c.asked + "\r\nW0,6,4\r\nZ0,0,0,6,4,0,0\r\n", archive);
        EXPECT_EQ(bitmaps[2].size(), QSize(6, 4));
        // QImage equality also compares the pixel format, so the expected image is converted
        // first.
        EXPECT_EQ(bitmaps[0].image(), patternImage(6, 4, 2).convertToFormat(bitmaps[0].image().format()));
    }
}

// The function limits the number to 16 bits, not to the three bitmaps: 2.6 gives 3. Halves go to
// the even neighbour, so 1.5 and 2.5 both give 2. 32767.5 would become 32768 and gives no index.
// 1e300 has to be caught before any conversion, since casting a double that does not fit an int is
// undefined.
TEST(BitmapIndex, RoundsHalvesToEvenWithinSixteenBits)
{
    struct Case
    {
        double number;
        std::optional<int> index;
    };
    for (const Case c : {Case{0, 0}, Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0},
                         Case{-1.5, -2}, Case{1.4999, 1}, Case{2.6, 3}, Case{32767, 32767},
                         Case{-32768, -32768}, Case{32767.5, std::nullopt},
                         Case{-32768.6, std::nullopt}, Case{1e300, std::nullopt}})
        EXPECT_EQ(converter::bitmapIndex(c.number), c.index) << c.number;
}

} // namespace
