#pragma once

#include "converter/batch/batch.h"
#include "converter/cli/options.h"
#include "converter/cli/output.h"
#include "converter/cli/terminal.h"
#include "converter/importcheck.h"
#include "converter/save/report.h"

#include <QString>

#include <vector>

namespace cli {

// What stops every skin, as the line that tells it says it.
QString whyNotTried(const converter::BatchCheck &check, const QString &importFile,
                    const QString &destination);

// The lines that tell why no skin of the batch is tried.
QString batchNotTriedLine(const converter::BatchCheck &check, const Options &options);
QString fallbackUnusableLine(const QString &fallback, const converter::Message &problem);
QString reportUnwritableLine(const QString &reportFile, const QString &reason);
// The note that the system started fewer threads than the batch asked for.
QString threadsShortLine(const converter::SkinBatch::Summary &summary);
// The line that tells that what was for standard output was lost.
QString outputUnwritableLine(const QString &reason);
// The line that tells that the run waits for the destination's lock.
QString lockWaitLine(const QString &destination);

// Tells what was found left by an interrupted run in the destination and set
// right, a line for each kind; and why it could not be, when it could not.
void tellRecovery(Terminal &terminal, const converter::Recovery &recovery,
                  const QString &destination);

// Tells what --check found in the import file: its findings on standard output,
// or why it cannot be read on standard error. Gives the exit status: 1 when it
// cannot be read, has a warning (notes pass) or standard output cannot be
// written, 0 otherwise.
int tellCheck(const QString &importFile, const converter::ImportCheck &check);

// Tells what became of each skin of a batch, as it is reported: the converter's
// messages (with several skins, each line names its skin), why it was not
// saved, its diagnostics on standard output (--explain, --trace) and its line of
// the report (--report, when `report` is open). An output whose reader has gone
// stops the batch (see Output); what is told after goes to the others.
class SkinTeller
{
public:
    SkinTeller(Terminal &terminal, const Options &options,
               const std::vector<converter::BatchSkin> &batch, Output &report);

    void tell(qsizetype index, const converter::SkinOutcome &outcome);
    // Tells, once the batch has run, what kept skins from being tried, the
    // folder from being synced, or standard output or the report from being
    // written; last, for several skins, how many were saved, with warnings or
    // not, and the time the batch took.
    void tellEnd(const converter::SkinBatch::Summary &summary);
    // Whether a line for standard output or the report could not be written.
    bool outputFailed() const { return mExplainFailed || mReportFailed; }

private:
    void explainRun(qsizetype index, const converter::SkinOutcome &outcome);
    void tellMessages(qsizetype index, const converter::SkinOutcome &outcome);
    void tellFate(qsizetype index, const converter::SkinOutcome &outcome, const QString &reason);
    void tellCounts(qsizetype index, const converter::SkinOutcome &outcome);
    // The last line of a batch of several skins: what became of them, and the time.
    QString batchSummaryLine(const converter::SkinBatch::Summary &summary) const;
    void writeReportLine(qsizetype index, const converter::SkinOutcome &outcome,
                         const QString &reason);
    converter::SkinReport reportEntry(qsizetype index, const converter::SkinOutcome &outcome,
                                      const QString &reason) const;

    Terminal &mTerminal;
    const Options &mOptions;
    const std::vector<converter::BatchSkin> &mBatch;
    Output mOut = Output::standardOutput();
    Output &mReport;
    bool mExplainFailed = false;
    bool mReportFailed = false;
    qsizetype mSaved = 0; // without a warning
    qsizetype mSavedWithWarnings = 0;
    qsizetype mNotSaved = 0;
};

} // namespace cli
