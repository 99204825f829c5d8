#include "converter/outputfiles.h"

#include "common/paths.h"

#include "common/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <mutex>

namespace converter {

namespace {

// Qt reports a write that the disk cut short (a full disk) without a reason;
// writing on until the system refuses gives its own ("No space left on device").
template<class File>
class SystemWrites : public File
{
public:
    using File::File;

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        QString reason;
        if (!platform::writeAll(this->handle(), data, length, reason)) {
            this->setErrorString(reason);
            mFailed = true;
            return -1;
        }
        return length;
    }

public:
    bool failed() const { return mFailed; }

private:
    bool mFailed = false;
};

const QString kTemporaryPrefix = QStringLiteral(".trelvane-");
const QString kTemporarySuffix = QStringLiteral(".tmp");
const QString kClaimSuffix = QStringLiteral(".claim");

QString randomName(const QString &folder, const QString &suffix)
{
    return folder + kTemporaryPrefix + QString::number(platform::processId()) + QLatin1Char('-')
           + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                      QLatin1Char('0'))
           + suffix;
}

QString randomTemporaryName(const QString &folder)
{
    return randomName(folder, kTemporarySuffix);
}

// Makes a new file of our own in the folder and takes its lock; why not, when
// it cannot be made. A name taken by another file (a random clash), or a file
// that a removal of left-over files took before it was locked, is made again.
bool openLocked(QFile &file, const QString &folder, const QString &suffix, QString &reason)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        file.setFileName(randomName(folder, suffix));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (file.exists())
                continue;
            break;
        }
        switch (platform::lockNewFile(file.handle(), reason)) {
        case platform::NewFileLock::Locked:
            return true;
        case platform::NewFileLock::Taken:
            file.close();
            continue;
        case platform::NewFileLock::Refused:
            file.close();
            file.remove();
            return false;
        }
    }
    reason = file.errorString();
    return false;
}

// The folder of a file to be placed, ending with '/': its temporary file is made
// there, beside it, so that the rename moves no data.
QString folderOf(const QString &final)
{
    return QFileInfo(final).absolutePath() + QLatin1Char('/');
}

} // namespace

// This process's claim on the temporary files it has committed in one folder
// and not yet placed: a file of our own naming them, one a line, that the
// process keeps open and locked. One for each folder, shared by the files staged
// there; removed when the last of them goes.
class Claim
{
public:
    ~Claim()
    {
        mFile.close();
        mFile.remove();
    }

    static std::shared_ptr<Claim> of(const QString &folder, QString &reason)
    {
        static std::mutex registryMutex;
        static std::map<QString, std::weak_ptr<Claim>> registry;
        std::lock_guard lock(registryMutex);
        std::weak_ptr<Claim> &known = registry[folder];
        if (auto claim = known.lock())
            return claim;
        auto claim = std::make_shared<Claim>();
        if (!openLocked(claim->mFile, folder, kClaimSuffix, reason))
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
    SystemWrites<QFile> mFile;
};

namespace {

using TemporaryFile = SystemWrites<QFile>;

class StagedFile : public OutputFile
{
public:
    StagedFile(StagedFiles &owner, const QString &final)
        : mOwner(owner)
        , mFinal(final)
    {
    }
    ~StagedFile() override
    {
        if (mFile.isOpen()) {
            mFile.close();
            mFile.remove();
        }
    }

    bool open(QString &reason)
    {
        const QString folder = folderOf(mFinal);
        mClaim = Claim::of(folder, reason);
        return mClaim && openLocked(mFile, folder, kTemporarySuffix, reason);
    }

    QIODevice &device() override { return mFile; }

    bool commit() override
    {
        if (mFile.failed() || !mFile.flush()) {
            mReason = mFile.errorString();
            return false;
        }
        // Only started here: the placement makes the data of a whole group
        // durable with one sync of the file system.
        if (!platform::startWriteBack(mFile.handle(), mReason))
            return false;
        // Named by the claim before the file's own lock goes with its closing.
        const QString temporary = mFile.fileName();
        if (!mClaim->add(QFileInfo(temporary).fileName(), mReason))
            return false;
        mFile.close();
        // A file system that writes late (NFS) may tell of a failed write only now.
        if (mFile.error() != QFileDevice::NoError) {
            mReason = mFile.errorString();
            mFile.remove();
            return false;
        }
        mOwner.staged({temporary, mFinal}, std::move(mClaim));
        return true;
    }

    QString errorString() const override
    {
        return mReason.isEmpty() ? mFile.errorString() : mReason;
    }

private:
    StagedFiles &mOwner;
    QString mFinal;
    TemporaryFile mFile;
    std::shared_ptr<Claim> mClaim;
    QString mReason;
};

} // namespace

StagedFiles::~StagedFiles()
{
    discard();
}

std::unique_ptr<OutputFile> StagedFiles::create(const QString &path, QString &reason)
{
    auto file = std::make_unique<StagedFile>(*this, path);
    if (file->open(reason))
        return file;
    return nullptr;
}

void StagedFiles::staged(const File &file, std::shared_ptr<Claim> claim)
{
    mStaged.push_back(file);
    mClaims.push_back(std::move(claim));
}

void StagedFiles::release()
{
    mStaged.clear();
    mClaims.clear();
}

void StagedFiles::discard()
{
    for (const File &file : mStaged)
        QFile::remove(file.temporary);
    release();
}

std::optional<QString> filesRefused(const QString &folder)
{
    // Made and locked as a save makes its files, and removed at once. Nothing
    // is committed, so no claim is made.
    QFile probe;
    QString reason;
    if (!openLocked(probe, folderOf(common::join(folder, QStringLiteral("probe"))), kTemporarySuffix,
                    reason))
        return reason;
    probe.close();
    probe.remove();
    return std::nullopt;
}

bool isTemporaryName(const QString &name)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.trelvane-[0-9]+-[0-9a-f]{16}\\.tmp")));
    return pattern.match(name).hasMatch();
}

bool isClaimName(const QString &name)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.trelvane-[0-9]+-[0-9a-f]{16}\\.claim")));
    return pattern.match(name).hasMatch();
}

namespace {

// What runs that died left in a folder, each locked: their temporary files
// (only names of our own making, only those whose lock it can take without
// waiting, none that a live claim names), and their claims.
struct Leftovers
{
    std::vector<std::pair<QString, platform::LockFile>> temporaries;
    std::vector<platform::LockFile> deadClaims;
};

Leftovers leftoversIn(const QString &folder)
{
    const QDir dir(folder);
    // Each temporary file's lock is taken first, then the claims are read: a
    // file committed meanwhile was named by its claim before its writer let it go.
    Leftovers found;
    std::vector<std::pair<QString, platform::LockFile>> taken;
    QStringList claims;
    for (const QString &name : platform::namesInFolder(folder)) {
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

} // namespace

int removeLeftovers(const QString &folder)
{
    Leftovers found = leftoversIn(folder);
    for (auto &[name, lock] : found.temporaries)
        lock.removeAndUnlock();
    for (platform::LockFile &lock : found.deadClaims)
        lock.removeAndUnlock();
    return int(found.temporaries.size());
}

QStringList leftoverTemporaryFiles(const QString &folder)
{
    QStringList names;
    for (const auto &file : leftoversIn(folder).temporaries)
        names << file.first;
    return names;
}

QString temporaryName(const QString &folder)
{
    QString name;
    do
        name = randomTemporaryName(folder);
    while (QFileInfo::exists(name) || QFileInfo(name).isSymLink());
    return name;
}

std::unique_ptr<QFile> systemFile(const QString &path)
{
    return std::make_unique<SystemWrites<QFile>>(path);
}

bool syncFileSystem(const QString &folder, QString &reason)
{
    return platform::syncFileSystem(folder, reason);
}

bool syncFolder(const QString &folder, QString &reason)
{
    return platform::syncFolder(folder, reason);
}

} // namespace converter
