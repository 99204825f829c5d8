#pragma once

#include "converter/cli/options.h"

#include <QString>

#include <optional>

namespace cli {

// Why the --report file may not be written: it is the same file, by whatever
// path or link, as an input of the run (the import file, its template, the
// --skins-from list, the fallback skin, a skin archive, a skin folder or a file
// in one). Nothing when it is none of them, or is standard output. Asked before
// anything is opened for writing; the answer is a usage error.
std::optional<QString> reportOverwritesInput(const Options &options);

} // namespace cli
