#pragma once

#include "converter/import/diagnostics.h"

#include <QString>

#include <vector>

namespace converter {

// What can be known of an import file without a skin: the import runner's own
// findings on the file's text (comments that swallow a line, fields that are no
// command, numbers that are not numbers, sizes out of range, bitmap numbers that
// name no bitmap, R above 2, a UTF-8 byte-order mark), and whether the template
// beside it can be read.
struct ImportCheck
{
    bool readable = false;
    QString reason; // why the import file could not be read
    std::vector<Diagnostic> diagnostics;
};

ImportCheck checkImportFile(const QString &importFile);

} // namespace converter
