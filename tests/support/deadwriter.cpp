#include "support/deadwriter.h"

#include "common/safefiles.h"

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
