#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace common {

// Where a file handed out by a source came from, when not from the skin itself.
struct FileOrigin
{
    enum class Kind { Skin, Substitute, Fallback };
    Kind kind = Kind::Skin;
    // The file taken: a stand-in of the skin's own, or a file of the fallback skin.
    QString file;
    // The skin holds the file, but as no readable picture, for that reason; it
    // lacks the file when not.
    bool ownNotAPicture = false;
    QString ownReason;
};

// Why a source could not hand out a file, or could not read a skin at all.
struct ReadFailure
{
    enum class Kind {
        Missing,   // the skin holds no file of that name
        NotOpened, // the file, or the archive it lies in, could not be opened
        NotRead,   // it opened, but its bytes could not be taken from it
        NotAFile,  // the name leads to no regular file (a FIFO, a device): refused unread
    };
    Kind kind = Kind::NotRead;
    // In the words of the system or the unpacker where they have some, else the
    // source's own ("cut short", a limit passed).
    QString reason;
    // The system had no descriptor or memory left for it (platform.h's
    // shortages), which says nothing of the file: read later, it may be read.
    bool shortage = false;
    // A source that fills gaps tried another file in place of the one asked
    // for, and that one could not be read: where it lies (Substitute or
    // Fallback), and its name where it is not the one asked for.
    FileOrigin::Kind from = FileOrigin::Kind::Skin;
    QString fromFile = {};
};

// What every source says of a name the skin holds no file for.
inline ReadFailure missingFile()
{
    return {ReadFailure::Kind::Missing, QStringLiteral("the skin holds no such file")};
}

// The bytes of a file as a source hands them out, or why there are none. Reads
// like a std::optional of the bytes, and keeps the reason beside them.
class FileRead
{
public:
    FileRead(QByteArray bytes)
        : mBytes(std::move(bytes))
        , mRead(true)
    {
    }
    FileRead(ReadFailure failure)
        : mFailure(std::move(failure))
    {
    }

    explicit operator bool() const { return mRead; }
    const QByteArray &operator*() const { return mBytes; }
    const QByteArray *operator->() const { return &mBytes; }
    QByteArray value_or(const QByteArray &otherwise) const { return mRead ? mBytes : otherwise; }

    // Why there are no bytes; meaningless when there are.
    const ReadFailure &failure() const { return mFailure; }
    // Whether the file is there but its bytes could not be had: not read, and
    // not for want of the file.
    bool unreadable() const { return !mRead && mFailure.kind != ReadFailure::Kind::Missing; }
    // The reason alone; empty when the file was read.
    QString error() const { return mRead ? QString() : mFailure.reason; }

    friend bool operator==(const FileRead &read, const QByteArray &bytes)
    {
        return read.mRead && read.mBytes == bytes;
    }

private:
    QByteArray mBytes;
    ReadFailure mFailure;
    bool mRead = false;
};

} // namespace common
