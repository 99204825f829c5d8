#include "common/safefiles.h"

#include "common/paths.h"
#include "common/platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace common {

namespace {

// What every name of our own starts with: temporary files, claims, the lock
// and the journal. A folder is listed for them alone.
const QString kOwnPrefix = QStringLiteral(".trelvane");
const QString kTemporaryPrefix = kOwnPrefix + QLatin1Char('-');
const QString kTemporarySuffix = QStringLiteral(".tmp");
const QString kClaimSuffix = QStringLiteral(".claim");

// The names of temporary files and claims: the prefix, the writer's process
// number in decimal, a dash, a random number in kRandomDigits lower-case hex
// digits, and the suffix (".trelvane-1234-0123456789abcdef.tmp"). randomName()
// makes them and ownNamePattern() recognises them, both from these pieces.
constexpr int kRandomDigits = 16;

QString randomName(const QString &folder, const QString &suffix)
{
    return folder + kTemporaryPrefix + QString::number(platform::processId()) + QLatin1Char('-')
           + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), kRandomDigits, 16,
                                      QLatin1Char('0'))
           + suffix;
}

// The whole of such a name, its suffix captured.
const QRegularExpression &ownNamePattern()
{
    using Pattern = QRegularExpression;
    static const Pattern pattern(Pattern::anchoredPattern(
        Pattern::escape(kTemporaryPrefix)
        + QStringLiteral("[0-9]+-[0-9a-f]{%1}(%2|%3)")
              .arg(QString::number(kRandomDigits), Pattern::escape(kTemporarySuffix),
                   Pattern::escape(kClaimSuffix))));
    return pattern;
}

// Makes a new file of our own in the folder and takes its lock; why not, when
// it cannot be made, and in `*shortage`, when given, whether for a shortage. A
// name taken by another file (a random clash), or a file that a removal of
// left-over files took before it was locked, is made again.
// The names of our own this process makes while a LeftoverListing is under way,
// which that listing may see: its files are no leftovers.
struct MadeWhileListed
{
    std::mutex mutex;
    int listings = 0;
    QSet<QString> names;

    static MadeWhileListed &instance()
    {
        static MadeWhileListed made;
        return made;
    }
    void note(const QString &path)
    {
        std::lock_guard lock(mutex);
        if (listings > 0)
            names.insert(QFileInfo(path).fileName());
    }
};

bool openLocked(QFile &file, const QString &folder, const QString &suffix, QString &reason,
                bool *shortage = nullptr)
{
    if (shortage)
        *shortage = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = randomName(folder, suffix);
        // Noted before it is made, so that a listing that sees it knows it.
        MadeWhileListed::instance().note(path);
        const platform::FileOpen opened =
            platform::createFile(file, path, platform::Creation::New, reason);
        if (opened != platform::FileOpen::Opened) {
            if (opened == platform::FileOpen::Failed && file.exists())
                continue;
            if (shortage)
                *shortage = opened == platform::FileOpen::ShortOfResources;
            return false;
        }
        switch (platform::lockNewFile(file.handle(), reason)) {
        case platform::NewFileLock::Locked:
            return true;
        case platform::NewFileLock::Taken:
            file.close();
            reason = file.errorString();
            continue;
        case platform::NewFileLock::Refused:
            file.close();
            file.remove();
            return false;
        }
    }
    return false;
}

// The folder of a file to be placed, ending with '/': its temporary file is made
// there, beside it, so that the rename moves no data.
QString folderOf(const QString &final)
{
    return QFileInfo(final).absolutePath() + QLatin1Char('/');
}

bool matchesWhole(const QString &name, const QString &suffix)
{
    const QRegularExpressionMatch match = ownNamePattern().match(name);
    return match.hasMatch() && match.capturedView(1) == suffix;
}

} // namespace

bool isTemporaryName(const QString &name)
{
    return matchesWhole(name, kTemporarySuffix);
}

bool isClaimName(const QString &name)
{
    return matchesWhole(name, kClaimSuffix);
}

QString temporaryName(const QString &folder)
{
    QString name;
    do
        name = randomName(folder, kTemporarySuffix);
    while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
    return name;
}

QString folderLockName()
{
    return QStringLiteral(".trelvane.lock");
}

QString folderJournalName()
{
    return QStringLiteral(".trelvane.journal");
}

// Qt reports a write that the disk cut short (a full disk) without a reason;
// writing on until the system refuses gives its own ("No space left on device").
qint64 SystemFile::writeData(const char *data, qint64 length)
{
    QString reason;
    if (!platform::writeAll(handle(), data, length, reason)) {
        setErrorString(reason);
        mFailed = true;
        return -1;
    }
    return length;
}

std::unique_ptr<QFile> systemFile(const QString &path)
{
    return std::make_unique<SystemFile>(path);
}

bool createTemporaryFile(QFile &file, const QString &final, QString &reason)
{
    return openLocked(file, folderOf(final), kTemporarySuffix, reason);
}

// This process's claim on the temporary files it has closed in one folder and
// not yet placed: a file of our own naming them, one a line, that the process
// keeps open and locked. One for each folder, shared by the files closed there;
// removed when the last of them goes.
class Claim
{
public:
    ~Claim()
    {
        mFile.close();
        mFile.remove();
    }

    static std::shared_ptr<Claim> of(const QString &folder, QString &reason, bool *shortage)
    {
        static std::mutex registryMutex;
        static std::map<QString, std::weak_ptr<Claim>> registry;
        std::lock_guard lock(registryMutex);
        std::weak_ptr<Claim> &known = registry[folder];
        if (auto claim = known.lock())
            return claim;
        auto claim = std::make_shared<Claim>();
        if (!openLocked(claim->mFile, folder, kClaimSuffix, reason, shortage))
            return nullptr;
        known = claim;
        return claim;
    }

    // Before the file named is let go.
    bool add(const QString &name, QString &reason)
    {
        const QByteArray line = QFile::encodeName(name) + '\n';
        std::lock_guard lock(mMutex);
        if (mFile.write(line) == line.size())
            return true;
        reason = mFile.errorString();
        return false;
    }

private:
    std::mutex mMutex;
    SystemFile mFile;
};

TemporaryFile::TemporaryFile(const QString &final)
    : mFinal(final)
{
}

TemporaryFile::~TemporaryFile()
{
    mFile.close();
    if (mOurs)
        QFile::remove(mPath);
}

bool TemporaryFile::open(QString &reason, bool *shortage)
{
    const QString folder = folderOf(mFinal);
    mClaim = Claim::of(folder, reason, shortage);
    if (!mClaim || !openLocked(mFile, folder, kTemporarySuffix, reason, shortage))
        return false;
    mPath = mFile.fileName();
    mOurs = true;
    return true;
}

bool TemporaryFile::close(Durability durability, QString &reason)
{
    if (mFile.failed() || !mFile.flush()) {
        reason = mFile.errorString();
        return false;
    }
    const bool durable = durability == Durability::Synced ? platform::syncFile(mFile.handle(), reason)
                                                           : platform::startWriteBack(mFile.handle(), reason);
    if (!durable)
        return false;
    // Named by the claim before the file's own lock goes with its closing.
    if (!mClaim->add(QFileInfo(mPath).fileName(), reason))
        return false;
    mFile.close();
    // A file system that writes late (NFS) may tell of a failed write only now.
    if (mFile.error() != QFileDevice::NoError) {
        reason = mFile.errorString();
        mFile.remove();
        mOurs = false;
        return false;
    }
    return true;
}

bool TemporaryFile::replaceFinal(QString &reason, QString &unsynced)
{
    if (!platform::replaceFile(mPath, mFinal, reason))
        return false;
    mOurs = false; // in place: nothing left to remove
    mClaim.reset();
    platform::syncFolder(QFileInfo(mFinal).path(), unsynced);
    return true;
}

std::shared_ptr<Claim> TemporaryFile::release()
{
    mOurs = false;
    return std::move(mClaim);
}

bool writeFileDurably(const QString &path, QByteArrayView bytes, QString &reason)
{
    TemporaryFile file(path);
    if (!file.open(reason))
        return false;
    if (file.file().write(bytes.data(), bytes.size()) != bytes.size()) {
        reason = file.file().errorString();
        return false;
    }
    QString unsynced;
    return file.close(TemporaryFile::Durability::Synced, reason) && file.replaceFinal(reason, unsynced);
}

namespace {

// What writers that died left in a folder, each locked: their temporary files
// (only names of our own making, only those whose lock it can take without
// waiting, none that a live claim names), and their claims.
struct Leftovers
{
    std::vector<std::pair<QString, platform::LockFile>> temporaries;
    std::vector<platform::LockFile> deadClaims;
};

// Of the names given, those that leftovers could be under.
Leftovers leftoversAmong(const QString &folder, const QStringList &names)
{
    const QDir dir(folder);
    // Each temporary file's lock is taken first, then the claims are read: a
    // file closed meanwhile was named by its claim before its writer let it go.
    Leftovers found;
    std::vector<std::pair<QString, platform::LockFile>> taken;
    QStringList claims;
    for (const QString &name : names) {
        if (isTemporaryName(name)) {
            platform::LockFile lock;
            if (lock.tryLock(dir.filePath(name)))
                taken.emplace_back(name, std::move(lock));
        } else if (isClaimName(name)) {
            claims << name;
        }
    }
    QSet<QString> claimed;
    for (const QString &name : claims) {
        platform::LockFile lock;
        if (lock.tryLock(dir.filePath(name))) {
            found.deadClaims.push_back(std::move(lock));
            continue;
        }
        QFile claim(dir.filePath(name));
        if (claim.open(QIODevice::ReadOnly))
            for (const QByteArray &line : claim.readAll().split('\n'))
                claimed.insert(QFile::decodeName(line));
    }
    for (auto &file : taken)
        if (!claimed.contains(file.first))
            found.temporaries.push_back(std::move(file));
    return found;
}

Leftovers leftoversIn(const QString &folder)
{
    return leftoversAmong(folder, platform::namesInFolder(folder, kOwnPrefix));
}

bool ownLeftoverName(const QString &name)
{
    return isTemporaryName(name) || isClaimName(name);
}

int removeFound(Leftovers found)
{
    for (auto &[name, lock] : found.temporaries)
        lock.removeAndUnlock();
    for (platform::LockFile &lock : found.deadClaims)
        lock.removeAndUnlock();
    return int(found.temporaries.size());
}

} // namespace

int removeLeftovers(const QString &folder)
{
    return removeFound(leftoversIn(folder));
}

int removeLeftovers(const QString &folder, const QStringList &names)
{
    return removeFound(leftoversAmong(folder, names));
}

LeftoverListing::LeftoverListing(const QString &folder)
    : mFolder(folder)
{
    MadeWhileListed &made = MadeWhileListed::instance();
    {
        std::lock_guard lock(made.mutex);
        ++made.listings;
    }
    try {
        mThread = std::thread([this] { list(); });
    } catch (const std::system_error &) {
        // No thread to spare: listed here and now.
        list();
    }
}

LeftoverListing::~LeftoverListing()
{
    names();
}

const QStringList &LeftoverListing::names()
{
    if (mThread.joinable())
        mThread.join();
    return mNames;
}

void LeftoverListing::list()
{
    QStringList names = platform::namesInFolder(mFolder, kOwnPrefix);
    names.removeIf([](const QString &name) { return !ownLeftoverName(name); });
    MadeWhileListed &made = MadeWhileListed::instance();
    std::lock_guard lock(made.mutex);
    // A name made after the listing ended cannot be among those it found.
    names.removeIf([&made](const QString &name) { return made.names.contains(name); });
    if (--made.listings == 0)
        made.names.clear();
    mNames = std::move(names);
}

QStringList leftoverTemporaryFiles(const QString &folder)
{
    QStringList names;
    for (const auto &file : leftoversIn(folder).temporaries)
        names << file.first;
    return names;
}

bool holdsFilesOfOurs(const QString &folder)
{
    const QStringList names = platform::namesInFolder(folder, kOwnPrefix);
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name == folderJournalName() || name == folderLockName() || isTemporaryName(name)
               || isClaimName(name);
    });
}

bool holdsPlacementFiles(const QString &folder)
{
    const QString dir = ensureTrailingSeparator(folder);
    for (const QString &name : {folderLockName(), folderJournalName()}) {
        // A link stands there too, dangling or not.
        const QFileInfo info(dir + name);
        if (info.isSymLink() || info.exists())
            return true;
    }
    return false;
}

int removeLeftoversBeside(const QString &folder)
{
    if (!holdsFilesOfOurs(folder))
        return 0;
    const QString dir = ensureTrailingSeparator(folder);
    // A writer placing files holds the lock throughout, and keeps the journal
    // until the files it moved aside are gone or back.
    FolderLock lock;
    QString reason;
    if (!lock.take(dir, reason) || QFileInfo::exists(dir + folderJournalName()))
        return 0;
    return removeLeftovers(folder);
}

} // namespace common
