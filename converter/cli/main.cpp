// trelvane-cli: converts skins from the command line exactly as the converter
// window does, for scripted and batch work.

#include "common/skinsource.h"
#include "converter/batch.h"
#include "converter/importcheck.h"
#include "converter/importer.h"
#include "converter/report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

// Standard error, with a progress line that other text clears first.
class Terminal
{
public:
    explicit Terminal(bool progress)
        : mProgress(progress)
    {
    }

    void say(const QString &text)
    {
        clearProgress();
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }

    // Skins done of the total, the rate and the time left, at most ten times a
    // second.
    void progress(qsizetype done, qsizetype total)
    {
        if (!mProgress)
            return;
        const auto now = Clock::now();
        if (mShown && done < total && now - mLastShown < std::chrono::milliseconds(100))
            return;
        mLastShown = now;
        const double seconds = std::chrono::duration<double>(now - mStart).count();
        const double rate = seconds > 0 ? double(done) / seconds : 0;
        QString line = QStringLiteral("[%1/%2]").arg(done).arg(total);
        if (done > 0 && rate > 0) {
            const long long left = (long long)(double(total - done) / rate + 0.5);
            line += QStringLiteral(" %1 skins/s, %2:%3 left")
                        .arg(rate, 0, 'f', 1)
                        .arg(left / 60)
                        .arg(left % 60, 2, 10, QLatin1Char('0'));
        }
        std::fprintf(stderr, "\r\033[K%s", line.toLocal8Bit().constData());
        std::fflush(stderr);
        mShown = true;
    }

    void clearProgress()
    {
        if (mShown)
            std::fputs("\r\033[K", stderr);
        mShown = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool mProgress;
    bool mShown = false;
    Clock::time_point mStart = Clock::now();
    Clock::time_point mLastShown;
};

QString because(const QString &reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

QString whyNotSaved(const converter::SkinOutcome &outcome, const QString &importFile)
{
    if (outcome.import != converter::ImportResult::Ran)
        return converter::importFailureReason(outcome.import, importFile);
    return converter::saveFailureText(outcome.save);
}

QString warningCount(const std::vector<converter::Diagnostic> &diagnostics)
{
    const auto count = std::count_if(diagnostics.begin(), diagnostics.end(),
                                     [](const converter::Diagnostic &d) {
                                         return d.severity() == converter::Severity::Warning;
                                     });
    return count == 1 ? QStringLiteral("1 warning") : QStringLiteral("%1 warnings").arg(count);
}

// Why a skin of the batch was not saved, as the line that tells it says it; empty
// for a saved one.
QString whyNot(const converter::SkinOutcome &outcome, const std::vector<converter::BatchSkin> &batch,
               qsizetype index, const QString &importFile)
{
    using Kind = converter::SkinOutcome::Kind;
    switch (outcome.kind) {
    case Kind::NotASkin:
        return QStringLiteral("not a skin folder or archive");
    case Kind::NameTaken:
        return QStringLiteral("its name %1 is taken by %2, saved under it earlier in this batch")
            .arg(batch[size_t(index)].name, batch[size_t(outcome.takenBy)].path);
    case Kind::ArchiveUnreadable:
        return QStringLiteral("cannot read the archive %1: %2")
            .arg(batch[size_t(index)].path, outcome.archiveError);
    case Kind::HadWarnings:
        return QStringLiteral("its run had %1, and --strict saves only runs without")
            .arg(warningCount(outcome.diagnostics));
    case Kind::Converted:
        break;
    }
    return outcome.saved() ? QString() : whyNotSaved(outcome, importFile);
}

// Prints the diagnostics of one skin's run on standard output, the skin named
// first. The batch keeps the records of commands that simply worked only for
// --trace.
void explain(const QString &skin, const QString &importFile,
             const std::vector<converter::Diagnostic> &diagnostics)
{
    std::fprintf(stdout, "In skin %s:\n", skin.toLocal8Bit().constData());
    for (const converter::Diagnostic &d : diagnostics) {
        const QString &file = d.code == converter::Code::NothingLoaded ? skin : importFile;
        std::fprintf(stdout, "%s\n", converter::diagnosticLine(file, d).toLocal8Bit().constData());
    }
    std::fflush(stdout);
}

// --check FILE: the import file alone, its findings on standard output.
int checkOnly(const QString &importFile)
{
    const converter::ImportCheck check = converter::checkImportFile(importFile);
    if (!check.readable) {
        std::fprintf(stderr, "trelvane-cli: cannot read the import file %s: %s\n",
                     importFile.toLocal8Bit().constData(), check.reason.toLocal8Bit().constData());
        return 1;
    }
    for (const converter::Diagnostic &d : check.diagnostics)
        std::fprintf(stdout, "%s\n", converter::diagnosticLine(importFile, d).toLocal8Bit().constData());
    // Notes (such as a byte-order mark) are said but do not fail the check.
    return converter::hasWarning(check.diagnostics) ? 1 : 0;
}

QString whyNotTried(const converter::BatchCheck &check, const QString &importFile,
                    const QString &destination)
{
    using Problem = converter::BatchCheck::Problem;
    switch (check.problem) {
    case Problem::ImportFileUnreadable:
        return converter::importFailureReason(converter::ImportResult::ImportFileUnreadable,
                                              importFile)
               + because(check.reason);
    case Problem::ImportFileTooLarge:
        return converter::importFailureReason(converter::ImportResult::ImportFileTooLarge,
                                              importFile);
    case Problem::DestinationNotAFolder:
        return QStringLiteral("the destination %1 is not a folder").arg(destination);
    case Problem::DestinationUncreatable:
        return QStringLiteral("cannot make the destination folder %1").arg(destination)
               + because(check.reason);
    case Problem::None:
        break;
    }
    return {};
}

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

// Ctrl-C, a closed terminal or a polite kill stops a batch between skins: the
// skins started are finished and saved whole, the rest are not tried, and no
// temporary file stays behind. The handler runs once; a second signal has its
// usual effect at once (what it leaves, the next run removes).
std::atomic<bool> gStop{false};
volatile std::sig_atomic_t gStopSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void stopBetweenSkins(int signal)
{
    gStopSignal = signal;
    gStop.store(true);
}

void stopOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        // A signal the caller chose to ignore (a background job's SIGINT) stays so.
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = stopBetweenSkins;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Ends the process by the signal that stopped the batch, so that a script or a
// shell running it knows how it ended.
[[noreturn]] void endByStopSignal()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(gStopSignal, SIG_DFL);
    std::raise(gStopSignal);
    std::_Exit(128 + gStopSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    // Every skin allocates its bitmaps afresh. Handed back to the kernel after
    // each skin, their memory comes back as fresh zeroed pages for the next, and
    // with several threads every return stops them all; kept by the allocator, it
    // is used again (peak memory stays that of the skins in flight).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QCoreApplication app(argc, argv);
    // Standard error carries the converter's own messages; Qt's remarks on broken
    // pictures would only bury them (QT_LOGGING_RULES can bring them back).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));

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

    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    QStringList skins = parser.positionalArguments();
    if (parser.isSet(checkOption)) {
        if (!skins.isEmpty() || parser.isSet(listOption) || parser.isSet(importOption))
            return usageError(parser, QStringLiteral("--check FILE takes no skin and no --import"));
        return checkOnly(parser.value(checkOption));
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

    const QString importFile = parser.value(importOption);
    const QString destination = parser.value(destOption);
    Terminal terminal(skins.size() > 1 && isatty(STDERR_FILENO));
    converter::BatchOptions options;
    options.dryRun = parser.isSet(dryRunOption);
    options.strict = parser.isSet(strictOption);
    const bool trace = parser.isSet(traceOption);
    const bool explaining = trace || parser.isSet(explainOption);
    options.diagnose = explaining || parser.isSet(reportOption);
    options.withDone = trace;
    options.filling.substitutes = parser.isSet(substituteOption);
    options.filling.fallback = parser.value(fallbackOption);

    const converter::BatchCheck check =
        converter::prepareBatch(importFile, destination, !options.dryRun);
    if (check.problem != converter::BatchCheck::Problem::None) {
        terminal.say(QStringLiteral("trelvane-cli: ") + whyNotTried(check, importFile, destination));
        return 1;
    }
    if (parser.isSet(fallbackOption)) {
        const QString problem = common::skinProblem(options.filling.fallback);
        if (!problem.isEmpty()) {
            terminal.say(QStringLiteral("trelvane-cli: cannot use the fallback skin %1: %2")
                             .arg(options.filling.fallback, problem));
            return 1;
        }
    }
    QFile report;
    if (parser.isSet(reportOption)) {
        const QString reportFile = parser.value(reportOption);
        const bool opened = reportFile == QLatin1String("-")
                                ? report.open(stdout, QIODevice::WriteOnly)
                                : (report.setFileName(reportFile),
                                   report.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!opened) {
            terminal.say(QStringLiteral("trelvane-cli: cannot write the report %1: %2")
                             .arg(reportFile, report.errorString()));
            return 1;
        }
    }
    bool reportFailed = false;

    std::vector<converter::BatchSkin> batch;
    batch.reserve(size_t(skins.size()));
    for (const QString &skin : std::as_const(skins))
        batch.push_back({skin, parser.isSet(nameOption) ? name : converter::defaultSkinName(skin)});

    // With several skins, each line says which skin it belongs to.
    const bool several = skins.size() > 1;
    converter::SkinBatch run;
    run.setImportFile(importFile);
    run.setDestination(destination);
    run.setJobs(jobs);
    run.setOptions(options);
    run.setOnProgress([&](qsizetype done, qsizetype total) { terminal.progress(done, total); });
    run.setOnSkin([&](qsizetype index, const converter::SkinOutcome &outcome) {
        const QString &skin = batch[size_t(index)].path;
        using Kind = converter::SkinOutcome::Kind;
        const bool ran = outcome.kind == Kind::Converted || outcome.kind == Kind::HadWarnings;
        if (explaining && ran) {
            terminal.clearProgress();
            explain(skin, importFile, outcome.diagnostics);
        }
        for (const QString &text : outcome.messages)
            terminal.say(several ? skin + QStringLiteral(": ") + text : text);
        if (outcome.nothingLoaded)
            terminal.say(QStringLiteral("trelvane-cli: %1: warning: none of the files the import "
                                        "file names could be loaded")
                             .arg(skin));
        const QString reason = whyNot(outcome, batch, index, importFile);
        if (outcome.kind == Kind::NotASkin)
            terminal.say(QStringLiteral("trelvane-cli: %1: %2").arg(skin, reason));
        else if (!reason.isEmpty())
            terminal.say(QStringLiteral("trelvane-cli: %1: not saved: %2").arg(skin, reason));
        else if (options.dryRun)
            terminal.say(QStringLiteral("trelvane-cli: %1: dry run: converted, not saved (it would "
                                        "be saved as %2)")
                             .arg(skin, batch[size_t(index)].name));
        if (report.isOpen()) {
            converter::SkinReport entry;
            entry.skin = skin;
            entry.name = batch[size_t(index)].name;
            entry.saved = outcome.saved() && !options.dryRun;
            entry.dryRun = options.dryRun;
            entry.files = outcome.files;
            entry.reason = reason;
            entry.diagnostics = outcome.diagnostics;
            const QByteArray line = converter::reportLine(entry);
            if (report.write(line) != line.size() || !report.flush())
                reportFailed = true;
        }
    });
    run.setStop(&gStop);
    stopOnSignals();
    const auto summary = run.run(batch);
    terminal.clearProgress();
    if (summary.notTried > 0)
        terminal.say(QStringLiteral("trelvane-cli: stopped (%1): %2 of %3 skins not tried")
                         .arg(QString::fromLocal8Bit(strsignal(gStopSignal)))
                         .arg(summary.notTried)
                         .arg(batch.size()));
    if (!summary.folderUnsynced.isEmpty())
        terminal.say(QStringLiteral("trelvane-cli: cannot sync the folder %1, the skins saved may "
                                    "not last a power cut: %2")
                         .arg(destination, summary.folderUnsynced));
    if (reportFailed)
        terminal.say(QStringLiteral("trelvane-cli: cannot write the report %1: %2")
                         .arg(parser.value(reportOption), report.errorString()));
    if (gStop.load())
        endByStopSignal();
    return summary.notSaved == 0 && summary.folderUnsynced.isEmpty() && !reportFailed ? 0 : 1;
}
