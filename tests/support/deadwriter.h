#pragma once

#include <QByteArray>
#include <QString>

// What a writer that died before its rename leaves beside the file it was
// writing: its temporary file, complete, that no one holds a lock on or claims
// any more. Made through the writers' own module, as a write-back or a save
// makes it. Gives its name; fails the test if it cannot be made.
QString leaveDeadTemporaryFile(const QString &final, const QByteArray &bytes);
