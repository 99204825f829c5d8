#include "converter/fieldreader.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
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

// Scans the number at the start of the text as far as it goes.
Scan scanNumber(QByteArrayView t)
{
    const qsizetype n = t.size();
    if (n >= 2 && t[0] == '&') {
        const char kind = t[1];
        const int base = (kind == 'H' || kind == 'h') ? 16 : (kind == 'O' || kind == 'o') ? 8 : 0;
        if (base != 0) {
            double value = 0;
            qsizetype i = 2;
            while (i < n && digitValue(t[i]) < base) {
                value = value * base + digitValue(t[i]);
                ++i;
            }
            return {value, i};
        }
    }

    // Sign, digits with at most one point, then an exponent with E or D.
    std::string digits;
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
        return {0, 0};
    qsizetype end = i;
    if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (t[j] == '+' || t[j] == '-'))
            exponent += t[j++];
        const qsizetype firstDigit = j;
        while (j < n && isDigit(t[j]))
            exponent += t[j++];
        if (j > firstDigit) {
            digits += exponent;
            end = j;
        }
    }
    // from_chars ignores the program's locale: a file reads the same everywhere.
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
    if (negative)
        value = -value;
    return {value, end};
}

} // namespace

FieldReader::FieldReader(QByteArray text)
    : mText(std::move(text))
{
}

FieldReader::FileText FieldReader::readFile(const QString &path)
{
    if (QFileInfo(path).isDir())
        return {OpenResult::Unreadable, {}, QStringLiteral("Is a directory")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {OpenResult::Unreadable, {}, file.errorString()};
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
    const qsizetype n = mText.size();
    const char *t = mText.constData();
    while (mPos < n && isBlank(t[mPos]))
        ++mPos;

    auto isLineEnd = [&](qsizetype at) {
        return t[at] == '\n' || (t[at] == '\r' && at + 1 < n && t[at + 1] == '\n');
    };
    // Consumes everything up to and including the next comma or line end.
    auto consumeDelimiter = [&] {
        while (mPos < n && t[mPos] != ',' && !isLineEnd(mPos))
            ++mPos;
        mFieldEndedLine = !(mPos < n && t[mPos] == ',');
        if (mFieldEndedLine)
            skipLineEnd();
        else
            ++mPos;
    };

    mFieldStart = mPos;
    mFieldQuoted = mPos < n && t[mPos] == '"';
    if (mFieldQuoted) {
        const qsizetype start = mPos + 1;
        qsizetype close = mText.indexOf('"', start);
        if (close < 0)
            close = n;
        const QByteArrayView field(t + start, close - start);
        mPos = std::min(close + 1, n);
        // Whatever stands between the closing quote and the delimiter is dropped.
        consumeDelimiter();
        return field;
    }

    const qsizetype start = mPos;
    while (mPos < n && t[mPos] != ',' && !isLineEnd(mPos))
        ++mPos;
    // Blanks before the field were skipped above; these are the ones after it.
    const QByteArrayView field = trimmed(QByteArrayView(t + start, mPos - start), isBlank);
    consumeDelimiter();
    return field;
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
