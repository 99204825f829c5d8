// What an import run tells its observer: one record per command that did not
// simply succeed, with where the command stands, what it was and why.

#include "common/memorysource.h"
#include "converter/import/codepage.h"
#include "converter/text/wording.h"
#include "converter/session.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using converter::Code;
using converter::ConverterSession;
using converter::Diagnostic;
using converter::DiagnosticList;

namespace {

// main.bmp 275 x 116, titlebar.bmp 344 x 14, and files that are no pictures.
common::MemorySkinSource smallSkin()
{
    // A 32×16 picture whose bytes serve two broken files: cut in half for truncated.bmp, and with
    // a false header for huge.bmp.
    const QByteArray good = patternBmpBytes(32, 16, 5);
    QByteArray huge = good;
    // Offsets 18 and 22 of a bitmap file hold its width and height. The pixel rows stay those of
    // the 32×16 picture, so huge.bmp is also far too short for its header; the PictureTooLarge
    // case expects the size to be refused before the missing rows are noticed.
    putLittleEndian32(huge, 18, 16384);
    putLittleEndian32(huge, 22, 16384);
    // Built anew at each call, so two runs that are compared get equal skins but share no source
    // object.
    return common::MemorySkinSource({
        {"main.bmp", patternBmpBytes(275, 116, 1)},
        {"titlebar.bmp", patternBmpBytes(344, 14, 2)},
        {QString::fromUtf8("café.bmp"), patternBmpBytes(4, 4, 4)},
        {"text.bmp", "this is no picture"},
        {"empty.bmp", {}},
        {"truncated.bmp", good.left(good.size() / 2)},
        {"huge.bmp", huge},
        // One pixel past the canvas side, well inside the pixel budget.
        {"wide.bmp", patternBmpBytes(picture::kMaxCanvasSide + 1, 1, 6)},
    });
}

// One record as the table writes it. The strings are UTF-8 literals and are turned into QString
// when compared.
struct Expected
{
    // Both count from 1, and the column is that of the command's first character, past any blanks:
    // "  Z1,..." stands at column 3, and the stray 8 of "W0,7,7,8" at column 8.
    int line, column;
    Code code;
    // The command's fields joined again by commas, without the blanks and line ends around them:
    // "W1, 0 ,5" is told as "W1,0,5", and an R2 with its name on the next line as "R2,name".
    // Quotes round a name stay.
    const char *command;
    const char *text;
};

// One import text and the problems it must report. An empty list of expected records means that
// the run may give done records and nothing else.
struct DiagnosticCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold letters
    // and digits only.
    const char *name;
    // Raw bytes rather than a QString, because the byte-order mark and the choice between UTF-8
    // and Windows-1252 are among the things tested.
    QByteArray text;
    std::vector<Expected> expected; // every record but the plain "done" ones
};

// GoogleTest finds this through the parameter's namespace, so it must stay beside DiagnosticCase.
// Without it a failure would show the parameter as a dump of its bytes.
void PrintTo(const DiagnosticCase &c, std::ostream *out)
{
    *out << c.name;
}

// Runs the text against the small skin and gives back the records in the order they were told,
// done ones included.
std::vector<Diagnostic> run(const QByteArray &text, std::vector<QString> *messages = nullptr)
{
    // A new session for each call: a session remembers its bitmaps and the source loaded by
    // earlier runs, which would change what a later text reports.
    ConverterSession session;
    DiagnosticList list;
    session.setObserver(&list);
    session.setNotify([messages](const QString &m) {
        if (messages)
            messages->push_back(m);
    });
    // The observer has to be set before this, since the records are told while the commands run.
    session.run(text, smallSkin());
    return list.items();
}

class DiagnosticTable : public ::testing::TestWithParam<DiagnosticCase>
{
};

// Runs the case's text and holds the records that remain, in order, against the expected ones,
// field by field.
TEST_P(DiagnosticTable, NamesLineColumnCodeAndReason)
{
    const DiagnosticCase &c = GetParam();
    // The done records are left out here, so a case need not list the commands that simply worked.
    std::vector<Diagnostic> got;
    for (const Diagnostic &d : run(c.text))
        if (d.code != Code::Done)
            got.push_back(d);
    // Has to stop the test, not just note the failure: the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].line, c.expected[i].line);
        EXPECT_EQ(got[i].column, c.expected[i].column);
        // Comparing names is as strict as comparing codes, because SeveritiesAndStableNames checks
        // that no two codes share a name.
        EXPECT_EQ(converter::codeName(got[i].code), converter::codeName(c.expected[i].code));
        // The expected command may begin with a byte-order mark that belongs to the field, as in
        // MarkInsideAFieldIsText; plain QString::fromUtf8 drops a leading mark.
        EXPECT_EQ(got[i].command, converter::fromUtf8Field(c.expected[i].command));
        EXPECT_EQ(converter::english(got[i].message), converter::fromUtf8Field(c.expected[i].text));
    }
}

// The fields of a Z are bitmap, source x and y, width, height, destination x and y.
// Z1,27,0,275,18,0,0 asks for rows 0 to 17 of a picture 14 high, so 14 to 17 are missing.
// Z1,0,0,10,10,270,-2 lands on columns 270 to 279 and rows -2 to 7 of a 275×116 bitmap, so it
// loses 275 to 279 on the right and -2 to -1 above. Z0,1,2 ends after the source y and gives one
// record for each of the four fields still missing. A budget of 67108864 pixels at four bytes is
// 256 MiB.
INSTANTIATE_TEST_SUITE_P(
    Table, DiagnosticTable,
    ::testing::Values(
        DiagnosticCase{"CleanRunSaysNothing",
                       "R2,main.bmp\r\nW0,275,116\r\nZ0,0,0,275,14,0,0\r\n; a, comment\r\n", {}},
        DiagnosticCase{"ClippedBelowTheSource", "R2,titlebar.bmp\r\n  Z1,27,0,275,18,0,0\r\n",
                       {{2, 3, Code::Clipped, "Z1,27,0,275,18,0,0",
                         "rows 14 to 17 lie below titlebar.bmp (344×14)"}}},
        DiagnosticCase{"ClippedPastTheTarget", "R2,main.bmp\r\nZ1,0,0,10,10,270,-2\r\n",
                       {{2, 1, Code::Clipped, "Z1,0,0,10,10,270,-2",
                         "rows -2 to -1 lie above bitmap 1 (275×116); columns 275 to 279 lie "
                         "right of bitmap 1 (275×116)"}}},
        DiagnosticCase{"ClippedAwayWhole", "R2,main.bmp\r\nZ0,0,200,5,1,0,0\r\n",
                       {{2, 1, Code::Clipped, "Z0,0,200,5,1,0,0",
                         "nothing painted: row 200 lies below main.bmp (275×116)"}}},
        DiagnosticCase{"EmptyRectangle", "R2,main.bmp\r\nZ0,0,0,0,5,0,0\r\n",
                       {{2, 1, Code::Clipped, "Z0,0,0,0,5,0,0",
                         "nothing painted: the rectangle is empty (0×5)"}}},
        DiagnosticCase{"FileMissing", "W0,5,5\r\nR2,Missing.bmp\r\n",
                       {{2, 1, Code::FileMissing, "R2,Missing.bmp",
                         "Missing.bmp is not in the skin"}}},
        DiagnosticCase{"NotAPicture", "R2,text.bmp\r\n",
                       {{1, 1, Code::NotAPicture, "R2,text.bmp",
                         "text.bmp is not a readable picture: not a bitmap nor any other known "
                         "picture format"}}},
        DiagnosticCase{"EmptyFile", "R2,empty.bmp\r\n",
                       {{1, 1, Code::NotAPicture, "R2,empty.bmp",
                         "empty.bmp is not a readable picture: the file is empty"}}},
        DiagnosticCase{"TruncatedBitmap", "R0,truncated.bmp\r\n",
                       {{1, 1, Code::NotAPicture, "R0,truncated.bmp",
                         "truncated.bmp is not a readable picture: truncated: its pixel rows "
                         "stop short of what its header says"}}},
        DiagnosticCase{"PictureTooLarge", "R1,huge.bmp\r\n",
                       {{1, 1, Code::NotAPicture, "R1,huge.bmp",
                         "huge.bmp is not a readable picture: too large: 16384×16384 pixels, "
                         "over the limit of 256 MiB"}}},
        DiagnosticCase{"NoBitmap", "W3,10,10\r\nR-1,main.bmp\r\n",
                       {{1, 1, Code::NoBitmap, "W3,10,10",
                         "bitmap 3 does not exist (there are 0, 1 and 2)"},
                        {2, 1, Code::NoBitmap, "R-1,main.bmp",
                         "bitmap -1 does not exist (there are 0, 1 and 2)"}}},
        DiagnosticCase{"InvalidBitmapNumber", "R2.4,main.bmp\r\n",
                       {{1, 1, Code::InvalidBitmapNumber, "R2.4,main.bmp",
                         "bitmap number 2.4 is above 2: the message box \"Invalid bitmap number "
                         "(Must be 0 to 2)!\" was shown"}}},
        DiagnosticCase{"NotANumberSaysWhichField", "R2,main.bmp\r\nZ0,0,0,x,10,0,0\r\n",
                       {{2, 1, Code::NotANumber, "Z0,0,0,x,10,0,0",
                         "the width \"x\" is not a number"}}},
        DiagnosticCase{"EachStepOfWFailsAlone", "W0,abc,20000\r\n",
                       {{1, 1, Code::NotANumber, "W0,abc,20000", "the width \"abc\" is not a number"},
                        {1, 1, Code::SizeOutOfRange, "W0,abc,20000",
                         "the height 20000 is outside 1 to 16384"}}},
        DiagnosticCase{"SizeOutOfRange", "W1, 0 ,5\r\n",
                       {{1, 1, Code::SizeOutOfRange, "W1,0,5", "the width 0 is outside 1 to 16384"}}},
        DiagnosticCase{"TooManyPixels", "W0,16384,16384\r\n",
                       {{1, 1, Code::TooManyPixels, "W0,16384,16384",
                         "the height 16384 would make bitmap 0 16384×16384, 268435456 pixels, "
                         "over the budget of 67108864 pixels (256 MiB) of one bitmap"}}},
        DiagnosticCase{"PastEndOfFile", "W0,5,5\r\nZ0,1,2",
                       {{2, 1, Code::PastEndOfFile, "Z0,1,2", "the width is missing: the import file ends first"},
                        {2, 1, Code::PastEndOfFile, "Z0,1,2", "the height is missing: the import file ends first"},
                        {2, 1, Code::PastEndOfFile, "Z0,1,2",
                         "the destination x is missing: the import file ends first"},
                        {2, 1, Code::PastEndOfFile, "Z0,1,2",
                         "the destination y is missing: the import file ends first"}}},
        DiagnosticCase{"NoSource", "Z0,0,0,10,10,0,0\r\n",
                       {{1, 1, Code::NoSource, "Z0,0,0,10,10,0,0",
                         "nothing painted: no picture has been loaded into bitmap 2"}}},
        DiagnosticCase{"StaleSource", "R2,main.bmp\r\nR2,gone.bmp\r\nZ0,0,0,5,5,0,0\r\n",
                       {{2, 1, Code::FileMissing, "R2,gone.bmp", "gone.bmp is not in the skin"},
                        {3, 1, Code::StaleSource, "Z0,0,0,5,5,0,0",
                         "copies from main.bmp, loaded on line 1: the R of bitmap 2 on line 2 "
                         "failed"}}},
        DiagnosticCase{"CommentSwallowsLine", ";a\r\nW0,9,9\r\n",
                       {{1, 1, Code::CommentSwallowsLine, ";a",
                         "the comment has no comma, so line 2 is thrown away with it: W0,9,9"}}},
        DiagnosticCase{"CommentBeforeABlankLineLosesNothing", ";a\r\n\r\nW0,9,9\r\n", {}},
        DiagnosticCase{"LowerCaseLetter", "r2,main.bmp\r\n",
                       {{1, 1, Code::NotACommand, "r2",
                         "\"r2\" is not a command: command letters are capitals (R)"},
                        {1, 4, Code::NotACommand, "main.bmp", "\"main.bmp\" is not a command"}}},
        DiagnosticCase{"StrayValue", "W0,7,7,8\r\n",
                       {{1, 8, Code::NotACommand, "8",
                         "\"8\" is not a command: a value left over after the command before it"}}},
        DiagnosticCase{"CommandOverLinesReportsItsFirstLine", "W1,5,5\r\n  R2\r\n\"no,pe.bmp\"\r\n",
                       {{2, 3, Code::FileMissing, "R2,\"no,pe.bmp\"", "no,pe.bmp is not in the skin"}}},
        DiagnosticCase{"ByteOrderMark", "\xEF\xBB\xBFR2,caf\xC3\xA9.bmp\r\nR2,x.bmp\r\n",
                       {{1, 1, Code::Utf8Bom, "",
                         "the file begins with a UTF-8 byte-order mark: it was skipped, and names "
                         "are read as UTF-8"},
                        {2, 1, Code::FileMissing, "R2,x.bmp", "x.bmp is not in the skin"}}},
        // A second mark is part of the text: the name asked keeps it, and does
        // not find main.bmp.
        DiagnosticCase{"MarkInsideAFieldIsText", "\xEF\xBB\xBFR2,\xEF\xBB\xBFmain.bmp\r\n\xEF\xBB\xBF\r\n",
                       {{1, 1, Code::Utf8Bom, "",
                         "the file begins with a UTF-8 byte-order mark: it was skipped, and names "
                         "are read as UTF-8"},
                        {1, 1, Code::FileMissing, "R2,\xEF\xBB\xBFmain.bmp",
                         "\xEF\xBB\xBFmain.bmp is not in the skin"},
                        {2, 1, Code::NotACommand, "\xEF\xBB\xBF",
                         "\"\xEF\xBB\xBF\" is not a command"}}},
        // A lone lead byte is a broken character, shown as such, not held back.
        DiagnosticCase{"BrokenCharacterInAUtf8File", "\xEF\xBB\xBF\xD2,x\r\n",
                       {{1, 1, Code::Utf8Bom, "",
                         "the file begins with a UTF-8 byte-order mark: it was skipped, and names "
                         "are read as UTF-8"},
                        {1, 1, Code::NotACommand, "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\" is not a command"},
                        {1, 3, Code::NotACommand, "x", "\"x\" is not a command"}}},
        DiagnosticCase{"WindowsCodePageWithoutAMark", "R2,caf\xC3\xA9.bmp\r\n",
                       {{1, 1, Code::FileMissing, "R2,cafÃ©.bmp", "cafÃ©.bmp is not in the skin"}}},
        DiagnosticCase{"RWithoutAFileName", "W0,1,1\r\nR2",
                       {{2, 1, Code::PastEndOfFile, "R2",
                         "the file name is missing: the import file ends first"}}},
        DiagnosticCase{"PictureWithASideTooLong", "R1,wide.bmp\r\n",
                       {{1, 1, Code::SizeOutOfRange, "R1,wide.bmp",
                         "wide.bmp is 16385×1: a side outside 1 to 16384"}}},
        // A refused picture leaves bitmap 2 with the one loaded before, and a
        // later Z says so; a refused picture of another bitmap does not.
        DiagnosticCase{"RefusedSourcePictureMakesTheSourceStale",
                       "R2,main.bmp\r\nR2,wide.bmp\r\nZ0,0,0,5,5,0,0\r\n",
                       {{2, 1, Code::SizeOutOfRange, "R2,wide.bmp",
                         "wide.bmp is 16385×1: a side outside 1 to 16384"},
                        {3, 1, Code::StaleSource, "Z0,0,0,5,5,0,0",
                         "copies from main.bmp, loaded on line 1: the R of bitmap 2 on line 2 "
                         "failed"}}},
        DiagnosticCase{"RefusedPictureOfAnotherBitmapLeavesTheSource",
                       "R2,main.bmp\r\nR1,wide.bmp\r\nZ0,0,0,5,5,0,0\r\n",
                       {{2, 1, Code::SizeOutOfRange, "R1,wide.bmp",
                         "wide.bmp is 16385×1: a side outside 1 to 16384"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// An observer that wants no done records hears only what went wrong, and the
// bitmaps come out the same.
TEST(Diagnostics, WithoutDoneRecordsOnlyProblemsAreTold)
{
    // The second R fails and leaves main.bmp in bitmap 2, so the Z still paints and reports a
    // stale source: two commands done, two with something to tell.
    const QByteArray text = "R2,main.bmp\r\nW0,20,30\r\nR2,gone.bmp\r\nZ0,1,2,5,5,3,4\r\n";
    ConverterSession traced, explained;
    // The false asks for no done records; the list without an argument takes them too.
    DiagnosticList all, problems(false);
    traced.setObserver(&all);
    explained.setObserver(&problems);
    traced.run(text, smallSkin());
    explained.run(text, smallSkin());
    std::vector<Diagnostic> notDone;
    // The full list without its done records must be the same sequence as the list that never
    // asked for them.
    for (const Diagnostic &d : all.items())
        if (d.code != Code::Done)
            notDone.push_back(d);
    ASSERT_EQ(problems.items().size(), notDone.size());
    ASSERT_EQ(notDone.size(), 2u); // the missing file, and the copy from main.bmp after it
    for (std::size_t i = 0; i < notDone.size(); ++i) {
        EXPECT_EQ(problems.items()[i].code, notDone[i].code);
        EXPECT_EQ(converter::english(problems.items()[i].message), converter::english(notDone[i].message));
    }
    // The third bitmap counts as well: it is the source of the Z, and the failed R must leave it
    // alike in both sessions.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(explained.bitmaps()[std::size_t(b)].image(), traced.bitmaps()[std::size_t(b)].image());
}

// Four commands on four lines give four records in the order of the text, so the record at index i
// must stand on line i + 1.
TEST(Diagnostics, DoneRecordsSayWhatTheCommandDid)
{
    // The source point 1,2 and the destination 3,4 differ, so a message that swapped them would
    // fail. The comment has its comma on its own line and therefore swallows no line, which makes
    // it a done record rather than a warning.
    const auto got = run("R2,main.bmp\r\nW0,20,30\r\nZ0,1,2,5,5,3,4\r\n;x,y\r\n");
    ASSERT_EQ(got.size(), 4u);
    const char *texts[] = {"main.bmp (275×116) loaded into bitmap 2", "bitmap 0 is 20×30",
                           "5×5 painted at 3,4 of bitmap 0 from 1,2 of main.bmp", "a comment"};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, Code::Done);
        EXPECT_EQ(got[i].line, int(i) + 1);
        EXPECT_EQ(converter::english(got[i].message), QString::fromUtf8(texts[i]));
    }
    EXPECT_FALSE(converter::hasWarning(got));
}

// Every code, up to the last, has a name of its own that scripts can match, and
// a severity: notes for what worked in a way the user may not expect, errors for
// what keeps a run from being saved.
TEST(Diagnostics, SeveritiesAndStableNames)
{
    // A code in neither set, other than Done, is expected to be a warning. A new code that is a
    // note or an error must be added to its set here.
    const std::set<Code> notes = {Code::Clipped, Code::StaleSource, Code::FallbackUsed,
                                  Code::SubstituteUsed, Code::Utf8Bom};
    const std::set<Code> errors = {Code::FileUnreadable};
    // Lower-case words or digits joined by single hyphens: "a-b2" matches, while "A", "a--b" and
    // "-a" do not.
    const QRegularExpression stable("^[a-z0-9]+(-[a-z0-9]+)*$");
    std::set<QString> names;
    // Relies on the codes running from 0 without gaps and on Count being the last enumerator.
    for (int c = 0; c < int(Code::Count); ++c) {
        const Code code = Code(c);
        const QString name = converter::codeName(code);
        EXPECT_TRUE(stable.match(name).hasMatch()) << c << " is named \"" << name.toStdString() << '"';
        names.insert(name);
        const converter::Severity expected = code == Code::Done       ? converter::Severity::Done
                                             : notes.count(code) > 0  ? converter::Severity::Note
                                             : errors.count(code) > 0 ? converter::Severity::Error
                                                                      : converter::Severity::Warning;
        EXPECT_EQ(converter::severityOf(code), expected) << name.toStdString();
    }
    // The set keeps equal names once, so two codes sharing a name would make it smaller than the
    // number of codes.
    EXPECT_EQ(names.size(), std::size_t(Code::Count));
    // A missing file is a warning. A copy of 99 rows from a picture 14 high is merely clipped,
    // which is a note and must not count as one.
    EXPECT_TRUE(converter::hasWarning(run("R2,nothing.bmp\r\n")));
    EXPECT_FALSE(converter::hasWarning(run("R2,titlebar.bmp\r\nZ0,0,0,9,99,0,0\r\n")));
}

// Runs one text through two sessions, of which one has an observer, and compares what both leave
// behind. The text mixes successes with a clipped copy, a refused bitmap number, an unreadable
// picture, a swallowed line and a W that half fails.
TEST(Diagnostics, ListeningChangesNeitherBitmapsNorMessages)
{
    // Every rectangle has x != y and width != height, so that fields swapped on
    // either path show.
    const QByteArray text = "R2,main.bmp\r\nW0,300,200\r\nZ0,3,7,270,110,10,4\r\nR3,x\r\n"
                            "R2,text.bmp\r\nZ1,6,2,20,12,-3,-1\r\n;a\r\nW1,9,9\r\nW0,abc,16384\r\n";
    ConverterSession quiet;
    ConverterSession watched;
    DiagnosticList list;
    // The observer is the one difference between the sessions; both collect their messages, so
    // that these can be compared too.
    watched.setObserver(&list);
    std::vector<QString> quietMessages, watchedMessages;
    quiet.setNotify([&](const QString &m) { quietMessages.push_back(m); });
    watched.setNotify([&](const QString &m) { watchedMessages.push_back(m); });
    quiet.run(text, smallSkin());
    watched.run(text, smallSkin());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(watched.bitmaps()[i].image(), quiet.bitmaps()[i].image()) << i;
    // The first Z maps source 3,7 to 10,4. The last W fails on its width but still sets the
    // height, and this pixel must survive that change of size.
    EXPECT_EQ(quiet.bitmaps()[0].image().pixel(10, 4), patternPixel(3, 7, 1));
    // The second Z puts source 6,2 at -3,-1, so three columns and one row fall off and pixel 0,0
    // comes from 9,3. The pattern is still that of main.bmp, because text.bmp was refused.
    EXPECT_EQ(quiet.bitmaps()[1].image().pixel(0, 0), patternPixel(9, 3, 1));
    EXPECT_EQ(watchedMessages, quietMessages);
    // R3 is the one command here that shows a message box; the other problems reach an observer
    // and nobody else.
    EXPECT_EQ(quietMessages.size(), 1u);
}

// A picture over the bitmap's budget of pixels is refused whole, naming the
// budget of that bitmap; the same picture fits a bitmap with room for it.
TEST(Diagnostics, PictureOverTheBitmapsBudgetIsRefused)
{
    converter::Bitmaps bitmaps = converter::startingBitmaps();
    // main.bmp has 275 × 116 = 31900 pixels: one too many for bitmap 0, and exactly the budget of
    // bitmap 1, which shows that the limit itself is allowed.
    bitmaps[0].setMaxPixels(275 * 116 - 1);
    bitmaps[1].setMaxPixels(275 * 116);
    // The session starts from these bitmaps and keeps the budgets set on them.
    ConverterSession session(bitmaps);
    DiagnosticList list(false);
    session.setObserver(&list);
    session.run("R0,main.bmp\r\nR1,main.bmp\r\n", smallSkin());
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].line, 1);
    EXPECT_EQ(list.items()[0].code, Code::TooManyPixels);
    // 31899 pixels at four bytes are about an eighth of a MiB, which is why the message says 0
    // MiB.
    EXPECT_EQ(converter::english(list.items()[0].message), "main.bmp is 275×116, 31900 pixels, over the budget of 31899 "
                                    "pixels (0 MiB) of one bitmap");
    // A refused picture must not resize the bitmap either, so bitmap 0 keeps its starting size.
    EXPECT_EQ(session.bitmaps()[0].size(), converter::startingBitmaps()[0].size());
    EXPECT_EQ(session.bitmaps()[1].size(), QSize(275, 116));
}

// What was last loaded into bitmap 2 outlives a run. A line number of the earlier text would
// mislead here, so the message speaks of an earlier run and gives a line just for the R that
// failed in this one.
TEST(Diagnostics, StaleSourceFromAnEarlierRunOfTheSession)
{
    ConverterSession session;
    // No observer is set yet: the session has to remember the loaded file even when nobody
    // listens.
    session.run("R2,main.bmp\r\n", smallSkin());
    DiagnosticList list;
    session.setObserver(&list);
    session.run("R2,gone.bmp\r\nZ0,0,0,1,1,0,0\r\n", smallSkin());
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[1].code, Code::StaleSource);
    EXPECT_EQ(converter::english(list.items()[1].message),
              "copies from main.bmp, loaded by an earlier run: the R of bitmap 2 on line 1 failed");
}

// Records the provenance of pixels, as the window does.
class Provenance final : public converter::ImportObserver
{
public:
    // This observer is about pixels, so the diagnostics are dropped. The other records are copied
    // into the lists below, because the test reads them after the run has ended.
    void diagnose(const Diagnostic &) override {}
    void painted(const converter::PaintRecord &r) override { paints.push_back(r); }
    void pictureAssigned(const converter::PictureRecord &r) override { pictures.push_back(r); }
    void resized(const converter::ResizeRecord &r) override { sizes.push_back(r); }

    std::vector<converter::PaintRecord> paints;
    std::vector<converter::PictureRecord> pictures;
    std::vector<converter::ResizeRecord> sizes;
};

// Follows the three kinds of record through one run, with a copy that is cut at both its source
// and its target.
TEST(Diagnostics, PaintsPicturesAndSizesAreRecordedAfterClipping)
{
    ConverterSession session;
    Provenance seen;
    session.setObserver(&seen);
    session.run("R1,titlebar.bmp\r\nW0,100,50\r\nW0,100,50\r\nR2,main.bmp\r\n"
                "Z0,10,110,20,20,-5,40\r\n",
                smallSkin());
    ASSERT_EQ(seen.pictures.size(), 2u);
    EXPECT_EQ(seen.pictures[0].bitmap, 1);
    EXPECT_EQ(seen.pictures[0].size, QSize(344, 14));
    EXPECT_EQ(seen.pictures[0].file, "titlebar.bmp");
    // Only steps that changed the size count.
    ASSERT_EQ(seen.sizes.size(), 2u);
    // W sets the width first and the height after it, as two steps. Bitmap 0 starts 348 high, so
    // the first W gives 100×348 and then 100×50, and the second W, which changes nothing, gives no
    // record. The pictures loaded by R are told as pictures, not as sizes.
    EXPECT_EQ(seen.sizes[0].size, QSize(100, 348));
    EXPECT_EQ(seen.sizes[1].size, QSize(100, 50));
    EXPECT_EQ(seen.sizes[1].place.line, 2);
    // Rows 110..115 of main.bmp exist; they land at rows 40..45, of which 40..49
    // fit; columns -5..-1 fall off the left of bitmap 0.
    ASSERT_EQ(seen.paints.size(), 1u);
    const auto &paint = seen.paints[0];
    EXPECT_EQ(paint.bitmap, 0);
    // Of 20 columns starting at -5, 15 remain from column 0; of 20 rows starting at source row
    // 110, the picture has 6.
    EXPECT_EQ(paint.painted, QRect(0, 40, 15, 6));
    // The source point moves with the clipping: the five columns lost on the left turn source x 10
    // into 15, so that it matches the top left corner of the painted rectangle.
    EXPECT_EQ(paint.sourcePoint, QPoint(15, 110));
    EXPECT_EQ(paint.sourceFile, "main.bmp");
    EXPECT_EQ(paint.place.line, 5);
    EXPECT_EQ(paint.place.command, "Z0,10,110,20,20,-5,40");
    // Ties the record to the bitmap: the pixel at the painted corner is the one at the recorded
    // source point.
    EXPECT_EQ(session.bitmaps()[0].image().pixel(0, 40), patternPixel(15, 110, 1));
}

TEST(Diagnostics, AByteOrderMarkDoesNotHideTheFirstCommand)
{
    ConverterSession session;
    session.run("\xEF\xBB\xBFR2,caf\xC3\xA9.bmp\r\nW0,7,7\r\n", smallSkin());
    // 4×4 is the size of café.bmp, so the R was recognised behind the mark and its two bytes C3 A9
    // were read as one é.
    EXPECT_EQ(session.bitmaps()[2].size(), QSize(4, 4));
    EXPECT_EQ(session.bitmaps()[0].size(), QSize(7, 7));
    // Without the mark the same bytes are read as Windows-1252.
    ConverterSession plain;
    // Here é is the single byte E9, as Windows-1252 writes it, and it must find the same file.
    plain.run("R2,caf\xE9.bmp\r\n", smallSkin());
    EXPECT_EQ(plain.bitmaps()[2].size(), QSize(4, 4));
}

} // namespace
