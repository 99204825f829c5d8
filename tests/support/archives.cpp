/*
 * Makes and reads back the archives the tests work on, in two ways. One goes through libarchive:
 * writeZip and writeTar share writeArchive, and readZip lists what a zip holds. The other works on
 * plain bytes: zipBytes lays down each record field by field with the put functions, and zipParts
 * takes a zip apart with the at functions, so tests can set and compare details that libarchive
 * settles by itself. No state is kept between calls.
 */
#include "support/archives.h"
#include "support/fixtures.h"

#include "common/platform/platform.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Archives are opened by the name the system's file functions take (bytes on
// POSIX systems, wide characters on Windows), as the programs open them.
[[maybe_unused]] int openForWriting(archive *a, const char *name)
{
    return archive_write_open_filename(a, name);
}
[[maybe_unused]] int openForWriting(archive *a, const wchar_t *name)
{
    return archive_write_open_filename_w(a, name);
}
[[maybe_unused]] int openForReading(archive *a, const char *name)
{
    return archive_read_open_filename(a, name, 64 * 1024);
}
[[maybe_unused]] int openForReading(archive *a, const wchar_t *name)
{
    return archive_read_open_filename_w(a, name, 64 * 1024);
}

enum class Kind { Zip, Tar, TarGz };

// Reads at most four bytes from the last down, so the first ends up lowest: the bytes 34 12 (hex)
// give 0x1234. The cast to quint8 keeps a byte above 0x7F from being sign-extended into the higher
// bits.
quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

// Gives the entries of the zip file their names as given, in the order given:
// on Windows libarchive stores each '\' of a name as '/'. Each entry's name is
// in its header in the central directory and again in its local header, which
// the former points to; the checksums cover the contents only. (Archives with
// such names are small: no zip64 records.)
void restoreZipNames(const QString &path, const ArchiveEntries &entries)
{
    // Without a '\' in any name there is nothing to restore, and the file is not rewritten.
    if (std::none_of(entries.begin(), entries.end(),
                     [](const auto &entry) { return entry.first.contains(u'\\'); }))
        return;
    QByteArray zip = readFile(path);
    const qsizetype end = zip.lastIndexOf("PK\x05\x06");
    ASSERT_GE(end, 0) << "no end of the central directory";
    // Records and entries are paired by position below, so their numbers must agree before
    // anything is replaced.
    ASSERT_EQ(littleEndian(zip, end + 10, 2), entries.size());
    qsizetype at = littleEndian(zip, end + 16, 4);
    for (const auto &[name, bytes] : entries) {
        const QByteArray given = name.toUtf8();
        ASSERT_EQ(zip.mid(at, 4), "PK\x01\x02") << name.toStdString();
        // '\' and '/' take one byte each in UTF-8, so the stored name has the length of the given
        // one and can be overwritten in place without moving any recorded offset.
        ASSERT_EQ(littleEndian(zip, at + 28, 2), quint32(given.size())) << name.toStdString();
        const qsizetype local = littleEndian(zip, at + 42, 4);
        ASSERT_EQ(zip.mid(local, 4), "PK\x03\x04") << name.toStdString();
        zip.replace(at + 46, given.size(), given);
        zip.replace(local + 30, given.size(), given);
        // A directory record is 46 fixed bytes, then the name, extra field and comment, whose
        // lengths stand at 28, 30 and 32.
        at += 46 + littleEndian(zip, at + 28, 2) + littleEndian(zip, at + 30, 2)
              + littleEndian(zip, at + 32, 2);
    }
    writeFile(path, zip);
}

// gtest's ASSERT macros return from the function they stand in and so need one that returns
// nothing; readZip returns a value and uses EXPECT instead.
void writeArchive(const QString &path, const ArchiveEntries &entries, Kind kind, const HardLinks &links = {})
{
    archive *a = archive_write_new();
    if (kind == Kind::Zip) {
        archive_write_set_format_zip(a);
    } else {
        // Restricted pax writes plain ustar headers and adds pax records only where an entry needs
        // them, as for a very long name.
        archive_write_set_format_pax_restricted(a);
        if (kind == Kind::TarGz)
            archive_write_add_filter_gzip(a);
    }
    // libarchive needs the format and filter chosen before the archive is opened.
    ASSERT_EQ(openForWriting(a, platform::filesystemPath(path).c_str()), ARCHIVE_OK);
    for (const auto &[name, bytes] : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The header records the size, and libarchive accepts no more data for the entry than it
        // states, so it is set before the header is written.
        archive_entry_set_size(entry, bytes.size());
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
        ASSERT_EQ(archive_write_data(a, bytes.constData(), size_t(bytes.size())), bytes.size());
        archive_entry_free(entry);
    }
    // Links come after all the files, so a reader unpacking in order has already made the target
    // among them. A link carries no data, hence its size of 0.
    for (const auto &[name, target] : links) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
        archive_entry_set_hardlink_utf8(entry, target.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, 0);
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
        archive_entry_free(entry);
    }
    // Closing writes what ends the archive, for a zip its central directory, so restoreZipNames
    // can only work on the file after this.
    archive_write_close(a);
    archive_write_free(a);
    if (kind == Kind::Zip)
        restoreZipNames(path, entries);
}

} // namespace

void writeZip(const QString &path, const ArchiveEntries &entries)
{
    writeArchive(path, entries, Kind::Zip);
}

ArchiveEntries readZip(const QString &path)
{
    ArchiveEntries entries;
    archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    EXPECT_EQ(openForReading(a, platform::filesystemPath(path).c_str()), ARCHIVE_OK);
    archive_entry *entry = nullptr;
    // The entry belongs to the archive handle, which reuses it for the next header: its name is
    // copied out below, and it is not freed here.
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        QByteArray bytes;
        char buffer[64 * 1024];
        la_ssize_t got;
        while ((got = archive_read_data(a, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        // The inner loop ends with 0 at the end of the entry's data and with a negative code on an
        // error.
        EXPECT_EQ(got, 0) << archive_error_string(a);
        entries.emplace_back(QString::fromUtf8(archive_entry_pathname_utf8(entry)), bytes);
    }
    archive_read_free(a);
    return entries;
}

void writeTar(const QString &path, const ArchiveEntries &entries, bool gzip, const HardLinks &links)
{
    writeArchive(path, entries, gzip ? Kind::TarGz : Kind::Tar, links);
}

namespace {

void put16(QByteArray &bytes, quint32 value)
{
    char field[2];
    qToLittleEndian(quint16(value), field);
    bytes.append(field, 2);
}

// Takes 64 bits so that sizes and offsets can be passed as they are; only the low 32 are stored.
void put32(QByteArray &bytes, quint64 value)
{
    char field[4];
    qToLittleEndian(quint32(value), field);
    bytes.append(field, 4);
}

void put64(QByteArray &bytes, quint64 value)
{
    char field[8];
    qToLittleEndian(value, field);
    bytes.append(field, 8);
}

quint16 at16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 at32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QByteArray rawDeflate(const QByteArray &bytes)
{
    // An empty stream is one final block of fixed codes holding only its end;
    // qCompress gives nothing but its size for no bytes.
    if (bytes.isEmpty())
        return QByteArray("\x03\x00", 2);
    // After qCompress's four bytes of size come zlib's two of header; its four
    // of checksum end it.
    const QByteArray zlib = qCompress(bytes);
    return zlib.sliced(6, zlib.size() - 10);
}

} // namespace

quint32 zipCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The mask is all ones when the lowest bit is set and 0 otherwise, so the polynomial goes
        // in only when a 1 is shifted out. For no bytes at all the result is ~0xFFFFFFFF, which is
        // 0.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray zipBytes(const std::vector<ZipEntry> &entries, const ZipLayout &layout)
{
    QByteArray zip = layout.prefix;
    // What is subtracted from each recorded offset. With a prefix of 100 bytes, the first entry is
    // recorded at 100 when the prefix counts and at 0 when it does not.
    const qint64 base = layout.prefixInOffsets ? 0 : layout.prefix.size();
    QByteArray directory;
    for (const ZipEntry &e : entries) {
        const QByteArray packed = e.deflated ? rawDeflate(e.data) : e.data;
        const quint32 crc = zipCrc(e.data);
        const quint16 flags = e.flags | (e.descriptor ? 0x0008 : 0);
        const quint16 method = e.deflated ? 8 : 0;
        const qint64 offset = zip.size() - base;
        put32(zip, 0x04034b50);
        put16(zip, 20);
        put16(zip, flags);
        put16(zip, method);
        put16(zip, e.time);
        put16(zip, e.date);
        // With a descriptor the local header states zeros, and the real checksum and sizes follow
        // the data; the directory record has them in either case.
        put32(zip, e.descriptor ? 0 : crc);
        put32(zip, e.descriptor ? 0 : packed.size());
        put32(zip, e.descriptor ? 0 : e.data.size());
        put16(zip, e.name.size());
        put16(zip, e.extra.size());
        zip += e.name + e.extra + packed;
        if (e.descriptor) {
            put32(zip, 0x08074b50);
            put32(zip, crc);
            put32(zip, packed.size());
            put32(zip, e.data.size());
        }
        put32(directory, 0x02014b50);
        // The high byte names the system, the low one the zip version, 20 for 2.0: system 3 gives
        // 0x0314.
        put16(directory, (quint32(e.system) << 8) | 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, method);
        put16(directory, e.time);
        put16(directory, e.date);
        put32(directory, crc);
        put32(directory, packed.size());
        put32(directory, e.data.size());
        put16(directory, e.name.size());
        put16(directory, e.extra.size());
        put16(directory, e.comment.size());
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, e.attributes);
        put32(directory, offset);
        directory += e.name + e.extra + e.comment;
    }
    const qint64 directoryStart = zip.size() - base;
    zip += directory;
    if (layout.zip64End) {
        const qint64 end64 = zip.size();
        put32(zip, 0x06064b50);
        // The record's size leaves out its signature and this field itself: 2 + 2 + 4 + 4 bytes
        // and four fields of 8 make 44.
        put64(zip, 44);
        put16(zip, 45);
        put16(zip, 45);
        put32(zip, 0);
        put32(zip, 0);
        put64(zip, entries.size());
        put64(zip, entries.size());
        put64(zip, directory.size());
        put64(zip, directoryStart);
        put32(zip, 0x07064b50);
        put32(zip, 0);
        put64(zip, end64);
        put32(zip, 1);
    }
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, entries.size());
    put16(zip, entries.size());
    put32(zip, directory.size());
    put32(zip, directoryStart);
    put16(zip, layout.comment.size());
    return zip + layout.comment;
}

std::optional<ZipParts> zipParts(const QByteArray &zip)
{
    const qsizetype end = zip.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    // The end record has 22 fixed bytes, all of which are read below.
    if (end < 0 || end + 22 > zip.size())
        return std::nullopt;
    // Counted back from the end record, so it holds whether or not the offsets include a prefix.
    // It relies on the directory ending right where the end record begins.
    const qsizetype directoryStart = end - at32(zip, end + 12);
    // Turns recorded offsets into positions in the bytes: a directory recorded at 500 but found at
    // 600, behind an uncounted prefix of 100, gives 100.
    const qint64 correction = directoryStart - qint64(at32(zip, end + 16));
    ZipParts parts;
    parts.comment = zip.sliced(end + 22, qMin<qsizetype>(at16(zip, end + 20), zip.size() - end - 22));
    std::vector<qint64> headers;
    for (qsizetype at = directoryStart, i = 0; i < at16(zip, end + 10); ++i) {
        const qsizetype length = 46 + at16(zip, at + 28) + at16(zip, at + 30) + at16(zip, at + 32);
        ZipPart part;
        part.central = zip.sliced(at, length);
        part.offset = at32(part.central, 42);
        // With the offset blanked, the records of an entry that merely moved within the archive
        // compare equal.
        part.central.replace(42, 4, QByteArray(4, '\0'));
        part.name = part.central.sliced(46, at16(part.central, 28));
        parts.entries.push_back(part);
        headers.push_back(part.offset + correction);
        at += length;
    }
    std::vector<qint64> sorted = headers;
    // Local parts may lie in another order than the directory lists them, so each ends at the next
    // higher start. The directory's start closes the last: with headers at 0 and 80 and the
    // directory at 200, the second part is 120 bytes long.
    sorted.push_back(directoryStart);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const qint64 next = *std::upper_bound(sorted.begin(), sorted.end(), headers[i]);
        parts.entries[i].local = zip.sliced(headers[i], next - headers[i]);
    }
    // Without entries the directory's start is the only element, and all before it is prefix.
    parts.prefix = zip.first(sorted.front());
    return parts;
}

QByteArray patternBmpBytes(int width, int height, int tag)
{
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so the image needs no file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    patternImage(width, height, tag).save(&buffer, "BMP");
    return bytes;
}
