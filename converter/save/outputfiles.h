#pragma once

#include "common/safefiles.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace converter {

// One file a save writes: written through device(), then completed by commit().
// A file dropped before its commit leaves nothing behind.
class OutputFile
{
public:
    virtual ~OutputFile() = default;
    virtual QIODevice &device() = 0;
    virtual bool commit() = 0;
    // The system's reason for the last failure.
    virtual QString errorString() const = 0;
};

// Where a save puts its files.
class OutputFiles
{
public:
    virtual ~OutputFiles() = default;
    // A new file that is to become `path`; nothing and the system's reason when it
    // cannot be made, and in `shortage` whether that was for a shortage of the
    // system's (platform.h).
    virtual std::unique_ptr<OutputFile> create(const QString &path, QString &reason, bool &shortage) = 0;
};

using common::Claim;

// One skin's files, each written to a temporary file of our own beside its
// final name (see isTemporaryName) and its writing to disk started when
// committed. A temporary file is alive while its writer holds a lock on it, or
// on the claim that names it: while being written the file itself is open and
// locked; when committed, its name is added to this process's claim on the
// folder (a file of our own that the process keeps locked, see isClaimName),
// and then the file is closed. So a removal of left-over files in another
// process (on this machine or another, in any process namespace) can tell that
// it is alive. Placing the files is placeSets()' work (placement.h); files
// neither placed nor released are removed when this goes.
class StagedFiles : public OutputFiles
{
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    ~StagedFiles() override;

    std::unique_ptr<OutputFile> create(const QString &path, QString &reason, bool &shortage) override;

    struct Failure
    {
        qsizetype index; // in the order of the commits; -1: the folder as a whole
        QString file;    // the final name (the folder, for -1)
        QString reason;
    };
    struct File
    {
        QString temporary, final;
    };
    // The committed files, in the order of their commits.
    const std::vector<File> &files() const { return mStaged; }
    // The files are the placement's now: placed, or removed by it.
    void release();
    // Removes the files.
    void discard();

    // Called by the files this made, when committed: the claim that names it.
    void staged(const File &file, std::shared_ptr<Claim> claim);

private:
    std::vector<File> mStaged;
    std::vector<std::shared_ptr<Claim>> mClaims;
};

// Whether a save could make its files in the folder: one of the temporary files
// a batch writes is made there, as a save makes it, and removed at once. The
// system's reason when it cannot be made; nothing when it can.
std::optional<QString> filesRefused(const QString &folder);

// What the writers of files share (common/safefiles.h), by their names here.
using common::isClaimName;
using common::isTemporaryName;
using common::leftoverTemporaryFiles;
using common::removeLeftovers;
using common::systemFile;
using common::temporaryName;

// Makes the data written on the folder's file system durable (syncfs): one sync
// for the files of many skins. `*shortage` as platform::syncFileSystem() tells it.
bool syncFileSystem(const QString &folder, QString &reason, bool *shortage = nullptr);

// Makes the renames made in the folder last across a power cut; `*shortage` as
// platform::syncFolder() tells it.
bool syncFolder(const QString &folder, QString &reason, bool *shortage = nullptr);

} // namespace converter
