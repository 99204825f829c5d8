#include "common/archivewriter.h"

#include "common/archiveentry.h"
#include "common/paths.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace common {

namespace {

struct ReadCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};
struct WriteCloser
{
    void operator()(archive *a) const { archive_write_free(a); }
};

la_ssize_t writeToSaveFile(archive *, void *client, const void *buffer, size_t length)
{
    const qint64 written = static_cast<QSaveFile *>(client)->write(static_cast<const char *>(buffer),
                                                                   qint64(length));
    return written < 0 ? -1 : la_ssize_t(written);
}

QString reason(archive *a, const char *fallback)
{
    const char *text = archive_error_string(a);
    return QString::fromLocal8Bit(text ? text : fallback);
}

ArchiveWrite failed(const QString &why)
{
    return {false, why};
}

// Writes the entry's new contents; why not when it fails.
QString writeData(archive *out, const QByteArray &contents)
{
    if (archive_write_data(out, contents.constData(), size_t(contents.size())) != contents.size())
        return reason(out, "an entry could not be written");
    return {};
}

// Copies the current entry's contents unchanged; why not when it fails.
QString copyData(archive *in, archive *out)
{
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t got = archive_read_data(in, buffer, sizeof buffer);
        if (got == 0)
            return {};
        if (got < 0)
            return reason(in, "an entry could not be read");
        if (archive_write_data(out, buffer, size_t(got)) != got)
            return reason(out, "an entry could not be written");
    }
}

// Where among all the archive's entries lies the one that entry name stands for,
// by the reader's rules; -1 when none does.
struct Target
{
    qint64 ordinal = -1;
    QString error; // why the archive could not be listed
};

Target findTarget(const QByteArray &local, const QString &entryName)
{
    std::unique_ptr<archive, ReadCloser> scan(archive_read_new());
    archive_read_support_format_zip(scan.get());
    if (archive_read_open_filename(scan.get(), local.constData(), 64 * 1024) != ARCHIVE_OK)
        return {-1, reason(scan.get(), "the archive could not be opened")};
    EntryNames names;
    std::vector<qint64> ordinals;
    archive_entry *entry = nullptr;
    int status;
    for (qint64 ordinal = 0; (status = archive_read_next_header(scan.get(), &entry)) == ARCHIVE_OK
                             || status == ARCHIVE_WARN;
         ++ordinal) {
        if (const std::optional<QString> name = fileEntryName(entry)) {
            names.add(*name);
            ordinals.push_back(ordinal);
        }
    }
    if (status != ARCHIVE_EOF)
        return {-1, reason(scan.get(), "the archive is damaged")};
    const qsizetype index = names.lastFor(entryName);
    return {index < 0 ? -1 : ordinals[std::size_t(index)], {}};
}

} // namespace

ArchiveWrite replaceArchiveEntry(const QString &archivePath, const QString &entryName,
                                 const QByteArray &contents)
{
    const QString path = withoutTrailingSeparators(archivePath);
    const QByteArray local = QFile::encodeName(path);

    // The entry replaced is the one the reader reads for that name.
    const Target target = findTarget(local, entryName);
    if (!target.error.isEmpty())
        return failed(target.error);
    if (target.ordinal < 0)
        return failed(QStringLiteral("the archive holds no %1").arg(entryName));

    std::unique_ptr<archive, ReadCloser> in(archive_read_new());
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), local.constData(), 64 * 1024) != ARCHIVE_OK)
        return failed(reason(in.get(), "the archive could not be opened"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    std::unique_ptr<archive, WriteCloser> out(archive_write_new());
    archive_write_set_format_zip(out.get());
    archive_write_set_bytes_in_last_block(out.get(), 1);
    if (archive_write_open2(out.get(), &file, nullptr, writeToSaveFile, nullptr, nullptr) != ARCHIVE_OK)
        return failed(reason(out.get(), "the new archive could not be started"));

    archive_entry *entry = nullptr;
    int status;
    for (qint64 ordinal = 0; (status = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK
                             || status == ARCHIVE_WARN;
         ++ordinal) {
        const bool replaced = ordinal == target.ordinal;
        if (replaced) {
            archive_entry_set_size(entry, contents.size());
            archive_entry_set_mtime(entry, QDateTime::currentSecsSinceEpoch(), 0);
        }
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN)
            return failed(reason(out.get(), "an entry could not be written"));
        const QString error = replaced ? writeData(out.get(), contents) : copyData(in.get(), out.get());
        if (!error.isEmpty())
            return failed(error);
    }
    if (status != ARCHIVE_EOF)
        return failed(reason(in.get(), "the archive is damaged"));
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return failed(file.error() != QFileDevice::NoError ? file.errorString()
                                                           : reason(out.get(), "the archive could not be finished"));
    if (!file.commit())
        return failed(file.errorString());
    return {true, {}};
}

} // namespace common
