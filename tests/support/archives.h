#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <utility>
#include <vector>

// Packs the entries, in this order, into a zip archive at the path (names are
// stored as given, '\' included).
using ArchiveEntries = std::vector<std::pair<QString, QByteArray>>;
void writeZip(const QString &path, const ArchiveEntries &entries);
// Every entry of a zip archive, folders and all, in the order stored.
ArchiveEntries readZip(const QString &path);
// The same as a tar archive, gzip-compressed when asked; then, for each pair
// (name, target), a hard link of that name to an entry written before it.
using HardLinks = std::vector<std::pair<QString, QString>>;
void writeTar(const QString &path, const ArchiveEntries &entries, bool gzip, const HardLinks &links = {});

// A zip entry made byte by byte, for archives as other archivers write them.
struct ZipEntry
{
    QByteArray name = {}; // as stored, in whatever code page
    QByteArray data = {}; // unpacked
    bool deflated = true;
    bool descriptor = false;    // sizes and checksum in a data descriptor after the data
    quint16 flags = 0;          // beside the descriptor's
    quint8 system = 0;          // of the archiver: 0 DOS, 3 Unix
    quint32 attributes = 0x20;  // external: the DOS archive bit
    QByteArray extra = {};      // in the local header and the directory alike
    QByteArray comment = {};
    quint16 time = 0x6d2a;      // DOS time and date (13:41:20, 2003-05-17)
    quint16 date = 0x2eb1;
};

// What lies around a zip's entries.
struct ZipLayout
{
    QByteArray prefix = {};      // in front of the first entry (a self-extractor's program)
    bool prefixInOffsets = true; // the offsets recorded count from the file's start
    QByteArray comment = {};     // the archive's
    bool zip64End = false;       // the directory is found through a 64-bit end record
};

// The bytes of a zip archive of those entries, in that order.
QByteArray zipBytes(const std::vector<ZipEntry> &entries, const ZipLayout &layout = {});

// A zip taken apart, read without the code under test.
struct ZipPart
{
    QByteArray local;   // the local header, data and data descriptor, up to the next entry
    QByteArray central; // the directory record, with its recorded offset set to 0
    quint32 offset = 0; // the recorded one
    QByteArray name;    // as the directory stores it
};
struct ZipParts
{
    QByteArray prefix;  // in front of the first entry
    std::vector<ZipPart> entries;
    QByteArray comment; // the archive's
};
// Nothing when the bytes hold no end record.
std::optional<ZipParts> zipParts(const QByteArray &zip);

// The CRC-32 of zip entries, worked out bit by bit.
quint32 zipCrc(const QByteArray &bytes);

// The bytes of a BMP file holding a pattern picture.
QByteArray patternBmpBytes(int width, int height, int tag);
