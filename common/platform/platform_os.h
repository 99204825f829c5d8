#pragma once

// The system's own calls behind the durable writes, renames and opens of
// platform.h, one implementation per system (platform_linux.cpp,
// platform_windows.cpp). platform.cpp wraps them, so that a file-system probe
// set there sees each call whatever the system; nothing outside the module calls
// them.

#include "common/platform/platform.h"

#include <QFile>
#include <QString>

namespace platform::os {

bool syncFile(int descriptor, QString &reason);
bool startWriteBack(int descriptor, QString &reason);
bool syncFileSystem(const QString &folder, QString &reason, bool *shortage);
bool syncFolder(const QString &folder, QString &reason, bool *shortage);
bool replaceFile(const QString &from, const QString &to, QString &reason);
FileOpen openRegularFile(QFile &file, const QString &path, QString &reason, qint64 *size);

// The system's words for one of its error codes (errno on POSIX systems,
// GetLastError()'s on Windows), as openRegularFile() gives them.
QString systemReason(int code);
// Whether that code stands for a shortage.
bool isShortageCode(int code);
// The code of the last call of the system that failed in this thread.
int lastErrorCode();

// The owner and group of the open file; false where the system has none to give.
bool ownerOf(int descriptor, qint64 &owner, qint64 &group);
// Gives the open file that owner (-1: the one it has) and group.
bool changeOwner(int descriptor, qint64 owner, qint64 group, QString &reason);
// Why writeSome() wrote nothing: the system's reason for the write that failed
// (`failed`), else that of a disk that takes no more.
QString writeFailureReason(bool failed);

// The path of the open file as the system names it now, in Qt's notation; empty
// when the system does not tell.
QString pathOf(int descriptor);

} // namespace platform::os
