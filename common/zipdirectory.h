#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class QFile;

namespace common {

// One entry as a zip's central directory records it.
struct ZipRecord
{
    QString name;             // as stored
    // By the archiver's attributes, and no '/' at the end; an entry flagged as
    // a folder that holds data counts as the file it holds.
    bool regularFile = false;
    qint64 size = 0;          // unpacked
    // Where the entry's own header lies in the file; nothing when the record
    // names no place in it.
    std::optional<qint64> header;
    // The record as stored: its fixed part, name, extra field and comment. It
    // lives only as long as the call it is handed to.
    QByteArrayView stored;
};

// What listing a zip's central directory came to.
struct ZipListing
{
    enum class Outcome {
        Listed,      // every record was handed out
        Broken,      // the file cannot be opened, or the directory breaks off
        NoDirectory, // no sound end record: no zip, or one too damaged to have one
    };
    Outcome outcome = Outcome::NoDirectory;
    // Why it broke: the system's words when the file cannot be read, else the
    // unpacker's way of saying it.
    QString error;
    bool fileUnreadable = false; // the error is the system's
    // Where the directory lies in the file, once listed: its first record, the
    // end record (after the 64-bit one, if any), and what is added to the
    // offsets it records (data put in front of the zip).
    qint64 directoryStart = 0;
    qint64 endRecord = 0;
    qint64 correction = 0;
    bool zip64 = false; // a 64-bit end record tells where the directory lies
    // The file could not be opened for a shortage of the system's (platform.h).
    bool shortage = false;
};

// Hands out the records of the central directory of the zip at that path in
// the order stored, the last end record in the file's last 16 KiB telling where
// it lies. Offsets are corrected for data put in front of the zip. Records
// before a break are handed out too; what they are worth is the caller's call.
ZipListing listZipDirectory(const QString &path, const std::function<void(const ZipRecord &)> &each);
// The same for a file already open for reading.
ZipListing listZipDirectory(QFile &file, const std::function<void(const ZipRecord &)> &each);

} // namespace common
