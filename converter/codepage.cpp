/*
 * Turns single-byte text into QString and back, through Qt's windows-1252 converter where there is
 * one and by equal character numbers where there is none. Reading uses a table built on first use.
 * Writing makes an encoder for each call and gives nothing when a character does not fit.
 */
#include "converter/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace converter {

namespace {

// Each byte's character, looked up once: making a decoder costs more than
// decoding a file name.
const std::array<QChar, 256> &windows1252Table()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> chars{};
        QByteArray bytes(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            bytes[i] = char(i);
        QStringDecoder decoder("windows-1252");
        const QString text = decoder.isValid() ? decoder.decode(bytes) : QString();
        // Without a decoder the text is empty, and byte 0x80 becomes U+0080 rather than U+20AC.
        for (int i = 0; i < 256; ++i)
            chars[std::size_t(i)] = text.size() == 256 ? text[i] : QChar(i);
        return chars;
    }();
    return table;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    const auto &table = windows1252Table();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    // char may be signed: 0xE9 would index as -23 without the cast.
    for (const char c : bytes)
        *out++ = table[static_cast<unsigned char>(c)];
    return text;
}

std::optional<QByteArray> toWindows1252(const QString &text)
{
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid()) {
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }))
            return std::nullopt;
        return text.toLatin1();
    }
    // encode() works lazily: the conversion to QByteArray runs it, so hasError() has an answer
    // only afterwards.
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString fromUtf8Field(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom
                                                      | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace converter
