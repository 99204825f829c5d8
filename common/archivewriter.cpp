#include "common/archivewriter.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/safefiles.h"
#include "common/platform/platform.h"
#include "common/zipdirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace common {

namespace {

constexpr QByteArrayView kLocalSignature("PK\x03\x04", 4);
constexpr QByteArrayView kDescriptorSignature("PK\x07\x08", 4);
constexpr qsizetype kLocalBytes = 30;
constexpr qsizetype kCentralBytes = 46;
constexpr quint32 kIn64BitField = 0xFFFFFFFF;
constexpr qint64 kLargestOffset = 0xFFFFFFFE;
constexpr quint16 kZip64Field = 0x0001;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kDescriptorFlag = 0x0008;
// The flags that tell how an entry's data is packed: encryption, the deflate
// options, a data descriptor, enhanced deflating, patched data, strong
// encryption and a masked header. The new data has none of them.
constexpr quint16 kDataFlags = 0x0001 | 0x0006 | kDescriptorFlag | 0x0010 | 0x0020 | 0x0040 | 0x2000;

// Where the fields of a local header and of a directory record lie.
namespace local {
constexpr qsizetype kVersion = 4, kFlags = 6, kMethod = 8, kCrc = 14, kPackedSize = 18, kSize = 22,
                    kNameBytes = 26, kExtraBytes = 28;
}
namespace central {
constexpr qsizetype kVersion = 6, kFlags = 8, kMethod = 10, kCrc = 16, kPackedSize = 20, kSize = 24,
                    kNameBytes = 28, kExtraBytes = 30, kCommentBytes = 32, kHeaderOffset = 42;
}
namespace end {
constexpr qsizetype kDirectorySize = 12, kDirectoryStart = 16, kBytes = 22;
}

template<typename T>
T little(const char *p)
{
    return qFromLittleEndian<T>(p);
}

template<typename T>
void setLittle(QByteArray &bytes, qsizetype at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 crc32(QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Extra fields that tell how the data is packed, which the new data is not.
bool describesData(quint16 id)
{
    return id == kZip64Field // sizes and offset too large for 32 bits
           || id == 0x0017   // strong encryption
           || id == 0x9901;  // AES encryption
}

// Calls `each` with each field of an extra field block and its bytes, header
// included; a field that runs past the block's end ends it, handed out whole.
// False for such a field, which unpackers refuse the entry for; bytes too few
// for a field's header (padding) are handed out and are no fault.
template<typename Each>
bool forEachField(QByteArrayView extra, Each each)
{
    qsizetype at = 0;
    bool whole = true;
    while (at + 4 <= extra.size()) {
        const qsizetype length = 4 + little<quint16>(extra.data() + at + 2);
        if (at + length > extra.size()) {
            whole = false;
            break;
        }
        each(little<quint16>(extra.data() + at), extra.sliced(at, length));
        at += length;
    }
    if (at < extra.size())
        each(quint16(0), extra.sliced(at));
    return whole;
}

// Whether every field of the block lies within it.
bool fieldsWhole(QByteArrayView extra)
{
    return forEachField(extra, [](quint16, QByteArrayView) {});
}

QByteArray withoutDataFields(QByteArrayView extra)
{
    QByteArray kept;
    forEachField(extra, [&](quint16 id, QByteArrayView field) {
        if (!describesData(id))
            kept += field;
    });
    return kept;
}

bool hasZip64Field(QByteArrayView extra)
{
    bool found = false;
    forEachField(extra, [&](quint16 id, QByteArrayView) { found = found || id == kZip64Field; });
    return found;
}

struct Packed
{
    quint16 method;
    QByteArray bytes;
};

// The new contents as they go into the archive: stored when the entry was
// stored, else deflated.
Packed pack(const QByteArray &contents, quint16 oldMethod)
{
    if (oldMethod == kStored || contents.isEmpty())
        return {kStored, contents};
    // qCompress gives the unpacked size in four bytes, then a zlib stream: a
    // two-byte header, the deflated data and a four-byte checksum.
    const QByteArray zlib = qCompress(contents);
    return {kDeflated, zlib.sliced(6, zlib.size() - 10)};
}

// The version needed to extract the new data, in the low byte; the high byte
// stays as the archiver wrote it.
quint16 versionFor(quint16 old, const Packed &data)
{
    return quint16((old & 0xFF00) | (data.method == kDeflated ? 20 : 10));
}

// `length` bytes of the file from `at`; why not when it ends first or cannot
// be read.
QByteArray readAt(QFile &file, qint64 at, qint64 length, QString &why)
{
    QByteArray bytes;
    if (file.seek(at))
        bytes = file.read(length);
    if (bytes.size() != length)
        why = file.error() != QFileDevice::NoError ? file.errorString()
                                                   : QStringLiteral("the archive is cut short");
    return bytes;
}

// The new archive's file, written through the system so that a full disk is
// told in its words.
class Output
{
public:
    explicit Output(int descriptor) : mDescriptor(descriptor) {}

    QString write(QByteArrayView bytes) const
    {
        QString why;
        platform::writeAll(mDescriptor, bytes.data(), bytes.size(), why);
        return why;
    }

    // Copies the bytes of `from` between the two offsets.
    QString copy(QFile &from, qint64 begin, qint64 end) const
    {
        constexpr qint64 kChunk = 1 << 20;
        for (qint64 at = begin; at < end; at += kChunk) {
            QString why;
            const QByteArray bytes = readAt(from, at, qMin(kChunk, end - at), why);
            if (why.isEmpty())
                why = write(bytes);
            if (!why.isEmpty())
                return why;
        }
        return {};
    }

private:
    int mDescriptor;
};

// A record of the old directory: as stored, and where its entry's header lies
// (-1 when it names no place in the file).
struct Record
{
    QByteArray stored;
    qint64 header;

    quint32 field32(qsizetype at) const { return little<quint32>(stored.constData() + at); }
    quint16 field16(qsizetype at) const { return little<quint16>(stored.constData() + at); }
    // Whether a size or the offset is kept in the Zip64 extra field instead.
    bool in64Bits() const
    {
        return field32(central::kPackedSize) == kIn64BitField || field32(central::kSize) == kIn64BitField
               || field32(central::kHeaderOffset) == kIn64BitField;
    }
};

QString outOfRange()
{
    return QStringLiteral("the archive would grow past the 4 GiB a zip without Zip64 holds");
}

// The old archive's directory: its records, the one of the entry replaced, and
// where the parts of the archive lie.
struct OldDirectory
{
    std::vector<Record> records;
    qsizetype target = -1; // the record of the entry replaced
    qint64 header = 0;     // where that entry's header lies
    ZipListing listing;
    qint64 recordsEnd = 0; // where the directory's records end
    qint64 next = 0;       // what follows the old entry: the next entry's header, or the directory
};

// The records of the archive's directory, the one of the entry that the reader
// reads for that name among them; why not when there is no such entry or the
// archive is not one that is rewritten.
QString listRecords(QFile &source, const QString &archive, const QString &entry, OldDirectory &old)
{
    const ArchiveSkinSource skin(archive);
    if (const std::optional<ReadFailure> failure = skin.failure())
        return failure->reason;
    const std::optional<qint64> header = skin.zipHeaderOf(entry);
    if (!header)
        return skin.contains(entry)
                   ? QStringLiteral("only a zip archive with a directory of its entries is written into")
                   : QStringLiteral("the archive holds no %1").arg(entry);
    old.header = *header;
    old.listing = listZipDirectory(source, [&](const ZipRecord &record) {
        if (old.target < 0 && record.header == header)
            old.target = qsizetype(old.records.size());
        old.records.push_back({record.stored.toByteArray(), record.header.value_or(-1)});
    });
    if (old.listing.outcome != ZipListing::Outcome::Listed)
        return old.listing.error.isEmpty() ? QStringLiteral("the archive has no sound directory")
                                           : old.listing.error;
    if (old.target < 0)
        return QStringLiteral("the archive changed while it was read");
    if (old.listing.zip64
        || std::any_of(old.records.begin(), old.records.end(), [](const Record &r) { return r.in64Bits(); }))
        return QStringLiteral("it is a Zip64 archive, which is not rewritten");
    return {};
}

// The old entry runs from its header to the next entry's header, or the
// directory; another entry's header within it would be lost with it.
QString placeRecords(const QString &entry, OldDirectory &old)
{
    old.recordsEnd = old.listing.directoryStart;
    old.next = old.listing.directoryStart;
    for (qsizetype i = 0; i < qsizetype(old.records.size()); ++i) {
        const Record &record = old.records[std::size_t(i)];
        old.recordsEnd += record.stored.size();
        if (record.header >= old.listing.directoryStart)
            return QStringLiteral("an entry lies after the archive's directory");
        if (i != old.target && record.header == old.header)
            return QStringLiteral("another entry of the archive shares the data of %1").arg(entry);
        if (record.header > old.header)
            old.next = qMin(old.next, record.header);
    }
    if (old.recordsEnd > old.listing.endRecord)
        return QStringLiteral("the archive's directory is damaged");
    return {};
}

// The entry replaced as the archive holds it: its local header with name and
// extra field, and where its data (and data descriptor) ends.
struct OldEntry
{
    QByteArray local;
    qint64 nameBytes = 0;
    quint16 flags = 0;
    qint64 end = 0;

    QByteArrayView extra() const { return QByteArrayView(local).sliced(kLocalBytes + nameBytes); }
};

// The old entry's local header, name and extra field; why not when they cannot
// be read or are damaged.
QString readLocalHeader(QFile &source, const OldDirectory &old, const QString &entry, OldEntry &read)
{
    QString why;
    read.local = readAt(source, old.header, kLocalBytes, why);
    if (why.isEmpty() && !read.local.startsWith(kLocalSignature))
        why = QStringLiteral("the header of %1 is damaged").arg(entry);
    if (!why.isEmpty())
        return why;
    read.nameBytes = little<quint16>(read.local.constData() + local::kNameBytes);
    const qint64 extraBytes = little<quint16>(read.local.constData() + local::kExtraBytes);
    read.local += readAt(source, old.header + kLocalBytes, read.nameBytes + extraBytes, why);
    if (!why.isEmpty())
        return why;
    // An entry whose extra fields run past their block cannot be unpacked, and
    // the new entry would keep them.
    const Record &record = old.records[std::size_t(old.target)];
    const qsizetype centralStart = kCentralBytes + record.field16(central::kNameBytes);
    if (!fieldsWhole(read.extra())
        || !fieldsWhole(QByteArrayView(record.stored).sliced(centralStart, record.field16(central::kExtraBytes))))
        return QStringLiteral("the header of %1 is damaged").arg(entry);
    read.flags = little<quint16>(read.local.constData() + local::kFlags);
    return {};
}

// Where the old entry's data ends, its data descriptor included; why not when
// it runs into what follows it.
QString findEntryEnd(QFile &source, const OldDirectory &old, const QString &entry, OldEntry &read)
{
    QString why;
    read.end = old.header + read.local.size() + old.records[std::size_t(old.target)].field32(central::kPackedSize);
    if (read.flags & kDescriptorFlag) {
        const bool signed_ = readAt(source, read.end, 4, why) == kDescriptorSignature;
        const bool wide = hasZip64Field(read.extra());
        read.end += (signed_ ? 4 : 0) + 4 + (wide ? 16 : 8);
    }
    if (read.end > old.next)
        return QStringLiteral("the data of %1 runs into what follows it").arg(entry);
    return why;
}

// What the new data is: packed, its checksum, and its unpacked size.
struct NewData
{
    Packed packed;
    quint32 crc = 0;
    quint32 size = 0;
};

// The new entry's local header: the old one with the new data's fields.
QByteArray newLocalHeader(const OldEntry &old, const NewData &data)
{
    QByteArray header = old.local.first(kLocalBytes + old.nameBytes) + withoutDataFields(old.extra());
    setLittle<quint16>(header, local::kVersion,
                       versionFor(little<quint16>(old.local.constData() + local::kVersion), data.packed));
    setLittle<quint16>(header, local::kFlags, old.flags & ~kDataFlags);
    setLittle<quint16>(header, local::kMethod, data.packed.method);
    setLittle<quint32>(header, local::kCrc, data.crc);
    setLittle<quint32>(header, local::kPackedSize, quint32(data.packed.bytes.size()));
    setLittle<quint32>(header, local::kSize, data.size);
    setLittle<quint16>(header, local::kExtraBytes, quint16(header.size() - kLocalBytes - old.nameBytes));
    return header;
}

// The new entry's directory record: the old one with the new data's fields.
QByteArray newCentralRecord(const Record &old, const NewData &data)
{
    const qsizetype name = old.field16(central::kNameBytes);
    const qsizetype extra = old.field16(central::kExtraBytes);
    const QByteArrayView stored(old.stored);
    QByteArray record = stored.first(kCentralBytes + name).toByteArray()
                        + withoutDataFields(stored.sliced(kCentralBytes + name, extra))
                        + stored.sliced(kCentralBytes + name + extra).toByteArray();
    setLittle<quint16>(record, central::kVersion, versionFor(old.field16(central::kVersion), data.packed));
    setLittle<quint16>(record, central::kFlags, old.field16(central::kFlags) & ~kDataFlags);
    setLittle<quint16>(record, central::kMethod, data.packed.method);
    setLittle<quint32>(record, central::kCrc, data.crc);
    setLittle<quint32>(record, central::kPackedSize, quint32(data.packed.bytes.size()));
    setLittle<quint32>(record, central::kSize, data.size);
    setLittle<quint16>(record, central::kExtraBytes,
                       quint16(record.size() - kCentralBytes - name - old.field16(central::kCommentBytes)));
    return record;
}

// The new directory's records: the new entry's in place of the old, and the
// entries after it moved by `moved`; why not when an offset leaves 32 bits.
QString newDirectory(const OldDirectory &old, const QByteArray &newCentral, qint64 moved, QByteArray &directory)
{
    for (qsizetype i = 0; i < qsizetype(old.records.size()); ++i) {
        const Record &record = old.records[std::size_t(i)];
        if (i == old.target) {
            directory += newCentral;
            continue;
        }
        directory += record.stored;
        if (record.header > old.header) {
            const qint64 offset = record.field32(central::kHeaderOffset) + moved;
            if (offset < 0 || offset > kLargestOffset)
                return outOfRange();
            setLittle<quint32>(directory, directory.size() - record.stored.size() + central::kHeaderOffset,
                               quint32(offset));
        }
    }
    return {};
}

// What follows the directory's records, the end record telling where the new
// directory lies and how long it is.
QString newTail(QFile &source, const OldDirectory &old, qint64 moved, qint64 grown, QByteArray &tail)
{
    QString why;
    tail = readAt(source, old.recordsEnd, source.size() - old.recordsEnd, why);
    if (!why.isEmpty())
        return why;
    const qsizetype endAt = old.listing.endRecord - old.recordsEnd;
    if (endAt + end::kBytes > tail.size())
        return QStringLiteral("the archive's end record is damaged");
    const qint64 directoryStart = little<quint32>(tail.constData() + endAt + end::kDirectoryStart) + moved;
    const qint64 directorySize = little<quint32>(tail.constData() + endAt + end::kDirectorySize) + grown;
    if (directoryStart < 0 || directoryStart > kLargestOffset || directorySize > kLargestOffset)
        return outOfRange();
    setLittle<quint32>(tail, endAt + end::kDirectoryStart, quint32(directoryStart));
    setLittle<quint32>(tail, endAt + end::kDirectorySize, quint32(directorySize));
    return {};
}

// The new archive, made of the old one's bytes and the new parts.
struct NewArchive
{
    QByteArray local;
    NewData data;
    QByteArray directory;
    QByteArray tail;
};

// The new archive in place of the old entry, in order: what lies before it, the
// new entry, what lies between it and the directory, the new directory, and
// what follows.
QString writeArchive(const Output &out, QFile &source, const OldDirectory &old, const OldEntry &entry,
                     const NewArchive &made)
{
    QString failure = out.copy(source, 0, old.header);
    if (failure.isEmpty())
        failure = out.write(made.local);
    if (failure.isEmpty())
        failure = out.write(made.data.packed.bytes);
    if (failure.isEmpty())
        failure = out.copy(source, entry.end, old.listing.directoryStart);
    if (failure.isEmpty())
        failure = out.write(made.directory);
    if (failure.isEmpty())
        failure = out.write(made.tail);
    return failure;
}

// Reads the old archive and makes the new one's parts; why not when the
// archive is not one that is rewritten, or cannot be read.
QString makeArchive(QFile &source, const QString &archive, const QString &entry, const QByteArray &contents,
                    OldDirectory &old, OldEntry &read, NewArchive &made)
{
    QString why = listRecords(source, archive, entry, old);
    if (why.isEmpty())
        why = placeRecords(entry, old);
    if (why.isEmpty())
        why = readLocalHeader(source, old, entry, read);
    if (why.isEmpty())
        why = findEntryEnd(source, old, entry, read);
    if (!why.isEmpty())
        return why;
    const Record &record = old.records[std::size_t(old.target)];
    made.data = {pack(contents, record.field16(central::kMethod)), crc32(contents), quint32(contents.size())};
    made.local = newLocalHeader(read, made.data);
    const QByteArray newCentral = newCentralRecord(record, made.data);
    // Everything after the old entry moves by the difference in size.
    const qint64 moved = made.local.size() + made.data.packed.bytes.size() - (read.end - old.header);
    why = newDirectory(old, newCentral, moved, made.directory);
    if (why.isEmpty())
        why = newTail(source, old, moved, newCentral.size() - record.stored.size(), made.tail);
    return why;
}

} // namespace

ArchiveRewrite::ArchiveRewrite(const QString &archive, const QString &entry, const QByteArray &contents)
    : mArchive(withoutTrailingSeparators(archive))
{
    if (const QString target = QFileInfo(mArchive).canonicalFilePath(); !target.isEmpty())
        mArchive = target;
    mError = stage(entry, contents);
    if (!mError.isEmpty())
        dropStaged();
}

ArchiveRewrite::~ArchiveRewrite()
{
    dropStaged();
}

QString ArchiveRewrite::stage(const QString &entry, const QByteArray &contents)
{
    QFile source(mArchive);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    QString why;
    // What the path names when it is replaced must be this file, unchanged.
    if (!platform::fileIdentity(source.handle(), mRead, why))
        return why;
    OldDirectory old;
    OldEntry read;
    NewArchive made;
    why = makeArchive(source, mArchive, entry, contents, old, read, made);
    if (!why.isEmpty())
        return why;

    // Written beside the old archive, to be renamed over it, under a temporary
    // name of our own, so that a writer that comes later removes it if this one
    // dies before the rename.
    mStaged = std::make_unique<TemporaryFile>(mArchive);
    if (!mStaged->open(why)) {
        mStaged.reset();
        return why;
    }
    if (QString failure = writeArchive(Output(mStaged->file().handle()), source, old, read, made);
        !failure.isEmpty())
        return failure;
    // Owned as the old archive was, where the user may: a skin in a shared
    // folder stays its group's. Before its permissions are set, as a change of
    // owner may take some away.
    platform::keepOwnerAndGroup(source.handle(), mStaged->file().handle());
    // Closed before the rename: Windows renames no open file.
    if (!mStaged->close(TemporaryFile::Durability::Synced, why))
        return why;
    if (!mStaged->file().setPermissions(source.permissions()))
        return mStaged->file().errorString();
    return {};
}

void ArchiveRewrite::dropStaged()
{
    mStaged.reset();
}

ArchiveWrite ArchiveRewrite::replaceOriginal()
{
    if (!mStaged)
        return {false, mError.isEmpty() ? QStringLiteral("it was already replaced") : mError};
    platform::FileIdentity now;
    QString why;
    if (!platform::fileIdentity(mArchive, now, why))
        why = QStringLiteral("it was removed or moved while the edit was being written: %1").arg(why);
    else if (!(now == mRead))
        why = QStringLiteral("another program changed it while the edit was being written");
    else {
        // Made durable, the rename lasts across a power cut, and is what a caller
        // may count on to remove what it kept until now. A folder that cannot be
        // synced leaves the edit written all the same: the archive is replaced.
        QString unsynced;
        mStaged->replaceFinal(why, unsynced);
    }
    dropStaged();
    return {why.isEmpty(), why};
}

ArchiveWrite replaceArchiveEntry(const QString &archive, const QString &entry, const QByteArray &contents)
{
    ArchiveRewrite rewrite(archive, entry, contents);
    return rewrite.replaceOriginal();
}

} // namespace common
