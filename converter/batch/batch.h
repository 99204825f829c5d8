#pragma once

#include "converter/batch/batchtypes.h"
#include "converter/import/diagnostics.h"
#include "converter/import/importer.h"
#include "converter/import/notify.h"
#include "converter/save/placement.h"
#include "converter/save/skinwriter.h"
#include "converter/sources/fillingsource.h"
#include "picture/pixelbudget.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace converter {

template<typename Result>
class OrderedResults;

// Problems that would stop every skin, found once before any is tried.
struct BatchCheck
{
    enum class Problem {
        None,
        ImportFile,
        DestinationRefused, // a folder name Windows forbids (destinationProblem())
        DestinationUnseen,  // the system could not tell what the destination is
        DestinationNotAFolder,
        DestinationUncreatable,
        DestinationUnwritable, // a dry run found that no file can be made in it
    };
    Problem problem = Problem::None;
    ImportResult import = ImportResult::Ran; // ImportFile: what keeps it from running
    QString reason; // the system's words; DestinationRefused: destinationProblem()'s
    QByteArray importText; // the import file's text, read once for the whole batch
    // What an interrupted run had left in the destination, set right first.
    Recovery recovered;
    QString folderUnsynced; // why the destination could not be synced after that
    // The rest of setting the destination right, which the batch finishes
    // before it places its first group (SkinBatch::setSettling()), or this
    // when it goes.
    std::shared_ptr<FolderSettling> settling;
};

// The import file must be readable and within the import reader's limit; the
// destination a folder of names the system takes (destinationProblem()), made
// (with its parents) when missing, unless `makeDestination` is off: a dry run
// writes nothing, but checks that a save could make its files there, or make the
// folder where it is missing. The destination is then set right
// (settleFolder()): what an interrupted run left is completed or put back, and
// left-over temporary files are removed; its lock is waited for as `wait`
// says, and a stopped wait leaves the folder as it is.
BatchCheck prepareBatch(const QString &importFile, const QString &destination,
                        bool makeDestination = true, const platform::LockWait &wait = {});

// Whether saves can go into the destination: a folder of names the system
// takes (destinationProblem()), made with its parents when missing unless
// `makeDestination` is off. The one way the command line's --dest and the
// window's Save Path are made ready; a problem of Problem::Destination* kind,
// with the system's reason, when they cannot be.
BatchCheck checkDestination(const QString &destination, bool makeDestination = true);

// Why the destination takes no skins, for people ("cannot make the destination
// folder PATH: REASON"); empty for a check of no destination problem.
Message destinationFailureMessage(const BatchCheck &check, const QString &destination);

// How a batch runs its skins, beyond converting them.
struct BatchOptions
{
    bool diagnose = false; // keep each run's diagnostics in its outcome (they are counted anyway)
    bool withDone = false; // and the records of commands that simply worked
    bool strict = false;   // a run with a warning is not saved (diagnoses)
    bool dryRun = false;   // run and check everything, write nothing
    GapFilling filling;
};

// Converts skins on a pool of threads, each on fresh bitmaps, at most about
// `jobs` at a time (fewer when the system starts fewer threads, down to the
// calling thread alone). Short of descriptors or memory, it converts fewer at
// once: a skin that ran short beside other work is converted again, and told
// as failed only when it ran short alone (OrderedResults). Each file is written under a temporary name; then, a group
// of skins at a time and in the order the skins were given, their data is made
// durable with one sync, each skin's files are moved into place as one set
// (placeSets()) and the folder is synced, and only then is each skin reported.
// The files and the reports are the same for any number of jobs. The skins'
// bitmaps share one budget of pixels: a skin whose bitmaps would grow past what
// is left waits for others to finish, unless it is the oldest one in work
// (picture::PixelBudget), so that skins of huge bitmaps take about as much
// memory at once as one of them does alone, while ordinary ones all go at once.
class SkinBatch
{
public:
    // The import file, for the template beside it, and its text as prepareBatch()
    // read it.
    void setImportFile(const QString &path, const QByteArray &text)
    {
        mImportFile = path;
        mImportText = text;
    }
    void setDestination(const QString &folder) { mDestination = folder; }
    void setJobs(int jobs) { mJobs = jobs < 1 ? 1 : jobs; }
    void setOptions(const BatchOptions &options) { mOptions = options; }
    // Called on the thread that runs the batch, once per skin, in order.
    void setOnSkin(std::function<void(qsizetype index, const SkinOutcome &)> onSkin)
    {
        mOnSkin = std::move(onSkin);
    }
    // Called on the thread that runs the batch as skins are converted.
    void setOnProgress(std::function<void(qsizetype done, qsizetype total)> onProgress)
    {
        mOnProgress = std::move(onProgress);
    }

    // Once `*stop` is set (a signal handler may set it), no further skin is
    // started: the skins already started are finished, placed and reported as
    // usual, the others are not tried and leave nothing behind.
    void setStop(const std::atomic<bool> *stop) { mStop = stop; }
    // Called on the thread that runs the batch when a group has waited about a
    // second for the destination's lock, which another run holds; the stop
    // ends that wait too, and the group is not placed.
    void setOnLockWait(std::function<void()> onLockWait) { mOnLockWait = std::move(onLockWait); }

    // How a worker thread is started: a std::thread running the work unless
    // set. Like std::thread, a starter throws std::system_error when the
    // system gives no more threads.
    using ThreadStarter = std::function<std::thread(const std::function<void()> &work)>;
    void setThreadStarter(ThreadStarter start) { mStartThread = std::move(start); }

    // The budget the skins' bitmaps share; without one the batch makes its own
    // of kPixels for each run.
    void setPixelBudget(picture::PixelBudget *budget) { mBudget = budget; }
    // The destination's settling that prepareBatch() began, finished before the
    // first group is placed (or at the end, when none is); what it sets right
    // goes to the summary's `recovered`.
    void setSettling(std::shared_ptr<FolderSettling> settling) { mSettling = std::move(settling); }
    // As many pixels as one bitmap may take (256 MiB): room for a great many
    // ordinary skins at once, and what skins of huge bitmaps hold beside the
    // oldest one.
    static constexpr qint64 kPixels = picture::kMaxPixels;

    struct Summary
    {
        qsizetype notSaved = 0;
        qsizetype notTried = 0; // skins not started because the batch was stopped
        QString folderUnsynced; // the reason, when the folder could not be synced
        // The threads the batch meant to convert on and those the system
        // started, with its reason when it would not start them all; with none,
        // the thread that runs the batch converted the skins itself.
        qsizetype jobs = 0;
        qsizetype threadsStarted = 0;
        QString threadsShort;
        // How many skins were converted at once in the end: as many as threads
        // started (one with none), or fewer once the batch ran short of what
        // the system gives (OrderedResults).
        qsizetype atOnce = 0;
        // What runs that died meanwhile had left in the destination, set right
        // before a group was placed.
        Recovery recovered;
    };
    Summary run(const std::vector<BatchSkin> &skins) const;

    // Skins converted before the files of a group are moved into place (or
    // fewer, once they have waited a while): each group costs a sync of the file
    // system and one of the folder, which in a folder of many files hold up
    // the workers' making of files there while they last, so a group is large.
    static constexpr qsizetype kGroup = 256;

private:
    QString mImportFile;
    QByteArray mImportText;
    QString mDestination;
    int mJobs = 1;
    BatchOptions mOptions;
    std::function<void(qsizetype, const SkinOutcome &)> mOnSkin;
    std::function<void(qsizetype, qsizetype)> mOnProgress;
    const std::atomic<bool> *mStop = nullptr;
    picture::PixelBudget *mBudget = nullptr;
    std::function<void()> mOnLockWait;
    ThreadStarter mStartThread;
    std::shared_ptr<FolderSettling> mSettling;

    using SkinResults = OrderedResults<std::unique_ptr<ConvertedSkin>>;
    // Hands the converted skins on in order, a group at a time: placed, then
    // reported. With `convertNext` (no worker could be started) it converts the
    // skins itself, one between each look for what is due.
    Summary handOn(SkinResults &results, qsizetype total,
                   const std::function<bool()> &convertNext) const;
    // Places a group, again alone when it ran short beside skins in
    // conversion; what it found left by interrupted runs goes to `recovered`.
    Placement place(SkinResults &results, ConvertedSkins &group, Recovery &recovered) const;
    void finishSettling(Summary &summary) const;
};

} // namespace converter
