// The window's words for the converter's messages: the command line's English
// with no translation installed, a translation's (with its plural forms) once
// one is.

#include "converter/window/windowwords.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using converter::countedMessage;
using converter::Message;
using converter::message;
using converter::Text;

// Speaks a language of its own for a few texts: "[N] Fehler" with the count in
// brackets, so that a count that is not passed on shows.
class FewWords final : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int n) const override
    {
        const QString text = QString::fromUtf8(source);
        if (qstrcmp(context, converter::kMessageContext) != 0)
            return {};
        if (text == "%n errors")
            return n == 1 ? QStringLiteral("[%n] Fehler (eins)") : QStringLiteral("[%n] Fehler");
        if (text == "%1 is not in the skin")
            return QStringLiteral("%1 fehlt");
        if (text == "%1 and %2")
            return QStringLiteral("%1 und %2");
        return {};
    }
};

const std::vector<Message> &samples()
{
    static const std::vector<Message> all = {
        countedMessage(Text::Errors, 1),
        countedMessage(Text::Errors, 4),
        countedMessage(Text::TemplateShort, 1, {QString("a.skin"), qint64(4)}),
        message(Text::NotInSkin, {QString("a.bmp")}),
        message(Text::Plain, {converter::namesOf({"a", "b", "c"})}),
    };
    return all;
}

TEST(WindowWords, WithoutATranslationTheyAreTheEnglishOfTheCommandLine)
{
    for (const Message &m : samples())
        EXPECT_EQ(converter::windowText(m), converter::english(m)) << converter::english(m).toStdString();
}

TEST(WindowWords, ATranslationChangesTheTextsItHoldsWithTheirPluralForms)
{
    FewWords words;
    ASSERT_TRUE(QCoreApplication::installTranslator(&words));
    const QStringList got = {converter::windowText(samples()[0]), converter::windowText(samples()[1]),
                             converter::windowText(samples()[2]), converter::windowText(samples()[3]),
                             converter::windowText(samples()[4])};
    QCoreApplication::removeTranslator(&words);
    EXPECT_EQ(got, QStringList({"[1] Fehler (eins)", "[4] Fehler",
                                // Texts it lacks stay English, singular and all.
                                "the template a.skin beside it has 1 line, so the skin files get "
                                "no line 4 naming their bitmaps",
                                "a.bmp fehlt", "a, b und c"}));
    // Gone again, the English is back.
    EXPECT_EQ(converter::windowText(samples()[1]), "4 errors");
}

TEST(WindowWords, AWindowsOwnCountedText)
{
    const converter::Wording pixels{"%n pixels of %1", "%n pixel of %1"};
    EXPECT_EQ(converter::windowWords("test", pixels, 1).arg("a"), "1 pixel of a");
    EXPECT_EQ(converter::windowWords("test", pixels, 2).arg("a"), "2 pixels of a");
    EXPECT_EQ(converter::windowWords("test", pixels, 0).arg("a"), "0 pixels of a");
}

} // namespace
