#include "converter/cli/skinlines.h"

#include "common/paths.h"
#include "common/skinsource.h"
#include "converter/cli/stopsignals.h"
#include "converter/import/importer.h"
#include "converter/save/report.h"
#include "converter/text/wording.h"

#include <algorithm>

namespace cli {
namespace {

// Messages name paths as the user types them on this system.
using common::shown;

// Why --strict refused the run: its first warning, and how many more it had.
QString strictRefusal(const converter::SkinOutcome &outcome)
{
    const auto first = std::find_if(outcome.diagnostics.begin(), outcome.diagnostics.end(),
                                    [](const converter::Diagnostic &d) {
                                        return d.severity() == converter::Severity::Warning;
                                    });
    QString text = first == outcome.diagnostics.end() ? QStringLiteral("its run had a warning")
                                                      : converter::english(first->message);
    if (const int more = outcome.counts.warnings - 1; more > 0)
        text = converter::english(converter::countedMessage(converter::Text::AndMoreWarnings, more,
                                                            {text}));
    return text + QStringLiteral("; --strict saves only runs without warnings");
}

// Why a skin of the batch was not saved, as the line that tells it says it; empty
// for a saved one.
QString whyNot(const converter::SkinOutcome &outcome, const std::vector<converter::BatchSkin> &batch,
               qsizetype index, const QString &importFile)
{
    using Kind = converter::SkinOutcome::Kind;
    switch (outcome.kind) {
    case Kind::NotASkin:
        return outcome.lookFailure.isEmpty()
                   ? QStringLiteral("not a skin folder or archive")
                   : QStringLiteral("cannot be looked at: %1").arg(outcome.lookFailure);
    case Kind::Missing:
        return common::noSuchPath();
    case Kind::NameNotUtf8:
        return QStringLiteral("its name is not valid UTF-8; rename it (for example with convmv)");
    case Kind::NameTaken:
        return QStringLiteral("its name %1 is taken by %2, saved under it earlier in this batch")
            .arg(batch[size_t(index)].name(), shown(batch[size_t(outcome.takenBy)].path));
    case Kind::ArchiveUnreadable:
        return converter::english(
            converter::archiveUnreadableMessage(shown(batch[size_t(index)].path), outcome.archiveError));
    case Kind::HadWarnings:
        return strictRefusal(outcome);
    case Kind::NothingInSkin:
        return converter::english(converter::noSkinMessage(outcome.filesNamed, importFile,
                                                           shown(batch[size_t(index)].path)));
    case Kind::FileUnreadable:
        return converter::english(outcome.unreadable);
    case Kind::Converted:
        break;
    }
    return outcome.saved() ? QString() : converter::english(converter::saveFailureMessage(outcome.save));
}

// The files a fallback would fill: "a, b and c"; past three, the rest are
// counted: "a, b, c and 2 more".
QString fillList(const QStringList &files)
{
    constexpr qsizetype kShown = 3;
    if (files.size() <= kShown)
        return converter::english(converter::message(converter::Text::Plain,
                                                     {converter::namesOf(files)}));
    const QString first = files.first(kShown).join(QStringLiteral(", "));
    return converter::english(converter::countedMessage(converter::Text::ListedAndMore,
                                                        int(files.size() - kShown), {first}));
}

// Where to look for more of a run's problems, and what gap filling would fill
// the files it lacked: "--explain lists them; --substitute would fill
// numbers.bmp from nums_ex.bmp".
QString whereToLook(const converter::SkinOutcome &outcome, bool explaining)
{
    QStringList hints;
    if (!explaining)
        hints << QStringLiteral("--explain lists them");
    QStringList standIns, fallbacks;
    for (const converter::SkinOutcome::Fillable &fill : outcome.fillable) {
        if (fill.standIn.isEmpty())
            fallbacks << fill.file;
        else
            standIns << QStringLiteral("%1 from %2").arg(fill.file, fill.standIn);
    }
    if (!standIns.isEmpty())
        hints << QStringLiteral("--substitute would fill ")
                     + standIns.join(QStringLiteral(" and "));
    if (!fallbacks.isEmpty())
        hints << QStringLiteral("--fallback SKIN would fill ") + fillList(fallbacks);
    return hints.join(QStringLiteral("; "));
}

// The diagnostics of one skin's run, for standard output, the skin named before
// the first; a run with none gives nothing. The batch keeps the records of
// commands that simply worked only for --trace.
QString explanation(const QString &skin, const QString &importFile,
                       const std::vector<converter::Diagnostic> &diagnostics)
{
    if (diagnostics.empty())
        return {};
    const QString shownSkin = converter::withControlsEscaped(shown(skin));
    const QString shownImportFile = converter::withControlsEscaped(shown(importFile));
    QString text = QStringLiteral("In skin %1:\n").arg(shownSkin);
    for (const converter::Diagnostic &d : diagnostics) {
        // What is said of the skin as a whole names the skin.
        const bool ofTheSkin =
            d.code == converter::Code::NothingLoaded || d.code == converter::Code::SeveralSkins;
        const QString &file = ofTheSkin ? shownSkin : shownImportFile;
        text += converter::diagnosticLine(file, d) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

QString whyNotTried(const converter::BatchCheck &check, const QString &importFile,
                    const QString &destination)
{
    using Problem = converter::BatchCheck::Problem;
    switch (check.problem) {
    case Problem::ImportFile:
        return converter::english(
            converter::importFailureMessage({check.import, check.reason}, shown(importFile)));
    case Problem::DestinationRefused:
    case Problem::DestinationUnseen:
    case Problem::DestinationNotAFolder:
    case Problem::DestinationUncreatable:
    case Problem::DestinationUnwritable:
        return converter::english(converter::destinationFailureMessage(check, destination));
    case Problem::None:
        break;
    }
    return {};
}

QString batchNotTriedLine(const converter::BatchCheck &check, const Options &options)
{
    return QStringLiteral("trelvane-cli: ")
           + whyNotTried(check, options.importFile, options.destination);
}

QString fallbackUnusableLine(const QString &fallback, const converter::Message &problem)
{
    return QStringLiteral("trelvane-cli: ")
           + converter::english(converter::fallbackUnusableMessage(shown(fallback), problem));
}

QString reportUnwritableLine(const QString &reportFile, const QString &reason)
{
    return QStringLiteral("trelvane-cli: cannot write the report %1: %2").arg(shown(reportFile), reason);
}

QString threadsShortLine(const converter::SkinBatch::Summary &summary)
{
    // With no thread started, the count would make the sentence below read "0 at a time", so this
    // case is worded apart.
    if (summary.threadsStarted == 0)
        return QStringLiteral("trelvane-cli: no thread could be started (%1): the skins were "
                              "converted one at a time")
            .arg(summary.threadsShort);
    // The marker %1 stands twice and both are filled by the first call: 2 of 8 started gives "only
    // 2 of 8 threads" and "converted 2 at a time". The system's reason goes in last, so that a
    // percent sign in it is not taken for a marker.
    return QStringLiteral("trelvane-cli: only %1 of %2 threads could be started (%3): the skins "
                          "were converted %1 at a time")
        .arg(summary.threadsStarted)
        .arg(summary.jobs)
        .arg(summary.threadsShort);
}

QString outputUnwritableLine(const QString &reason)
{
    return QStringLiteral("trelvane-cli: cannot write to standard output: %1").arg(reason);
}

QString lockWaitLine(const QString &destination)
{
    return QStringLiteral("trelvane-cli: waiting for the lock of %1, held by another run")
        .arg(shown(destination));
}

void tellRecovery(Terminal &terminal, const converter::Recovery &recovery,
                  const QString &destination)
{
    for (const converter::Message &line : converter::recoveryMessages(recovery, shown(destination)))
        terminal.say(QStringLiteral("trelvane-cli: ") + converter::english(line));
    if (!recovery.failure.isEmpty())
        terminal.say(QStringLiteral("trelvane-cli: cannot set right what an interrupted run left in "
                                    "%1: %2")
                         .arg(shown(destination), recovery.failure));
}

int tellCheck(const QString &importFile, const converter::ImportCheck &check)
{
    Terminal terminal(false);
    if (!check.readable) {
        terminal.say(QStringLiteral("trelvane-cli: cannot read the import file %1: %2")
                         .arg(shown(importFile), check.reason));
        return 1;
    }
    const QString shownFile = converter::withControlsEscaped(shown(importFile));
    QString text;
    for (const converter::Diagnostic &d : check.diagnostics)
        text += converter::diagnosticLine(shownFile, d) + QLatin1Char('\n');
    Output out = Output::standardOutput();
    if (!text.isEmpty() && !out.write(text) && out.failed()) {
        terminal.say(outputUnwritableLine(out.errorString()));
        return 1;
    }
    // Notes (such as a byte-order mark) are said but do not fail the check.
    return converter::hasWarning(check.diagnostics) ? 1 : 0;
}

// The terminal, options, batch and report are kept as references, so they must outlive this
// object.
SkinTeller::SkinTeller(Terminal &terminal, const Options &options,
                       const std::vector<converter::BatchSkin> &batch, Output &report)
    : mTerminal(terminal)
    , mOptions(options)
    , mBatch(batch)
    , mReport(report)
{
}

void SkinTeller::tell(qsizetype index, const converter::SkinOutcome &outcome)
{
    explainRun(index, outcome);
    tellMessages(index, outcome);
    // A pattern names nothing, and is told as a name of nothing is.
    const QString reason = mOptions.skins[size_t(index)].unmatchedPattern
                               ? QStringLiteral("no skin matches the pattern")
                               : whyNot(outcome, mBatch, index, mOptions.importFile);
    tellFate(index, outcome, reason);
    tellCounts(index, outcome);
    writeReportLine(index, outcome, reason);
    if (!outcome.saved())
        ++mNotSaved;
    else if (outcome.counts.warnings > 0)
        ++mSavedWithWarnings;
    else
        ++mSaved;
}

void SkinTeller::tellEnd(const converter::SkinBatch::Summary &summary)
{
    // An empty reason means there was no shortage to tell.
    if (!summary.threadsShort.isEmpty())
        mTerminal.say(threadsShortLine(summary));
    // Why it could not be set right is told by each skin it kept from being saved.
    converter::Recovery recovered = summary.recovered;
    recovered.failure.clear();
    tellRecovery(mTerminal, recovered, mOptions.destination);
    if (summary.notTried > 0)
        mTerminal.say(QStringLiteral("trelvane-cli: stopped (%1): %2 of %3 skins not tried")
                          .arg(QString::fromLocal8Bit(stopSignalName()))
                          .arg(summary.notTried)
                          .arg(mBatch.size()));
    if (!summary.folderUnsynced.isEmpty())
        mTerminal.say(QStringLiteral("trelvane-cli: cannot sync the folder %1, the skins saved may "
                                     "not last a power cut: %2")
                          .arg(shown(mOptions.destination), summary.folderUnsynced));
    // The flags hold write failures back until now, so each is said once however many skins met
    // it. The reason is still that of the write that failed, because Output stops writing after
    // it.
    if (mExplainFailed)
        mTerminal.say(outputUnwritableLine(mOut.errorString()));
    // The flag is set only for an open report, so the dereference relies on the caller opening one
    // only when the options name a report file.
    if (mReportFailed)
        mTerminal.say(reportUnwritableLine(*mOptions.reportFile, mReport.errorString()));
    if (mBatch.size() > 1)
        mTerminal.say(batchSummaryLine(summary));
}

// Each call to arg fills the lowest marker left, so the calls must keep the order of the numbers.
// For 10 skins with tallies 6, 1 and 2, and 1 not tried, it reads "10 skins: 6 saved, 1 saved with
// warnings, 2 not saved, 1 not tried", then the seconds with two decimals.
QString SkinTeller::batchSummaryLine(const converter::SkinBatch::Summary &summary) const
{
    const bool dry = mOptions.batch.dryRun;
    // Carries its own trailing space and fills %4 in both places, so a real run leaves no double
    // space.
    const QString would = dry ? QStringLiteral("would be ") : QString();
    return QStringLiteral("trelvane-cli: %1%2 skins: %3 %4saved, %5 %4saved with warnings, %6 %7, "
                          "%8 not tried, %9 s")
        .arg(dry ? QStringLiteral("dry run of ") : QString())
        .arg(mBatch.size())
        .arg(mSaved)
        .arg(would)
        .arg(mSavedWithWarnings)
        .arg(mNotSaved)
        .arg(dry ? QStringLiteral("would not be saved") : QStringLiteral("not saved"))
        .arg(summary.notTried)
        .arg(mTerminal.elapsedSeconds(), 0, 'f', 2);
}

// A run's diagnostics, for --explain and --trace; a skin that did not run has
// none to tell.
void SkinTeller::explainRun(qsizetype index, const converter::SkinOutcome &outcome)
{
    if (!mOptions.explaining || !outcome.ran())
        return;
    const QString text =
        explanation(mBatch[size_t(index)].path, mOptions.importFile, outcome.diagnostics);
    if (text.isEmpty())
        return;
    mTerminal.clearProgress();
    // A closed output is a stop, which the batch handles; a failed one is said
    // once the batch has run.
    if (!mOut.write(text) && mOut.failed())
        mExplainFailed = true;
}

// The converter's messages (with several skins, each line names its skin) and
// the warning for a run that loaded nothing.
void SkinTeller::tellMessages(qsizetype index, const converter::SkinOutcome &outcome)
{
    const QString skin = shown(mBatch[size_t(index)].path);
    const bool several = mBatch.size() > 1;
    for (const QString &text : outcome.messages)
        mTerminal.say(several ? skin + QStringLiteral(": ") + text : text);
    // Names the skin even when it is the only one, unlike the messages above.
    if (outcome.nothingLoaded)
        mTerminal.say(QStringLiteral("trelvane-cli: %1: warning: none of the files the import "
                                     "file names could be loaded")
                          .arg(skin));
}

// Why the skin was not saved, or that a dry run saved nothing; a saved skin's
// own message has said it.
void SkinTeller::tellFate(qsizetype index, const converter::SkinOutcome &outcome,
                          const QString &reason)
{
    const converter::BatchSkin &skin = mBatch[size_t(index)];
    const bool notTried = outcome.kind == converter::SkinOutcome::Kind::NotASkin
                          || outcome.kind == converter::SkinOutcome::Kind::Missing
                          || outcome.kind == converter::SkinOutcome::Kind::NameNotUtf8;
    if (notTried)
        mTerminal.say(QStringLiteral("trelvane-cli: %1: %2").arg(shown(skin.path), reason));
    else if (!reason.isEmpty())
        mTerminal.say(QStringLiteral("trelvane-cli: %1: not saved: %2").arg(shown(skin.path), reason));
    else if (mOptions.batch.dryRun)
        mTerminal.say(QStringLiteral("trelvane-cli: %1: dry run: converted, not saved (it would "
                                     "be saved as %2)")
                          .arg(shown(skin.path), skin.name()));
}

// How many warnings and notes the run had, where they are listed and what gap
// filling would fill; nothing for a run without either, or a skin not run.
void SkinTeller::tellCounts(qsizetype index, const converter::SkinOutcome &outcome)
{
    if (!outcome.ran() || !outcome.counts.any())
        return;
    const QString hints = whereToLook(outcome, mOptions.explaining);
    mTerminal.say(QStringLiteral("trelvane-cli: %1: %2%3")
                      .arg(shown(mBatch[size_t(index)].path),
                           converter::english(outcome.counts.message()),
                           hints.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(hints)));
}

void SkinTeller::writeReportLine(qsizetype index, const converter::SkinOutcome &outcome,
                                 const QString &reason)
{
    if (!mReport.isOpen())
        return;
    // UTF-8, as JSON is, wherever it goes.
    const QByteArray line = converter::reportLine(reportEntry(index, outcome, reason));
    if (!mReport.write(QString::fromUtf8(line)) && mReport.failed())
        mReportFailed = true;
}

converter::SkinReport SkinTeller::reportEntry(qsizetype index,
                                              const converter::SkinOutcome &outcome,
                                              const QString &reason) const
{
    const bool dryRun = mOptions.batch.dryRun;
    converter::SkinReport entry;
    entry.skin = mBatch[size_t(index)].path;
    entry.name = mBatch[size_t(index)].name();
    entry.saved = outcome.saved() && !dryRun;
    entry.dryRun = dryRun;
    entry.files = outcome.files;
    entry.reason = reason;
    if (outcome.kind == converter::SkinOutcome::Kind::NameNotUtf8)
        entry.code = QStringLiteral("name-not-utf8");
    entry.diagnostics = outcome.diagnostics;
    return entry;
}

} // namespace cli
