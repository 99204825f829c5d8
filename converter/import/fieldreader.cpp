#include "converter/import/fieldreader.h"

#include "common/platform/platform.h"
#include "common/skinsource.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace converter {

namespace {

// A blank is a space or a tab: blanks before a field, after an unquoted field
// and around a number are no part of it. trim() is narrower and removes spaces
// alone.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSpace(char c)
{
    return c == ' ';
}

// The text without the leading and trailing characters that `drop` accepts.
template <typename Drop>
QByteArrayView trimmed(QByteArrayView text, Drop drop)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && drop(text[start]))
        ++start;
    while (end > start && drop(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

struct Scan
{
    double value = 0;
    qsizetype end = 0; // where the number stopped
};

// The base that the letter after '&' names: 16 for H, 8 for O, else none (0).
int baseAfterAmpersand(char kind)
{
    if (kind == 'H' || kind == 'h')
        return 16;
    if (kind == 'O' || kind == 'o')
        return 8;
    return 0;
}

// The whole number in that base whose digits begin at `from`, as far as they go.
Scan scanWhole(QByteArrayView t, qsizetype from, int base)
{
    Scan scan{0, from};
    for (; scan.end < t.size() && digitValue(t[scan.end]) < base; ++scan.end)
        scan.value = scan.value * base + digitValue(t[scan.end]);
    return scan;
}

// Appends the sign and the digits, with at most one point, that the text begins
// with; gives where they end, or nothing when there is no digit among them.
std::optional<qsizetype> scanMantissa(QByteArrayView t, std::string &digits)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        digits += t[i++];
    bool anyDigit = false;
    bool point = false;
    while (i < n && (isDigit(t[i]) || (t[i] == '.' && !point))) {
        if (t[i] == '.')
            point = true;
        else
            anyDigit = true;
        digits += t[i++];
    }
    if (!anyDigit)
        return std::nullopt;
    return i;
}

// Appends the exponent that stands at `from` (E or D, an optional sign, digits)
// as "e" and its signed digits; gives where the number ends, which is `from`
// when no digit follows the letter.
qsizetype scanExponent(QByteArrayView t, qsizetype from, std::string &digits)
{
    const qsizetype n = t.size();
    if (from >= n || !(t[from] == 'E' || t[from] == 'e' || t[from] == 'D' || t[from] == 'd'))
        return from;
    qsizetype j = from + 1;
    std::string exponent = "e";
    if (j < n && (t[j] == '+' || t[j] == '-'))
        exponent += t[j++];
    const qsizetype firstDigit = j;
    while (j < n && isDigit(t[j]))
        exponent += t[j++];
    if (j == firstDigit)
        return from;
    digits += exponent;
    return j;
}

// The value of a signed decimal number with at least one digit. from_chars
// ignores the program's locale: a file reads the same everywhere.
double decimalValue(const std::string &digits)
{
    const char *first = digits.data();
    const char *last = digits.data() + digits.size();
    bool negative = false;
    if (*first == '+' || *first == '-')
        negative = *first++ == '-';
    double value = 0;
    if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
        const bool tiny = digits.find("e-") != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

// Sign, digits with at most one point, then an exponent with E or D.
Scan scanDecimal(QByteArrayView t)
{
    std::string digits;
    const auto mantissaEnd = scanMantissa(t, digits);
    if (!mantissaEnd)
        return {0, 0};
    const qsizetype end = scanExponent(t, *mantissaEnd, digits);
    return {decimalValue(digits), end};
}

// Scans the number at the start of the text as far as it goes.
Scan scanNumber(QByteArrayView t)
{
    if (t.size() >= 2 && t[0] == '&') {
        if (const int base = baseAfterAmpersand(t[1]))
            return scanWhole(t, 2, base);
    }
    return scanDecimal(t);
}

} // namespace

FieldReader::FieldReader(QByteArray text)
    : mText(std::move(text))
{
}

FieldReader::FileText FieldReader::readFile(const QString &path)
{
    QFile file;
    QString reason;
    switch (platform::openRegularFile(file, path, reason)) {
    case platform::FileOpen::Opened:
        break;
    case platform::FileOpen::NotRegular:
        // Windows' devices (NUL) are named everywhere but are no path of its
        // file system.
        return {OpenResult::Unreadable, {}, reason};
    case platform::FileOpen::Failed:
    case platform::FileOpen::ShortOfResources:
        return {OpenResult::Unreadable, {}, common::reasonFor(path, reason)};
    }
    // The size is checked before and while reading: a file may not tell its size.
    const QString tooLarge = QStringLiteral("over %1 MiB").arg(kMaxFileBytes >> 20);
    if (file.size() > kMaxFileBytes)
        return {OpenResult::TooLarge, {}, tooLarge};
    QByteArray text = file.read(kMaxFileBytes + 1);
    if (text.size() > kMaxFileBytes)
        return {OpenResult::TooLarge, {}, tooLarge};
    if (file.error() != QFileDevice::NoError)
        return {OpenResult::Unreadable, {}, file.errorString()};
    return {OpenResult::Opened, std::move(text), {}};
}

FieldReader::OpenResult FieldReader::open(const QString &path)
{
    close();
    FileText file = readFile(path);
    mText = std::move(file.text);
    return file.result;
}

void FieldReader::close()
{
    mText.clear();
    mPos = 0;
}

void FieldReader::skipLineEnd()
{
    if (mPos < mText.size() && mText[mPos] == '\r' && mPos + 1 < mText.size()
        && mText[mPos + 1] == '\n')
        mPos += 2;
    else if (mPos < mText.size() && mText[mPos] == '\n')
        mPos += 1;
}

std::optional<QByteArrayView> FieldReader::readTextField()
{
    if (atEnd())
        return std::nullopt;
    skipBlanks();
    mFieldStart = mPos;
    mFieldQuoted = mPos < mText.size() && mText.at(mPos) == '"';
    mFieldUnclosed = false;
    const QByteArrayView field = mFieldQuoted ? readQuoted() : readUnquoted();
    consumeDelimiter();
    return field;
}

void FieldReader::skipBlanks()
{
    while (mPos < mText.size() && isBlank(mText.at(mPos)))
        ++mPos;
}

bool FieldReader::isLineEnd(qsizetype at) const
{
    const char *t = mText.constData();
    return t[at] == '\n' || (t[at] == '\r' && at + 1 < mText.size() && t[at + 1] == '\n');
}

QByteArrayView FieldReader::readQuoted()
{
    const qsizetype start = mPos + 1;
    qsizetype close = mText.indexOf('"', start);
    mFieldUnclosed = close < 0;
    if (close < 0)
        close = mText.size();
    mPos = std::min(close + 1, mText.size());
    // Whatever stands between the closing quote and the delimiter is no part of
    // the field; consumeDelimiter() drops it.
    return QByteArrayView(mText.constData() + start, close - start);
}

QByteArrayView FieldReader::readUnquoted()
{
    const qsizetype start = mPos;
    skipToDelimiter();
    // Blanks before the field were skipped; these are the ones after it.
    return trimmed(QByteArrayView(mText.constData() + start, mPos - start), isBlank);
}

void FieldReader::skipToDelimiter()
{
    while (mPos < mText.size() && mText.at(mPos) != ',' && !isLineEnd(mPos))
        ++mPos;
}

void FieldReader::consumeDelimiter()
{
    skipToDelimiter();
    mFieldEndedLine = !(mPos < mText.size() && mText.at(mPos) == ',');
    if (mFieldEndedLine)
        skipLineEnd();
    else
        ++mPos;
}

std::optional<double> FieldReader::readNumberField()
{
    const auto field = readTextField();
    if (!field)
        return std::nullopt;
    return numberField(*field);
}

std::optional<QByteArrayView> FieldReader::readLine()
{
    if (atEnd())
        return std::nullopt;
    qsizetype end = mText.indexOf('\n', mPos);
    if (end < 0)
        end = mText.size();
    qsizetype lineEnd = end;
    if (lineEnd > mPos && mText[lineEnd - 1] == '\r' && end < mText.size())
        --lineEnd;
    const QByteArrayView line(mText.constData() + mPos, lineEnd - mPos);
    mPos = std::min(end + 1, mText.size());
    return line;
}

std::optional<double> numberField(QByteArrayView text)
{
    const QByteArrayView body = trimmed(text, isBlank);
    if (body.isEmpty())
        return 0.0;
    const Scan scan = scanNumber(body);
    if (scan.end != body.size())
        return std::nullopt;
    return scan.value;
}

double leadingNumber(QByteArrayView text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (!isBlank(c) && c != '\n')
            compact += c;
    }
    return scanNumber(compact).value;
}

QByteArrayView trim(QByteArrayView text)
{
    return trimmed(text, isSpace);
}

} // namespace converter
