#include "common/archivewriter.h"

#include "common/archiveentry.h"
#include "common/paths.h"
#include "common/platform/platform.h"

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

using Reader = std::unique_ptr<archive, ReadCloser>;
using Writer = std::unique_ptr<archive, WriteCloser>;

ArchiveWrite failed(const QString &why)
{
    return {false, why};
}

Reader newZipReader()
{
    Reader in(archive_read_new());
    archive_read_support_format_zip(in.get());
    return in;
}

// The archive is opened by the name the system's own file functions take: bytes
// on POSIX systems, wide characters on Windows, so that any name opens.
[[maybe_unused]] int openFile(archive *in, const char *name)
{
    return archive_read_open_filename(in, name, 64 * 1024);
}
[[maybe_unused]] int openFile(archive *in, const wchar_t *name)
{
    return archive_read_open_filename_w(in, name, 64 * 1024);
}

// Opens the archive for reading; why not when it fails.
QString openForReading(archive *in, const QString &path)
{
    if (openFile(in, platform::filesystemPath(path).c_str()) != ARCHIVE_OK)
        return reason(in, "the archive could not be opened");
    return {};
}

// Calls `visit` with each entry's header and its ordinal among all entries, in
// order, until it tells why it stops; else why the walk ended before the end of
// the archive (nothing when it reached it).
template<typename Visit>
QString forEachEntry(archive *in, Visit visit)
{
    archive_entry *entry = nullptr;
    int status;
    for (qint64 ordinal = 0; (status = archive_read_next_header(in, &entry)) == ARCHIVE_OK
                             || status == ARCHIVE_WARN;
         ++ordinal) {
        if (const QString error = visit(entry, ordinal); !error.isEmpty())
            return error;
    }
    return status == ARCHIVE_EOF ? QString() : reason(in, "the archive is damaged");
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

Target findTarget(const QString &path, const QString &entryName)
{
    Reader scan = newZipReader();
    if (const QString error = openForReading(scan.get(), path); !error.isEmpty())
        return {-1, error};
    EntryNames names;
    std::vector<qint64> ordinals;
    const QString error = forEachEntry(scan.get(), [&](archive_entry *entry, qint64 ordinal) {
        if (const std::optional<QString> name = fileEntryName(entry)) {
            names.add(*name);
            ordinals.push_back(ordinal);
        }
        return QString();
    });
    if (!error.isEmpty())
        return {-1, error};
    const qsizetype index = names.lastFor(entryName);
    return {index < 0 ? -1 : ordinals[std::size_t(index)], {}};
}

// Starts a zip archive written into `file`; why not when it fails.
QString startZip(archive *out, QSaveFile &file)
{
    archive_write_set_format_zip(out);
    archive_write_set_bytes_in_last_block(out, 1);
    if (archive_write_open2(out, &file, nullptr, writeToSaveFile, nullptr, nullptr) != ARCHIVE_OK)
        return reason(out, "the new archive could not be started");
    return {};
}

// Writes the current entry of `in` into `out`: its header, and `replacement`
// when one is given (stamped with its size and the time of now), else its own
// contents; why not when it fails.
QString copyEntry(archive *in, archive *out, archive_entry *entry, const QByteArray *replacement)
{
    if (replacement) {
        archive_entry_set_size(entry, replacement->size());
        archive_entry_set_mtime(entry, QDateTime::currentSecsSinceEpoch(), 0);
    }
    if (archive_write_header(out, entry) < ARCHIVE_WARN)
        return reason(out, "an entry could not be written");
    return replacement ? writeData(out, *replacement) : copyData(in, out);
}

// Ends the new archive and puts it in place of the old, which `in` reads; why
// not when it fails. The old archive is closed first: Windows refuses to replace
// a file that is open.
QString finishZip(archive *in, archive *out, QSaveFile &file)
{
    if (archive_write_close(out) != ARCHIVE_OK)
        return file.error() != QFileDevice::NoError
                   ? file.errorString()
                   : reason(out, "the archive could not be finished");
    archive_read_close(in);
    if (!file.commit())
        return file.errorString();
    return {};
}

// Writes every entry of `in` into `file` as a new archive, the one at `target`
// with `contents`; why not when it fails.
QString writeReplacing(archive *in, QSaveFile &file, qint64 target, const QByteArray &contents)
{
    Writer out(archive_write_new());
    if (const QString error = startZip(out.get(), file); !error.isEmpty())
        return error;
    const QString error = forEachEntry(in, [&](archive_entry *entry, qint64 ordinal) {
        return copyEntry(in, out.get(), entry, ordinal == target ? &contents : nullptr);
    });
    return error.isEmpty() ? finishZip(in, out.get(), file) : error;
}

} // namespace

ArchiveWrite replaceArchiveEntry(const QString &archivePath, const QString &entryName,
                                 const QByteArray &contents)
{
    const QString path = withoutTrailingSeparators(archivePath);

    // The entry replaced is the one the reader reads for that name.
    const Target target = findTarget(path, entryName);
    if (!target.error.isEmpty())
        return failed(target.error);
    if (target.ordinal < 0)
        return failed(QStringLiteral("the archive holds no %1").arg(entryName));

    Reader in = newZipReader();
    if (const QString error = openForReading(in.get(), path); !error.isEmpty())
        return failed(error);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QString error = writeReplacing(in.get(), file, target.ordinal, contents);
    return error.isEmpty() ? ArchiveWrite{true, {}} : failed(error);
}

} // namespace common
