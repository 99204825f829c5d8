/*
 * Collects what a run and a save report and turns it into two texts, a short summary and a list
 * with one entry to a line. beginRun empties what the last run and save left, diagnose counts and
 * keeps problems as they come, and endRun adds the lines on leftover pixels. The run's own
 * problems live in mCounts and mKept; the other strings and lists say nothing while they are
 * empty. summary and listText only read this state.
 */
#include "converter/window/windowdiagnostics.h"

#include "common/paths.h"
#include "converter/window/windowwords.h"

#include <QCoreApplication>

namespace converter {

namespace {

// The bitmaps whose pixels are told apart: the two a save writes.
constexpr int kSavedBitmaps = 2;

// More than anyone reads in a tooltip; the rest are only counted, so that a
// broken import file cannot fill the memory with its problems.
constexpr std::size_t kKept = 200;
// Commands longer than this are cut, so that each problem stays on one line.
constexpr qsizetype kCommandWidth = 40;


} // namespace

WindowDiagnostics::WindowDiagnostics(PixelOrigins &origins)
    : mOrigins(origins)
{
}

// Clears everything but the standing problems and the filling hint, which belong to the window's
// setup and not to a run. Both names go into one arg call, so a percent sign in a file name is not
// taken for a placeholder.
void WindowDiagnostics::beginRun(const QString &importFile, const QString &skin)
{
    mRun = QCoreApplication::translate("converter::WindowDiagnostics", "%1 on %2").arg(importFile, skin);
    mKept.clear();
    mCounts = {};
    mRunFailure.clear();
    mSaveFailure.clear();
    mSaved.clear();
    mSaveNotes.clear();
    mWaiting.clear();
    mSaveWaiting.clear();
    mLeftovers.clear();
    mMessages.clear();
    mOrigins.beginRun(importFile, skin);
}

// The pixel origins are told of the end even when nothing ran, but leftovers are then not looked
// up. Lines are appended to a list that beginRun emptied, so a second call for the same run would
// repeat them.
void WindowDiagnostics::endRun(bool ran)
{
    mOrigins.endRun();
    if (!ran)
        return;
    for (int bitmap = 0; bitmap < kSavedBitmaps; ++bitmap) {
        const auto runs = mOrigins.leftovers(bitmap);
        if (!runs.empty())
            mLeftovers << leftoverLine(bitmap, runs);
    }
}

// The number of entries chooses between "run" and "runs", the pixel total between "pixel" and
// "pixels". Entries of 100 and 17 pixels give 117 pixels from earlier runs, with both skins named
// in order.
QString WindowDiagnostics::leftoverLine(int bitmap, const std::vector<PixelOrigins::Leftover> &runs)
{
    qint64 pixels = 0;
    QStringList skins;
    for (const PixelOrigins::Leftover &run : runs) {
        pixels += run.pixels;
        skins << run.skin;
    }
    const Wording oneRun{QT_TRANSLATE_N_NOOP("converter::WindowDiagnostics",
                                             "%n pixels of bitmap %1 come from an earlier run (%2)"),
                         "%n pixel of bitmap %1 comes from an earlier run (%2)"};
    const Wording severalRuns{QT_TRANSLATE_N_NOOP("converter::WindowDiagnostics",
                                                  "%n pixels of bitmap %1 come from earlier runs (%2)"),
                              "%n pixel of bitmap %1 comes from earlier runs (%2)"};
    return windowWords("converter::WindowDiagnostics", runs.size() == 1 ? oneRun : severalRuns, int(pixels))
        .arg(QString::number(bitmap), skins.join(QStringLiteral(", ")));
}

void WindowDiagnostics::diagnose(const Diagnostic &diagnostic)
{
    if (diagnostic.severity() == Severity::Done)
        return;
    // Counted before the limit is checked, so problems beyond the first 200 still appear in the
    // totals.
    mCounts.add(diagnostic);
    if (mKept.size() < kKept)
        mKept.push_back(diagnostic);
}

QString WindowDiagnostics::lineOf(const Diagnostic &diagnostic)
{
    QString command = diagnostic.command;
    // The ellipsis takes one of the 40 places: a command of 41 characters keeps its first 39, one
    // of 40 stays whole.
    if (command.size() > kCommandWidth)
        command = command.left(kCommandWidth - 1) + QChar(0x2026);
    // One about the whole import file (its template) stands at no line.
    QString text = diagnostic.line > 0 ? QCoreApplication::translate("converter::WindowDiagnostics", "line %1: ").arg(diagnostic.line) : QString();
    if (!command.isEmpty())
        text += command + QStringLiteral(": ");
    return text + windowText(diagnostic.message);
}

QString WindowDiagnostics::summary() const
{
    QStringList parts;
    if (runFailed())
        parts << QCoreApplication::translate("converter::WindowDiagnostics", "Not converted");
    if (saveFailed())
        parts << QCoreApplication::translate("converter::WindowDiagnostics", "Not saved");
    if (saved())
        parts << QCoreApplication::translate("converter::WindowDiagnostics", "Saved");
    if (waiting())
        parts << QCoreApplication::translate("converter::WindowDiagnostics", "Waiting");
    // A copy takes the wider totals, leaving the run's own counts untouched for listText. One
    // warning from the run, one standing problem and one leftover line read as three warnings
    // here.
    DiagnosticCounts all = mCounts;
    all.warnings = warnings();
    all.notes = notes();
    if (const QString counted = windowText(all.message()); !counted.isEmpty())
        parts << counted;
    QString text = parts.join(QStringLiteral(", "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString WindowDiagnostics::listText(int limit, Leftovers leftovers) const
{
    QStringList lines;
    if (runFailed())
        lines << QCoreApplication::translate("converter::WindowDiagnostics", "The skin was not converted: %1").arg(mRunFailure);
    if (saveFailed())
        lines << QCoreApplication::translate("converter::WindowDiagnostics", "The skin was not saved: %1").arg(mSaveFailure);
    if (saved())
        lines << QCoreApplication::translate("converter::WindowDiagnostics", "The skin was saved as %1").arg(common::shown(mSaved));
    lines << mSaveNotes;
    if (!mSaveWaiting.isEmpty())
        lines << mSaveWaiting;
    if (!mWaiting.isEmpty())
        lines << QCoreApplication::translate("converter::WindowDiagnostics", "Not run again yet: %1").arg(mWaiting);
    lines << mStanding;
    if (leftovers == Leftovers::Listed)
        lines << mLeftovers;
    for (const QString &message : mMessages)
        lines << QCoreApplication::translate("converter::WindowDiagnostics", "The run said: %1").arg(message);
    // Taken from mCounts alone, because standing problems, leftovers, messages and save notes
    // already have lines of their own above.
    const int problems = mCounts.errors + mCounts.warnings + mCounts.notes;
    if (problems > 0) {
        lines << QCoreApplication::translate("converter::WindowDiagnostics", "Last run, %1: %2").arg(mRun, windowText(mCounts.message()));
        // Bounded by the kept problems too, as fewer may be kept than counted. With 250 problems
        // and 200 kept, a limit of 20 lists 20 "and 230 more", a limit of 500 lists 200 "and 50
        // more".
        const int shown = std::min({limit, problems, int(mKept.size())});
        for (int i = 0; i < shown; ++i)
            lines << lineOf(mKept[std::size_t(i)]);
        if (problems > shown)
            lines << QCoreApplication::translate("converter::WindowDiagnostics", "and %1 more").arg(problems - shown);
    }
    // The hint never stands alone, so the text stays empty when there is nothing else to say.
    if (!lines.isEmpty() && !mFillingHint.isEmpty())
        lines << mFillingHint;
    return lines.join(QLatin1Char('\n'));
}

} // namespace converter
