// trelvane-cli: converts skins from the command line exactly as the converter
// window does, for scripted and batch work.

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/skinsource.h"
#include "converter/batch/batch.h"
#include "converter/cli/options.h"
#include "converter/cli/reportinputs.h"
#include "converter/cli/skinlines.h"
#include "converter/cli/skinlist.h"
#include "converter/cli/stopsignals.h"
#include "converter/cli/terminal.h"
#include "converter/importcheck.h"
#include "converter/save/report.h"
#include "converter/save/skinwriter.h"
#include "converter/sources/fillingsource.h"
#include "trelvane/version.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

namespace {

// --check FILE: the import file alone, its findings on standard output.
int checkOnly(const QString &importFile)
{
    return cli::tellCheck(importFile, converter::checkImportFile(importFile));
}

// Where the report goes: standard output for "-", else its file, emptied.
struct Report
{
    QFile file;
    cli::Output output;

    bool open(const QString &name)
    {
        if (name == QLatin1String("-")) {
            output = cli::Output::standardOutput();
            return true;
        }
        file.setFileName(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        output = cli::Output(file.handle());
        return true;
    }
};

// The line that tells what stops every skin, checked in this order: the import
// file and the destination, the fallback skin, the report (opened here); empty
// when the batch can run.
QString whatStopsAll(const cli::Options &options, const converter::BatchCheck &check,
                     Report &report)
{
    if (check.problem != converter::BatchCheck::Problem::None)
        return cli::batchNotTriedLine(check, options);
    const QString &fallback = options.batch.filling.fallback;
    if (options.fallbackGiven) {
        const converter::Message problem = converter::fallbackProblem(fallback);
        if (!problem.isEmpty())
            return cli::fallbackUnusableLine(fallback, problem);
    }
    if (options.reportFile && !report.open(*options.reportFile))
        return cli::reportUnwritableLine(*options.reportFile, report.file.errorString());
    return {};
}

// The skins to convert, each with the name it is saved under.
std::vector<converter::BatchSkin> batchOf(const cli::Options &options)
{
    std::vector<converter::BatchSkin> batch;
    batch.reserve(size_t(options.skins.size()));
    for (const cli::SkinArgument &skin : options.skins)
        batch.push_back({skin.path, options.named ? options.name : QString(), skin.nameNotUtf8,
                         options.named});
    return batch;
}

// Runs the batch, its progress on the terminal and each skin told as it is done;
// a stop signal ends it between skins, or ends a wait for the destination's lock.
converter::SkinBatch::Summary runBatch(const cli::Options &options,
                                       const converter::BatchCheck &check,
                                       const std::vector<converter::BatchSkin> &batch,
                                       cli::Terminal &terminal, cli::SkinTeller &teller,
                                       const platform::LockWait &lockWait)
{
    converter::SkinBatch run;
    run.setImportFile(options.importFile, check.importText);
    run.setDestination(options.destination);
    run.setJobs(options.jobs);
    run.setOptions(options.batch);
    run.setOnProgress([&](qsizetype done, qsizetype total) { terminal.progress(done, total); });
    run.setOnSkin([&](qsizetype index, const converter::SkinOutcome &outcome) {
        teller.tell(index, outcome);
    });
    run.setStop(lockWait.stop);
    run.setOnLockWait(lockWait.onLongWait);
    run.setSettling(check.settling);
    const auto summary = run.run(batch);
    terminal.clearProgress();
    return summary;
}

int exitStatus(const converter::SkinBatch::Summary &summary, const cli::SkinTeller &teller)
{
    const bool allDone = summary.notSaved == 0 && summary.folderUnsynced.isEmpty();
    return allDone && !teller.outputFailed() ? 0 : 1;
}

// Converts the skins; what stops them all is told once, before any is tried.
int convert(const cli::Options &options)
{
    // A progress line only where it can be drawn again in place.
    cli::Terminal terminal(options.skins.size() > 1
                           && platform::enableLineRedrawing(platform::standardError()));
    // From here on a stop signal is the run's own to handle: one that comes while
    // the destination's lock is waited for ends the wait, and no skin is tried.
    cli::stopOnSignals();
    const platform::LockWait lockWait{
        [&] { terminal.say(cli::lockWaitLine(options.destination)); }, &cli::stopRequested(), {}};
    const converter::BatchCheck check = converter::prepareBatch(
        options.importFile, options.destination, !options.batch.dryRun, lockWait);
    cli::tellRecovery(terminal, check.recovered, options.destination);
    Report report;
    if (const QString stop = whatStopsAll(options, check, report); !stop.isEmpty()) {
        terminal.say(stop);
        return 1;
    }
    // Every skin file of the batch would lack its bitmap line: said once, here,
    // and in each run's diagnostics.
    if (const auto warning =
            converter::templateShortWarning(converter::templateFor(options.importFile)))
        terminal.say(QStringLiteral("trelvane-cli: ")
                     + converter::diagnosticLine(common::shown(options.importFile), *warning));
    const std::vector<converter::BatchSkin> batch = batchOf(options);
    cli::SkinTeller teller(terminal, options, batch, report.output);
    auto summary = runBatch(options, check, batch, terminal, teller, lockWait);
    if (summary.folderUnsynced.isEmpty())
        summary.folderUnsynced = check.folderUnsynced;
    teller.tellEnd(summary);
    return exitStatus(summary, teller);
}

} // namespace

int main(int argc, char *argv[])
{
    // Every skin allocates its bitmaps afresh. Handed back to the kernel after
    // each skin, their memory comes back as fresh zeroed pages for the next, and
    // with several threads every return stops them all; kept by the allocator, it
    // is used again (peak memory stays that of the skins in flight).
    platform::keepFreedMemory();
    // The batch's worker threads end before the program does.
    platform::prepareForEndingThreads();
    QCoreApplication app(argc, argv);
    // Standard error carries the converter's own messages; Qt's remarks on broken
    // pictures would only bury them (QT_LOGGING_RULES can bring them back).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));

    // QCoreApplication has taken its own arguments out of argv, as out of
    // arguments().
    auto read = cli::readCommandLine(QCoreApplication::arguments(),
                                     platform::argumentBytes(argc, argv));
    if (const int *exitStatus = std::get_if<int>(&read))
        return *exitStatus;
    cli::Options &options = std::get<cli::Options>(read);
    if (const auto exitStatus = cli::addListedSkins(options))
        return *exitStatus;
    if (const auto overwrites = cli::reportOverwritesInput(options))
        return cli::usageError(*overwrites);
    // From here on a reader that goes away (`| head`) stops the program as a
    // signal does, instead of killing it in the middle of a batch.
    platform::closedOutputsFailWrites();
    const int status = options.checkOnly ? checkOnly(options.importFile) : convert(options);
    if (cli::stopRequested().load())
        cli::endByStopSignal();
    return status;
}
