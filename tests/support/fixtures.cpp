/*
 * Makes the inputs that tests share, such as patterned pictures, bitmap bytes, files and linked or
 * copied folders, and turns outputs into comparable or printable text. Pictures get their pixels
 * from patternPixel(), which a test can call again for the value to expect. The void writers use
 * fatal assertions, which return from the helper alone: the calling test runs on. The linking and
 * copying helpers return false instead and leave the verdict to the caller.
 */
#include "support/fixtures.h"

#include <random>

#include "common/fileread.h"
#include "picture/bmpheader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QRgb patternPixel(int x, int y, int tag)
{
    // Repeats every 256 pixels: x = 300 gives red 44, the same as x = 44.
    return qRgb(x % 256, y % 256, tag % 256);
}

QImage patternImage(int width, int height, int tag)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, patternPixel(x, y, tag));
    return image;
}

void putLittleEndian32(QByteArray &bytes, int at, qint32 value)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. The cast to unsigned keeps the shift
    // plain for negative values, and the bytes must already reach at + 3.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xff);
}

QByteArray runLengthBitmap(qint32 width, qint32 height, const QList<QRgb> &palette,
                           const QByteArray &runs)
{
    using namespace picture::bmp;
    // Zero-filled, so header fields not set below read as 0, as do the upper bytes of those set by
    // a single byte.
    QByteArray b(qsizetype(kInfoHeadersEnd), '\0');
    b[0] = 'B';
    b[1] = 'M';
    putLittleEndian32(b, int(kHeaderSize), kInfoHeaderBytes);
    putLittleEndian32(b, int(kWidth), width);
    putLittleEndian32(b, int(kHeight), height);
    b[kPlanes] = 1;
    b[kBitsPerPixel] = 8;
    putLittleEndian32(b, int(kCompression), kRle8);
    putLittleEndian32(b, int(kColoursUsed), qint32(palette.size()));
    // A BMP palette entry is blue, green, red and a zero byte.
    for (const QRgb colour : palette) {
        b.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour)));
        b.append('\0');
    }
    // The size at this moment is where the pixels begin, so this has to come after the palette and
    // before the runs: two colours put it at kInfoHeadersEnd + 8.
    putLittleEndian32(b, int(kPixelOffset), qint32(b.size()));
    // Appended as given, without a check against the width or height, so a test can pass broken
    // runs too.
    b.append(runs);
    putLittleEndian32(b, int(kFileSize), qint32(b.size()));
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList folderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void writePatternBmp(const QString &path, int width, int height, int tag)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(patternImage(width, height, tag).save(path, "BMP")) << path.toStdString();
}

bool linkFolder(const QString &folder, const QString &copy)
{
#ifdef Q_OS_WIN
    if (!QDir().mkpath(copy))
        return false;
    // Only files are linked, not subfolders, and only those there now; a file added to the folder
    // later does not show in the copy.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const std::wstring link = QDir::toNativeSeparators(copy + "/" + name).toStdWString();
        const std::wstring target = QDir::toNativeSeparators(folder + "/" + name).toStdWString();
        if (!CreateHardLinkW(link.c_str(), target.c_str(), nullptr))
            return false;
    }
    return true;
#else
    return QFile::link(folder, copy);
#endif
}

bool linkFile(const QString &target, const QString &link)
{
#ifdef Q_OS_WIN
    // Wine says it made the link and makes nothing.
    const std::wstring name = QDir::toNativeSeparators(link).toStdWString();
    if (!CreateSymbolicLinkW(name.c_str(), QDir::toNativeSeparators(target).toStdWString().c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    // Asks about the link itself, not its target, so a link to nothing still counts. The invalid
    // value has every bit set and would pass the reparse test, hence the first comparison.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    return QFile::link(target, link);
#endif
}

bool copyFolder(const QString &folder, const QString &copy)
{
    if (!QDir().mkpath(copy))
        return false;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // QFile::copy does not overwrite, so a name already present in the copy ends this with
        // false, the files copied before it staying.
        if (!QFile::copy(folder + "/" + name, copy + "/" + name))
            return false;
    }
    return true;
}

void startsWithoutConsole([[maybe_unused]] QProcess &process)
{
#ifdef Q_OS_WIN
    // Runs when the process is started, so it must be set before that; the flag is added to those
    // Qt has chosen.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *arguments) { arguments->flags |= DETACHED_PROCESS; });
#endif
}

QString printedText(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    // The counts agree only if a '\r' stands before every '\n': "a\r\nb\n" has 1 against 2.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'))
        << "a line ends in a bare \\n: " << bytes.toStdString();
    return QString::fromUtf8(QByteArray(bytes).replace("\r\n", "\n"));
#else
    return QString::fromUtf8(bytes);
#endif
}

QString withoutTime(const QString &err)
{
    // Matches only at the end of the text: ", 1.25 s\n" becomes ", T s\n", and text without such
    // an ending comes back unchanged.
    static const QRegularExpression time(QStringLiteral(", [0-9]+\\.[0-9]{2} s\n$"));
    QString text = err;
    return text.replace(time, QStringLiteral(", T s\n"));
}

void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

void common::PrintTo(const FileRead &read, std::ostream *out)
{
    // Declared in common because googletest finds a printer by the namespace of the argument's
    // type.
    if (read)
        ::PrintTo(*read, out);
    else
        *out << "failed (" << int(read.failure().kind) << "): " << read.error().toStdString();
}

QByteArray randomBytes(int size, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes on each
    // platform, which a library distribution would not promise.
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator() & 0xff);
    return bytes;
}
