#include "converter/import/codepage.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace converter {

namespace {

// Windows-1252 is Latin-1 but for the bytes 0x80 to 0x9F, which hold letters
// and signs of its own; the five it leaves free (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same numbers, as Windows and ICU
// read them. Written out here rather than asked of Qt, whose converters know
// the code page only where Qt was built with ICU (not on Windows).
constexpr std::array<char16_t, 32> kHighRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool inHighRow(unsigned value)
{
    return value >= 0x80 && value < 0xA0;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(inHighRow(byte) ? kHighRow[byte - 0x80u] : char16_t(byte));
    }
    return text;
}

std::optional<QByteArray> toWindows1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x100 && !inHighRow(u)) {
            *out++ = char(u);
            continue;
        }
        const auto at = std::find(kHighRow.begin(), kHighRow.end(), u);
        if (at == kHighRow.end())
            return std::nullopt;
        *out++ = char(0x80 + (at - kHighRow.begin()));
    }
    return bytes;
}

QString fromUtf8Field(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom
                                                      | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace converter
