#include "support/archives.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

namespace {

enum class Kind { Zip, Tar, TarGz };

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
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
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
}

} // namespace

void writeZip(const QString &path, const ArchiveEntries &entries)
{
    writeArchive(path, entries, Kind::Zip);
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
