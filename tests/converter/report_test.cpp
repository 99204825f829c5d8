// How a diagnostic is written for people (a compiler's line) and for machines (a
// JSON Lines object).

#include "converter/save/report.h"
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using converter::Code;
using converter::Diagnostic;

// A diagnostic's message that says just that.
converter::Message plain(const char *text)
{
    // The text travels as the message's one value under Text::Plain, so a test sets the words
    // itself and depends on no wording of the converter's.
    return converter::message(converter::Text::Plain, {QString::fromUtf8(text)});
}

TEST(DiagnosticLine, CompilersFormWithTheStableCodeLast)
{
    struct Case
    {
        const char *name;
        Diagnostic diagnostic;
        const char *line;
    };
    const std::vector<Case> cases = {
        {"Warning", {3, 7, "R2,extra.bmp", Code::FileMissing, plain("extra.bmp is not in the skin")},
         "a.imp:3:7: warning: R2,extra.bmp: extra.bmp is not in the skin [file-missing]"},
        {"Note", {12, 1, "Z1,0,0,6,6,0,0", Code::Clipped, plain("clipped")},
         "a.imp:12:1: note: Z1,0,0,6,6,0,0: clipped [clipped]"},
        {"Done", {1, 2, "W1,6,6", Code::Done, plain("bitmap 1 is 6x6")},
         "a.imp:1:2: done: W1,6,6: bitmap 1 is 6x6 [done]"},
        {"AtNoLine", {0, 0, "", Code::TemplateMissing, plain("no template")},
         "a.imp: warning: no template [template-missing]"},
        {"AtALineWithoutACommand", {1, 1, "", Code::Utf8Bom, plain("a mark")},
         "a.imp:1:1: note: a mark [utf8-bom]"},
        {"LineEndsStayOnTheLine", {2, 1, "W1,\"5\r\n\"", Code::NotANumber, plain("\"5\r\n\" is no number")},
         "a.imp:2:1: warning: W1,\"5\\r\\n\": \"5\\r\\n\" is no number [not-a-number]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(converter::diagnosticLine("a.imp", c.diagnostic), QString::fromUtf8(c.line))
            << c.name;
}

TEST(WithControlsEscaped, ControlCharactersOnlyAndEachAsItIs)
{
    struct Case
    {
        QString text, shown;
    };
    // The length 5 given to fromLatin1 keeps the NUL and the x behind it, where a plain C string
    // would end at "nul". U+0085 is one character though two bytes in UTF-8, so it is shown as a
    // single \x85. 0x20 and 0x7e, the first and last printable ASCII characters, border on the
    // escaped ranges and stay.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain name", "plain name"},
        {"evil\nname", "evil\\nname"},
        {"cr\rlf\n", "cr\\rlf\\n"},
        {"tab\tthere", "tab\\tthere"},
        {QString::fromLatin1("nul\0x", 5), "nul\\x00x"},
        {"\x01\x1f", "\\x01\\x1f"},
        {"del\x7f", "del\\x7f"},
        {QString::fromUtf8("nel\u0085"), "nel\\x85"},
        // Backslashes, blanks and letters of any script stay as they are.
        {QString::fromUtf8("C:\\Skins\\Ünï 日本 €"), QString::fromUtf8("C:\\Skins\\Ünï 日本 €")},
        {"\x20\x7e", " ~"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(converter::withControlsEscaped(c.text), c.shown) << c.shown.toStdString();
}

TEST(ReportLine, OneObjectOnOneLineWithEveryField)
{
    converter::SkinReport report;
    // The line feed in this value must come out as a JSON escape: raw, it would end the record
    // early and the count of line feeds below would be 2.
    report.skin = "skins/Two\nLines";
    report.name = "Two";
    report.saved = true;
    report.files = {"out/Two.skin", "out/Two_a.bmp"};
    report.diagnostics = {{4, 2, "R2,x.bmp", Code::FileMissing, plain("x.bmp is not in the skin")},
                          {5, 1, "Z1,0,0,1,1,0,0", Code::StaleSource, plain("copies from y.bmp")}};
    const QByteArray line = converter::reportLine(report);
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    // Reading the line back checks the values, not the order or spacing of the fields; a line that
    // did not parse would give an empty object.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(object["skin"].toString(), "skins/Two\nLines");
    EXPECT_EQ(object["name"].toString(), "Two");
    EXPECT_EQ(object["saved"], QJsonValue(true));
    EXPECT_EQ(object["files"].toArray(), QJsonArray({"out/Two.skin", "out/Two_a.bmp"}));
    // Fields with nothing to tell are absent, not empty or false: reason is still unset and dryRun
    // has not been turned on.
    EXPECT_FALSE(object.contains("reason"));
    EXPECT_FALSE(object.contains("dryRun"));
    const QJsonArray diagnostics = object["diagnostics"].toArray();
    ASSERT_EQ(diagnostics.size(), 2);
    // The whole object is compared, so a field added to a diagnostic's JSON fails here until it is
    // listed.
    EXPECT_EQ(diagnostics[0].toObject(), QJsonObject({{"line", 4},
                                                      {"column", 2},
                                                      {"command", "R2,x.bmp"},
                                                      {"code", "file-missing"},
                                                      {"severity", "warning"},
                                                      {"text", "x.bmp is not in the skin"}}));
    EXPECT_EQ(diagnostics[1].toObject()["code"].toString(), "stale-source");
    EXPECT_EQ(diagnostics[1].toObject()["severity"].toString(), "note");

    // A skin not saved says why; a dry run says so.
    report.saved = false;
    report.dryRun = true;
    report.reason = "not a skin folder or archive";
    // The same report is written again, so its files and diagnostics are still in it; the checks
    // below look just at what changed.
    const QJsonObject notSaved = QJsonDocument::fromJson(converter::reportLine(report)).object();
    EXPECT_EQ(notSaved["saved"], QJsonValue(false));
    EXPECT_EQ(notSaved["dryRun"], QJsonValue(true));
    EXPECT_EQ(notSaved["reason"].toString(), "not a skin folder or archive");
    EXPECT_FALSE(notSaved.contains("code"));

    // A skin not tried for a reason of its own gives its stable word.
    report.code = "name-not-utf8";
    EXPECT_EQ(QJsonDocument::fromJson(converter::reportLine(report)).object()["code"].toString(),
              "name-not-utf8");
}

} // namespace
