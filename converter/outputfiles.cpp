#include "converter/outputfiles.h"

#include "common/platform/platform.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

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

const QString kTemporaryPrefix = QStringLiteral(".trelvane-");
const QString kTemporarySuffix = QStringLiteral(".tmp");

QString randomTemporaryName(const QString &folder)
{
    return folder + kTemporaryPrefix + QString::number(platform::processId()) + QLatin1Char('-')
           + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                      QLatin1Char('0'))
           + kTemporarySuffix;
}

using TemporaryFile = SystemWrites<QFile>;

class StagedFile : public OutputFile
{
public:
    StagedFile(StagedFiles &owner, const QString &final)
        : mOwner(owner)
        , mFinal(final)
        , mFile(std::make_unique<TemporaryFile>())
    {
    }
    ~StagedFile() override
    {
        if (mFile && mFile->isOpen()) {
            mFile->close();
            mFile->remove();
        }
    }

    bool open(QString &reason)
    {
        // Beside the final name, in the same folder, so that the rename moves no data.
        const QString folder = QFileInfo(mFinal).absolutePath() + QLatin1Char('/');
        // A name taken by another file (a random clash), or a file that a removal
        // of left-over files took before it was locked, is made again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            mFile->setFileName(randomTemporaryName(folder));
            if (!mFile->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
                if (mFile->exists())
                    continue;
                break;
            }
            switch (platform::lockNewFile(mFile->handle(), reason)) {
            case platform::NewFileLock::Locked:
                return true;
            case platform::NewFileLock::Taken:
                mFile->close();
                continue;
            case platform::NewFileLock::Refused:
                mFile->close();
                mFile->remove();
                return false;
            }
        }
        reason = mFile->errorString();
        return false;
    }

    QIODevice &device() override { return *mFile; }

    bool commit() override
    {
        if (mFile->failed() || !mFile->flush()) {
            mReason = mFile->errorString();
            return false;
        }
        // Only started here: the placement makes the data of a whole group
        // durable with one sync of the file system.
        if (!platform::startWriteBack(mFile->handle(), mReason))
            return false;
        // Kept open, and so locked, until placed.
        mOwner.staged(std::move(mFile), mFinal);
        return true;
    }

    QString errorString() const override
    {
        return mReason.isEmpty() && mFile ? mFile->errorString() : mReason;
    }

private:
    StagedFiles &mOwner;
    QString mFinal;
    std::unique_ptr<TemporaryFile> mFile;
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

void StagedFiles::staged(std::unique_ptr<QFileDevice> file, const QString &final)
{
    mStaged.push_back({std::move(file), final});
}

std::vector<StagedFiles::File> StagedFiles::files() const
{
    std::vector<File> files;
    for (const Staged &file : mStaged)
        files.push_back({file.file->fileName(), file.final});
    return files;
}

std::optional<StagedFiles::Failure> StagedFiles::close()
{
    for (qsizetype i = 0; i < qsizetype(mStaged.size()); ++i) {
        QFileDevice &file = *mStaged[size_t(i)].file;
        if (!file.isOpen())
            continue;
        file.close();
        // A file system that writes late (NFS) may tell of a failed write only now.
        if (file.error() != QFileDevice::NoError)
            return Failure{i, mStaged[size_t(i)].final, file.errorString()};
    }
    return std::nullopt;
}

void StagedFiles::release()
{
    mStaged.clear();
}

void StagedFiles::discard()
{
    for (const Staged &file : mStaged) {
        file.file->close();
        QFile::remove(file.file->fileName());
    }
    mStaged.clear();
}

bool isTemporaryName(const QString &name)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.trelvane-[0-9]+-[0-9a-f]{16}\\.tmp")));
    return pattern.match(name).hasMatch();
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
