#pragma once

#include "common/platform/platform.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

// Files written safely: each under a temporary name of our own beside its final
// name, locked while it is written, and put in place by a rename that lasts;
// and the removal of what writers that died left behind. Every program of the
// project writes its files this way, so that one rule tells what may go.

namespace common {

// Temporary names of our own, matched whole: a dot, the program's name, the id
// of the process that made the file and a random part
// (".trelvane-1234-0123456789abcdef.tmp"). Whether such a file is still in use
// is told by its lock, never by the process id: the process may be in another
// process namespace, or on another machine.
bool isTemporaryName(const QString &name);

// The names of claims, matched whole: the same, ending in ".claim".
bool isClaimName(const QString &name);

// A new temporary name in the folder (which ends with a separator), for a file
// moved aside. Nothing is made there.
QString temporaryName(const QString &folder);

// The names of the lock that writers placing files into a folder take, and of
// the journal that such a writer keeps there while it places them.
QString folderLockName();
QString folderJournalName();

// A file whose failed writes carry the system's reason, a full disk's too ("No
// space left on device"), where Qt would give none.
class SystemFile : public QFile
{
public:
    using QFile::QFile;
    // Whether a write failed since the file was opened.
    bool failed() const { return mFailed; }

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool mFailed = false;
};
std::unique_ptr<QFile> systemFile(const QString &path);

// Makes a new file of a temporary name of our own beside `final`, open for
// writing and locked; why not, when it cannot be made, or the system takes no
// lock there.
bool createTemporaryFile(QFile &file, const QString &final, QString &reason);

class Claim;

// One file to become `final`, written to a temporary file of our own beside it.
// The file is alive while its writer holds a lock on it, or on the claim that
// names it: while being written the file itself is open and locked; when
// closed, its name is added first to this process's claim on the folder (a
// file of our own that the process keeps locked, see isClaimName). So a
// removal of left-over files in another process can tell that it is alive
// until it is put in place. Removed when this goes, unless put in place or
// handed on.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString &final);
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile();

    // Makes the file and this process's claim on its folder; why not, and in
    // `*shortage`, when given, whether for a shortage (platform.h).
    bool open(QString &reason, bool *shortage = nullptr);
    SystemFile &file() { return mFile; }
    const SystemFile &file() const { return mFile; }
    // The temporary file's path, and the final one.
    QString path() const { return mPath; }
    const QString &final() const { return mFinal; }

    // How the data is made durable when the file is closed.
    enum class Durability {
        Synced,  // before close() returns
        Started, // started only: a sync of the file system later completes it
    };
    // Checks that every write went to the file, makes its data durable as told,
    // names it in the claim and closes it; why not. A file that cannot be closed
    // so is removed.
    bool close(Durability durability, QString &reason);

    // Renames the closed file over the final name, replacing what is there in
    // one step, then syncs the folder so that the rename lasts: why not, when
    // the rename fails (the file is then removed). A folder that cannot be
    // synced leaves the file in place; its reason goes to `unsynced`.
    bool replaceFinal(QString &reason, QString &unsynced);

    // The closed file is the caller's now, named by the claim given back, which
    // must be kept until the file is placed or removed.
    std::shared_ptr<Claim> release();

private:
    QString mFinal;
    QString mPath;
    SystemFile mFile;
    std::shared_ptr<Claim> mClaim;
    bool mOurs = false; // the file at mPath is ours to remove
};

// Writes the bytes to a temporary file beside `path`, makes them durable and
// renames the file over `path`; why not. A failure leaves what is at `path` as
// it was and no file of its own.
bool writeFileDurably(const QString &path, QByteArrayView bytes, QString &reason);

// Removes the temporary files that writers which died left in the folder: only
// names of our own making, only those whose lock it can take without waiting,
// and none that a live claim names; and the claims of writers that died. Called
// with the folder's lock held, so that no file placed meanwhile is moved aside
// under a temporary name. Gives the number of temporary files removed.
int removeLeftovers(const QString &folder);

// The same for the names given alone, as a LeftoverListing found them: a name
// that is gone by now, or no temporary file or claim of our own, is passed over.
int removeLeftovers(const QString &folder, const QStringList &names);

// The names of the temporary files that removeLeftovers() would remove.
QStringList leftoverTemporaryFiles(const QString &folder);

// The listing of a folder that removeLeftovers() makes, on a thread of its own,
// so that a batch converts its first skins while a folder of many files is read.
// The files this process makes there meanwhile may be listed too: they are no
// one's leftovers, and are left out of names() by their names, never by the
// process id they carry.
class LeftoverListing
{
public:
    explicit LeftoverListing(const QString &folder);
    LeftoverListing(const LeftoverListing &) = delete;
    LeftoverListing &operator=(const LeftoverListing &) = delete;
    ~LeftoverListing();

    // Waits for the listing to end: the temporary files and claims it found that
    // this process did not make.
    const QStringList &names();

private:
    void list();

    QString mFolder;
    QStringList mNames;
    std::thread mThread;
};

// The folder's lock (folderLockName()), whose file is there only while it is
// held: taken by a writer that places files into the folder or sets it right,
// and removed when that ends, however it ends.
class FolderLock
{
public:
    FolderLock() = default;
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock() { mLock.removeAndUnlock(); }

    // The folder ends with a separator. False and no reason when the wait's
    // stop ended it; `*shortage` as LockFile::lock() tells it.
    bool take(const QString &folder, QString &reason, const platform::LockWait &wait = {},
              bool *shortage = nullptr)
    {
        return mLock.lock(folder + folderLockName(), reason, wait, shortage);
    }

private:
    platform::LockFile mLock;
};

// Whether the folder holds a file of our own that a writer leaves only when it
// dies (or while it is at work): a journal, a lock file, temporary files,
// claims.
bool holdsFilesOfOurs(const QString &folder);

// Whether the folder's lock file or its journal is there, each looked up by its
// name: what a writer placing files leaves when it dies placing them (or while
// it places them), told without listing the folder.
bool holdsPlacementFiles(const QString &folder);

// The same for a writer that places no files in the folder: the folder's lock
// is taken as a writer placing files takes it (waiting while one is at work
// there) and removed when done, and a folder whose placing a journal tells of
// is left to the one that completes it. A folder with no file of ours is not
// touched. Gives the number of temporary files removed.
int removeLeftoversBeside(const QString &folder);

} // namespace common
