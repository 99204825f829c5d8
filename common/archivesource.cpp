#include "common/archivesource.h"

#include "common/paths.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace common {

namespace {

struct ArchiveCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// Opens the archive for one pass over its entries.
ArchivePtr openArchive(const QString &path)
{
    ArchivePtr a(archive_read_new());
    if (!a)
        return nullptr;
    archive_read_support_filter_all(a.get());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    const QByteArray local = QFile::encodeName(path);
    if (archive_read_open_filename(a.get(), local.constData(), 64 * 1024) != ARCHIVE_OK)
        return nullptr;
    return a;
}

// Names in the archive and names asked for compare in one form: '/' between
// components and none in front.
QString normalised(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (result.startsWith(QLatin1Char('/')))
        result.remove(0, 1);
    return result;
}

QString entryName(archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    return normalised(utf8 ? QString::fromUtf8(utf8)
                           : QString::fromLocal8Bit(archive_entry_pathname(entry)));
}

} // namespace

bool isSkinArchive(const QString &path)
{
    const QString file = withoutTrailingSeparators(path);
    const bool named = file.endsWith(QLatin1String(".wsz"), Qt::CaseInsensitive)
                       || file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    return named && QFileInfo(file).isFile();
}

ArchiveSkinSource::ArchiveSkinSource(const QString &archive)
    : mArchive(withoutTrailingSeparators(archive))
{
    ArchivePtr a = openArchive(mArchive);
    if (!a)
        return;
    archive_entry *entry = nullptr;
    for (qsizetype ordinal = 0;; ++ordinal) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            // A broken archive holds nothing: a half-listed skin would look complete.
            mEntries.clear();
            mOrdinals.clear();
            return;
        }
        const bool oversized = archive_entry_size_is_set(entry)
                               && archive_entry_size(entry) > kMaxArchiveEntryBytes;
        if (archive_entry_filetype(entry) == AE_IFREG && !oversized) {
            mEntries << entryName(entry);
            mOrdinals.push_back(ordinal);
        }
    }
}

QString ArchiveSkinSource::location() const
{
    return ensureTrailingSeparator(mArchive);
}

qsizetype ArchiveSkinSource::entryFor(const QString &name) const
{
    const QString wanted = normalised(name);
    if (wanted.isEmpty())
        return -1;
    for (qsizetype i = mEntries.size() - 1; i >= 0; --i) {
        const QString &entry = mEntries[i];
        if (!entry.endsWith(wanted, Qt::CaseInsensitive))
            continue;
        const qsizetype before = entry.size() - wanted.size();
        if (before == 0 || entry[before - 1] == QLatin1Char('/'))
            return i;
    }
    return -1;
}

bool ArchiveSkinSource::contains(const QString &name) const
{
    return entryFor(name) >= 0;
}

std::optional<QByteArray> ArchiveSkinSource::read(const QString &name) const
{
    const qsizetype index = entryFor(name);
    if (index < 0)
        return std::nullopt;
    ArchivePtr a = openArchive(mArchive);
    if (!a)
        return std::nullopt;
    archive_entry *entry = nullptr;
    for (qsizetype ordinal = 0; ordinal <= mOrdinals[std::size_t(index)]; ++ordinal) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return std::nullopt;
    }
    // Entries whose stated size is too large were never listed; one that states
    // none is stopped at the limit as it unpacks.
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t got = archive_read_data(a.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 || bytes.size() + got > kMaxArchiveEntryBytes)
            return std::nullopt;
        bytes.append(buffer, got);
    }
    return bytes;
}

} // namespace common
