#include "common/archivesource.h"

#include "common/paths.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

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
        mFeed->file.setFileName(path);
        mFeed->start = offset;
        if (!mFeed->file.open(QIODevice::ReadOnly) || !mFeed->file.seek(offset)) {
            mFileError = mFeed->file.errorString();
            return false;
        }
        mArchive.reset(archive_read_new());
        if (!mArchive) {
            mFileError = QStringLiteral("out of memory");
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

    // Why the last step failed, in the words of the file system or the unpacker.
    QString error() const
    {
        if (!mFileError.isEmpty())
            return mFileError;
        const char *text = mArchive ? archive_error_string(mArchive.get()) : nullptr;
        return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
    }

private:
    struct Closer
    {
        void operator()(archive *a) const { archive_read_free(a); }
    };
    // Declared before the archive, so that the archive is closed first.
    std::unique_ptr<Feed> mFeed = std::make_unique<Feed>();
    std::unique_ptr<archive, Closer> mArchive;
    QString mFileError;
};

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

// Whether the entry's name ends with the wanted one, ignoring case, on whole
// components.
bool endsWithComponents(const QString &entry, const QString &wanted)
{
    if (!entry.endsWith(wanted, Qt::CaseInsensitive))
        return false;
    const qsizetype before = entry.size() - wanted.size();
    return before == 0 || entry[before - 1] == QLatin1Char('/');
}

// A hash of a name's last component that names equal ignoring case share, so that
// a lookup compares whole names only with the few entries that can match.
quint32 leafHash(QStringView name)
{
    const QStringView leaf = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < leaf.size(); ++i) {
        char32_t c = leaf[i].unicode();
        if (leaf[i].isHighSurrogate() && i + 1 < leaf.size() && leaf[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(leaf[i], leaf[i + 1]), ++i;
        hash = (hash ^ quint32(QChar::toCaseFolded(c))) * 16777619u;
    }
    return hash;
}

// The current entry's bytes; entries without a stated size stop at the limit.
std::optional<QByteArray> unpack(archive *a)
{
    QByteArray bytes;
    char buffer[kBlockBytes];
    for (;;) {
        const la_ssize_t got = archive_read_data(a, buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0 || bytes.size() + got > kMaxArchiveEntryBytes)
            return std::nullopt;
        bytes.append(buffer, got);
    }
}

template <typename T>
T little(const char *p)
{
    return qFromLittleEndian<T>(p);
}

// Where a zip's central directory lies, from its end records.
struct Directory
{
    qint64 start = 0;      // of the first record
    qint64 correction = 0; // added to the offsets it records: data put in front
};

// The central directory named by the last end record in the file's last 16 KiB,
// when that record is sound; nothing for a file that is no zip (or one too
// damaged to have one), which is then read front to back.
std::optional<Directory> findDirectory(QFile &file)
{
    constexpr qint64 kEndBytes = 22;
    const qint64 size = file.size();
    const qint64 tail = qMin<qint64>(16 * 1024, size);
    if (tail < kEndBytes || !file.seek(size - tail))
        return std::nullopt;
    const QByteArray bytes = file.read(tail);
    const qsizetype at = bytes.lastIndexOf(QByteArrayView("PK\x05\x06", 4), tail - kEndBytes);
    if (bytes.size() != tail || at < 0)
        return std::nullopt;
    const char *end = bytes.constData() + at;
    const qint64 endOffset = size - tail + at;
    // One volume, the whole directory on it, and before the end record.
    if (little<quint16>(end + 4) != 0 || little<quint16>(end + 6) != 0
        || little<quint16>(end + 8) != little<quint16>(end + 10))
        return std::nullopt;
    const qint64 recordedSize = little<quint32>(end + 12);
    qint64 recordedStart = little<quint32>(end + 16);
    if (recordedStart + recordedSize > endOffset)
        return std::nullopt;
    Directory directory{endOffset - recordedSize, 0};

    // A zip of many entries records its directory in a 64-bit end record,
    // whose locator lies just before the end record.
    if (at >= 20 && bytes.mid(at - 20, 4) == "PK\x06\x07") {
        const char *locator = end - 20;
        const qint64 end64 = qint64(little<quint64>(locator + 8));
        QByteArray record;
        if (little<quint32>(locator + 4) == 0 && little<quint32>(locator + 16) == 1
            && end64 >= 0 && file.seek(end64) && (record = file.read(56)).size() == 56
            && record.startsWith("PK\x06\x06") && little<quint32>(record.constData() + 16) == 0
            && little<quint32>(record.constData() + 20) == 0
            && little<quint64>(record.constData() + 24) == little<quint64>(record.constData() + 32)) {
            recordedStart = qint64(little<quint64>(record.constData() + 48));
            directory.start = recordedStart;
        }
    }
    if (recordedStart < 0 || directory.start < 0)
        return std::nullopt;
    directory.correction = directory.start - recordedStart;
    return directory;
}

// Reads a file front to back through a window of it, a record at a time.
class Window
{
public:
    Window(QFile &file, qint64 from) : mFile(file) { mFile.seek(from); }

    // The next n bytes, or nothing when the file ends first.
    const char *peek(qsizetype n)
    {
        if (mBytes.size() - mAt < n) {
            mBytes.remove(0, mAt);
            mAt = 0;
            const QByteArray more = mFile.read(qMax<qint64>(n - mBytes.size(), qint64(1) << 20));
            mBytes += more;
            if (mBytes.size() < n)
                return nullptr;
        }
        return mBytes.constData() + mAt;
    }
    void advance(qsizetype n) { mAt += n; }

private:
    QFile &mFile;
    QByteArray mBytes;
    qsizetype mAt = 0;
};

} // namespace

bool isSkinArchive(const QString &path)
{
    const QString file = withoutTrailingSeparators(path);
    const bool named = file.endsWith(QLatin1String(".wsz"), Qt::CaseInsensitive)
                       || file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    return named && QFileInfo(file).isFile();
}

ArchiveSkinSource::ArchiveSkinSource(const QString &archive, qint64 keptBytes)
    : mArchive(withoutTrailingSeparators(archive))
    , mKeptBytes(keptBytes)
{
    switch (listDirectory()) {
    case Listing::NoDirectory:
        listInOrder();
        break;
    case Listing::Broken:
        forget(); // what was listed before the directory broke off
        break;
    case Listing::Listed:
        break;
    }
}

void ArchiveSkinSource::add(const QString &name, qint64 where)
{
    mNames += name.toUtf8();
    mNameEnds.push_back(mNames.size());
    mLeafHashes.push_back(leafHash(name));
    mWhere.push_back(where);
}

void ArchiveSkinSource::forget()
{
    // A broken archive holds nothing: a half-listed skin would look complete.
    mNames.clear();
    mNameEnds.clear();
    mLeafHashes.clear();
    mWhere.clear();
    mKept.clear();
    mKeptEnds.clear();
}

ArchiveSkinSource::Listing ArchiveSkinSource::listDirectory()
{
    QFile file(mArchive);
    if (!file.open(QIODevice::ReadOnly)) {
        mError = file.errorString();
        return Listing::Broken;
    }
    const std::optional<Directory> directory = findDirectory(file);
    if (!directory)
        return Listing::NoDirectory;

    Window window(file, directory->start);
    constexpr qsizetype kRecordBytes = 46;
    for (;;) {
        const char *p = window.peek(4);
        if (!p) {
            mError = QStringLiteral("Truncated central directory");
            return Listing::Broken;
        }
        if (QByteArrayView(p, 4) == "PK\x05\x06" || QByteArrayView(p, 4) == "PK\x06\x06")
            break;
        if (QByteArrayView(p, 4) != "PK\x01\x02") {
            mError = QStringLiteral("Invalid central directory signature");
            return Listing::Broken;
        }
        p = window.peek(kRecordBytes);
        const qsizetype nameBytes = p ? little<quint16>(p + 28) : 0;
        const qsizetype extraBytes = p ? little<quint16>(p + 30) : 0;
        const qsizetype recordBytes = kRecordBytes + nameBytes + extraBytes
                                      + (p ? little<quint16>(p + 32) : 0);
        if (!p || !(p = window.peek(recordBytes))) {
            mError = QStringLiteral("Truncated central directory");
            return Listing::Broken;
        }
        const int system = uchar(p[5]);
        const quint32 attributes = little<quint32>(p + 38);
        qint64 size = little<quint32>(p + 24);
        qint64 header = little<quint32>(p + 42);
        // Sizes and offsets too large for 32 bits are in the Zip64 extra field,
        // each present only when its 32-bit field says so.
        for (const char *extra = p + kRecordBytes + nameBytes, *extraEnd = extra + extraBytes;
             extra + 4 <= extraEnd;) {
            const quint16 id = little<quint16>(extra);
            const quint16 length = little<quint16>(extra + 2);
            const char *field = extra + 4;
            const char *fieldEnd = qMin(field + length, extraEnd);
            if (id == 0x0001) {
                const auto take = [&](qint64 &value, bool skipOnly) {
                    if (value != 0xFFFFFFFF || field + 8 > fieldEnd)
                        return;
                    if (!skipOnly)
                        value = qint64(little<quint64>(field));
                    field += 8;
                };
                qint64 packed = little<quint32>(p + 20);
                take(size, false);
                take(packed, true);
                take(header, false);
            }
            extra = field + length > extraEnd ? extraEnd : extra + 4 + length;
        }
        // The kind of entry: Unix permissions from a Unix archiver, the DOS
        // folder flag from a DOS one; a name ending in '/' is a folder.
        const quint32 mode = system == 3   ? attributes >> 16
                             : system == 0 ? ((attributes & 0x10) ? AE_IFDIR : AE_IFREG)
                                           : 0;
        const bool slash = nameBytes > 0 && p[kRecordBytes + nameBytes - 1] == '/';
        const bool regular = (mode & AE_IFMT) == AE_IFREG || (mode & AE_IFMT) == 0;
        if (regular && !slash && size <= kMaxArchiveEntryBytes && header >= 0) {
            add(normalised(QString::fromUtf8(p + kRecordBytes, nameBytes)),
                header + directory->correction);
        }
        window.advance(recordBytes);
    }
    inHeaderOrder();
    mDirectory = true;
    return Listing::Listed;
}

void ArchiveSkinSource::inHeaderOrder()
{
    // The archive's order is that of the entries' headers in the file, as it is
    // laid out and unpacked; a second record of the same header is left out.
    // Archivers write the directory in that order, so this rarely moves anything.
    const auto count = qsizetype(mWhere.size());
    bool ordered = true;
    for (qsizetype i = 1; i < count && ordered; ++i)
        ordered = mWhere[std::size_t(i - 1)] < mWhere[std::size_t(i)];
    if (ordered)
        return;
    std::vector<qsizetype> order(std::size_t(count), 0);
    for (qsizetype i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return mWhere[std::size_t(a)] < mWhere[std::size_t(b)];
    });
    ArchiveSkinSource sorted(*this);
    sorted.forget();
    qint64 last = -1;
    for (const qsizetype i : order) {
        if (mWhere[std::size_t(i)] == last)
            continue;
        last = mWhere[std::size_t(i)];
        sorted.add(nameAt(i), last);
    }
    mNames = std::move(sorted.mNames);
    mNameEnds = std::move(sorted.mNameEnds);
    mLeafHashes = std::move(sorted.mLeafHashes);
    mWhere = std::move(sorted.mWhere);
}

void ArchiveSkinSource::listInOrder()
{
    Reader reader;
    if (!reader.open(mArchive, Formats::Any)) {
        mError = reader.error();
        return;
    }
    archive *a = reader.get();
    archive_entry *entry = nullptr;
    // Only a tar's files are kept: it has no other way in, and its data holds
    // no check that could fail where the listing alone would not. (A zip walked
    // here has no usable directory; its entries are read at their headers.)
    bool keeping = true;
    for (qint64 ordinal = 0;; ++ordinal) {
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) {
            mKept.squeeze();
            return;
        }
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            mError = reader.error();
            forget();
            return;
        }
        const bool oversized = archive_entry_size_is_set(entry)
                               && archive_entry_size(entry) > kMaxArchiveEntryBytes;
        if (archive_entry_filetype(entry) != AE_IFREG || oversized)
            continue;
        add(entryName(entry), ordinal);
        keeping = keeping && (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR
                  && archive_entry_size_is_set(entry)
                  && mKept.size() + archive_entry_size(entry) <= mKeptBytes;
        if (!keeping)
            continue;
        const std::optional<QByteArray> bytes = unpack(a);
        if (!bytes) {
            keeping = false;
            continue;
        }
        mKept += *bytes;
        mKeptEnds.push_back(mKept.size());
    }
}

QString ArchiveSkinSource::location() const
{
    return ensureTrailingSeparator(mArchive);
}

QString ArchiveSkinSource::nameAt(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : mNameEnds[std::size_t(index) - 1];
    return QString::fromUtf8(mNames.constData() + begin, mNameEnds[std::size_t(index)] - begin);
}

QStringList ArchiveSkinSource::entries() const
{
    QStringList names;
    names.reserve(qsizetype(mNameEnds.size()));
    for (qsizetype i = 0; i < qsizetype(mNameEnds.size()); ++i)
        names << nameAt(i);
    return names;
}

qsizetype ArchiveSkinSource::entryFor(const QString &name) const
{
    const QString wanted = normalised(name);
    if (wanted.isEmpty())
        return -1;
    const quint32 hash = leafHash(wanted);
    for (qsizetype i = qsizetype(mLeafHashes.size()) - 1; i >= 0; --i)
        if (mLeafHashes[std::size_t(i)] == hash && endsWithComponents(nameAt(i), wanted))
            return i;
    return -1;
}

std::optional<QString> ArchiveSkinSource::entryNamed(const QString &name) const
{
    const qsizetype index = entryFor(name);
    if (index < 0)
        return std::nullopt;
    return nameAt(index);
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
    if (index < qsizetype(mKeptEnds.size())) {
        const qsizetype begin = index == 0 ? 0 : mKeptEnds[std::size_t(index) - 1];
        return mKept.sliced(begin, mKeptEnds[std::size_t(index)] - begin);
    }
    const qint64 where = mWhere[std::size_t(index)];
    Reader reader;
    archive_entry *entry = nullptr;
    if (mDirectory) {
        if (!reader.open(mArchive, Formats::OneZipEntry, where))
            return std::nullopt;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return std::nullopt;
        return unpack(reader.get());
    }
    if (!reader.open(mArchive, Formats::Any))
        return std::nullopt;
    for (qint64 ordinal = 0; ordinal <= where; ++ordinal) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return std::nullopt;
    }
    return unpack(reader.get());
}

} // namespace common
