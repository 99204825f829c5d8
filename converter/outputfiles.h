#pragma once

#include <QIODevice>
#include <QString>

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
    // cannot be made.
    virtual std::unique_ptr<OutputFile> create(const QString &path, QString &reason) = 0;
    // Whether a committed file is already under its final name; when not, the
    // caller moves the files into place later.
    virtual bool placesOnCommit() const = 0;
};

// Each file written beside its final name, synced to disk and moved into place
// when committed (QSaveFile): the single save of the window.
class DirectFiles : public OutputFiles
{
public:
    std::unique_ptr<OutputFile> create(const QString &path, QString &reason) override;
    bool placesOnCommit() const override { return true; }
};

// For batches: each file is written to a temporary file of our own beside its
// final name (see isTemporaryName), and its writing to disk started when
// committed. The batch then makes the data of many skins durable with one
// syncFileSystem(), moves the files into place with place(), in the order they
// were committed, and makes the renames last with one syncFolder(). Temporary
// files not placed are removed when this goes.
class StagedFiles : public OutputFiles
{
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    ~StagedFiles() override;

    std::unique_ptr<OutputFile> create(const QString &path, QString &reason) override;
    bool placesOnCommit() const override { return false; }

    struct Failure
    {
        qsizetype index; // in the order of the commits
        QString file;    // the final name
        QString reason;
    };
    // Renames the committed files into place in order, stopping at the first that
    // cannot be; the files after it are dropped.
    std::optional<Failure> place();
    // Removes the files, none placed: their data could not be made durable.
    Failure drop(const QString &reason);

    // Called by the files this made, when committed.
    void staged(const QString &temporary, const QString &final);

private:
    struct Staged
    {
        QString temporary, final;
    };
    std::vector<Staged> mStaged;
};

// Temporary names of our own: a dot, the program's name, the id of the process
// that made the file and a random part (".trelvane-1234-0123456789abcdef.tmp").
bool isTemporaryName(const QString &name);

// Removes the temporary files that a killed run left in the folder: only names of
// our own making, and only those of processes that are gone. Gives the number
// removed.
int removeLeftovers(const QString &folder);

// Makes the data written on the folder's file system durable (syncfs): one sync
// for the files of many skins.
bool syncFileSystem(const QString &folder, QString &reason);

// Makes the renames made in the folder last across a power cut.
bool syncFolder(const QString &folder, QString &reason);

} // namespace converter
