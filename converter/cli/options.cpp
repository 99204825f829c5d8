#include "converter/cli/options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <sched.h>

namespace cli {
namespace {

constexpr int kUsageError = 2;

int usageError(const QCommandLineParser &parser, const QString &message)
{
    std::fprintf(stderr, "trelvane-cli: %s\n\n%s", message.toLocal8Bit().constData(),
                 parser.helpText().toLocal8Bit().constData());
    return kUsageError;
}

// The cores this process may run on.
int usableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The skins a list names, one a line (a Windows line end allowed) or, with
// `nul`, separated by NUL bytes; empty entries are skipped.
QStringList skinsListed(const QByteArray &list, bool nul)
{
    QStringList skins;
    for (QByteArray entry : list.split(nul ? '\0' : '\n')) {
        if (!nul && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            skins << QFile::decodeName(entry);
    }
    return skins;
}

} // namespace

std::variant<Options, int> readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts Winamp skins into Quoril Pro skins by running an import file "
                       "against each skin folder."));
    const QCommandLineOption importOption(QStringLiteral("import"),
                                          QStringLiteral("The import file to run."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption destOption(QStringLiteral("dest"),
                                        QStringLiteral("Folder to save the skins in, made when "
                                                       "missing (default: the current folder)."),
                                        QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption nameOption(QStringLiteral("name"),
                                        QStringLiteral("Name of the saved skin (default: the "
                                                       "skin folder's name); one folder only."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption jobsOption(
        {QStringLiteral("j"), QStringLiteral("jobs")},
        QStringLiteral("Skins converted at the same time (default: the cores this process may "
                       "use, here %1).")
            .arg(usableCores()),
        QStringLiteral("N"));
    const QCommandLineOption listOption(QStringLiteral("skins-from"),
                                        QStringLiteral("Also convert the skins named in FILE, "
                                                       "one a line ('-': standard input)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption nulOption({QStringLiteral("0"), QStringLiteral("null")},
                                       QStringLiteral("The names in the --skins-from list are "
                                                      "separated by NUL bytes, as find -print0 "
                                                      "writes them."));
    const QCommandLineOption explainOption(
        QStringLiteral("explain"),
        QStringLiteral("Print on standard output, for each skin, the commands of the import "
                       "file that did not simply work: FILE:LINE:COLUMN: warning: COMMAND: "
                       "TEXT (note: for what worked in an unexpected way)."));
    const QCommandLineOption traceOption(
        QStringLiteral("trace"), QStringLiteral("As --explain, listing every command, done ones "
                                                "included."));
    const QCommandLineOption dryRunOption(
        QStringLiteral("dry-run"),
        QStringLiteral("Run and check everything, save nothing (the destination is not made)."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Check the import file FILE alone, without a skin, and print what it "
                       "finds as --explain does; exit 1 when it finds anything."),
        QStringLiteral("FILE"));
    const QCommandLineOption reportOption(
        QStringLiteral("report"),
        QStringLiteral("Write a JSON Lines report to FILE ('-': standard output): one object a "
                       "skin, with what was saved and the run's diagnostics."),
        QStringLiteral("FILE"));
    const QCommandLineOption fallbackOption(
        QStringLiteral("fallback"),
        QStringLiteral("Take a file a skin lacks, or holds as no readable picture, from SKIN (a "
                       "folder or an archive) instead; each use is a note."),
        QStringLiteral("SKIN"));
    const QCommandLineOption substituteOption(
        QStringLiteral("substitute"),
        QStringLiteral("Take a missing numbers.bmp from the skin's nums_ex.bmp and back, and a "
                       "missing balance.bmp from volume.bmp (before any --fallback); each use "
                       "is a note."));
    const QCommandLineOption strictOption(
        QStringLiteral("strict"),
        QStringLiteral("Save no skin whose run had a warning (those --explain shows)."));
    parser.addOption(importOption);
    parser.addOption(destOption);
    parser.addOption(nameOption);
    parser.addOption(jobsOption);
    parser.addOption(listOption);
    parser.addOption(nulOption);
    for (const QCommandLineOption *option :
         {&explainOption, &traceOption, &dryRunOption, &checkOption, &reportOption,
          &fallbackOption, &substituteOption, &strictOption})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("SKIN_FOLDER"),
                                 QStringLiteral("Winamp skin folders (or .wsz/.zip skin "
                                                "archives) to convert."),
                                 QStringLiteral("SKIN_FOLDER..."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    QStringList skins = parser.positionalArguments();
    if (parser.isSet(checkOption)) {
        if (!skins.isEmpty() || parser.isSet(listOption) || parser.isSet(importOption))
            return usageError(parser, QStringLiteral("--check FILE takes no skin and no --import"));
        Options check;
        check.checkOnly = true;
        check.importFile = parser.value(checkOption);
        return check;
    }
    if (!parser.isSet(importOption))
        return usageError(parser, QStringLiteral("--import FILE is required"));
    if (skins.isEmpty() && !parser.isSet(listOption))
        return usageError(parser, QStringLiteral("no skin folder given"));
    if (parser.isSet(nulOption) && !parser.isSet(listOption))
        return usageError(parser, QStringLiteral("--null works with --skins-from only"));
    int jobs = usableCores();
    if (parser.isSet(jobsOption)) {
        bool number = false;
        jobs = parser.value(jobsOption).toInt(&number);
        if (!number || jobs < 1)
            return usageError(parser, QStringLiteral("--jobs needs a whole number of 1 or more"));
    }
    const QString name = parser.value(nameOption);
    if (name.contains(QLatin1Char('/')) || name.contains(QDir::separator()))
        return usageError(parser, QStringLiteral("--name is a name, not a path: %1").arg(name));

    if (parser.isSet(listOption)) {
        const QString listFile = parser.value(listOption);
        QFile list(listFile);
        const bool opened = listFile == QLatin1String("-") ? list.open(stdin, QIODevice::ReadOnly)
                                                           : list.open(QIODevice::ReadOnly);
        const QByteArray bytes = opened ? list.readAll() : QByteArray();
        if (!opened || list.error() != QFileDevice::NoError) {
            std::fprintf(stderr, "trelvane-cli: cannot read the skin list %s: %s\n",
                         listFile.toLocal8Bit().constData(),
                         list.errorString().toLocal8Bit().constData());
            return 1;
        }
        skins << skinsListed(bytes, parser.isSet(nulOption));
    }
    if (parser.isSet(nameOption) && skins.size() > 1)
        return usageError(parser, QStringLiteral("--name works with one skin folder only"));

    Options options;
    options.importFile = parser.value(importOption);
    options.destination = parser.value(destOption);
    options.named = parser.isSet(nameOption);
    options.name = name;
    options.jobs = jobs;
    options.skins = skins;
    const bool trace = parser.isSet(traceOption);
    options.explaining = trace || parser.isSet(explainOption);
    if (parser.isSet(reportOption))
        options.reportFile = parser.value(reportOption);
    converter::BatchOptions &batch = options.batch;
    batch.dryRun = parser.isSet(dryRunOption);
    batch.strict = parser.isSet(strictOption);
    batch.diagnose = options.explaining || parser.isSet(reportOption);
    batch.withDone = trace;
    batch.filling.substitutes = parser.isSet(substituteOption);
    batch.filling.fallback = parser.value(fallbackOption);
    options.fallbackGiven = parser.isSet(fallbackOption);
    return options;
}

} // namespace cli
