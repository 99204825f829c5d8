#include "converter/cli/options.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/cli/output.h"
#include "converter/cli/skinlines.h"
#include "converter/cli/stopsignals.h"
#include "converter/save/report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <optional>

namespace cli {
namespace {

// The exit status for a command line that cannot be used, kept apart from the 1 of an answer that
// could not be written.
constexpr int kUsageError = 2;

// The options the command line understands.
struct Definitions
{
    // define(), misuse() and optionsOf() all ask the parser through these members, so an option's
    // names are spelled in one place.
    const QCommandLineOption import{QStringLiteral("import"),
                                    QStringLiteral("The import file to run."),
                                    QStringLiteral("FILE")};
    // With this default the parser gives "." when --dest is absent, and optionsOf() needs no case
    // for it.
    const QCommandLineOption dest{QStringLiteral("dest"),
                                  QStringLiteral("Folder to save the skins in, made when "
                                                 "missing (default: the current folder)."),
                                  QStringLiteral("DIR"), QStringLiteral(".")};
    const QCommandLineOption name{QStringLiteral("name"),
                                  QStringLiteral("Name of the saved skin (default: the "
                                                 "skin folder's name); one folder only."),
                                  QStringLiteral("NAME")};
    // The number in the text only informs the reader of the help. No default value is set here:
    // jobCount() supplies the same number when --jobs is absent.
    const QCommandLineOption jobs{
        {QStringLiteral("j"), QStringLiteral("jobs")},
        QStringLiteral("Skins converted at the same time (default: the cores this process may "
                       "use, here %1).")
            .arg(platform::usableProcessors()),
        QStringLiteral("N")};
    const QCommandLineOption list{QStringLiteral("skins-from"),
                                  QStringLiteral("Also convert the skins named in FILE, "
                                                 "one a line ('-': standard input)."),
                                  QStringLiteral("FILE")};
    const QCommandLineOption nul{{QStringLiteral("0"), QStringLiteral("null")},
                                 QStringLiteral("The names in the --skins-from list are "
                                                "separated by NUL bytes, as find -print0 "
                                                "writes them.")};
    const QCommandLineOption explain{
        QStringLiteral("explain"),
        QStringLiteral("Print on standard output, for each skin, the commands of the import "
                       "file that did not simply work: FILE:LINE:COLUMN: warning: COMMAND: "
                       "TEXT [CODE] (note: for what worked in an unexpected way).")};
    const QCommandLineOption trace{
        QStringLiteral("trace"), QStringLiteral("As --explain, listing every command, done ones "
                                                "included.")};
    const QCommandLineOption dryRun{
        QStringLiteral("dry-run"),
        QStringLiteral("Run and check everything, save nothing (the destination is not made).")};
    const QCommandLineOption check{
        QStringLiteral("check"),
        QStringLiteral("Check the import file FILE alone, without a skin, and print what it "
                       "finds as --explain does; exit 1 when it finds a warning or cannot read "
                       "FILE (notes pass)."),
        QStringLiteral("FILE")};
    const QCommandLineOption report{
        QStringLiteral("report"),
        QStringLiteral("Write a JSON Lines report to FILE ('-': standard output): one object a "
                       "skin, with what was saved and the run's diagnostics."),
        QStringLiteral("FILE")};
    const QCommandLineOption fallback{
        QStringLiteral("fallback"),
        QStringLiteral("Take a file a skin lacks, or holds as no readable picture, from SKIN (a "
                       "folder or an archive) instead; each use is a note."),
        QStringLiteral("SKIN")};
    const QCommandLineOption substitute{
        QStringLiteral("substitute"),
        QStringLiteral("Take a missing numbers.bmp from the skin's nums_ex.bmp and back, and a "
                       "missing balance.bmp from volume.bmp (before any --fallback); each use "
                       "is a note.")};
    const QCommandLineOption strict{
        QStringLiteral("strict"),
        QStringLiteral("Save no skin whose run had a warning (those --explain shows).")};
};

// The endings of the archives a skin may be packed in, as the reader knows them:
// ".wsz, .zip, .tar, .tar.gz or .tgz".
QString archiveEndingsInWords()
{
    const QStringList &endings = common::skinArchiveEndings();
    return endings.first(endings.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ")
           + endings.last();
}

// Teaches the parser every option, in the order the help lists them, and the skins.
void define(QCommandLineParser &parser, const Definitions &o)
{
    parser.setApplicationDescription(
        QStringLiteral("Converts Winamp skins into Quoril Pro skins by running an import file "
                       "against each skin folder."));
    for (const QCommandLineOption *option :
         {&o.import, &o.dest, &o.name, &o.jobs, &o.list, &o.nul, &o.explain, &o.trace, &o.dryRun,
          &o.check, &o.report, &o.fallback, &o.substitute, &o.strict})
        parser.addOption(*option);
    parser.addPositionalArgument(QStringLiteral("SKIN_FOLDER"),
                                 QStringLiteral("Winamp skin folders (or %1 skin archives) to convert.")
                                     .arg(archiveEndingsInWords()),
                                 QStringLiteral("SKIN_FOLDER..."));
    parser.addHelpOption();
    parser.addVersionOption();
}

// The parser's help, its usage line naming the program as the system has it
// called (on Windows its name, not the whole path of its file).
QString helpText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    const QString asStarted = QCoreApplication::arguments().constFirst();
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage + asStarted))
        text.replace(usage.size(), asStarted.size(), platform::programName(asStarted));
    return text;
}

// The names in the message show their control characters escaped.
int printUsageError(const QCommandLineParser &parser, const QString &message)
{
    Output::standardError().write(QStringLiteral("trelvane-cli: ")
                                  + converter::withControlsEscaped(message)
                                  + QStringLiteral("\n\n") + helpText(parser));
    return kUsageError;
}

// The help or the version, on standard output. Printed here rather than by the
// parser, which on Windows shows them in a message box when it finds no
// console, standard output redirected or not. An output that cannot be written
// is told and fails; one whose reader has gone ends the program as filters end.
int printAnswer(const QString &text)
{
    Output out = Output::standardOutput();
    if (out.write(text))
        return 0;
    if (out.closed())
        endByStopSignal();
    Output::standardError().write(outputUnwritableLine(out.errorString()) + QLatin1Char('\n'));
    return 1;
}

// The skins converted at a time: the usable cores unless --jobs says; nothing
// when --jobs is no whole number of 1 or more.
std::optional<int> jobCount(const QCommandLineParser &parser, const Definitions &o)
{
    if (!parser.isSet(o.jobs))
        return platform::usableProcessors();
    // toInt() clears `number` for an empty text, for "two" or "1.5", and for a value beyond the
    // range of int; the test below it also turns down 0 and negative numbers.
    bool number = false;
    const int jobs = parser.value(o.jobs).toInt(&number);
    return number && jobs >= 1 ? std::optional(jobs) : std::nullopt;
}

// Why the options given cannot go together; nothing when they can.
std::optional<QString> misuse(const QCommandLineParser &parser, const Definitions &o)
{
    const bool listed = parser.isSet(o.list);
    const bool skinsNamed = !parser.positionalArguments().isEmpty();
    // Settled first, because the tests further down demand the import file and the skins that
    // --check refuses. optionsOf() leaves just as early, so what is not tested here is not read
    // there either.
    if (parser.isSet(o.check)) {
        if (skinsNamed || listed || parser.isSet(o.import))
            return QStringLiteral("--check FILE takes no skin and no --import");
        return std::nullopt;
    }
    if (!parser.isSet(o.import))
        return QStringLiteral("--import FILE is required");
    // A list is enough here even if it turns out to be empty, since its contents are not read at
    // this point.
    if (!skinsNamed && !listed)
        return QStringLiteral("no skin folder given");
    if (parser.isSet(o.nul) && !listed)
        return QStringLiteral("--null works with --skins-from only");
    // Their lines would run into the report's.
    if (parser.isSet(o.report) && parser.value(o.report) == QLatin1String("-")) {
        // With both options given the message names --explain, the first in this list.
        for (const QCommandLineOption *explaining : {&o.explain, &o.trace})
            if (parser.isSet(*explaining))
                return QStringLiteral("--%1 and --report - both write to standard output")
                    .arg(explaining->names().first());
    }
    if (!jobCount(parser, o))
        return QStringLiteral("--jobs needs a whole number of 1 or more");
    // Empty without --name, which passes. The separator is a backslash on Windows and a slash
    // elsewhere, so `a/b` is refused everywhere but `a\b` only on Windows, where it would be a
    // path.
    const QString name = parser.value(o.name);
    if (name.contains(QLatin1Char('/')) || name.contains(QDir::separator()))
        return QStringLiteral("--name is a name, not a path: %1").arg(name);
    return std::nullopt;
}

// The skins the command line names. A name whose bytes are no valid UTF-8 is
// in `arguments` with its bad bytes replaced, which makes a path to nothing; it
// is shown from its bytes instead. The arguments are parsed once more with such
// names shown so, which leaves every skin in its place: only an argument that
// starts with '-' before a "--" can be an option and decide what the next one
// is, and those stay as they are; after it, every argument is a skin.
std::vector<SkinArgument> skinsNamed(const QCommandLineParser &parser,
                                     const QStringList &arguments,
                                     const QByteArrayList &argumentBytes)
{
    const QStringList positional = parser.positionalArguments();
    QStringList shownPositional = positional;
    if (argumentBytes.size() == arguments.size()) {
        QStringList shownArguments = arguments;
        bool anyShown = false;
        bool onlySkins = false;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (!onlySkins && argumentBytes[i] == "--") {
                onlySkins = true;
                continue;
            }
            if (!onlySkins && argumentBytes[i].startsWith('-'))
                continue;
            if (const auto shown = common::shownIfNotUtf8(argumentBytes[i])) {
                shownArguments[i] = *shown;
                anyShown = true;
            }
        }
        if (anyShown) {
            const Definitions definitions;
            QCommandLineParser again;
            define(again, definitions);
            if (again.parse(shownArguments) && again.positionalArguments().size() == positional.size())
                shownPositional = again.positionalArguments();
        }
    }
    std::vector<SkinArgument> skins;
    for (qsizetype i = 0; i < positional.size(); ++i) {
        // A shown name holds "\x" where the other holds U+FFFD.
        if (shownPositional[i] != positional[i]) {
            skins.push_back({shownPositional[i], true});
            continue;
        }
        const QString path = common::typed(positional[i]);
        const std::optional<QStringList> matches = platform::wildcardMatches(path);
        if (!matches)
            skins.push_back({path});
        else if (matches->isEmpty())
            skins.push_back({path, false, true});
        for (const QString &match : matches.value_or(QStringList()))
            skins.push_back({match});
    }
    return skins;
}

// What options that go together ask for, the paths taken from the notation the
// user types them in.
Options optionsOf(const QCommandLineParser &parser, const Definitions &o,
                  const QStringList &arguments, const QByteArrayList &argumentBytes)
{
    Options options;
    if (parser.isSet(o.check)) {
        options.checkOnly = true;
        options.importFile = common::typed(parser.value(o.check));
        return options;
    }
    options.importFile = common::typed(parser.value(o.import));
    options.destination = common::typed(parser.value(o.dest));
    options.named = parser.isSet(o.name);
    options.name = parser.value(o.name);
    options.jobs = *jobCount(parser, o);
    options.skins = skinsNamed(parser, arguments, argumentBytes);
    if (parser.isSet(o.list))
        options.skinList = common::typed(parser.value(o.list));
    options.nulSeparated = parser.isSet(o.nul);
    const bool trace = parser.isSet(o.trace);
    options.explaining = trace || parser.isSet(o.explain);
    if (parser.isSet(o.report))
        options.reportFile = common::typed(parser.value(o.report));
    converter::BatchOptions &batch = options.batch;
    batch.dryRun = parser.isSet(o.dryRun);
    batch.strict = parser.isSet(o.strict);
    batch.diagnose = options.explaining || parser.isSet(o.report);
    batch.withDone = trace;
    batch.filling.substitutes = parser.isSet(o.substitute);
    batch.filling.fallback = common::typed(parser.value(o.fallback));
    options.fallbackGiven = parser.isSet(o.fallback);
    return options;
}

} // namespace

std::variant<Options, int> readCommandLine(const QStringList &arguments,
                                           const QByteArrayList &argumentBytes)
{
    const Definitions definitions;
    QCommandLineParser parser;
    define(parser, definitions);
    if (!parser.parse(arguments))
        return printUsageError(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        return printAnswer(helpText(parser));
    if (parser.isSet(QStringLiteral("version")))
        return printAnswer(QCoreApplication::applicationName() + QLatin1Char(' ')
                           + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    if (const auto wrong = misuse(parser, definitions))
        return printUsageError(parser, *wrong);
    return optionsOf(parser, definitions, arguments, argumentBytes);
}

int usageError(const QString &message)
{
    const Definitions definitions;
    QCommandLineParser parser;
    // Nothing is parsed here: the definitions are enough for the parser to write its help.
    define(parser, definitions);
    return printUsageError(parser, message);
}

} // namespace cli
