#pragma once

#include "common/safefiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// What a writer that died before its rename leaves beside the file it was
// writing: its temporary file, complete, that no one holds a lock on or claims
// any more. Made through the writers' own module, as a write-back or a save
// makes it. Gives its name; fails the test if it cannot be made.
QString leaveDeadTemporaryFile(const QString &final, const QByteArray &bytes);

// Writers beside `final`, for a test of what a later writer in that folder
// removes: one that died (leaveDeadTemporaryFile), one still writing (its file
// open and locked while this lives, its claim on the folder held), and a file
// an earlier write-back named its own way (".NAME-HEX.tmp"), which no lock
// tells the liveness of. Fails the test if they cannot be made.
class WritersBeside
{
public:
    explicit WritersBeside(const QString &final);

    // The dead writer's file: to be removed.
    QString dead() const { return mDead; }
    // The files of the folder that are to stay: the live writer's file and
    // claim, and the earlier write-back's, in name order.
    QStringList kept() const { return mKept; }
    // What the live writer has written so far.
    static QByteArray beingWritten() { return "being written"; }
    QString live() const;

private:
    std::unique_ptr<common::TemporaryFile> mLive;
    QString mDead;
    QStringList mKept;
};
