#include "converter/outputfiles.h"

#include "common/paths.h"
#include "common/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace converter {

namespace {

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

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
        qint64 written = 0;
        while (written < length) {
            const qint64 n = platform::writeSome(this->handle(), data + written, length - written);
            if (n <= 0) {
                this->setErrorString(systemReason(n < 0 ? errno : ENOSPC));
                mFailed = true;
                return -1;
            }
            written += n;
        }
        return written;
    }

public:
    bool failed() const { return mFailed; }

private:
    bool mFailed = false;
};

class DirectFile : public OutputFile
{
public:
    explicit DirectFile(const QString &path)
        : mFile(path)
    {
    }
    bool open() { return mFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QIODevice &device() override { return mFile; }
    // A failed write is never committed, whatever the caller does next.
    bool commit() override
    {
        return !mFile.failed() && mFile.commit();
    }
    QString errorString() const override { return mFile.errorString(); }

private:
    SystemWrites<QSaveFile> mFile;
};

const QString kTemporaryPrefix = QStringLiteral(".trelvane-");
const QString kTemporarySuffix = QStringLiteral(".tmp");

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
        if (!mCommitted && mFile.isOpen()) {
            mFile.close();
            mFile.remove();
        }
    }

    bool open(QString &reason)
    {
        const QString folder = mFinal.left(mFinal.size() - common::lastComponent(mFinal).size());
        // A name taken by another file (a random clash) is tried again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            mFile.setFileName(folder + kTemporaryPrefix + QString::number(platform::processId())
                              + QLatin1Char('-')
                              + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16,
                                                         16, QLatin1Char('0'))
                              + kTemporarySuffix);
            if (mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                return true;
            if (!mFile.exists())
                break;
        }
        reason = mFile.errorString();
        return false;
    }

    QIODevice &device() override { return mFile; }

    bool commit() override
    {
        if (!mFile.flush()) {
            mReason = mFile.errorString();
            return false;
        }
        // Only started here: the batch makes the data of a whole group durable
        // with one sync of the file system.
        if (!platform::startWriteBack(mFile.handle(), mReason)) {
            mFile.close();
            mFile.remove();
            return false;
        }
        mFile.close();
        if (mFile.error() != QFileDevice::NoError) {
            mReason = mFile.errorString();
            mFile.remove();
            return false;
        }
        mCommitted = true;
        mOwner.staged(mFile.fileName(), mFinal);
        return true;
    }

    QString errorString() const override
    {
        return mReason.isEmpty() ? mFile.errorString() : mReason;
    }

private:
    StagedFiles &mOwner;
    QString mFinal;
    SystemWrites<QFile> mFile;
    QString mReason;
    bool mCommitted = false;
};

} // namespace

std::unique_ptr<OutputFile> DirectFiles::create(const QString &path, QString &reason)
{
    auto file = std::make_unique<DirectFile>(path);
    if (file->open())
        return file;
    reason = file->errorString();
    return nullptr;
}

StagedFiles::~StagedFiles()
{
    for (const Staged &file : mStaged)
        QFile::remove(file.temporary);
}

std::unique_ptr<OutputFile> StagedFiles::create(const QString &path, QString &reason)
{
    auto file = std::make_unique<StagedFile>(*this, path);
    if (file->open(reason))
        return file;
    return nullptr;
}

void StagedFiles::staged(const QString &temporary, const QString &final)
{
    mStaged.push_back({temporary, final});
}

StagedFiles::Failure StagedFiles::drop(const QString &reason)
{
    Failure failure{0, mStaged.empty() ? QString() : mStaged.front().final, reason};
    for (const Staged &file : mStaged)
        QFile::remove(file.temporary);
    mStaged.clear();
    return failure;
}

std::optional<StagedFiles::Failure> StagedFiles::place()
{
    std::optional<Failure> failure;
    for (qsizetype i = 0; i < qsizetype(mStaged.size()); ++i) {
        const Staged &file = mStaged[size_t(i)];
        QString reason;
        if (!failure && !platform::replaceFile(file.temporary, file.final, reason))
            failure = Failure{i, file.final, reason};
        if (failure)
            QFile::remove(file.temporary);
    }
    mStaged.clear();
    return failure;
}

bool isTemporaryName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.trelvane-[0-9]+-[0-9a-f]{16}\\.tmp$"));
    return pattern.match(name).hasMatch();
}

int removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({kTemporaryPrefix + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        // A process still running may be a run saving into the same folder.
        const qsizetype dash = name.indexOf(QLatin1Char('-'), kTemporaryPrefix.size());
        const qint64 pid = name.mid(kTemporaryPrefix.size(), dash - kTemporaryPrefix.size()).toLongLong();
        if (platform::processRunning(pid))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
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
