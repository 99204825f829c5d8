#include "converter/import/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

using converter::fromWindows1252;
using converter::toWindows1252;

namespace {

QByteArray everyByte()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

// The bytes around the row where Windows-1252 differs from Latin-1, its first
// and last letters there, and the bytes it leaves free.
TEST(Windows1252, EachByteIsItsLetter)
{
    const struct
    {
        unsigned char byte;
        char16_t letter;
    } cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
        {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
        {0xFF, 0x00FF},
    };
    for (const auto &c : cases) {
        const char byte = char(c.byte);
        EXPECT_EQ(fromWindows1252(QByteArrayView(&byte, 1)), QString(QChar(c.letter))) << int(c.byte);
        EXPECT_EQ(toWindows1252(QString(QChar(c.letter))), QByteArray(1, byte)) << int(c.byte);
    }
    EXPECT_EQ(fromWindows1252("Caf\xe9 \x80uro"), QString::fromUtf8("Café €uro"));
    EXPECT_EQ(toWindows1252(fromWindows1252(everyByte())), everyByte());
}

// A letter the code page lacks makes the whole text unwritable, whatever
// surrounds it; the C1 controls whose bytes hold letters are lacking too.
TEST(Windows1252, TextWithALetterItLacksHasNoBytes)
{
    for (const QString &text :
         {QString::fromUtf8("Ĉaŭ"), QString::fromUtf8("日本"), QString::fromUtf8("Snow☃"),
          QString::fromUtf8("Café") + QChar(0x0080), QString(QChar(0x009F)),
          QString::fromUtf8("😀")})
        EXPECT_EQ(toWindows1252(text), std::nullopt) << text.toStdString();
    EXPECT_EQ(toWindows1252(""), QByteArray(""));
}

// Where Qt knows the code page itself (built with ICU), the two agree on every
// byte and on every letter of the Basic Multilingual Plane.
TEST(Windows1252, AgreesWithQtsOwnConverterWhereQtHasOne)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        GTEST_SKIP() << "Qt was built without the Windows-1252 converter here";
    EXPECT_EQ(fromWindows1252(everyByte()), decoder.decode(everyByte()));
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const QString letter{QChar(char16_t(u))};
        QStringEncoder encoder("windows-1252");
        const QByteArray qts = encoder.encode(letter);
        const auto ours = toWindows1252(letter);
        ASSERT_EQ(ours.has_value(), !encoder.hasError()) << "U+" << std::hex << unsigned(u);
        if (ours) {
            ASSERT_EQ(*ours, qts) << "U+" << std::hex << unsigned(u);
        }
    }
}

} // namespace
