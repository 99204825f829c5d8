#pragma once

#include "common/platform/platform.h"
#include "common/safefiles.h"
#include "converter/save/outputfiles.h"
#include "converter/text/message.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace converter {

// A skin's three files are one set: on disk there is the old set or the new one,
// never a mix, whatever stops a run (a failed rename, a full disk, a kill, a
// power cut) and whoever else places files in the folder at the same time;
// only right after a run died placing a set, the folder shows that set half
// placed, until the next placement there (or settleFolder()) completes it or
// puts it back.
//
// How: the sets of a group are placed under the folder's lock (.trelvane.lock),
// taken only for that; its file is removed when the placing ends, so that it
// is in the folder only while someone places files there. Before the first
// rename, a journal (.trelvane.journal) says which temporary file becomes which final
// name and where each previous file is moved aside; it is made durable with the
// data. A set is placed by moving its previous files aside and renaming its
// temporary files into place; when one of them cannot be, the journal is marked
// so and the set is put back as it was. Once the renames last (the folder
// synced), the previous files and the journal are removed. Whoever takes the
// lock next and finds a journal knows its run died: it completes each set the
// journal names, or puts it back when it was being put back or cannot be
// completed. A journal is used only when it is whole and names what a
// placement writes (journal.h); else nothing it names is touched, and the
// folder takes no files until the user has removed it.
//
// Taking the lock waits while another holds it; the wait is told and may be
// stopped (platform::LockWait).

// What was found left by an interrupted run, and done with it.
struct Recovery
{
    int completed = 0;  // skins whose files were placed, as that run meant to
    int rolledBack = 0; // skins whose previous files were put back
    // Why what that run left could not be set right: the file and the system's
    // reason. Its journal stays, for the next try; nothing is placed meanwhile.
    QString failure;
    void add(const Recovery &other);
    bool isEmpty() const { return completed == 0 && rolledBack == 0 && failure.isEmpty(); }
};

// What was set right, one message each, without the failure ("completed 3
// skins left by an interrupted run in /out").
std::vector<Message> recoveryMessages(const Recovery &recovery, const QString &folder);

struct Placement
{
    // One for each set, in order: why it was not placed (nothing of its previous
    // files replaced).
    std::vector<std::optional<StagedFiles::Failure>> failures;
    Recovery recovered;     // what the lock's taking found left by an interrupted run
    QString folderUnsynced; // why the folder could not be synced, if it could not
    // The folder refused every set before any file was renamed, for a shortage
    // of the system's (platform.h): its lock, its journal or the folder itself
    // could not be opened. No set was touched: each is still staged, to be
    // placed again.
    bool shortage = false;
    // The folder could not be synced for a shortage; synced again later, the
    // renames last.
    bool unsyncedShort = false;
};

// Places the sets, each the committed files of one skin, into the destination
// folder, in order. Every set's files are released or removed when it returns,
// unless the folder refused them for a shortage (Placement::shortage). A wait
// for the lock that its stop ends places none.
Placement placeSets(const QString &destination, const std::vector<StagedFiles *> &sets,
                    const platform::LockWait &wait = {});

// Sets a folder right before a batch writes into it: what an interrupted run
// left is completed or put back, and the temporary files that no live writer
// holds (by its lock) are removed. A folder that holds no file of our own (no
// journal, lock file, temporary file or claim) is left as it is, unlocked.
struct Settled
{
    Recovery recovered;
    int removed = 0;        // temporary files removed
    QString folderUnsynced; // why the folder could not be synced after setting it right
};
// A wait for the lock that its stop ends leaves the folder as it is.
Settled settleFolder(const QString &folder, const platform::LockWait &wait = {});

// settleFolder() for a batch, which converts its first skins while a folder of
// many files is listed: what a run that died placing files left (its journal or
// the lock file, looked up by name) is set right at once, as settleFolder()
// does; else the folder is listed for left-over temporary files on a thread of
// its own, and finish() removes them, before the batch places its first group.
class FolderSettling
{
public:
    FolderSettling(const QString &folder, const platform::LockWait &wait);
    FolderSettling(const FolderSettling &) = delete;
    FolderSettling &operator=(const FolderSettling &) = delete;
    // Finishes, if not done yet, waiting for the lock as the constructor's wait says.
    ~FolderSettling();

    // What was set right at once.
    const Settled &settled() const { return mSettled; }
    // Removes the left-over temporary files that the listing found, under the
    // folder's lock, after setting right what a run that died since left; once.
    // What that took, beyond settled().
    Settled finish(const platform::LockWait &wait);

private:
    QString mFolder;
    platform::LockWait mWait;
    Settled mSettled;
    std::unique_ptr<common::LeftoverListing> mListing;
};

} // namespace converter
