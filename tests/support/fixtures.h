#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Small pictures with a known pattern, so that any copied rectangle can be told
// apart pixel by pixel: the pixel at (x, y) is (x, y, tag), coordinates mod 256.
QImage patternImage(int width, int height, int tag);
QRgb patternPixel(int x, int y, int tag);

// Writes the bytes to the file, creating folders on the way; fails the test if
// it cannot.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// The files of a folder in name order, hidden ones too, so that any file of our
// own left behind (a temporary file, a claim, the lock file, the journal) shows.
QStringList folderFiles(const QString &folder);

// Writes a little-endian 32-bit value into the bytes, as a BMP header holds it.
void putLittleEndian32(QByteArray &bytes, int at, qint32 value);

// Bytes that are no picture and no archive, the same on every run for a seed.
QByteArray randomBytes(int size, unsigned seed);

// An 8-bit run-length bitmap file of those palette entries and run codes.
QByteArray runLengthBitmap(qint32 width, qint32 height, const QList<QRgb> &palette,
                           const QByteArray &runs);

// Saves a pattern picture as a BMP file.
void writePatternBmp(const QString &path, int width, int height, int tag);

// Makes `copy` a folder that shows the files of `folder` without copying their
// bytes: a symbolic link to it, or on Windows, where making one takes a
// privilege, a folder of hard links to its files. False when the system refuses.
bool linkFolder(const QString &folder, const QString &copy);

// Makes `link` a symbolic link to `target`, which need not exist. False when the
// system refuses: on Windows making one takes a privilege, or developer mode.
bool linkFile(const QString &target, const QString &link);

// Copies the files of `folder` into `copy`, made with its parents; false when
// the system refuses. Links to such a copy are the test's own: on Windows no
// name of a file can be removed while another process holds the file open by
// any other name, as a test running at the same time does with the build's skin.
bool copyFolder(const QString &folder, const QString &copy);

// Readies the process to start a console program: on Windows it gets no
// console. Under Wine the console made for a program started without one is a
// process of its own, which starts in the program's working folder and with the
// test's own output, and can outlive the program (for a moment, or for good when
// the program is killed): meanwhile the folder cannot be removed, and the test's
// runner waits for the output to close.
class QProcess;
void startsWithoutConsole(QProcess &process);

// What a program printed on standard output or error, decoded as the programs
// encode it for a file or a pipe (UTF-8), each line ending in '\n'. The programs
// end their lines as the system's programs do: on Windows with "\r\n", and a
// line that ends otherwise there fails the test.
QString printedText(const QByteArray &bytes);

// Standard error of the command line with the time of the batch's last line
// left out, so that two runs can be set side by side.
QString withoutTime(const QString &err);

// Readable test failures for Qt's text types.
#include <ostream>
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QByteArray &bytes, std::ostream *out);

// A skin source's read: its bytes, or the kind and words of its failure.
namespace common {
class FileRead;
void PrintTo(const FileRead &read, std::ostream *out);
} // namespace common
