// trelvane-cli: converts skins from the command line exactly as the converter
// window does, for scripted and batch work.

#include "common/platform/platform.h"
#include "common/skinsource.h"
#include "converter/batch.h"
#include "converter/cli/options.h"
#include "converter/cli/skinlines.h"
#include "converter/cli/skinlist.h"
#include "converter/cli/stopsignals.h"
#include "converter/cli/terminal.h"
#include "converter/importcheck.h"
#include "converter/report.h"
#include "trelvane/version.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>

namespace {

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

// The report's file, or standard output for "-".
bool openReport(QFile &report, const QString &reportFile)
{
    if (reportFile == QLatin1String("-"))
        return report.open(stdout, QIODevice::WriteOnly);
    report.setFileName(reportFile);
    return report.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// Converts the skins; what stops them all is told once, before any is tried.
int convert(const cli::Options &options)
{
    const QString &importFile = options.importFile;
    const QString &destination = options.destination;
    const converter::BatchOptions &batchOptions = options.batch;
    cli::Terminal terminal(options.skins.size() > 1 && platform::standardErrorIsTerminal());

    const converter::BatchCheck check =
        converter::prepareBatch(importFile, destination, !batchOptions.dryRun);
    if (check.problem != converter::BatchCheck::Problem::None) {
        terminal.say(QStringLiteral("trelvane-cli: ")
                     + cli::whyNotTried(check, importFile, destination));
        return 1;
    }
    if (options.fallbackGiven) {
        const QString problem = common::skinProblem(batchOptions.filling.fallback);
        if (!problem.isEmpty()) {
            terminal.say(QStringLiteral("trelvane-cli: cannot use the fallback skin %1: %2")
                             .arg(batchOptions.filling.fallback, problem));
            return 1;
        }
    }
    QFile report;
    if (options.reportFile && !openReport(report, *options.reportFile)) {
        terminal.say(QStringLiteral("trelvane-cli: cannot write the report %1: %2")
                         .arg(*options.reportFile, report.errorString()));
        return 1;
    }

    std::vector<converter::BatchSkin> batch;
    batch.reserve(size_t(options.skins.size()));
    for (const QString &skin : options.skins)
        batch.push_back({skin, options.named ? options.name : converter::defaultSkinName(skin)});

    cli::SkinTeller teller(terminal, options, batch, report);
    converter::SkinBatch run;
    run.setImportFile(importFile, check.importText);
    run.setDestination(destination);
    run.setJobs(options.jobs);
    run.setOptions(batchOptions);
    run.setOnProgress([&](qsizetype done, qsizetype total) { terminal.progress(done, total); });
    run.setOnSkin([&](qsizetype index, const converter::SkinOutcome &outcome) {
        teller.tell(index, outcome);
    });
    run.setStop(&cli::stopRequested());
    cli::stopOnSignals();
    const auto summary = run.run(batch);
    terminal.clearProgress();
    if (summary.notTried > 0)
        terminal.say(QStringLiteral("trelvane-cli: stopped (%1): %2 of %3 skins not tried")
                         .arg(QString::fromLocal8Bit(cli::stopSignalName()))
                         .arg(summary.notTried)
                         .arg(batch.size()));
    if (!summary.folderUnsynced.isEmpty())
        terminal.say(QStringLiteral("trelvane-cli: cannot sync the folder %1, the skins saved may "
                                    "not last a power cut: %2")
                         .arg(destination, summary.folderUnsynced));
    if (teller.reportFailed())
        terminal.say(QStringLiteral("trelvane-cli: cannot write the report %1: %2")
                         .arg(*options.reportFile, report.errorString()));
    if (cli::stopRequested().load())
        cli::endByStopSignal();
    return summary.notSaved == 0 && summary.folderUnsynced.isEmpty() && !teller.reportFailed()
               ? 0
               : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Every skin allocates its bitmaps afresh. Handed back to the kernel after
    // each skin, their memory comes back as fresh zeroed pages for the next, and
    // with several threads every return stops them all; kept by the allocator, it
    // is used again (peak memory stays that of the skins in flight).
    platform::keepFreedMemory();
    QCoreApplication app(argc, argv);
    // Standard error carries the converter's own messages; Qt's remarks on broken
    // pictures would only bury them (QT_LOGGING_RULES can bring them back).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));

    auto read = cli::readCommandLine(QCoreApplication::arguments());
    if (const int *exitStatus = std::get_if<int>(&read))
        return *exitStatus;
    cli::Options &options = std::get<cli::Options>(read);
    if (const auto exitStatus = cli::addListedSkins(options))
        return *exitStatus;
    return options.checkOnly ? checkOnly(options.importFile) : convert(options);
}
