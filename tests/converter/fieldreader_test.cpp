/*
 * Cuts short import texts into fields and lines, turns field text into numbers, and compares the
 * results with tables of expected values. A reader keeps one position that field reads, number
 * reads and line reads all move, so the order of calls decides what the next one returns. Number
 * text is judged in two ways: numberField takes the whole field or gives nothing, while
 * leadingNumber takes what it can from the start and otherwise gives 0. A guard object switches
 * the process to a decimal comma for one test, to show that neither conversion follows the locale.
 */
#include "converter/import/fieldreader.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

using converter::FieldReader;

namespace {

// A failed read ends the loop even if atEnd is still false, so a faulty reader cannot spin here.
// The extra read afterwards must fail as well, which also covers empty text, where the loop never
// runs.
std::vector<QByteArray> allFields(const QByteArray &text)
{
    FieldReader reader(text);
    std::vector<QByteArray> fields;
    while (!reader.atEnd()) {
        const auto field = reader.readTextField();
        if (!field)
            break;
        fields.push_back(field->toByteArray());
    }
    EXPECT_FALSE(reader.readTextField()) << "reading at the end must fail";
    return fields;
}

struct FieldCase
{
    // Becomes the last part of the generated test name, so it must be unique in its table and hold
    // only letters, digits or underscores.
    const char *name;
    QByteArray text;
    // One flat list in reading order: line ends close a field but leave no mark of their own.
    std::vector<QByteArray> fields;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages.
void PrintTo(const FieldCase &c, std::ostream *out)
{
    *out << c.name;
}

class Fields : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(Fields, SplitAsTheFileFormatSays)
{
    EXPECT_EQ(allFields(GetParam().text), GetParam().fields);
}

// A line end closes a field as a comma does, so "W0,275,116," gives four fields, the last one
// empty, while a final line end adds none. A quote opens a quoted field only as its first
// character after blanks: in ab"cd it is plain text. Inside quotes, commas, blanks and line ends
// are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Fields,
    ::testing::Values(
        FieldCase{"CommandsOverLines", "R2,main.bmp\r\nW0,275,116\r\n",
                  {"R2", "main.bmp", "W0", "275", "116"}},
        FieldCase{"BareLineFeeds", "R2,main.bmp\nW0,275,116\n",
                  {"R2", "main.bmp", "W0", "275", "116"}},
        FieldCase{"NoFinalLineEnd", "W0,1,1", {"W0", "1", "1"}},
        FieldCase{"BlanksAroundFields", "Z1, 10, 20,5,5 ,0,0\r\n",
                  {"Z1", "10", "20", "5", "5", "0", "0"}},
        FieldCase{"TabsBeforeAndAfter", "\tW0,\t5\t,6\r\n", {"W0", "5", "6"}},
        FieldCase{"QuotedCommas", "\"a,b\",c\r\n", {"a,b", "c"}},
        FieldCase{"QuotedKeepsInnerBlanks", "R2, \" my skin.bmp \"\r\n", {"R2", " my skin.bmp "}},
        FieldCase{"TextAfterClosingQuoteDropped", "\"ab\"cd,e\r\n", {"ab", "e"}},
        FieldCase{"QuoteInsideUnquotedFieldIsText", "ab\"cd,e\r\n", {"ab\"cd", "e"}},
        FieldCase{"QuotedAcrossLineEnd", "\"a\r\nb\",c\r\n", {"a\r\nb", "c"}},
        FieldCase{"UnclosedQuoteRunsToEnd", "\"abc\r\n", {"abc\r\n"}},
        FieldCase{"TrailingComma", "W0,275,116,\r\n", {"W0", "275", "116", ""}},
        FieldCase{"BlankLineIsOneEmptyField", "W0\r\n\r\nW1\r\n", {"W0", "", "W1"}},
        FieldCase{"SpacesOnlyLine", "   \r\nW1\r\n", {"", "W1"}},
        FieldCase{"LoneCarriageReturnIsText", "a\rb,c\r\n", {"a\rb", "c"}},
        FieldCase{"Empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReadLine, FollowsWhereTheLastFieldEnded)
{
    // A comment without a comma ends at its line end: the line read is the next one.
    FieldReader noComma("; note\r\nW0,1,1\r\nW1,2,2\r\n");
    EXPECT_EQ(noComma.readTextField(), QByteArray("; note"));
    EXPECT_EQ(noComma.readLine(), QByteArray("W0,1,1"));
    // readLine consumed its line end too, so the next field starts at the first character of the
    // third line.
    EXPECT_EQ(noComma.readTextField(), QByteArray("W1"));

    // With a comma, the line read is the rest of the comment's own line.
    FieldReader comma("; note, more\r\nW0,1,1\r\n");
    EXPECT_EQ(comma.readTextField(), QByteArray("; note"));
    // The field read took the comma with it but not the blank behind it, and readLine keeps that
    // blank where readTextField would drop it.
    EXPECT_EQ(comma.readLine(), QByteArray(" more"));
    EXPECT_EQ(comma.readTextField(), QByteArray("W0"));
}

TEST(ReadLine, WholeLinesWithEitherLineEndAndFailsAtEnd)
{
    FieldReader reader("one\r\ntwo\nthree");
    EXPECT_EQ(reader.readLine(), QByteArray("one"));
    EXPECT_EQ(reader.readLine(), QByteArray("two"));
    // The last line needs no line end. Reading it reaches the end, and the next call gives
    // nullopt, not an empty line.
    EXPECT_EQ(reader.readLine(), QByteArray("three"));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), std::nullopt);

    // An empty line is a value that is present but empty, so callers must not take it for the end.
    // The line end after x opens no fourth line.
    FieldReader blank("\r\n\r\nx\r\n");
    EXPECT_EQ(blank.readLine(), QByteArray(""));
    EXPECT_EQ(blank.readLine(), QByteArray(""));
    EXPECT_EQ(blank.readLine(), QByteArray("x"));
    EXPECT_TRUE(blank.atEnd());
}

TEST(FieldReaderFile, OpensFilesAndFailsOnMissingOnes)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.imp", "R2,main.bmp\r\n");
    FieldReader reader;
    ASSERT_EQ(reader.open(dir.path() + "/a.imp"), FieldReader::OpenResult::Opened);
    EXPECT_EQ(reader.readTextField(), QByteArray("R2"));
    // Unread text is left at this point, since only the first of two fields was taken; closing
    // must still put the reader at its end.
    reader.close();
    EXPECT_TRUE(reader.atEnd());

    // The same reader is opened again after close. A failed open leaves it at its end, so a loop
    // on atEnd reads nothing.
    EXPECT_EQ(reader.open(dir.path() + "/missing.imp"), FieldReader::OpenResult::Unreadable);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.open(dir.path()), FieldReader::OpenResult::Unreadable); // a folder is no file
}

struct NumberCase
{
    const char *text;
    // Holds nullopt for text that is no number, which is not the same as the 0 an empty field
    // gives.
    std::optional<double> value;
};

// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const NumberCase &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

class NumberFields : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberFields, ReadAsNumbersOrNot)
{
    EXPECT_EQ(converter::numberField(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks and tabs around a number are dropped, but one between digits spoils it: " 10 " is 10, "1
// 5" is nothing. D marks an exponent like E, so 1.5D1 is 1.5 times 10, or 15. &H1F is 16 + 15 = 31
// and &o17 is 8 + 7 = 15.
INSTANTIATE_TEST_SUITE_P(Table, NumberFields,
                         ::testing::Values(NumberCase{"275", 275.0},
                                           NumberCase{" 10 ", 10.0},
                                           NumberCase{"\t-3\t", -3.0},
                                           NumberCase{"+2.5", 2.5},
                                           NumberCase{".5", 0.5},
                                           NumberCase{"5.", 5.0},
                                           NumberCase{"1e2", 100.0},
                                           NumberCase{"1.5D1", 15.0},
                                           NumberCase{"&H1F", 31.0},
                                           NumberCase{"&o17", 15.0},
                                           NumberCase{"", 0.0},
                                           NumberCase{"   ", 0.0},
                                           NumberCase{"abc", std::nullopt},
                                           NumberCase{"1 5", std::nullopt},
                                           NumberCase{"5px", std::nullopt},
                                           NumberCase{"1,5", std::nullopt},
                                           NumberCase{"1.2.3", std::nullopt},
                                           NumberCase{"-", std::nullopt},
                                           NumberCase{"1e", std::nullopt}));

// A field is used up whether or not it is a number, so "abc" does not block the 7 behind it. A bad
// field and the end of the text both give nullopt; a caller that must tell them apart needs atEnd
// too.
TEST(NumberFields, ReadFromTheStreamAndConsumeTheField)
{
    FieldReader reader("10,abc,,7\r\n");
    EXPECT_EQ(reader.readNumberField(), 10.0);
    EXPECT_EQ(reader.readNumberField(), std::nullopt); // consumed, not a number
    EXPECT_EQ(reader.readNumberField(), 0.0);          // empty counts as 0
    EXPECT_EQ(reader.readNumberField(), 7.0);
    EXPECT_EQ(reader.readNumberField(), std::nullopt); // end of file
}

// Sets the program's numeric locale to one whose decimal point is a comma, and
// puts the old one back when it goes.
class CommaLocale
{
public:
    CommaLocale()
    {
        // A null name only asks for the current locale. The returned text may be overwritten by
        // the next setlocale call, so it is copied before the loop starts.
        const char *old = std::setlocale(LC_NUMERIC, nullptr);
        mSaved = old ? old : "C";
        // POSIX systems' names, then Windows' (its C library's own and the system's).
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "German_Germany.1252", "de-DE", "French_France.1252", "fr-FR"}) {
            // An unknown name gives null and changes nothing. A name that is accepted but has
            // another decimal point has already taken effect, which is why the old locale is set
            // again after the loop.
            if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') {
                mName = name;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, mSaved.c_str());
    }
    // Runs on a skip or a failed check too; the locale belongs to the whole process and would
    // otherwise leak into later tests.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, mSaved.c_str()); }
    // A copy would restore the locale a second time, at whatever moment it happened to be
    // destroyed.
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;

    // Empty when no such locale is installed.
    const std::string &name() const { return mName; }

private:
    std::string mSaved;
    std::string mName;
};

TEST(NumberFields, IgnoreTheProgramLocale)
{
    // Must stay a named variable: a temporary would put the old locale back before the checks run.
    const CommaLocale locale;
    if (locale.name().empty())
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/bootstrap "
                        "generates de_DE.UTF-8; Windows has German_Germany.1252)";
    EXPECT_EQ(converter::numberField("1.5"), 1.5) << locale.name();
    EXPECT_EQ(converter::numberField("1,5"), std::nullopt) << locale.name();
    EXPECT_EQ(converter::leadingNumber("2.25x"), 2.25) << locale.name();
    // The comma ends the number, so 2 is left; a parse that followed the locale would give 2.25.
    EXPECT_EQ(converter::leadingNumber("2,25x"), 2.0) << locale.name();
}

struct LeadingCase
{
    const char *text;
    // A plain double, since text with no number at its start counts as 0.
    double value;
};

void PrintTo(const LeadingCase &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

class LeadingNumber : public ::testing::TestWithParam<LeadingCase>
{
};

TEST_P(LeadingNumber, TakesTheNumberAtTheStart)
{
    EXPECT_EQ(converter::leadingNumber(GetParam().text), GetParam().value) << GetParam().text;
}

// Blanks, tabs and line feeds are skipped even between digits, so " 1 5" is 15. Reading stops at
// the first character that does not fit: &HFG gives F, or 15, and &O8 has no octal digit, so 0. An
// exponent without digits is ignored, as in "2E+". 1e-400 is too small for a double and becomes 0.
INSTANTIATE_TEST_SUITE_P(Table, LeadingNumber,
                         ::testing::Values(LeadingCase{"2", 2},
                                           LeadingCase{"", 0},
                                           LeadingCase{" 1 5", 15},
                                           LeadingCase{"1\t\n5", 15},
                                           LeadingCase{"0.5x", 0.5},
                                           LeadingCase{"abc", 0},
                                           LeadingCase{"1.5", 1.5},
                                           LeadingCase{"-1", -1},
                                           LeadingCase{"+3", 3},
                                           LeadingCase{"-0.4", -0.4},
                                           LeadingCase{"1.2.3", 1.2},
                                           LeadingCase{"2E1", 20},
                                           LeadingCase{"2d-1", 0.2},
                                           LeadingCase{"2E", 2},
                                           LeadingCase{"2E+", 2},
                                           LeadingCase{"&H10", 16},
                                           LeadingCase{"&hff", 255},
                                           LeadingCase{"&HFG", 15},
                                           LeadingCase{"&O17", 15},
                                           LeadingCase{"&O8", 0},
                                           LeadingCase{"&X1", 0},
                                           LeadingCase{".", 0},
                                           LeadingCase{"-", 0},
                                           LeadingCase{"1e-400", 0}));

TEST(LeadingNumber, HugeExponentsStayFinitelyHandled)
{
    EXPECT_TRUE(std::isinf(converter::leadingNumber("9e999")));
    EXPECT_TRUE(std::isinf(converter::leadingNumber("-9e999")));
    // isinf accepts either sign, so this check pins the overflow to negative infinity.
    EXPECT_LT(converter::leadingNumber("-9e999"), 0);
}

// Tabs stay here, although field and number reading drop them around a value.
TEST(Trim, RemovesSpacesButNotTabs)
{
    EXPECT_EQ(converter::trim("  a b  "), QByteArray("a b"));
    EXPECT_EQ(converter::trim("\ta\t"), QByteArray("\ta\t"));
    EXPECT_EQ(converter::trim("   "), QByteArray(""));
}

} // namespace
