#include "common/zipdirectory.h"

#include "common/platform/platform.h"

#include <QByteArrayView>
#include <QFile>
#include <QtEndian>

#include <optional>

namespace common {

namespace {

template <typename T>
T little(const char *p)
{
    return qFromLittleEndian<T>(p);
}

constexpr QByteArrayView kRecordSignature("PK\x01\x02", 4);
constexpr QByteArrayView kEndSignature("PK\x05\x06", 4);
constexpr QByteArrayView kEnd64Signature("PK\x06\x06", 4);
constexpr QByteArrayView kLocatorSignature("PK\x06\x07", 4);
constexpr quint32 kIn64BitField = 0xFFFFFFFF;

// The end of central directory record.
struct EndRecord
{
    static constexpr qsizetype kBytes = 22;
    quint16 disk, directoryDisk, entriesOnDisk, entries;
    qint64 directorySize, directoryStart;

    static EndRecord at(const char *p)
    {
        return {little<quint16>(p + 4),  little<quint16>(p + 6),  little<quint16>(p + 8),
                little<quint16>(p + 10), little<quint32>(p + 12), little<quint32>(p + 16)};
    }
    // One volume, the whole directory on it.
    bool oneVolume() const { return disk == 0 && directoryDisk == 0 && entriesOnDisk == entries; }
};

// The locator of the 64-bit end record, just in front of the end record.
struct End64Locator
{
    static constexpr qsizetype kBytes = 20;
    quint32 endDisk;
    qint64 endOffset;
    quint32 disks;

    static End64Locator at(const char *p)
    {
        return {little<quint32>(p + 4), qint64(little<quint64>(p + 8)), little<quint32>(p + 16)};
    }
};

// The 64-bit end of central directory record.
struct End64Record
{
    static constexpr qsizetype kBytes = 56;
    quint32 disk, directoryDisk;
    quint64 entriesOnDisk, entries;
    qint64 directoryStart;

    static End64Record at(const char *p)
    {
        return {little<quint32>(p + 16), little<quint32>(p + 20), little<quint64>(p + 24),
                little<quint64>(p + 32), qint64(little<quint64>(p + 48))};
    }
    bool oneVolume() const { return disk == 0 && directoryDisk == 0 && entriesOnDisk == entries; }
};

// A central directory file header, then its name, extra field and comment.
struct CentralRecord
{
    static constexpr qsizetype kBytes = 46;
    quint8 madeBySystem;
    quint32 packedSize, size;
    quint16 nameBytes, extraBytes, commentBytes;
    quint32 externalAttributes, headerOffset;

    static CentralRecord at(const char *p)
    {
        return {quint8(p[5]),            little<quint32>(p + 20), little<quint32>(p + 24),
                little<quint16>(p + 28), little<quint16>(p + 30), little<quint16>(p + 32),
                little<quint32>(p + 38), little<quint32>(p + 42)};
    }
    qsizetype length() const { return kBytes + nameBytes + extraBytes + commentBytes; }
};

// Where a zip's central directory lies, from its end records.
struct Directory
{
    qint64 start = 0;      // of the first record
    qint64 correction = 0; // added to the offsets it records: data put in front
    qint64 endRecord = 0;  // where the end record lies
    bool zip64 = false;
};

// A zip of many entries records where its directory starts in a 64-bit end
// record, whose locator lies just before the end record; nothing when it has
// none, or an unsound one.
std::optional<qint64> start64(QFile &file, const QByteArray &tail, qsizetype endAt)
{
    if (endAt < End64Locator::kBytes
        || tail.sliced(endAt - End64Locator::kBytes, 4) != kLocatorSignature)
        return std::nullopt;
    const End64Locator locator = End64Locator::at(tail.constData() + endAt - End64Locator::kBytes);
    if (locator.endDisk != 0 || locator.disks != 1 || locator.endOffset < 0
        || !file.seek(locator.endOffset))
        return std::nullopt;
    const QByteArray bytes = file.read(End64Record::kBytes);
    if (bytes.size() != End64Record::kBytes || !bytes.startsWith(kEnd64Signature))
        return std::nullopt;
    const End64Record record = End64Record::at(bytes.constData());
    return record.oneVolume() ? std::optional<qint64>(record.directoryStart) : std::nullopt;
}

// The central directory named by the last end record in the file's last 16 KiB,
// when that record is sound; nothing for a file that is no zip (or one too
// damaged to have one), which is then read front to back.
std::optional<Directory> findDirectory(QFile &file)
{
    const qint64 size = file.size();
    const qint64 tailBytes = qMin<qint64>(16 * 1024, size);
    if (tailBytes < EndRecord::kBytes || !file.seek(size - tailBytes))
        return std::nullopt;
    const QByteArray tail = file.read(tailBytes);
    const qsizetype at = tail.lastIndexOf(kEndSignature, tailBytes - EndRecord::kBytes);
    if (tail.size() != tailBytes || at < 0)
        return std::nullopt;
    const EndRecord end = EndRecord::at(tail.constData() + at);
    const qint64 endOffset = size - tailBytes + at;
    if (!end.oneVolume() || end.directoryStart + end.directorySize > endOffset)
        return std::nullopt;
    // The directory lies just before the end record; what it says of its start
    // tells how much was put in front of the zip.
    Directory directory{endOffset - end.directorySize, 0, endOffset, false};
    qint64 recordedStart = end.directoryStart;
    if (const std::optional<qint64> start = start64(file, tail, at)) {
        recordedStart = *start;
        directory.start = *start;
        directory.zip64 = true;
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
            mBytes += mFile.read(qMax<qint64>(n - mBytes.size(), qint64(1) << 20));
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

// Sizes and offsets too large for 32 bits are in the Zip64 extra field, each
// present only when its 32-bit field says so, in this order.
void takeZip64Fields(const CentralRecord &fields, const char *extra, qint64 &size, qint64 &header)
{
    for (const char *end = extra + fields.extraBytes; extra + 4 <= end;) {
        const quint16 id = little<quint16>(extra);
        const quint16 length = little<quint16>(extra + 2);
        const char *field = extra + 4;
        const char *fieldEnd = qMin(field + length, end);
        if (id == 0x0001) {
            const auto take = [&](quint32 recorded, qint64 *value) {
                if (recorded != kIn64BitField || field + 8 > fieldEnd)
                    return;
                if (value)
                    *value = qint64(little<quint64>(field));
                field += 8;
            };
            take(fields.size, &size);
            take(fields.packedSize, nullptr);
            take(fields.headerOffset, &header);
        }
        extra = field + length > end ? end : extra + 4 + length;
    }
}

// The kind of entry: Unix permissions from a Unix archiver, the DOS folder flag
// from a DOS one, anything else taken for a file; a name ending in '/' is a
// folder. An entry flagged as a folder under a file's name that holds data is
// the file it holds, as unpackers read it: the flag, not the data, is wrong.
bool regularFile(const CentralRecord &fields, QByteArrayView name, qint64 size)
{
    constexpr quint32 kTypeMask = 0170000, kRegular = 0100000, kFolder = 0040000, kDosFolder = 0x10;
    if (name.endsWith('/'))
        return false;
    switch (fields.madeBySystem) {
    case 0:
        return !(fields.externalAttributes & kDosFolder) || size > 0;
    case 3: {
        const quint32 type = (fields.externalAttributes >> 16) & kTypeMask;
        return type == kRegular || type == 0 || (type == kFolder && size > 0);
    }
    default:
        return true;
    }
}

ZipRecord recordAt(const char *p, qint64 correction)
{
    const CentralRecord fields = CentralRecord::at(p);
    const QByteArrayView name(p + CentralRecord::kBytes, fields.nameBytes);
    ZipRecord record{QString::fromUtf8(name), false, fields.size, {}, QByteArrayView(p, fields.length())};
    qint64 header = fields.headerOffset;
    takeZip64Fields(fields, p + CentralRecord::kBytes + fields.nameBytes, record.size, header);
    record.regularFile = regularFile(fields, name, record.size);
    record.header = header >= 0 ? std::optional<qint64>(header + correction) : std::nullopt;
    return record;
}

ZipListing broken(const QString &why)
{
    return {ZipListing::Outcome::Broken, why, false};
}

} // namespace

ZipListing listZipDirectory(const QString &path, const std::function<void(const ZipRecord &)> &each)
{
    QFile file;
    QString why;
    if (const platform::FileOpen opened = platform::openRegularFile(file, path, why);
        opened != platform::FileOpen::Opened) {
        ZipListing broken{ZipListing::Outcome::Broken, why, true};
        broken.shortage = opened == platform::FileOpen::ShortOfResources;
        return broken;
    }
    return listZipDirectory(file, each);
}

ZipListing listZipDirectory(QFile &file, const std::function<void(const ZipRecord &)> &each)
{
    const std::optional<Directory> directory = findDirectory(file);
    if (!directory)
        return {};
    const QString truncated = QStringLiteral("Truncated central directory");
    Window window(file, directory->start);
    for (;;) {
        const char *p = window.peek(4);
        if (!p)
            return broken(truncated);
        const QByteArrayView signature(p, 4);
        if (signature == kEndSignature || signature == kEnd64Signature)
            return {ZipListing::Outcome::Listed, {}, false, directory->start, directory->endRecord,
                    directory->correction, directory->zip64};
        if (signature != kRecordSignature)
            return broken(QStringLiteral("Invalid central directory signature"));
        p = window.peek(CentralRecord::kBytes);
        const qsizetype length = p ? CentralRecord::at(p).length() : 0;
        if (!p || !(p = window.peek(length)))
            return broken(truncated);
        each(recordAt(p, directory->correction));
        window.advance(length);
    }
}

} // namespace common
