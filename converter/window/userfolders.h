#pragma once

#include <QString>

namespace converter {

// The folder of the user's own import files, each with its template beside it:
// trelvane/imports in the user's data folder, which is $XDG_DATA_HOME (by
// default ~/.local/share) on Linux and the user's local application-data folder
// on Windows; in the programs' notation ('/'). It need not exist.
QString userImportFolder();

} // namespace converter
