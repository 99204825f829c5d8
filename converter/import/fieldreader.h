#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace converter {

// Reads an import file as a stream of fields separated by commas and line ends
// (CR LF or a bare LF). Fields and whole lines may be read in any mix; one
// position in the file connects them. The text is single-byte, so fields are
// handed out as views of the file's own bytes, valid until the reader is closed
// or opens another file. A blank, here and below, is a space or a tab.
class FieldReader
{
public:
    FieldReader() = default;
    explicit FieldReader(QByteArray text);

    // Reads the whole file; fails when it is missing, cannot be read, or is larger
    // than the limit (no import file comes anywhere near it).
    enum class OpenResult { Opened, Unreadable, TooLarge };
    OpenResult open(const QString &path);
    static constexpr qint64 kMaxFileBytes = qint64(16) << 20;
    void close();

    // The whole file's bytes, by the same rules as open().
    struct FileText
    {
        OpenResult result = OpenResult::Unreadable;
        QByteArray text;
        QString reason; // why it was not read: the system's words, or the limit passed
    };
    static FileText readFile(const QString &path);

    // Where the reader stands, in bytes from the start of the text.
    qsizetype position() const { return mPos; }
    const QByteArray &text() const { return mText; }

    bool atEnd() const { return mPos >= mText.size(); }

    // The next field: blanks before it skipped; either the text between double
    // quotes (commas and line ends included), or the text up to the next comma or
    // line end, without trailing blanks. The delimiter is consumed. Fails at the
    // end of the file.
    std::optional<QByteArrayView> readTextField();

    // A field read as a number. Nothing when the field cannot be read or is not a
    // number; an empty field counts as 0.
    std::optional<double> readNumberField();

    // The rest of the current line, without its line end, which is consumed.
    // Fails at the end of the file.
    std::optional<QByteArrayView> readLine();

    // About the field read last: where it started (its quote, for a quoted one),
    // whether it was quoted, and whether a line end rather than a comma closed it.
    qsizetype fieldStart() const { return mFieldStart; }
    bool fieldQuoted() const { return mFieldQuoted; }
    bool fieldEndedLine() const { return mFieldEndedLine; }
    // Whether its quote was never closed, so that it ran to the end of the file.
    bool fieldUnclosed() const { return mFieldUnclosed; }

private:
    void skipBlanks();
    bool isLineEnd(qsizetype at) const;
    // The text between the quote at the position and the next one (or the end),
    // leaving the position after the closing quote.
    QByteArrayView readQuoted();
    // The text up to the next comma or line end, without trailing blanks.
    QByteArrayView readUnquoted();
    void skipToDelimiter();
    // Consumes everything up to and including the next comma or line end.
    void consumeDelimiter();
    void skipLineEnd();

    QByteArray mText;
    qsizetype mPos = 0;
    qsizetype mFieldStart = 0;
    bool mFieldQuoted = false;
    bool mFieldEndedLine = false;
    bool mFieldUnclosed = false;
};

// The number a field holds, ignoring blanks around it: a decimal number with an
// optional sign, fraction and exponent (E or D), or a whole number after &H
// (hexadecimal) or &O (octal). The decimal point is always '.'. An empty field is 0;
// anything else gives nothing.
std::optional<double> numberField(QByteArrayView text);

// The number a text begins with, blanks and line feeds anywhere ignored,
// read as far as it goes; 0 when the text does not begin with a number.
double leadingNumber(QByteArrayView text);

// The text without leading and trailing spaces; unlike the blanks around
// fields, tabs stay.
QByteArrayView trim(QByteArrayView text);

} // namespace converter
