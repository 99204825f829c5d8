#include "converter/save/outputfiles.h"

#include "common/paths.h"

#include "common/platform/platform.h"

#include <QFile>

namespace converter {

namespace {

// One file of a skin: its temporary file, handed to the set when committed.
class StagedFile : public OutputFile
{
public:
    StagedFile(StagedFiles &owner, const QString &final)
        : mOwner(owner)
        , mFile(final)
    {
    }

    bool open(QString &reason, bool &shortage) { return mFile.open(reason, &shortage); }

    QIODevice &device() override { return mFile.file(); }

    bool commit() override
    {
        // Only started here: the placement makes the data of a whole group
        // durable with one sync of the file system.
        if (!mFile.close(common::TemporaryFile::Durability::Started, mReason))
            return false;
        mOwner.staged({mFile.path(), mFile.final()}, mFile.release());
        return true;
    }

    QString errorString() const override
    {
        return mReason.isEmpty() ? mFile.file().errorString() : mReason;
    }

private:
    StagedFiles &mOwner;
    common::TemporaryFile mFile;
    QString mReason;
};

} // namespace

StagedFiles::~StagedFiles()
{
    discard();
}

std::unique_ptr<OutputFile> StagedFiles::create(const QString &path, QString &reason, bool &shortage)
{
    auto file = std::make_unique<StagedFile>(*this, path);
    if (file->open(reason, shortage))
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
    if (!common::createTemporaryFile(probe, common::join(folder, QStringLiteral("probe")), reason))
        return reason;
    probe.close();
    probe.remove();
    return std::nullopt;
}

bool syncFileSystem(const QString &folder, QString &reason, bool *shortage)
{
    return platform::syncFileSystem(folder, reason, shortage);
}

bool syncFolder(const QString &folder, QString &reason, bool *shortage)
{
    return platform::syncFolder(folder, reason, shortage);
}

} // namespace converter
