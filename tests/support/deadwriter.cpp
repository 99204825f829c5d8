/*
 * Leaves real temporary files beside a target, through common::TemporaryFile, in the states a
 * later writer can meet: abandoned, or still open. The constructor lists the folder last, once all
 * its writers' files are there.
 */
#include "support/deadwriter.h"

#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

QString leaveDeadTemporaryFile(const QString &final, const QByteArray &bytes)
{
    common::TemporaryFile file(final);
    QString reason;
    const bool made = file.open(reason) && file.file().write(bytes) == bytes.size()
                      && file.close(common::TemporaryFile::Durability::Synced, reason);
    EXPECT_TRUE(made) << reason.toStdString();
    // Handed on, then its claim dropped: the file is no one's.
    file.release();
    return made ? QFileInfo(file.path()).fileName() : QString();
}

WritersBeside::WritersBeside(const QString &final)
    : mLive(std::make_unique<common::TemporaryFile>(final))
{
    const QFileInfo info(final);
    const QString folder = info.absolutePath();
    const QString earlier = "." + info.fileName() + "-1a2b3c4d5e6f.tmp";
    writeFile(QDir(folder).filePath(earlier), "an earlier write-back's");
    mDead = leaveDeadTemporaryFile(final, "died before its rename");
    QString reason;
    EXPECT_TRUE(mLive->open(reason)) << reason.toStdString();
    EXPECT_EQ(mLive->file().write(beingWritten()), beingWritten().size());
    // Pushed out of the buffer, so the bytes are in the file while it is still open.
    EXPECT_TRUE(mLive->file().flush());
    // Two names are known beforehand and the loop adds every claim it finds, so 3 means exactly
    // one claim; a second would make 4.
    mKept = {earlier, QFileInfo(mLive->path()).fileName()};
    for (const QString &name : folderFiles(folder))
        if (common::isClaimName(name))
            mKept << name;
    EXPECT_EQ(mKept.size(), 3) << "not one claim of the live writer";
    mKept.sort();
}

QString WritersBeside::live() const
{
    return mLive->path();
}
