// What an import file shows alone, without a skin: its own findings kept, those
// that depend on a skin's files left out.

#include "converter/importcheck.h"
#include "converter/text/wording.h"
#include "converter/import/fieldreader.h"
#include "support/systemreasons.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using converter::Code;

class ImportCheckTest : public ::testing::Test
{
protected:
    // Checks the text as an import file, with a template beside it or not.
    converter::ImportCheck check(const QByteArray &text, bool withTemplate = true)
    {
        const QString file = dir.path() + "/f" + QString::number(++mFiles) + ".imp";
        writeFile(file, text);
        if (withTemplate)
            writeFile(dir.path() + "/f" + QString::number(mFiles) + ".skin", "1\r\n2\r\n3\r\n4\r\n");
        return converter::checkImportFile(file);
    }

    static std::vector<Code> codes(const converter::ImportCheck &check)
    {
        std::vector<Code> found;
        for (const converter::Diagnostic &d : check.diagnostics)
            found.push_back(d.code);
        return found;
    }

    QTemporaryDir dir;
    int mFiles = 0;
};

TEST_F(ImportCheckTest, KeepsWhatTheTextShowsAndLeavesOutWhatASkinWould)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        std::vector<Code> codes;
    };
    const std::vector<Case> cases = {
        // Files a skin lacks, copies with no source and clipped copies depend on
        // the skin: none is said.
        {"SkinDependent", "R2,main.bmp\r\nZ0,0,0,500,500,0,0\r\nR2,none.bmp\r\nZ1,0,0,1,1,0,0\r\n", {}},
        {"TextFindings", "; no comma\r\nW1,5,5\r\nW1,abc,5\r\nW0,5,99999\r\nZ5,0,0,1,1,0,0\r\n",
         {Code::CommentSwallowsLine, Code::NotANumber, Code::SizeOutOfRange, Code::NoBitmap}},
        {"NotACommand", "X1\r\n", {Code::NotACommand}},
        {"PastTheEnd", "W1,5", {Code::PastEndOfFile}},
        {"ByteOrderMark", "\xEF\xBB\xBFW1,5,5\r\n", {Code::Utf8Bom}},
        {"TooManyPixels", "W0,16384,16384\r\n", {Code::TooManyPixels}},
    };
    for (const Case &c : cases) {
        const converter::ImportCheck found = check(c.text);
        EXPECT_TRUE(found.readable) << c.name;
        EXPECT_EQ(codes(found), c.codes) << c.name;
    }
}

// A double quote never closed makes its field run to the end of the file: the
// warning stands where the quote opened and says how many lines it swallowed.
TEST_F(ImportCheckTest, UnclosedQuoteIsToldWhereItOpenedWithTheLinesItSwallowed)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        int line, column;
        const char *swallowed; // the end of the warning's text
    };
    const std::vector<Case> cases = {
        {"FileName", "R2,\"main.bmp\nW0,100,100\nZ0,0,0,10,10,0,0\n", 1, 4,
         "end of the file, swallowing lines 2 to 3 (2 lines)"},
        {"NoLastLineEnd", "W1,5,5\r\nR2,\"main.bmp\r\nW0,100,100", 2, 4,
         "end of the file, swallowing line 3"},
        {"OnTheLastLine", "W1,5,5\r\n  \"R2,main.bmp\r\n", 2, 3, "end of the file"},
        {"ALaterField", "W1,5,5\r\nZ1,0,0,\r\n\"5,5,0,0\r\nW1,1,1\r\nW1,2,2\r\nW0,3,3\r\n", 3, 1,
         "end of the file, swallowing lines 4 to 6 (3 lines)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const converter::ImportCheck found = check(c.text);
        const auto unclosed = std::find_if(found.diagnostics.begin(), found.diagnostics.end(),
                                           [](const converter::Diagnostic &d) {
                                               return d.code == Code::UnclosedQuote;
                                           });
        ASSERT_NE(unclosed, found.diagnostics.end());
        EXPECT_EQ(unclosed->line, c.line);
        EXPECT_EQ(unclosed->column, c.column);
        EXPECT_EQ(unclosed->severity(), converter::Severity::Warning);
        EXPECT_TRUE(converter::english(unclosed->message).endsWith(c.swallowed))
            << converter::english(unclosed->message).toStdString();
        EXPECT_EQ(std::count_if(found.diagnostics.begin(), found.diagnostics.end(),
                                [](const converter::Diagnostic &d) { return d.code == Code::UnclosedQuote; }),
                  1);
    }
    // A quote that is closed, even across lines, is no warning.
    for (const QByteArray &closed : {QByteArray("R2,\"my,skin.bmp\"\r\nW1,5,5\r\n"),
                                     QByteArray("R2,\"two\r\nlines.bmp\"\r\n")})
        EXPECT_EQ(codes(check(closed)), std::vector<Code>()) << closed.constData();
}

TEST_F(ImportCheckTest, BitmapNumberAboveTwoSaysTheMessageBoxARunShows)
{
    const converter::ImportCheck found = check("W1,5,5\r\n  R3,main.bmp\r\n");
    ASSERT_EQ(found.diagnostics.size(), 1u);
    const converter::Diagnostic &d = found.diagnostics[0];
    EXPECT_EQ(d.code, Code::InvalidBitmapNumber);
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(d.column, 3);
    EXPECT_EQ(converter::english(d.message), "bitmap numbers above 2 are refused: a run shows the message box "
                      "\"Invalid bitmap number (Must be 0 to 2)!\"");
}

TEST_F(ImportCheckTest, MissingTemplateAndUnreadableFiles)
{
    const converter::ImportCheck orphan = check("W1,5,5\r\n", false);
    EXPECT_TRUE(orphan.readable);
    ASSERT_EQ(codes(orphan), std::vector<Code>{Code::TemplateMissing});
    EXPECT_EQ(orphan.diagnostics[0].line, 0);
    EXPECT_TRUE(converter::english(orphan.diagnostics[0].message).endsWith(".skin beside it cannot be read: "
                                                    + systemReason(SystemFailure::NoSuchFile)))
        << converter::english(orphan.diagnostics[0].message).toStdString();

    const converter::ImportCheck missing = converter::checkImportFile(dir.path() + "/none.imp");
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(missing.reason, "no such file or folder");
    EXPECT_TRUE(missing.diagnostics.empty());

    // At the reader's limit the file is read; one byte more is refused.
    QByteArray limit = "W1,5,5\r\n";
    limit += QByteArray(converter::FieldReader::kMaxFileBytes - limit.size(), ' ');
    EXPECT_TRUE(check(limit).readable);
    const converter::ImportCheck over = check(limit + ' ');
    EXPECT_FALSE(over.readable);
    EXPECT_EQ(over.reason, QString("over %1 MiB").arg(converter::FieldReader::kMaxFileBytes >> 20));
}

} // namespace
