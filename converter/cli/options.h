#pragma once

#include "converter/batch.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace cli {

// What the command line asks for.
struct Options
{
    bool checkOnly = false; // --check FILE: the import file alone
    QString importFile;     // with --check, the file to check
    QString destination;
    bool named = false; // --name given
    QString name;
    int jobs = 1;
    QStringList skins; // those named on the command line, then those of the list
    bool explaining = false; // --explain or --trace
    std::optional<QString> reportFile; // "-" for standard output
    bool fallbackGiven = false;        // --fallback, even with an empty name
    converter::BatchOptions batch;
};

// The options, or the exit status to end with: a usage error (2, the usage
// printed) or a skin list that cannot be read (1, said on standard error).
// --help and --version are answered here and end the program.
std::variant<Options, int> readCommandLine(const QStringList &arguments);

} // namespace cli
