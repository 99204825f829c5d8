#pragma once

#include "converter/batch.h"
#include "converter/cli/options.h"
#include "converter/cli/terminal.h"

#include <QFile>
#include <QString>

#include <vector>

namespace cli {

// What stops every skin, as the line that tells it says it.
QString whyNotTried(const converter::BatchCheck &check, const QString &importFile,
                    const QString &destination);

// Tells what became of each skin of a batch, as it is reported: the converter's
// messages (with several skins, each line names its skin), why it was not
// saved, its diagnostics on standard output (--explain, --trace) and its line of
// the report (--report, when `report` is open).
class SkinTeller
{
public:
    SkinTeller(Terminal &terminal, const Options &options,
               const std::vector<converter::BatchSkin> &batch, QFile &report);

    void tell(qsizetype index, const converter::SkinOutcome &outcome);
    // Whether a line of the report could not be written.
    bool reportFailed() const { return mReportFailed; }

private:
    Terminal &mTerminal;
    const Options &mOptions;
    const std::vector<converter::BatchSkin> &mBatch;
    QFile &mReport;
    bool mReportFailed = false;
};

} // namespace cli
