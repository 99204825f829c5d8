// The English that the command line and the report make of every kind of
// message, and the rules it is made by.

#include "converter/text/wording.h"

#include <QSize>

#include <gtest/gtest.h>

#include <set>

namespace {

using converter::countedMessage;
using converter::english;
using converter::listOf;
using converter::Message;
using converter::MessageList;
using converter::message;
using converter::namesOf;
using converter::Text;
using converter::valueOf;

// Wraps a text that takes no values as a list of one item, the form in which the cases below hand
// one message to another as a value. With a single item nothing is joined, so the Join named here
// does not show: one(Text::SkinLacksIt) comes out as "the skin lacks it" inside the brackets of
// TakenFromSubstitute.
MessageList one(Text text)
{
    return listOf(MessageList::Join::And, {message(text)});
}

// Pairs a message, its values and count already put in, with the whole sentence expected of it. A
// text may have several cases: TemplateShort has three, for 1, 3 and 0 lines, because 0 takes the
// plural as 3 does.
struct WordingCase
{
    Message message;
    // Held as UTF-8, since some sentences contain the × sign, so it has to go through
    // QString::fromUtf8 before it is compared. It also serves as the trace of a failing case.
    const char *english;
};

// Each text at least once, its values told apart (no two alike), the texts
// that count at one and at more than one.
const std::vector<WordingCase> &cases()
{
    static const std::vector<WordingCase> all = {
        {message(Text::None), ""},
        {message(Text::Plain, {QString("a")}), "a"},
        {message(Text::Size, {qint64(3), qint64(4)}), "3×4"},
        {message(Text::JoinAnd, {QString("a"), QString("b")}), "a and b"},
        {message(Text::JoinComma, {QString("a"), QString("b")}), "a, b"},
        {message(Text::JoinSemicolon, {QString("a"), QString("b")}), "a; b"},
        {message(Text::TopFolder), "its top folder"},
        {message(Text::SourcePicture), "bitmap 2's picture"},
        {message(Text::FieldFileName), "file name"},
        {message(Text::FieldWidth), "width"},
        {message(Text::FieldHeight), "height"},
        {message(Text::FieldSourceX), "source x"},
        {message(Text::FieldSourceY), "source y"},
        {message(Text::FieldDestinationX), "destination x"},
        {message(Text::FieldDestinationY), "destination y"},
        {message(Text::PictureOfSize, {QString("a.bmp"), QSize(5, 6)}), "a.bmp (5×6)"},
        {message(Text::BitmapOfSize, {qint64(1), QSize(5, 6)}), "bitmap 1 (5×6)"},
        {message(Text::DoneLoaded, {QString("a.bmp"), QSize(5, 6), qint64(2)}),
         "a.bmp (5×6) loaded into bitmap 2"},
        {message(Text::DoneResized, {qint64(1), QSize(5, 6)}), "bitmap 1 is 5×6"},
        {message(Text::DonePainted, {QSize(5, 6), qint64(7), qint64(8), qint64(1), qint64(9),
                                     qint64(10), one(Text::SourcePicture)}),
         "5×6 painted at 7,8 of bitmap 1 from 9,10 of bitmap 2's picture"},
        {message(Text::DoneComment), "a comment"},
        {message(Text::UnclosedQuote),
         "the double quote is never closed, so its field runs to the end of the file"},
        {message(Text::UnclosedQuoteLine, {qint64(4)}),
         "the double quote is never closed, so its field runs to the end of the file, swallowing "
         "line 4"},
        {countedMessage(Text::UnclosedQuoteLines, 3, {qint64(4), qint64(6)}),
         "the double quote is never closed, so its field runs to the end of the file, swallowing "
         "lines 4 to 6 (3 lines)"},
        {countedMessage(Text::SeveralSkins, 2,
                        {namesOf({"Blue/", "Red/"}), QString("Blue/")}),
         "the archive holds 2 skins, in Blue/ and Red/: files are taken from Blue/ alone"},
        {message(Text::Utf8Bom), "the file begins with a UTF-8 byte-order mark: it was skipped, and "
                                 "names are read as UTF-8"},
        {message(Text::NotACommand, {QString("x")}), "\"x\" is not a command"},
        {message(Text::NotACommandCapitals, {QString("r0"), QString("R")}),
         "\"r0\" is not a command: command letters are capitals (R)"},
        {message(Text::NotACommandLeftOver, {QString("12")}),
         "\"12\" is not a command: a value left over after the command before it"},
        {message(Text::BitmapNumberAbove2, {2.5, QString("Box!")}),
         "bitmap number 2.5 is above 2: the message box \"Box!\" was shown"},
        {message(Text::BitmapNumbersRefused, {QString("Box!")}),
         "bitmap numbers above 2 are refused: a run shows the message box \"Box!\""},
        {message(Text::FieldMissing, {one(Text::FieldSourceY)}),
         "the source y is missing: the import file ends first"},
        {message(Text::NoSuchBitmap, {-1.5}), "bitmap -1.5 does not exist (there are 0, 1 and 2)"},
        {message(Text::LeadsOutside, {QString("../a.bmp")}),
         "../a.bmp leads out of the skin's folder: nothing is loaded from outside it"},
        {countedMessage(Text::StoredTimes, 3, {QString("a.bmp")}),
         "a.bmp is stored 3 times: the last is used"},
        {message(Text::BothStandFor, {namesOf({"a.bmp", "A.BMP"}), QString("a.Bmp"), QString("A.BMP")}),
         "a.bmp and A.BMP both stand for a.Bmp: A.BMP is used"},
        {message(Text::AllStandFor,
                 {namesOf({"a.bmp", "A.BMP", "A.bmp"}), QString("a.Bmp"), QString("A.bmp")}),
         "a.bmp, A.BMP and A.bmp all stand for a.Bmp: A.bmp is used"},
        {message(Text::BothStandForLater, {namesOf({"a.bmp", "A.BMP"}), QString("a.Bmp"), QString("A.BMP")}),
         "a.bmp and A.BMP both stand for a.Bmp: A.BMP, the later in the archive, is used"},
        {message(Text::AllStandForLast,
                 {namesOf({"a.bmp", "A.BMP", "A.bmp"}), QString("a.Bmp"), QString("A.bmp")}),
         "a.bmp, A.BMP and A.bmp all stand for a.Bmp: A.bmp, the last in the archive, is used"},
        {message(Text::CannotBeRead, {QString("a.bmp"), QString("denied")}), "a.bmp cannot be read: denied"},
        {message(Text::NotInSkin, {QString("a.bmp")}), "a.bmp is not in the skin"},
        {message(Text::NotAPicture, {QString("a.bmp"), QString("bad")}),
         "a.bmp is not a readable picture: bad"},
        {message(Text::PictureOverBudget,
                 {QString("a.bmp"), QSize(5, 6), qint64(30), qint64(29), qint64(1)}),
         "a.bmp is 5×6, 30 pixels, over the budget of 29 pixels (1 MiB) of one bitmap"},
        {message(Text::PictureSideOutside, {QString("a.bmp"), QSize(5, 6), qint64(4)}),
         "a.bmp is 5×6: a side outside 1 to 4"},
        {message(Text::TakenFromSubstitute,
                 {QString("numbers.bmp"), QString("nums_ex.bmp"), one(Text::SkinLacksIt)}),
         "numbers.bmp taken from the skin's nums_ex.bmp (the skin lacks it)"},
        {message(Text::TakenFromFallback,
                 {QString("a.bmp"),
                  listOf(MessageList::Join::And, {message(Text::OwnNotAPicture, {QString("bad")})})}),
         "a.bmp taken from the fallback skin (the skin's own is not a readable picture: bad)"},
        {message(Text::TakenFromFallbackFile,
                 {QString("numbers.bmp"), QString("nums_ex.bmp"), one(Text::SkinLacksIt)}),
         "numbers.bmp taken from the fallback skin's nums_ex.bmp (the skin lacks it)"},
        {message(Text::SkinLacksIt), "the skin lacks it"},
        {message(Text::OwnNotAPicture, {QString("bad")}), "the skin's own is not a readable picture: bad"},
        {message(Text::NotANumber, {one(Text::FieldHeight), QString("x")}),
         "the height \"x\" is not a number"},
        {message(Text::SizeOverBudget, {one(Text::FieldWidth), QString("9"), qint64(1), QSize(9, 8),
                                        qint64(72), qint64(71), qint64(2)}),
         "the width 9 would make bitmap 1 9×8, 72 pixels, over the budget of 71 pixels (2 MiB) of "
         "one bitmap"},
        {message(Text::NoMemoryForBitmap, {qint64(1), QSize(9, 8)}), "no memory for bitmap 1 at 9×8"},
        {message(Text::SideOutside, {one(Text::FieldHeight), QString("0"), qint64(16384)}),
         "the height 0 is outside 1 to 16384"},
        {message(Text::NothingPaintedNoSource),
         "nothing painted: no picture has been loaded into bitmap 2"},
        {message(Text::NothingPaintedOutOfReach),
         "nothing painted: a number is beyond any bitmap's reach"},
        {message(Text::NothingPaintedEmpty, {QSize(0, 5)}), "nothing painted: the rectangle is empty (0×5)"},
        {message(Text::Clipping,
                 {listOf(MessageList::Join::Semicolon,
                         {message(Text::RowLiesAbove, {qint64(-1), QString("a")}),
                          message(Text::ColumnLiesLeft, {qint64(-2), QString("b")})})}),
         "row -1 lies above a; column -2 lies left of b"},
        {message(Text::NothingPaintedClipping,
                 {listOf(MessageList::Join::Semicolon,
                         {message(Text::RowsLieBelow, {qint64(3), qint64(4), QString("a")})})}),
         "nothing painted: rows 3 to 4 lie below a"},
        {message(Text::RowLiesAbove, {qint64(-1), QString("a")}), "row -1 lies above a"},
        {message(Text::RowsLieAbove, {qint64(-3), qint64(-1), QString("a")}), "rows -3 to -1 lie above a"},
        {message(Text::RowLiesBelow, {qint64(5), QString("a")}), "row 5 lies below a"},
        {message(Text::RowsLieBelow, {qint64(5), qint64(7), QString("a")}), "rows 5 to 7 lie below a"},
        {message(Text::ColumnLiesLeft, {qint64(-1), QString("a")}), "column -1 lies left of a"},
        {message(Text::ColumnsLieLeft, {qint64(-3), qint64(-1), QString("a")}),
         "columns -3 to -1 lie left of a"},
        {message(Text::ColumnLiesRight, {qint64(5), QString("a")}), "column 5 lies right of a"},
        {message(Text::ColumnsLieRight, {qint64(5), qint64(7), QString("a")}),
         "columns 5 to 7 lie right of a"},
        {message(Text::CopiesFrom, {one(Text::HeldBefore), one(Text::SourceFailed)}),
         "copies from the picture bitmap 2 held before: an R of bitmap 2 failed"},
        {message(Text::HeldBefore), "the picture bitmap 2 held before"},
        {message(Text::LoadedOnLine, {QString("a.bmp"), qint64(3)}), "a.bmp, loaded on line 3"},
        {message(Text::LoadedEarlier, {QString("a.bmp")}), "a.bmp, loaded by an earlier run"},
        {message(Text::SourceFailedOnLine, {qint64(4)}), "the R of bitmap 2 on line 4 failed"},
        {message(Text::SourceFailed), "an R of bitmap 2 failed"},
        {message(Text::CommentSwallowsLine, {qint64(3), QString("R0,a.bmp")}),
         "the comment has no comma, so line 3 is thrown away with it: R0,a.bmp"},
        {message(Text::NothingLoaded, {qint64(14)}),
         "none of the files the import file names could be loaded (14 tried)"},
        {message(Text::TemplateUnreadable, {QString("a.skin"), QString("gone")}),
         "the template a.skin beside it cannot be read: gone"},
        {countedMessage(Text::TemplateShort, 1, {QString("a.skin"), qint64(4)}),
         "the template a.skin beside it has 1 line, so the skin files get no line 4 naming their "
         "bitmaps"},
        {countedMessage(Text::TemplateShort, 3, {QString("a.skin"), qint64(4)}),
         "the template a.skin beside it has 3 lines, so the skin files get no line 4 naming their "
         "bitmaps"},
        {countedMessage(Text::TemplateShort, 0, {QString("a.skin"), qint64(4)}),
         "the template a.skin beside it has 0 lines, so the skin files get no line 4 naming their "
         "bitmaps"},
        {countedMessage(Text::Errors, 1), "1 error"},
        {countedMessage(Text::Errors, 2), "2 errors"},
        {countedMessage(Text::Warnings, 1), "1 warning"},
        {countedMessage(Text::Warnings, 11), "11 warnings"},
        {countedMessage(Text::Notes, 1), "1 note"},
        {countedMessage(Text::Notes, 0), "0 notes"},
        {countedMessage(Text::AndMoreErrors, 1, {QString("a")}), "a (and 1 more error)"},
        {countedMessage(Text::AndMoreErrors, 2, {QString("a")}), "a (and 2 more errors)"},
        {countedMessage(Text::AndMoreWarnings, 1, {QString("a")}), "a (and 1 more warning)"},
        {countedMessage(Text::AndMoreWarnings, 3, {QString("a")}), "a (and 3 more warnings)"},
        {countedMessage(Text::ListedAndMore, 2, {QString("a, b, c")}), "a, b, c and 2 more"},
        {message(Text::OneFileNotInSkin, {QString("a.imp"), QString("Skin")}),
         "the one file a.imp names is not in Skin"},
        {countedMessage(Text::NoFileInSkin, 14, {QString("a.imp"), QString("Skin")}),
         "none of the 14 files a.imp names is in Skin"},
        {message(Text::ImportFileUnreadable, {QString("a.imp")}), "cannot read the import file a.imp"},
        {message(Text::ImportFileUnreadableBecause, {QString("a.imp"), QString("gone")}),
         "cannot read the import file a.imp: gone"},
        {message(Text::ImportFileTooLarge, {QString("a.imp"), QString("over 16 MiB")}),
         "the import file a.imp is too large (over 16 MiB)"},
        {countedMessage(Text::RecoveryCompleted, 1, {QString("/out")}),
         "completed 1 skin left by an interrupted run in /out"},
        {countedMessage(Text::RecoveryCompleted, 3, {QString("/out")}),
         "completed 3 skins left by an interrupted run in /out"},
        {countedMessage(Text::RecoveryRolledBack, 1, {QString("/out")}),
         "put back the previous files of 1 skin left by an interrupted run in /out"},
        {countedMessage(Text::RecoveryRolledBack, 2, {QString("/out")}),
         "put back the previous files of 2 skins left by an interrupted run in /out"},
        {message(Text::ArchiveUnreadable, {QString("/s/a.wsz"), QString("cut short")}),
         "cannot read the archive /s/a.wsz: cut short"},
        {message(Text::FallbackUnusable, {QString("/s/f"), valueOf(message(Text::FallbackHoldsNoMain))}),
         "cannot use the fallback skin /s/f: it holds no main.bmp, so it is no skin"},
        {message(Text::FallbackHoldsNoMain), "it holds no main.bmp, so it is no skin"},
        {message(Text::InFallback, {QString("denied")}), "denied (in the fallback skin)"},
        {message(Text::InFallbackFile, {QString("denied"), QString("volume.bmp")}),
         "denied (in the fallback skin's volume.bmp)"},
        {message(Text::InSkinFile, {QString("denied"), QString("nums_ex.bmp")}), "denied (in the skin's nums_ex.bmp)"},
        {message(Text::TemplateUnusable, {QString("/i/x.skin")}), "template missing or unreadable: /i/x.skin"},
        {message(Text::TemplateUnusableBecause, {QString("/i/x.skin"), QString("gone")}),
         "template missing or unreadable: /i/x.skin: gone"},
        {message(Text::SkinFileUnwritable, {QString("/o/a.skin")}), "cannot write the skin file /o/a.skin"},
        {message(Text::SkinFileUnwritableBecause, {QString("/o/a.skin"), QString("full")}),
         "cannot write the skin file /o/a.skin: full"},
        {message(Text::BitmapUnwritable, {QString("/o/a_a.bmp")}), "cannot write the bitmap /o/a_a.bmp"},
        {message(Text::BitmapUnwritableBecause, {QString("/o/a_b.bmp"), QString("full")}),
         "cannot write the bitmap /o/a_b.bmp: full"},
        {message(Text::FilesUnplaceable, {QString("/o"), QString("locked")}), "cannot place the files in /o: locked"},
        {message(Text::DestinationUnseen, {QString("/o"), QString("denied")}),
         "the destination /o cannot be looked at: denied"},
        {message(Text::DestinationNotAFolder, {QString("/o")}), "the destination /o is not a folder"},
        {message(Text::DestinationUncreatable, {QString("/o")}), "cannot make the destination folder /o"},
        {message(Text::DestinationUncreatableBecause, {QString("/o"), QString("denied")}),
         "cannot make the destination folder /o: denied"},
        {message(Text::DestinationUnwritable, {QString("/o")}), "cannot write into the destination folder /o"},
        {message(Text::DestinationUnwritableBecause, {QString("/o"), QString("denied")}),
         "cannot write into the destination folder /o: denied"},
    };
    return all;
}

// Runs in two passes: first each case's message is turned into English and compared, then the
// numbers from 0 up to Text::Count are walked to see that each had a case. The second pass turns
// plain numbers back into texts, so it relies on the enum running from 0 without gaps and on Count
// coming after the last text.
TEST(Wording, EveryTextInEnglish)
{
    // The texts met in the table, as their numbers. A set, because a text with several cases must
    // count as one.
    std::set<int> seen;
    for (const WordingCase &c : cases()) {
        // Puts the expected sentence beside any failure in this round, which tells the cases apart
        // where the same text occurs more than once.
        SCOPED_TRACE(c.english);
        // An EXPECT and not an ASSERT: an ASSERT would leave the test at the first wrong sentence,
        // hiding the others and skipping the search for texts without a case.
        EXPECT_EQ(english(c.message), QString::fromUtf8(c.english));
        // Recorded whether or not the comparison held, so that a wrong sentence is not reported a
        // second time as a missing case.
        seen.insert(int(c.message.text));
    }
    // A text added without its English here is caught.
    for (int text = 0; text < int(Text::Count); ++text) {
        EXPECT_TRUE(seen.count(text)) << "no case for text " << text;
        // None is let off because its sentence is the empty string, as the first case in the table
        // says. Any other text with an empty source would leave its message blank and give a
        // translation nothing to be looked up by.
        if (text != int(Text::None)) {
            EXPECT_STRNE(converter::wordingOf(Text(text)).source, "") << "text " << text;
        }
    }
}

// A text that counts holds %n in its source, the form a translation is made
// from; only those have a singular of their own.
TEST(Wording, CountingTextsHoldTheirCount)
{
    // Starts at 1, so the text numbered 0 is not asked for a count.
    for (int text = 1; text < int(Text::Count); ++text) {
        const converter::Wording w = converter::wordingOf(Text(text));
        // A null singular marks a text with one wording for any count, or with no count at all,
        // and such a text is passed over. The strings themselves are looked at, not a finished
        // message, so no count is needed here.
        if (w.singular) {
            // The singular keeps %n too, although it is used for one thing: the number is put in
            // at that place, which is how a count of 1 gives "1 error". A singular with the 1
            // spelled out would differ in form from its plural.
            EXPECT_TRUE(QString::fromUtf8(w.singular).contains("%n")) << "text " << text;
            EXPECT_TRUE(QString::fromUtf8(w.source).contains("%n")) << "text " << text;
        }
    }
}

// Looks at the two ways of joining apart: names, which take "and" before the last item and commas
// before that, and a list with Join::Comma, which has commas throughout.
TEST(Wording, ListsJoinTheirItems)
{
    struct Case
    {
        QStringList names;
        const char *english;
    };
    // The lengths are chosen for where the rule changes: none gives an empty string, one stands
    // alone, two have "and" but no comma, three are the first to need both, and four show that the
    // comma repeats while "and" stays before the last.
    const std::vector<Case> lists = {
        {{}, ""},
        {{"a"}, "a"},
        {{"a", "b"}, "a and b"},
        {{"a", "b", "c"}, "a, b and c"},
        {{"a", "b", "c", "d"}, "a, b, c and d"},
    };
    // Text::Plain gives back its one value unchanged, so the sentence compared is the joined list
    // and nothing else.
    for (const Case &c : lists)
        EXPECT_EQ(english(message(Text::Plain, {namesOf(c.names)})), c.english) << c.english;
    // Items may be messages with counts of their own. Each takes its singular or plural from its
    // own count before the joining, so "1 error" can stand beside "3 warnings" in one list, while
    // the Plain message around them has no count.
    const std::vector<Message> counts = {countedMessage(Text::Errors, 1),
                                         countedMessage(Text::Warnings, 3),
                                         countedMessage(Text::Notes, 2)};
    EXPECT_EQ(english(message(Text::Plain, {listOf(MessageList::Join::Comma, counts)})),
              "1 error, 3 warnings, 2 notes");
}

// Values are put in once: one that holds a % sign or what looks like another
// value's place keeps it.
TEST(Wording, ValuesAreTakenAsTheyAre)
{
    // Were the values filled in one after the other, the %2 inside the file name would be taken
    // for the place of the second value, and the reason would turn up twice. The reason's own %1,
    // and the lone % after 100, have to come through as well.
    EXPECT_EQ(english(message(Text::CannotBeRead, {QString("%2 %n.bmp"), QString("100% %1")})),
              "%2 %n.bmp cannot be read: 100% %1");
    // The same for the count: put in after the values, it would also replace the %n that came with
    // the value, giving "2 (and 2 more errors)".
    EXPECT_EQ(english(countedMessage(Text::AndMoreErrors, 2, {QString("%n")})), "%n (and 2 more errors)");
}

// The numbers a command line read are written as it would write them.
TEST(Wording, NumbersAsWritten)
{
    // 3.0 loses its fraction, -0.5 keeps its sign and leading zero, and 1e300 goes over to an
    // exponent with a sign instead of 301 digits. -0.5 and 2.25 are exact in binary, so no
    // rounding can blur what is tested.
    const std::pair<double, const char *> numbers[] = {
        {3.0, "3"}, {-0.5, "-0.5"}, {1e300, "1e+300"}, {2.25, "2.25"}};
    // NoSuchBitmap serves because its single value is a double. The expected sentence gets the
    // number as ready text, so the formatting under test has no part in making it.
    for (const auto &[number, written] : numbers)
        EXPECT_EQ(english(message(Text::NoSuchBitmap, {number})),
                  QStringLiteral("bitmap %1 does not exist (there are 0, 1 and 2)").arg(written));
}

} // namespace
