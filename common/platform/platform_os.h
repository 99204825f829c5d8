#pragma once

// The system's own calls behind the durable writes and renames of platform.h,
// one implementation per system (platform_posix.cpp, platform_windows.cpp).
// platform.cpp wraps them, so that a file-system probe set there sees each call
// whatever the system; nothing outside the module calls them.

#include <QString>

namespace platform::os {

bool syncFile(int descriptor, QString &reason);
bool startWriteBack(int descriptor, QString &reason);
bool syncFileSystem(const QString &folder, QString &reason);
bool syncFolder(const QString &folder, QString &reason);
bool replaceFile(const QString &from, const QString &to, QString &reason);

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
