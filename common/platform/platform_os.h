#pragma once

// The system's own calls behind the durable writes, renames and opens of
// platform.h, one implementation per system (platform_posix.cpp,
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
FileOpen openRegularFile(QFile &file, const QString &path, QString &reason);

// The system's words for one of its error codes (errno on POSIX systems,
// GetLastError()'s on Windows), as openRegularFile() gives them.
QString systemReason(int code);
// Whether that code stands for a shortage.
bool isShortageCode(int code);
// The code of the last call of the system that failed in this thread.
int lastErrorCode();

// The path of the open file as the system names it now, in Qt's notation; empty
// when the system does not tell.
QString pathOf(int descriptor);

} // namespace platform::os
