#include "converter/save/placement.h"

#include "common/paths.h"
#include "common/safefiles.h"
#include "common/platform/platform.h"
#include "converter/save/journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace converter {

namespace {

using Failure = StagedFiles::Failure;

// The names every writer into a folder meets on (common/safefiles.h).
const QString kLockName = common::folderLockName();
const QString kJournalName = common::folderJournalName();

// One file of a set, by its names in the destination folder (see journal.h).
// The names are relative, so that a run on another machine, which may reach the
// folder by another path, can set them right.
using SetFile = JournalFile;
using SetFiles = JournalSet;

// Whether something stands under the name, a dangling link too. Asked whether
// it is a link first: the one look at the name itself then tells the rest for
// all but a link.
bool present(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

// Whether a previous file stands under the name: anything but a folder, which
// no rename replaces (a link is moved as a link).
bool isPrevious(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || (info.exists() && !info.isDir());
}

// A folder's absolute path, ending with '/', that the paths of its files start
// with as Qt gives them back (which on Windows may not be the separators they
// were given with).
QString absoluteFolder(const QString &folder)
{
    return QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
}

// The name of a file of the folder named by its path and the name alone: the
// folder as the caller named it, or its absolute path (both ending with '/').
// None for any other path, which only the system's current folder resolves.
std::optional<QString> nameIn(const QString &given, const QString &absolute, const QString &path)
{
    for (const QString *folder : {&given, &absolute}) {
        if (folder->isEmpty() || !path.startsWith(*folder))
            continue;
        const QStringView name = QStringView(path).mid(folder->size());
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
            && name != QLatin1String(".") && name != QLatin1String(".."))
            return name.toString();
    }
    return std::nullopt;
}

// The path from the folder (see absoluteFolder(); `given`, as the caller named
// it) to the file.
QString relative(const QString &absolute, const QString &path, const QString &given = {})
{
    if (const std::optional<QString> name = nameIn(given, absolute, path))
        return *name;
    const QString file = QFileInfo(path).absoluteFilePath();
    return file.startsWith(absolute) ? file.mid(absolute.size()) : QFileInfo(file).fileName();
}

// Each final name is looked up itself, as the system finds it (ignoring case
// where names do, as on Windows): a look at the names a group places costs the
// same in a folder of a million files as in an empty one, where a listing of
// the folder would cost its size for every group.
// Files named by the folder's path and their name are told without asking the
// system for the current folder.
SetFiles planOf(const QString &given, const QString &absolute, const StagedFiles &staged)
{
    SetFiles set;
    for (const StagedFiles::File &file : staged.files()) {
        const QString final = relative(absolute, file.final, given);
        const bool previous = isPrevious(file.final);
        const QString folder = nameIn(given, absolute, file.final)
                                   ? absolute
                                   : QFileInfo(file.final).absolutePath() + QLatin1Char('/');
        set.push_back({relative(absolute, file.temporary, given), final,
                       previous ? relative(absolute, temporaryName(folder)) : QString()});
    }
    return set;
}

// Whether placing a set goes on where a dead run left it, passing over the files
// already placed (their temporary files gone).
enum class Start { Afresh, WhereLeft };

// Renames a set's files into place, each previous file moved aside first. The
// first file that cannot be placed, if one cannot.
std::optional<Failure> placeForward(const QString &folder, const SetFiles &set, Start start)
{
    for (qsizetype i = 0; i < qsizetype(set.size()); ++i) {
        const SetFile &file = set[size_t(i)];
        const QString temporary = folder + file.temporary;
        const QString final = folder + file.final;
        if (start == Start::WhereLeft && !QFileInfo::exists(temporary))
            continue;
        QString reason;
        if (!file.aside.isEmpty() && !present(folder + file.aside) && isPrevious(final)
            && !platform::replaceFile(final, folder + file.aside, reason))
            return Failure{i, final, reason};
        if (!platform::replaceFile(temporary, final, reason))
            return Failure{i, final, reason};
    }
    return std::nullopt;
}

// Puts a set back as it was before its placing, last file to first: each file
// placed back under its temporary name (its previous file, when it had one, is
// aside), then each previous file back under its name. Whatever of that was
// done already is passed over. Every step leaves each new file under its final
// or its temporary name, so that a put-back cut short by a death, before its
// journal was marked, is completed instead, which makes the set whole as well;
// the temporary files are removed once the journal is gone (removeTemporaries).
// The first file that cannot be put back, if one cannot.
std::optional<Failure> putBack(const QString &folder, const SetFiles &set)
{
    for (qsizetype i = qsizetype(set.size()) - 1; i >= 0; --i) {
        const SetFile &file = set[size_t(i)];
        const QString final = folder + file.final;
        const QString temporary = folder + file.temporary;
        const bool aside = !file.aside.isEmpty() && present(folder + file.aside);
        QString reason;
        if (!present(temporary) && isPrevious(final) && (file.aside.isEmpty() || aside)
            && !platform::replaceFile(final, temporary, reason))
            return Failure{i, final, reason};
        if (aside && !platform::replaceFile(folder + file.aside, final, reason))
            return Failure{i, final, reason};
    }
    return std::nullopt;
}

// The new files of a set put back, once no journal names them.
void removeTemporaries(const QString &folder, const SetFiles &set)
{
    for (const SetFile &file : set)
        QFile::remove(folder + file.temporary);
}

void removeAsides(const QString &folder, const SetFiles &set)
{
    for (const SetFile &file : set)
        if (!file.aside.isEmpty())
            QFile::remove(folder + file.aside);
}

// The folder's journal, open while its sets are placed.
class Journal
{
public:
    explicit Journal(const QString &folder)
        : mFile(systemFile(folder + kJournalName))
    {
    }

    // Reads the journal a dead run left, to set it right: only a regular file,
    // so that a FIFO or a device in its place is not waited on. `shortage`
    // tells whether it could not be opened for a shortage.
    bool read(QByteArray &text, QString &reason, bool &shortage)
    {
        QFile file;
        if (const platform::FileOpen opened = platform::openRegularFile(file, mFile->fileName(), reason);
            opened != platform::FileOpen::Opened) {
            shortage = opened == platform::FileOpen::ShortOfResources;
            return false;
        }
        text = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
        reason = file.errorString();
        return false;
    }

    // Writes the sets about to be placed, and starts its writing to disk: the
    // group's sync makes it durable with the sets' data. `shortage` tells
    // whether it could not be opened for a shortage.
    bool write(const std::vector<SetFiles> &sets, QString &reason, bool &shortage)
    {
        if (const platform::FileOpen opened =
                platform::createFile(*mFile, mFile->fileName(), platform::Creation::Replace, reason);
            opened != platform::FileOpen::Opened) {
            shortage = opened == platform::FileOpen::ShortOfResources;
            return false;
        }
        const QByteArray text = journalText(sets);
        if (mFile->write(text) != text.size()) {
            reason = mFile->errorString();
            return false;
        }
        return platform::startWriteBack(mFile->handle(), reason);
    }

    // Says, durably, that the set is being put back, before anything of it is:
    // whoever finds the journal then puts it back too, rather than completing
    // it. A mark that cannot be written leaves the set to be completed, if the
    // put-back is cut short, which makes it whole as well (see putBack()).
    void markPuttingBack(qsizetype set)
    {
        if (!mFile->isOpen() && !mFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray line = rollbackLine(set);
        QString reason;
        if (mFile->write(line) == line.size())
            platform::syncFile(mFile->handle(), reason);
    }

    void remove()
    {
        mFile->close();
        mFile->remove();
    }

private:
    std::unique_ptr<QFile> mFile;
};

using common::FolderLock;
using common::holdsFilesOfOurs;

bool anyTemporaryLeft(const QString &folder, const SetFiles &set)
{
    return std::any_of(set.begin(), set.end(), [&folder](const SetFile &file) {
        return QFileInfo::exists(folder + file.temporary);
    });
}

// Whether any of the renames a journal names was made: a temporary file it
// names is gone, or a file stands under an aside name.
bool renamesMade(const QString &folder, const std::vector<SetFiles> &sets)
{
    return std::any_of(sets.begin(), sets.end(), [&folder](const SetFiles &set) {
        return std::any_of(set.begin(), set.end(), [&folder](const SetFile &file) {
            return !present(folder + file.temporary)
                   || (!file.aside.isEmpty() && present(folder + file.aside));
        });
    });
}

// The temporary files that dead runs left in the folder (new files, and
// previous files moved aside), a few of them named, the rest counted; empty
// when there are none.
QString temporaryFilesKept(const QString &folder)
{
    constexpr qsizetype kNamed = 3;
    QStringList names = leftoverTemporaryFiles(folder);
    if (names.isEmpty())
        return {};
    names.sort();
    QString text = names.first(std::min(kNamed, names.size())).join(QStringLiteral(", "));
    if (names.size() > kNamed)
        text += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
    return text;
}

// Why the folder's journal is not used, said with its path, and what the user
// can do: nothing it names was touched.
QString journalNotUsed(const QString &folder, const JournalReading &reading)
{
    QString what;
    switch (reading.state) {
    case JournalReading::State::Damaged:
        what = QStringLiteral("is damaged (%1)").arg(reading.problem);
        break;
    case JournalReading::State::Newer:
        what = QStringLiteral("was written by a newer trelvane (journal version %1)")
                   .arg(reading.problem);
        break;
    default:
        what = reading.problem;
        break;
    }
    QString check = QStringLiteral("check the files it names");
    QString after;
    if (const QString kept = temporaryFilesKept(folder); !kept.isEmpty()) {
        check += QStringLiteral(" and the temporary files kept beside it (%1)").arg(kept);
        // They may hold the previous files of skins.
        after = QStringLiteral(": the next run removes the temporary files left");
    }
    if (reading.state == JournalReading::State::Newer)
        check = QStringLiteral("save into the folder with that trelvane, or ") + check;
    return QStringLiteral("the journal %1 %2: nothing was renamed or removed; %3, then remove it%4")
        .arg(common::shown(folder + kJournalName), what, check, after);
}

// The journal of the folder as read, unless it cannot be read: then why not
// (`shortage`: it could not be opened for a shortage). A link is not followed:
// what it leads to is no journal of this folder's.
std::optional<JournalReading> readFolderJournal(const QString &folder, Journal &journal, QString &failure,
                                                bool &shortage)
{
    JournalReading text;
    if (QFileInfo(folder + kJournalName).isSymLink()) {
        text.state = JournalReading::State::Refused;
        text.problem = QStringLiteral("is ") + platform::linkNotFollowedReason();
        return text;
    }
    QByteArray bytes;
    QString reason;
    if (!journal.read(bytes, reason, shortage)) {
        failure = kJournalName + QStringLiteral(": ") + reason;
        return std::nullopt;
    }
    return readJournal(bytes);
}

// What becomes of each set of a whole journal: placed, or put back.
struct SetsSettled
{
    std::vector<bool> placed;
    std::vector<bool> putBack;
};

// Completes each set of the journal that was not being put back, else puts it
// back; stops at a set that cannot be put back, with why.
QString settleSets(const QString &folder, const JournalReading &text, Journal &journal, Recovery &recovery,
                   SetsSettled &settled)
{
    settled.placed.resize(text.sets.size());
    settled.putBack.resize(text.sets.size());
    for (qsizetype s = 0; s < qsizetype(text.sets.size()); ++s) {
        const SetFiles &set = text.sets[size_t(s)];
        if (!text.puttingBack.count(s)) {
            // All its temporary files renamed: the set was placed whole.
            if (!anyTemporaryLeft(folder, set)) {
                settled.placed[size_t(s)] = true;
                continue;
            }
            if (!placeForward(folder, set, Start::WhereLeft)) {
                settled.placed[size_t(s)] = true;
                ++recovery.completed;
                continue;
            }
            journal.markPuttingBack(s);
        }
        if (const auto stuck = putBack(folder, set))
            return relative(absoluteFolder(folder), stuck->file) + QStringLiteral(": ") + stuck->reason;
        settled.putBack[size_t(s)] = true;
        ++recovery.rolledBack;
    }
    return {};
}

// Completes or puts back what the journal of a dead run describes. Called with
// the folder's lock held: only a holder of the lock writes a journal, and
// removes it before giving the lock up, so a journal found now is a dead run's.
// A journal that is not what a placement writes is not used: nothing it names
// is touched, and its failure says why (`shortage`: it could not be opened for a
// shortage).
Recovery recoverJournal(const QString &folder, QString &unsynced, bool &shortage)
{
    Recovery recovery;
    if (!present(folder + kJournalName))
        return recovery;
    Journal journal(folder);
    std::optional<JournalReading> text = readFolderJournal(folder, journal, recovery.failure, shortage);
    if (!text)
        return recovery;
    if (text->state == JournalReading::State::CutShort) {
        // Its run died writing it, before the sync that comes before any rename:
        // the user's files are all under their names, the temporary files it
        // names are new files never placed, left to the removal of left-over
        // files. Unless a rename shows that its run did go on: then it is not
        // what a crash leaves.
        if (!renamesMade(folder, text->sets)) {
            journal.remove();
            return recovery;
        }
        text->state = JournalReading::State::Damaged;
        text->problem = QStringLiteral("it ends before its checksum, yet files it names were renamed");
    }
    if (text->state != JournalReading::State::Whole) {
        recovery.failure = journalNotUsed(folder, *text);
        return recovery;
    }
    SetsSettled settled;
    recovery.failure = settleSets(folder, *text, journal, recovery, settled);
    if (!recovery.failure.isEmpty())
        return recovery;
    // The renames last before the journal that could redo them goes.
    if (QString reason; !syncFolder(folder, reason))
        unsynced = reason;
    for (size_t s = 0; s < text->sets.size(); ++s)
        if (settled.placed[s])
            removeAsides(folder, text->sets[s]);
    journal.remove();
    for (size_t s = 0; s < text->sets.size(); ++s)
        if (settled.putBack[s])
            removeTemporaries(folder, text->sets[s]);
    return recovery;
}

} // namespace

void Recovery::add(const Recovery &other)
{
    completed += other.completed;
    rolledBack += other.rolledBack;
    if (failure.isEmpty())
        failure = other.failure;
}

std::vector<Message> recoveryMessages(const Recovery &recovery, const QString &folder)
{
    std::vector<Message> lines;
    if (recovery.completed > 0)
        lines.push_back(countedMessage(Text::RecoveryCompleted, recovery.completed, {folder}));
    if (recovery.rolledBack > 0)
        lines.push_back(countedMessage(Text::RecoveryRolledBack, recovery.rolledBack, {folder}));
    return lines;
}

namespace {

// The folder refuses every set not refused already: none is placed. Refused for
// a shortage, they are kept for another try.
void refuseSets(Placement &placement, const std::vector<StagedFiles *> &sets, const QString &destination,
                const QString &reason, bool shortage)
{
    placement.shortage = shortage;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!placement.failures[i])
            placement.failures[i] = Failure{-1, destination, reason};
        if (!shortage)
            sets[i]->discard();
    }
}

// Takes the folder's lock and sets right what an interrupted run left there;
// why the folder refuses the sets when either cannot be done.
QString takeFolder(const QString &folder, FolderLock &lock, const platform::LockWait &wait,
                   Placement &placement, bool &shortage)
{
    QString reason;
    if (!lock.take(folder, reason, wait, &shortage))
        return reason.isEmpty()
                   ? QStringLiteral("stopped while waiting for its lock file %1").arg(kLockName)
                   : QStringLiteral("its lock file %1 cannot be taken: %2").arg(kLockName, reason);
    placement.recovered = recoverJournal(folder, placement.folderUnsynced, shortage);
    if (!placement.recovered.failure.isEmpty())
        return QStringLiteral("what an interrupted run left there cannot be set right: ")
               + placement.recovered.failure;
    return {};
}

// Writes the journal of the renames to come and makes it and the data of every
// set durable, before any previous file is replaced; why the folder refuses
// the sets when that cannot be done.
QString journalAndSync(const QString &folder, Journal &journal, const std::vector<SetFiles> &plans,
                       const std::vector<StagedFiles *> &sets, Placement &placement, bool &shortage)
{
    QString reason;
    if (!journal.write(plans, reason, shortage)) {
        journal.remove();
        return QStringLiteral("its journal %1 cannot be written: %2").arg(kJournalName, reason);
    }
    if (!syncFileSystem(folder, reason, &shortage)) {
        journal.remove();
        for (size_t i = 0; i < sets.size(); ++i)
            placement.failures[i] = Failure{0, sets[i]->files().front().final, reason};
        return reason;
    }
    return {};
}

// Places one set; a set that cannot be placed whole is put back as it was. Its
// failure names each file as the save named it; `stuck` when the previous
// files could not all be put back.
std::optional<Failure> placeSet(const QString &folder, const StagedFiles &set, const SetFiles &plan,
                                qsizetype index, Journal &journal, bool &stuck)
{
    auto failure = placeForward(folder, plan, Start::Afresh);
    if (!failure)
        return failure;
    const std::vector<StagedFiles::File> &files = set.files();
    failure->file = files[size_t(failure->index)].final;
    journal.markPuttingBack(index);
    if (const auto notBack = putBack(folder, plan)) {
        // Left to whoever takes the lock next, by the journal kept.
        stuck = true;
        failure->reason += QStringLiteral("; the previous files could not all be put "
                                          "back: %1: %2")
                               .arg(files[size_t(notBack->index)].final, notBack->reason);
    }
    return failure;
}

// Once every set is placed or put back: the previous files of the sets placed
// and the temporary files of those put back go, and the journal with them.
void clearAfterPlacing(const QString &folder, const std::vector<SetFiles> &plans, const Placement &placement,
                       const std::vector<bool> &putBackSets, Journal &journal)
{
    for (size_t i = 0; i < plans.size(); ++i)
        if (!placement.failures[i])
            removeAsides(folder, plans[i]);
    journal.remove();
    for (size_t i = 0; i < plans.size(); ++i)
        if (putBackSets[i])
            removeTemporaries(folder, plans[i]);
}

} // namespace

Placement placeSets(const QString &destination, const std::vector<StagedFiles *> &sets,
                     const platform::LockWait &wait)
{
    Placement placement;
    placement.failures.resize(sets.size());
    if (sets.empty())
        return placement;
    const QString folder = common::ensureTrailingSeparator(destination);
    bool shortage = false;
    FolderLock lock;
    if (const QString refusal = takeFolder(folder, lock, wait, placement, shortage); !refusal.isEmpty()) {
        refuseSets(placement, sets, destination, refusal, shortage);
        return placement;
    }
    std::vector<SetFiles> plans;
    const QString absolute = absoluteFolder(folder);
    for (const StagedFiles *set : sets)
        plans.push_back(planOf(folder, absolute, *set));
    Journal journal(folder);
    if (const QString refusal = journalAndSync(folder, journal, plans, sets, placement, shortage);
        !refusal.isEmpty()) {
        refuseSets(placement, sets, destination, refusal, shortage);
        return placement;
    }

    bool stuck = false;
    std::vector<bool> putBackSets(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        bool setStuck = false;
        placement.failures[i] = placeSet(folder, *sets[i], plans[i], qsizetype(i), journal, setStuck);
        putBackSets[i] = placement.failures[i] && !setStuck;
        stuck = stuck || setStuck;
        sets[i]->release();
    }
    QString reason;
    if (!syncFolder(folder, reason, &placement.unsyncedShort))
        placement.folderUnsynced = reason;
    if (!stuck)
        clearAfterPlacing(folder, plans, placement, putBackSets, journal);
    return placement;
}

namespace {

// settleFolder() once the folder is known to hold files of ours: the left-over
// temporary files among `names` when given, else among all the folder holds.
Settled settleHeld(const QString &folder, const platform::LockWait &wait,
                   const QStringList *names = nullptr)
{
    Settled settled;
    const QString dir = common::ensureTrailingSeparator(folder);
    FolderLock lock;
    QString reason;
    // A folder that cannot be locked cannot be placed into either: each skin's
    // save says why. A stopped wait stops the run.
    if (!lock.take(dir, reason, wait))
        return settled;
    bool shortage = false;
    settled.recovered = recoverJournal(dir, settled.folderUnsynced, shortage);
    // The files that a journal kept still names are its own.
    if (!settled.recovered.failure.isEmpty())
        return settled;
    settled.removed = names ? common::removeLeftovers(folder, *names) : common::removeLeftovers(folder);
    return settled;
}

} // namespace

Settled settleFolder(const QString &folder, const platform::LockWait &wait)
{
    // Nothing a run left, nothing to set right: the folder is not touched.
    if (!holdsFilesOfOurs(common::ensureTrailingSeparator(folder)))
        return {};
    return settleHeld(folder, wait);
}

FolderSettling::FolderSettling(const QString &folder, const platform::LockWait &wait)
    : mFolder(folder)
    , mWait(wait)
{
    if (common::holdsPlacementFiles(folder))
        mSettled = settleHeld(folder, wait);
    else
        mListing = std::make_unique<common::LeftoverListing>(folder);
}

FolderSettling::~FolderSettling()
{
    finish(mWait);
}

Settled FolderSettling::finish(const platform::LockWait &wait)
{
    if (!mListing)
        return {};
    const QStringList names = mListing->names();
    mListing.reset();
    if (names.isEmpty())
        return {};
    return settleHeld(mFolder, wait, &names);
}

} // namespace converter
