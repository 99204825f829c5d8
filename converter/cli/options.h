#pragma once

#include "converter/batch/batch.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace cli {

// A skin the command line or the skin list names.
struct SkinArgument
{
    QString path;
    bool nameNotUtf8 = false; // as converter::BatchSkin says it
    // A wildcard pattern of the command line that nothing matches
    // (platform::wildcardMatches()): `path` is the pattern, which names nothing,
    // and the skin is not tried.
    bool unmatchedPattern = false;
};

// What the command line asks for.
struct Options
{
    bool checkOnly = false; // --check FILE: the import file alone
    QString importFile;     // with --check, the file to check
    QString destination;
    bool named = false; // --name given
    QString name;
    int jobs = 1;
    std::vector<SkinArgument> skins; // those named on the command line; addListedSkins adds the list's
    std::optional<QString> skinList; // --skins-from FILE ("-" for standard input)
    bool nulSeparated = false;       // --null: the list's names end with NUL bytes
    bool explaining = false; // --explain or --trace
    std::optional<QString> reportFile; // "-" for standard output
    bool fallbackGiven = false;        // --fallback, even with an empty name
    converter::BatchOptions batch;
};

// The options, or the exit status of a usage error (2, the usage printed). Only
// the command line is read: the --skins-from list is the caller's to read.
// --help and --version are answered here and end the program. `argumentBytes`
// are the same arguments byte for byte where the system has them
// (platform::argumentBytes()), for the skins whose names are no valid UTF-8.
std::variant<Options, int> readCommandLine(const QStringList &arguments,
                                           const QByteArrayList &argumentBytes = {});

// Says the usage error and the usage on standard error; gives the exit status.
int usageError(const QString &message);

} // namespace cli
