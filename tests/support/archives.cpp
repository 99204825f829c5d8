#include "support/archives.h"
#include "support/fixtures.h"

#include "common/platform/platform.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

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
    if (std::none_of(entries.begin(), entries.end(),
                     [](const auto &entry) { return entry.first.contains(u'\\'); }))
        return;
    QByteArray zip = readFile(path);
    const qsizetype end = zip.lastIndexOf("PK\x05\x06");
    ASSERT_GE(end, 0) << "no end of the central directory";
    ASSERT_EQ(littleEndian(zip, end + 10, 2), entries.size());
    qsizetype at = littleEndian(zip, end + 16, 4);
    for (const auto &[name, bytes] : entries) {
        const QByteArray given = name.toUtf8();
        ASSERT_EQ(zip.mid(at, 4), "PK\x01\x02") << name.toStdString();
        ASSERT_EQ(littleEndian(zip, at + 28, 2), quint32(given.size())) << name.toStdString();
        const qsizetype local = littleEndian(zip, at + 42, 4);
        ASSERT_EQ(zip.mid(local, 4), "PK\x03\x04") << name.toStdString();
        zip.replace(at + 46, given.size(), given);
        zip.replace(local + 30, given.size(), given);
        at += 46 + littleEndian(zip, at + 28, 2) + littleEndian(zip, at + 30, 2)
              + littleEndian(zip, at + 32, 2);
    }
    writeFile(path, zip);
}

void writeArchive(const QString &path, const ArchiveEntries &entries, Kind kind)
{
    archive *a = archive_write_new();
    if (kind == Kind::Zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        if (kind == Kind::TarGz)
            archive_write_add_filter_gzip(a);
    }
    ASSERT_EQ(openForWriting(a, platform::filesystemPath(path).c_str()), ARCHIVE_OK);
    for (const auto &[name, bytes] : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, bytes.size());
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK);
        ASSERT_EQ(archive_write_data(a, bytes.constData(), size_t(bytes.size())), bytes.size());
        archive_entry_free(entry);
    }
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
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        QByteArray bytes;
        char buffer[64 * 1024];
        la_ssize_t got;
        while ((got = archive_read_data(a, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        EXPECT_EQ(got, 0) << archive_error_string(a);
        entries.emplace_back(QString::fromUtf8(archive_entry_pathname_utf8(entry)), bytes);
    }
    archive_read_free(a);
    return entries;
}

void writeTar(const QString &path, const ArchiveEntries &entries, bool gzip)
{
    writeArchive(path, entries, gzip ? Kind::TarGz : Kind::Tar);
}

QByteArray patternBmpBytes(int width, int height, int tag)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    patternImage(width, height, tag).save(&buffer, "BMP");
    return bytes;
}
