// Listing a zip's central directory: the sizes and offsets of its records.

#include "common/zipdirectory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using common::ZipListing;
using common::ZipRecord;

namespace {

constexpr quint32 kIn64Bits = 0xFFFFFFFF;

template<typename T>
QByteArray little(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A field of an extra field block: its id, length and data.
QByteArray extraField(quint16 id, const QByteArray &data)
{
    return little<quint16>(id) + little<quint16>(quint16(data.size())) + data;
}

// What a record's 32-bit fields say; kIn64Bits sends the reader to the Zip64
// extra field.
struct Recorded
{
    quint32 packedSize;
    quint32 size;
    quint32 headerOffset;
};

// A zip of nothing but a central directory of one record, named main.bmp,
// and its end record: all that listing reads.
QByteArray directoryOnly(const Recorded &recorded, const QByteArray &extra)
{
    const QByteArray name = "main.bmp";
    QByteArray record = "PK\x01\x02";
    record += little<quint16>(20) + little<quint16>(20);          // made by, needed
    record += little<quint16>(0) + little<quint16>(8);            // flags, method
    record += little<quint16>(0) + little<quint16>(0);            // time, date
    record += little<quint32>(0);                                 // checksum
    record += little<quint32>(recorded.packedSize) + little<quint32>(recorded.size);
    record += little<quint16>(quint16(name.size())) + little<quint16>(quint16(extra.size()));
    record += little<quint16>(0) + little<quint16>(0);            // comment, disk
    record += little<quint16>(0) + little<quint32>(0x20);         // attributes
    record += little<quint32>(recorded.headerOffset) + name + extra;
    QByteArray end = "PK\x05\x06";
    end += little<quint16>(0) + little<quint16>(0) + little<quint16>(1) + little<quint16>(1);
    end += little<quint32>(quint32(record.size())) + little<quint32>(0) + little<quint16>(0);
    return record + end;
}

// Sizes and an offset that cannot be told apart by their low 32 bits alone.
constexpr quint64 kSize64 = 0x100000005;   // unpacked
constexpr quint64 kPacked64 = 0x200000007; // packed
constexpr quint64 kOffset64 = 0x300000009;
// What the 32-bit fields hold when they need no Zip64 field.
constexpr quint32 kSize32 = 5000, kPacked32 = 3000, kOffset32 = 40;

QByteArray fields64(std::initializer_list<quint64> values)
{
    QByteArray data;
    for (const quint64 value : values)
        data += little<quint64>(value);
    return data;
}

struct Case
{
    const char *name;
    Recorded recorded;
    QByteArray extra;
    qint64 size;
    qint64 header;
};

// Of the Zip64 field's values only those whose 32-bit field says so are
// present, always in the order unpacked size, packed size, offset: each row
// takes a different set of them, so that a value taken for another shows.
const std::vector<Case> &cases()
{
    static const std::vector<Case> table = {
        {"no Zip64 field", {kPacked32, kSize32, kOffset32}, {}, kSize32, kOffset32},
        {"the unpacked size alone",
         {kPacked32, kIn64Bits, kOffset32}, extraField(1, fields64({kSize64})), qint64(kSize64), kOffset32},
        {"the packed size alone",
         {kIn64Bits, kSize32, kOffset32}, extraField(1, fields64({kPacked64})), kSize32, kOffset32},
        {"both sizes, unpacked first",
         {kIn64Bits, kIn64Bits, kOffset32}, extraField(1, fields64({kSize64, kPacked64})), qint64(kSize64),
         kOffset32},
        {"the offset alone",
         {kPacked32, kSize32, kIn64Bits}, extraField(1, fields64({kOffset64})), kSize32, qint64(kOffset64)},
        {"the unpacked size and the offset",
         {kPacked32, kIn64Bits, kIn64Bits}, extraField(1, fields64({kSize64, kOffset64})), qint64(kSize64),
         qint64(kOffset64)},
        {"the packed size and the offset",
         {kIn64Bits, kSize32, kIn64Bits}, extraField(1, fields64({kPacked64, kOffset64})), kSize32,
         qint64(kOffset64)},
        {"both sizes and the offset",
         {kIn64Bits, kIn64Bits, kIn64Bits}, extraField(1, fields64({kSize64, kPacked64, kOffset64})),
         qint64(kSize64), qint64(kOffset64)},
        {"behind another field",
         {kIn64Bits, kIn64Bits, kOffset32},
         extraField(0x5455, QByteArray("\x01\x00\x00\x00\x00", 5)) + extraField(1, fields64({kSize64, kPacked64})),
         qint64(kSize64), kOffset32},
        // Values the 32-bit fields do not ask for are not read, however many
        // the field holds.
        {"values the record does not ask for",
         {kPacked32, kSize32, kOffset32}, extraField(1, fields64({kSize64, kPacked64, kOffset64})), kSize32,
         kOffset32},
        // A field too short for a value leaves the 32-bit one.
        {"a field cut short",
         {kPacked32, kIn64Bits, kOffset32}, extraField(1, QByteArray(4, '\x01')), qint64(kIn64Bits), kOffset32},
    };
    return table;
}

TEST(ZipDirectory, SizesAndOffsetTooLargeFor32BitsComeFromTheZip64Field)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath("skin.wsz"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = directoryOnly(c.recorded, c.extra);
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        std::vector<qint64> sizes;
        std::vector<std::optional<qint64>> headers;
        const ZipListing listing = common::listZipDirectory(file.fileName(), [&](const ZipRecord &record) {
            EXPECT_EQ(record.name, QStringLiteral("main.bmp"));
            sizes.push_back(record.size);
            headers.push_back(record.header);
        });
        ASSERT_EQ(listing.outcome, ZipListing::Outcome::Listed) << listing.error.toStdString();
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0], c.size);
        EXPECT_EQ(headers[0], std::optional<qint64>(c.header));
    }
}

} // namespace
