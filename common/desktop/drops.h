#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace common {

// What was dropped on a window, told by the path alone: a skin (a folder, or a
// file with an ending the skin reader opens), an import file (a file ending in
// .imp, for windows that take them), or something refused, with the reason in
// words for the user.
struct Dropped
{
    enum class Kind { Skin, ImportFile, Refused };

    Kind kind = Kind::Refused;
    QString path;    // in the programs' notation ('/')
    QString refusal; // empty unless refused
};

// One skin or import file at a time: several paths are refused together.
Dropped whatIsDropped(const QList<QUrl> &urls, bool takesImportFiles);

} // namespace common
