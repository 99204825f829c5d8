#pragma once

#include "converter/import/diagnostics.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace converter {

// The text with its control characters written as escapes: \n, \r and \t, the
// others as \xHH (\x1b). A name that holds them then stays on its line of a
// message and shows what it holds. Other characters are left as they are.
QString withControlsEscaped(const QString &text);

// One diagnostic in the form compilers use, so that editors and terminals can
// jump to the line, its stable code last: "FILE:LINE:COLUMN: warning: COMMAND:
// TEXT [file-missing]". One that stands at no line (about the whole file or the
// skin) is "FILE: warning: TEXT [CODE]".
QString diagnosticLine(const QString &file, const Diagnostic &diagnostic);

// What became of one skin, for a machine-readable report.
struct SkinReport
{
    QString skin;       // as the user named it
    QString name;       // the name it is saved under
    bool saved = false;
    bool dryRun = false; // run and checked, nothing written
    QStringList files;  // the files written, in the order written
    QString reason;     // why it was not saved; empty when it was
    QString code;       // a stable word for why it was not tried, where there is one
    std::vector<Diagnostic> diagnostics;
};

// The report of one skin as one line of JSON, with its line end (JSON Lines).
QByteArray reportLine(const SkinReport &report);

} // namespace converter
