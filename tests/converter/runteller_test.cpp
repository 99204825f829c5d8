// What the runner tells of a run, as data: for each import file, the code of
// every diagnostic, the kind of text it carries and the values in it. No words
// are made here; the renderer's English is tested apart.

#include "common/memorysource.h"
#include "converter/import/bitmaps.h"
#include "converter/import/importer.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

using converter::Code;
using converter::Diagnostic;
using converter::Message;
using converter::MessageList;
using converter::MessageValue;
using converter::Text;

// A message's values, those of the messages in it too, each as a plain string:
// numbers in digits, sizes as WxH, a nested message as its text's number and
// its values in braces.
QString valuesOf(const Message &m);

// valueOf and valuesOf call each other: a MessageList sends its messages back through valuesOf, so
// nesting of any depth comes out as one string. The visitor must accept every type MessageValue
// can hold, or std::visit does not compile.
QString valueOf(const MessageValue &value)
{
    struct Visitor
    {
        QString operator()(qint64 n) const { return QString::number(n); }
        // QString::number keeps six significant digits of a double, so values that differ only
        // beyond them look the same here.
        QString operator()(double n) const { return QString::number(n); }
        QString operator()(const QString &s) const { return s; }
        QString operator()(QSize s) const { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
        QString operator()(const MessageList &list) const
        {
            QStringList items;
            // The text goes in as its enum number, so no table of names is needed, and a failure
            // shows a number to look up in Text. Messages of one list are joined by a plus, as
            // with the two clippings of one paint in the table.
            for (const Message &item : list.items)
                items << QStringLiteral("%1{%2}").arg(int(item.text)).arg(valuesOf(item));
            return items.join(QLatin1Char('+'));
        }
    };
    return std::visit(Visitor{}, value);
}

QString valuesOf(const Message &m)
{
    QStringList values;
    // A negative count means the message has none. A count comes first, before the values: two
    // lines swallowed by an open quote, 2 to 3, give "n=2|2|3".
    if (m.count >= 0)
        values << QStringLiteral("n=%1").arg(m.count);
    for (const MessageValue &value : m.values)
        values << valueOf(value);
    return values.join(QLatin1Char('|'));
}

// The nested message's own form, as valuesOf writes it.
QString in(Text text, const QString &values = {})
{
    // This must spell a nested message just as the visitor does for a MessageList, or the
    // expectations built with it fail. in(Text::FieldWidth) gives the number of FieldWidth
    // followed by empty braces.
    return QStringLiteral("%1{%2}").arg(int(text)).arg(values);
}

// One expected diagnostic, its values in the form valuesOf gives.
struct Told
{
    int line;
    Code code;
    Text text;
    QString values;
};

struct TellingCase
{
    // Becomes part of the test's name in GoogleTest, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    QByteArray importText;
    std::vector<Told> told; // every diagnostic, the done ones too
};

// Every case runs against these two files. main.bmp is the one that loads, as 20x10; text.bmp is
// there but is no picture, and any other name is missing.
common::MemorySkinSource skin()
{
    return common::MemorySkinSource({
        {"main.bmp", patternBmpBytes(20, 10, 1)},
        {"text.bmp", "no picture"},
    });
}

class RunTelling : public ::testing::TestWithParam<TellingCase>
{
};

TEST_P(RunTelling, CodesTextsAndValues)
{
    const TellingCase &c = GetParam();
    converter::Bitmaps bitmaps = converter::startingBitmaps();
    converter::SkinImporter importer(bitmaps);
    // Made without an argument, the list keeps the done records too, which the table counts on.
    converter::DiagnosticList list;
    importer.setObserver(&list);
    importer.run(c.importText, skin());
    // Stops here on a different count, as the loop indexes both lists by the same i.
    ASSERT_EQ(list.items().size(), c.told.size());
    for (std::size_t i = 0; i < c.told.size(); ++i) {
        SCOPED_TRACE(i);
        const Diagnostic &d = list.items()[i];
        EXPECT_EQ(d.line, c.told[i].line);
        EXPECT_EQ(converter::codeName(d.code), converter::codeName(c.told[i].code));
        EXPECT_EQ(int(d.message.text), int(c.told[i].text));
        EXPECT_EQ(valuesOf(d.message), c.told[i].values);
    }
}

const QString kWidth = in(Text::FieldWidth);
const QString kHeight = in(Text::FieldHeight);

INSTANTIATE_TEST_SUITE_P(
    Table, RunTelling,
    ::testing::Values(
        TellingCase{"LoadResizePaintComment",
                    "R2,main.bmp\r\nW0,30,40\r\nZ0,1,2,5,6,3,4\r\n;c,\r\n",
                    {{1, Code::Done, Text::DoneLoaded, "main.bmp|20x10|2"},
                     {2, Code::Done, Text::DoneResized, "0|30x40"},
                     {3, Code::Done, Text::DonePainted,
                      "5x6|3|4|0|1|2|" + in(Text::Plain, "main.bmp")},
                     {4, Code::Done, Text::DoneComment, ""}}},
        TellingCase{"FilesThatDoNotLoad",
                    "R0,gone.bmp\r\nR1,text.bmp\r\nR1,../up.bmp\r\nR2\r\n",
                    {{1, Code::FileMissing, Text::NotInSkin, "gone.bmp"},
                     {2, Code::NotAPicture, Text::NotAPicture,
                      "text.bmp|not a bitmap nor any other known picture format"},
                     {3, Code::OutsideSkin, Text::LeadsOutside, "../up.bmp"},
                     {4, Code::PastEndOfFile, Text::FieldMissing, in(Text::FieldFileName)}}},
        TellingCase{"NumbersAndBitmaps",
                    "R3,main.bmp\r\nW5,1,1\r\nW0,x,0\r\nZ-1,0,0,1,1,0,0\r\n",
                    {{1, Code::InvalidBitmapNumber, Text::BitmapNumberAbove2,
                      "3|Invalid bitmap number (Must be 0 to 2)!"},
                     {2, Code::NoBitmap, Text::NoSuchBitmap, "5"},
                     {3, Code::NotANumber, Text::NotANumber, kWidth + "|x"},
                     {3, Code::SizeOutOfRange, Text::SideOutside, kHeight + "|0|16384"},
                     {4, Code::NoBitmap, Text::NoSuchBitmap, "-1"}}},
        TellingCase{"PaintsThatSaySomething",
                    "Z0,0,0,1,1,0,0\r\nR2,main.bmp\r\nZ0,18,-1,4,3,0,0\r\nR2,gone.bmp\r\n"
                    "Z0,0,0,0,2,0,0\r\n",
                    {{1, Code::NoSource, Text::NothingPaintedNoSource, ""},
                     {2, Code::Done, Text::DoneLoaded, "main.bmp|20x10|2"},
                     {3, Code::Clipped, Text::Clipping,
                      in(Text::RowLiesAbove, "-1|" + in(Text::PictureOfSize,
                                                        in(Text::Plain, "main.bmp") + "|20x10"))
                          + "+"
                          + in(Text::ColumnsLieRight,
                               "20|21|" + in(Text::PictureOfSize,
                                             in(Text::Plain, "main.bmp") + "|20x10"))},
                     {4, Code::FileMissing, Text::NotInSkin, "gone.bmp"},
                     {5, Code::StaleSource, Text::CopiesFrom,
                      in(Text::LoadedOnLine, "main.bmp|2") + "|"
                          + in(Text::SourceFailedOnLine, "4")},
                     {5, Code::Clipped, Text::NothingPaintedEmpty, "0x2"}}},
        TellingCase{"WhatIsNoCommand",
                    "r0,main.bmp\r\n; no comma\r\nR0,main.bmp\r\nZ0,1,2",
                    {{1, Code::NotACommand, Text::NotACommandCapitals, "r0|R"},
                     {1, Code::NotACommand, Text::NotACommand, "main.bmp"},
                     {2, Code::CommentSwallowsLine, Text::CommentSwallowsLine, "3|R0,main.bmp"},
                     {4, Code::PastEndOfFile, Text::FieldMissing, kWidth},
                     {4, Code::PastEndOfFile, Text::FieldMissing, kHeight},
                     {4, Code::PastEndOfFile, Text::FieldMissing, in(Text::FieldDestinationX)},
                     {4, Code::PastEndOfFile, Text::FieldMissing, in(Text::FieldDestinationY)}}},
        TellingCase{"AMarkAndAQuoteNeverClosed",
                    "\xEF\xBB\xBFR0,\"main.bmp\r\nW0,1,1\r\nW1,2,2\r\n",
                    {{1, Code::Utf8Bom, Text::Utf8Bom, ""},
                     {1, Code::UnclosedQuote, Text::UnclosedQuoteLines, "n=2|2|3"},
                     {1, Code::FileMissing, Text::NotInSkin, "main.bmp\r\nW0,1,1\r\nW1,2,2\r\n"}}}),
    [](const ::testing::TestParamInfo<TellingCase> &info) { return std::string(info.param.name); });

} // namespace
