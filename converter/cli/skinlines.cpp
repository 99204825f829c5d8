#include "converter/cli/skinlines.h"

#include "converter/counted.h"
#include "converter/importer.h"
#include "converter/report.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {

QString because(const QString &reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

// Why the import file cannot run, after "not saved: ".
QString importFailureReason(converter::ImportResult result, const QString &importFile,
                            const QString &reason)
{
    switch (result) {
    case converter::ImportResult::ImportFileUnreadable:
        return QStringLiteral("cannot read the import file %1").arg(importFile) + because(reason);
    case converter::ImportResult::ImportFileTooLarge:
        return QStringLiteral("the import file %1 is too large (%2)").arg(importFile, reason);
    case converter::ImportResult::SkinUnreadable:
    case converter::ImportResult::Ran:
        break;
    }
    return {};
}

QString warningCount(const std::vector<converter::Diagnostic> &diagnostics)
{
    const auto count = std::count_if(diagnostics.begin(), diagnostics.end(),
                                     [](const converter::Diagnostic &d) {
                                         return d.severity() == converter::Severity::Warning;
                                     });
    return converter::counted(count, QLatin1StringView("warning"));
}

// Why a skin of the batch was not saved, as the line that tells it says it; empty
// for a saved one.
QString whyNot(const converter::SkinOutcome &outcome, const std::vector<converter::BatchSkin> &batch,
               qsizetype index)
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
    return outcome.saved() ? QString() : converter::saveFailureText(outcome.save);
}

// Prints the diagnostics of one skin's run on standard output, the skin named
// before the first; a run with none prints nothing. The batch keeps the records
// of commands that simply worked only for --trace.
void explain(const QString &skin, const QString &importFile,
             const std::vector<converter::Diagnostic> &diagnostics)
{
    if (diagnostics.empty())
        return;
    std::fprintf(stdout, "In skin %s:\n", skin.toLocal8Bit().constData());
    for (const converter::Diagnostic &d : diagnostics) {
        const QString &file = d.code == converter::Code::NothingLoaded ? skin : importFile;
        std::fprintf(stdout, "%s\n", converter::diagnosticLine(file, d).toLocal8Bit().constData());
    }
    std::fflush(stdout);
}

} // namespace

QString whyNotTried(const converter::BatchCheck &check, const QString &importFile,
                    const QString &destination)
{
    using Problem = converter::BatchCheck::Problem;
    switch (check.problem) {
    case Problem::ImportFile:
        return importFailureReason(check.import, importFile, check.reason);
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

SkinTeller::SkinTeller(Terminal &terminal, const Options &options,
                       const std::vector<converter::BatchSkin> &batch, QFile &report)
    : mTerminal(terminal)
    , mOptions(options)
    , mBatch(batch)
    , mReport(report)
{
}

void SkinTeller::tell(qsizetype index, const converter::SkinOutcome &outcome)
{
    const QString &skin = mBatch[size_t(index)].path;
    const QString &importFile = mOptions.importFile;
    const bool dryRun = mOptions.batch.dryRun;
    using Kind = converter::SkinOutcome::Kind;
    const bool ran = outcome.kind == Kind::Converted || outcome.kind == Kind::HadWarnings;
    if (mOptions.explaining && ran) {
        mTerminal.clearProgress();
        explain(skin, importFile, outcome.diagnostics);
    }
    const bool several = mBatch.size() > 1;
    for (const QString &text : outcome.messages)
        mTerminal.say(several ? skin + QStringLiteral(": ") + text : text);
    if (outcome.nothingLoaded)
        mTerminal.say(QStringLiteral("trelvane-cli: %1: warning: none of the files the import "
                                     "file names could be loaded")
                          .arg(skin));
    const QString reason = whyNot(outcome, mBatch, index);
    if (outcome.kind == Kind::NotASkin)
        mTerminal.say(QStringLiteral("trelvane-cli: %1: %2").arg(skin, reason));
    else if (!reason.isEmpty())
        mTerminal.say(QStringLiteral("trelvane-cli: %1: not saved: %2").arg(skin, reason));
    else if (dryRun)
        mTerminal.say(QStringLiteral("trelvane-cli: %1: dry run: converted, not saved (it would "
                                     "be saved as %2)")
                          .arg(skin, mBatch[size_t(index)].name));
    if (mReport.isOpen()) {
        converter::SkinReport entry;
        entry.skin = skin;
        entry.name = mBatch[size_t(index)].name;
        entry.saved = outcome.saved() && !dryRun;
        entry.dryRun = dryRun;
        entry.files = outcome.files;
        entry.reason = reason;
        entry.diagnostics = outcome.diagnostics;
        const QByteArray line = converter::reportLine(entry);
        if (mReport.write(line) != line.size() || !mReport.flush())
            mReportFailed = true;
    }
}

} // namespace cli
