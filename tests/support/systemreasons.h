#pragma once

#include <QString>

// The system's own words for the failures the tests bring about, as the
// programs pass them on: POSIX systems' and Windows' texts differ.
enum class SystemFailure {
    NoSuchFile,   // the file is missing
    NoSuchFolder, // a folder on the way to it is missing
    IsAFolder,    // a file was wanted where a folder is
    Denied,       // the user may not
    NotAFolder,   // a name on the way to it is a file
    TooManyOpenFiles, // the process has no descriptor (or handle) left: a shortage
};

QString systemReason(SystemFailure failure);

// The system's code for that failure: errno's on POSIX systems, GetLastError()'s
// on Windows.
int systemCode(SystemFailure failure);
