#include "common/archivesource.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/zipdirectory.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <memory>

namespace common {

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

// Feeds libarchive from a file, as if the file began at a byte offset.
struct Feed
{
    QFile file;
    qint64 start = 0;
    QByteArray block{int(kBlockBytes), Qt::Uninitialized};

    static la_ssize_t read(archive *a, void *self, const void **buffer)
    {
        auto *feed = static_cast<Feed *>(self);
        const qint64 got = feed->file.read(feed->block.data(), kBlockBytes);
        if (got < 0) {
            archive_set_error(a, EIO, "%s", feed->file.errorString().toLocal8Bit().constData());
            return ARCHIVE_FATAL;
        }
        *buffer = feed->block.constData();
        return la_ssize_t(got);
    }

    static la_int64_t skip(archive *, void *self, la_int64_t request)
    {
        auto *feed = static_cast<Feed *>(self);
        const qint64 from = feed->file.pos();
        const qint64 to = qMin(from + request, feed->file.size());
        return to > from && feed->file.seek(to) ? to - from : 0;
    }

    static la_int64_t seek(archive *, void *self, la_int64_t offset, int whence)
    {
        auto *feed = static_cast<Feed *>(self);
        const qint64 base = whence == SEEK_SET   ? feed->start
                            : whence == SEEK_CUR ? feed->file.pos()
                                                 : feed->file.size();
        if (!feed->file.seek(base + offset))
            return ARCHIVE_FATAL;
        return feed->file.pos() - feed->start;
    }
};

// Which readers a pass offers the archive: every format a skin may come in, or
// the zip reader alone, started at one entry's header.
enum class Formats { Any, OneZipEntry };

class Reader
{
public:
    bool open(const QString &path, Formats formats, qint64 offset = 0)
    {
        mFeed->start = offset;
        QString why;
        if (const platform::FileOpen opened = platform::openRegularFile(mFeed->file, path, why);
            opened != platform::FileOpen::Opened) {
            mOpenFailure = ReadFailure{ReadFailure::Kind::NotOpened, why,
                                       opened == platform::FileOpen::ShortOfResources};
            return false;
        }
        if (!mFeed->file.seek(offset)) {
            mOpenFailure = ReadFailure{ReadFailure::Kind::NotOpened, mFeed->file.errorString()};
            return false;
        }
        mArchive.reset(archive_read_new());
        if (!mArchive) {
            mOpenFailure = ReadFailure{ReadFailure::Kind::NotRead, QStringLiteral("out of memory"), true};
            return false;
        }
        archive *a = mArchive.get();
        if (formats == Formats::OneZipEntry) {
            archive_read_support_format_zip_streamable(a);
        } else {
            archive_read_support_filter_all(a);
            archive_read_support_format_zip(a);
            archive_read_support_format_tar(a);
        }
        archive_read_set_callback_data(a, mFeed.get());
        archive_read_set_read_callback(a, &Feed::read);
        archive_read_set_skip_callback(a, &Feed::skip);
        archive_read_set_seek_callback(a, &Feed::seek);
        return archive_read_open1(a) == ARCHIVE_OK;
    }

    archive *get() const { return mArchive.get(); }

    // Why the last step failed, in the words of the file system or the unpacker;
    // the unpacker's error number tells a shortage (it could not allocate).
    ReadFailure failure() const
    {
        if (mOpenFailure)
            return *mOpenFailure;
        const char *text = mArchive ? archive_error_string(mArchive.get()) : nullptr;
        return {ReadFailure::Kind::NotRead,
                text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error"),
                mArchive && platform::isShortage(archive_errno(mArchive.get()))};
    }

    // Steps to the next entry's header; false at the end or when it fails.
    bool next(archive_entry **entry, int *status = nullptr) const
    {
        const int got = archive_read_next_header(mArchive.get(), entry);
        if (status)
            *status = got;
        return got == ARCHIVE_OK || got == ARCHIVE_WARN;
    }

private:
    struct Closer
    {
        void operator()(archive *a) const { archive_read_free(a); }
    };
    // Declared before the archive, so that the archive is closed first.
    std::unique_ptr<Feed> mFeed = std::make_unique<Feed>();
    std::unique_ptr<archive, Closer> mArchive;
    std::optional<ReadFailure> mOpenFailure;
};

// The current entry's bytes; entries without a stated size stop at the limit.
// An entry that is there but cannot be read says why in words of its own where
// the unpacker's would not tell the user (it asks an encrypted one for a
// passphrase), else in the unpacker's.
FileRead unpack(const Reader &reader, archive_entry *entry)
{
    const auto tooLarge = [] {
        return ReadFailure{ReadFailure::Kind::NotRead, QStringLiteral("it is larger than %1 MiB unpacked")
                                                           .arg(kMaxArchiveEntryBytes >> 20)};
    };
    if (archive_entry_is_data_encrypted(entry) > 0)
        return ReadFailure{ReadFailure::Kind::NotRead, QStringLiteral("it is encrypted")};
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > kMaxArchiveEntryBytes)
        return tooLarge();
    QByteArray bytes;
    char buffer[kBlockBytes];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader.get(), buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0)
            return reader.failure();
        if (bytes.size() + got > kMaxArchiveEntryBytes)
            return tooLarge();
        bytes.append(buffer, got);
    }
}

// Whether the current entry of a walked archive may be kept beside the `kept`
// bytes, within `room`: a tar's entry of a stated size that fits.
bool mayKeep(const Reader &reader, archive_entry *entry, qint64 kept, qint64 room)
{
    return (archive_format(reader.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR
           && archive_entry_size_is_set(entry) && kept + archive_entry_size(entry) <= room;
}

} // namespace

const QStringList &skinArchiveEndings()
{
    static const QStringList endings = {QStringLiteral(".wsz"), QStringLiteral(".zip"),
                                        QStringLiteral(".tar"), QStringLiteral(".tar.gz"),
                                        QStringLiteral(".tgz")};
    return endings;
}

QString skinArchiveEnding(const QString &path)
{
    const QString file = withoutTrailingSeparators(path);
    for (const QString &ending : skinArchiveEndings())
        if (file.endsWith(ending, Qt::CaseInsensitive))
            return file.right(ending.size());
    return {};
}

bool hasSkinArchiveEnding(const QString &name)
{
    return !skinArchiveEnding(name).isEmpty();
}

bool isSkinArchive(const QString &path)
{
    return hasSkinArchiveEnding(path) && QFileInfo(withoutTrailingSeparators(path)).isFile();
}

ArchiveSkinSource::ArchiveSkinSource(const QString &archive, qint64 keptBytes)
    : mArchive(withoutTrailingSeparators(archive))
    , mKeptBytes(keptBytes)
{
    if (!listDirectory())
        listInOrder();
    mNames.findSkins();
}

void ArchiveSkinSource::add(const QString &name, qint64 where)
{
    mNames.add(name);
    mWhere.push_back(where);
}

void ArchiveSkinSource::forget()
{
    // A broken archive holds nothing: a half-listed skin would look complete.
    mNames.clear();
    mWhere.clear();
    mKept.clear();
    mKeptEnds.clear();
}

// Lists a zip through its central directory; false when the file has none.
bool ArchiveSkinSource::listDirectory()
{
    const ZipListing listing = listZipDirectory(mArchive, [this](const ZipRecord &record) {
        if (record.regularFile && record.header)
            add(entryName(record.name), *record.header);
    });
    switch (listing.outcome) {
    case ZipListing::Outcome::NoDirectory:
        return false;
    case ZipListing::Outcome::Broken:
        mFailure = ReadFailure{listing.fileUnreadable ? ReadFailure::Kind::NotOpened
                                                      : ReadFailure::Kind::NotRead,
                               listing.error, listing.shortage};
        forget(); // what was listed before the directory broke off
        return true;
    case ZipListing::Outcome::Listed:
        break;
    }
    inHeaderOrder();
    mDirectory = true;
    return true;
}

void ArchiveSkinSource::inHeaderOrder()
{
    // The archive's order is that of the entries' headers in the file, as it is
    // laid out and unpacked; a second record of the same header is left out.
    // Archivers write the directory in that order, so this rarely moves anything.
    const auto count = qsizetype(mWhere.size());
    const auto misplaced = std::adjacent_find(mWhere.begin(), mWhere.end(),
                                              [](qint64 a, qint64 b) { return a >= b; });
    if (misplaced == mWhere.end())
        return;
    std::vector<qsizetype> order(std::size_t(count), 0);
    for (qsizetype i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return mWhere[std::size_t(a)] < mWhere[std::size_t(b)];
    });
    EntryNames names;
    std::vector<qint64> where;
    for (const qsizetype i : order) {
        if (!where.empty() && mWhere[std::size_t(i)] == where.back())
            continue;
        names.add(mNames.at(i));
        where.push_back(mWhere[std::size_t(i)]);
    }
    mNames = std::move(names);
    mWhere = std::move(where);
}

void ArchiveSkinSource::listInOrder()
{
    Reader reader;
    if (!reader.open(mArchive, Formats::Any)) {
        mFailure = reader.failure();
        return;
    }
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    // Only a tar's files are kept: it has no other way in, and its data holds
    // no check that could fail where the listing alone would not. (A zip walked
    // here has no usable directory; its entries are read at their headers.)
    bool keeping = true;
    for (qint64 ordinal = 0; reader.next(&entry, &status); ++ordinal) {
        if (const std::optional<HardLink> link = hardLink(entry)) {
            keeping = addLink(*link, keeping);
            continue;
        }
        const std::optional<QString> name = fileEntryName(entry);
        if (!name)
            continue;
        add(*name, ordinal);
        keeping = keeping && mayKeep(reader, entry, mKept.size(), mKeptBytes)
                  && keepUnpacked(unpack(reader, entry));
    }
    if (status != ARCHIVE_EOF) {
        mFailure = reader.failure();
        forget();
    }
    mKept.squeeze();
}

bool ArchiveSkinSource::addLink(const HardLink &link, bool keeping)
{
    // Unpacked, the link is the file last written under that name before it.
    qsizetype target = mNames.size() - 1;
    while (target >= 0 && mNames.at(target) != link.target)
        --target;
    if (target < 0)
        return keeping;
    add(link.name, mWhere[std::size_t(target)]);
    if (!keeping || target >= qsizetype(mKeptEnds.size()))
        return false;
    const FileRead bytes = readKept(target);
    return mKept.size() + bytes->size() <= mKeptBytes && keepUnpacked(bytes);
}

bool ArchiveSkinSource::keepUnpacked(const FileRead &bytes)
{
    if (!bytes)
        return false;
    mKept += *bytes;
    mKeptEnds.push_back(mKept.size());
    return true;
}

std::optional<NameChoice> ArchiveSkinSource::ambiguity(const QString &name) const
{
    const std::vector<qsizetype> order = mNames.allFor(name);
    if (order.size() < 2)
        return std::nullopt;
    NameChoice choice;
    for (const qsizetype i : order)
        choice.candidates << mNames.at(i);
    choice.used = choice.candidates.front();
    // Entries whose whole names differ only in case lie in one folder and are
    // one file once unpacked: the rule takes them from the last back, and they
    // are named in archive order.
    const bool oneFile = std::all_of(choice.candidates.cbegin(), choice.candidates.cend(), [&](const QString &c) {
        return c.compare(choice.used, Qt::CaseInsensitive) == 0;
    });
    if (oneFile) {
        choice.by = NameChoice::By::ArchiveOrder;
        std::reverse(choice.candidates.begin(), choice.candidates.end());
    }
    return choice;
}

QStringList ArchiveSkinSource::skinFolders() const
{
    return mNames.severalSkins();
}

QString ArchiveSkinSource::location() const
{
    return ensureTrailingSeparator(mArchive);
}

QStringList ArchiveSkinSource::entries() const
{
    return mNames.all();
}

std::optional<QString> ArchiveSkinSource::entryNamed(const QString &name) const
{
    const qsizetype index = mNames.chosenFor(name);
    if (index < 0)
        return std::nullopt;
    return mNames.at(index);
}

std::optional<qint64> ArchiveSkinSource::zipHeaderOf(const QString &name) const
{
    const qsizetype index = mNames.chosenFor(name);
    if (index < 0 || !mDirectory)
        return std::nullopt;
    return mWhere[std::size_t(index)];
}

bool ArchiveSkinSource::contains(const QString &name) const
{
    return mNames.chosenFor(name) >= 0;
}

FileRead ArchiveSkinSource::read(const QString &name) const
{
    const qsizetype index = mNames.chosenFor(name);
    if (index < 0)
        return missingFile();
    if (index < qsizetype(mKeptEnds.size()))
        return readKept(index);
    const qint64 where = mWhere[std::size_t(index)];
    FileRead bytes = mDirectory ? readAtHeader(where) : readByWalk(where);
    mShortage = mShortage || (!bytes && bytes.failure().shortage);
    return bytes;
}

bool ArchiveSkinSource::metShortage() const
{
    return mShortage || (mFailure && mFailure->shortage);
}

FileRead ArchiveSkinSource::readKept(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : mKeptEnds[std::size_t(index) - 1];
    return mKept.sliced(begin, mKeptEnds[std::size_t(index)] - begin);
}

FileRead ArchiveSkinSource::readAtHeader(qint64 header) const
{
    Reader reader;
    archive_entry *entry = nullptr;
    if (!reader.open(mArchive, Formats::OneZipEntry, header) || !reader.next(&entry))
        return reader.failure();
    return unpack(reader, entry);
}

FileRead ArchiveSkinSource::readByWalk(qint64 ordinal) const
{
    Reader reader;
    if (!reader.open(mArchive, Formats::Any))
        return reader.failure();
    archive_entry *entry = nullptr;
    for (qint64 at = 0; at <= ordinal; ++at) {
        int status = ARCHIVE_OK;
        if (reader.next(&entry, &status))
            continue;
        if (status == ARCHIVE_EOF)
            return ReadFailure{ReadFailure::Kind::NotRead, QStringLiteral("the archive is cut short")};
        return reader.failure();
    }
    return unpack(reader, entry);
}

} // namespace common
