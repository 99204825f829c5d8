#include "converter/window/windowdiagnostics.h"

#include "converter/counted.h"

namespace converter {

namespace {

// More than anyone reads in a tooltip; the rest are only counted, so that a
// broken import file cannot fill the memory with its problems.
constexpr std::size_t kKept = 200;
// Commands longer than this are cut, so that each problem stays on one line.
constexpr qsizetype kCommandWidth = 40;

// "3 warnings, 2 notes"; empty for none of either.
QString counts(int warnings, int notes)
{
    QStringList parts;
    if (warnings > 0)
        parts << converter::counted(warnings, QLatin1StringView("warning"));
    if (notes > 0)
        parts << converter::counted(notes, QLatin1StringView("note"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

WindowDiagnostics::WindowDiagnostics(PixelOrigins &origins)
    : mOrigins(origins)
{
}

void WindowDiagnostics::beginRun(const QString &importFile, const QString &skin)
{
    mRun = QStringLiteral("%1 on %2").arg(importFile, skin);
    mKept.clear();
    mWarnings = mNotes = 0;
    mRunFailure.clear();
    mSaveFailure.clear();
    mSaveNotes.clear();
    mOrigins.beginRun(importFile, skin);
}

void WindowDiagnostics::endRun()
{
    mOrigins.endRun();
}

void WindowDiagnostics::diagnose(const Diagnostic &diagnostic)
{
    switch (diagnostic.severity()) {
    case Severity::Done:
        return;
    case Severity::Note:
        ++mNotes;
        break;
    case Severity::Warning:
        ++mWarnings;
        break;
    }
    if (mKept.size() < kKept)
        mKept.push_back(diagnostic);
}

QString WindowDiagnostics::lineOf(const Diagnostic &diagnostic)
{
    QString command = diagnostic.command;
    if (command.size() > kCommandWidth)
        command = command.left(kCommandWidth - 1) + QChar(0x2026);
    // One about the whole import file (its template) stands at no line.
    QString text = diagnostic.line > 0 ? QStringLiteral("line %1: ").arg(diagnostic.line) : QString();
    if (!command.isEmpty())
        text += command + QStringLiteral(": ");
    return text + diagnostic.text;
}

QString WindowDiagnostics::summary() const
{
    QStringList parts;
    if (runFailed())
        parts << QStringLiteral("Not converted");
    if (saveFailed())
        parts << QStringLiteral("Not saved");
    if (const QString counted = counts(warnings(), notes()); !counted.isEmpty())
        parts << counted;
    QString text = parts.join(QStringLiteral(", "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString WindowDiagnostics::listText(int limit) const
{
    QStringList lines;
    if (runFailed())
        lines << QStringLiteral("The skin was not converted: ") + mRunFailure;
    if (saveFailed())
        lines << QStringLiteral("The skin was not saved: ") + mSaveFailure;
    lines << mSaveNotes;
    lines << mStanding;
    const int problems = mWarnings + mNotes;
    if (problems > 0) {
        lines << QStringLiteral("Last run, %1: %2").arg(mRun, counts(mWarnings, mNotes));
        const int shown = std::min({limit, problems, int(mKept.size())});
        for (int i = 0; i < shown; ++i)
            lines << lineOf(mKept[std::size_t(i)]);
        if (problems > shown)
            lines << QStringLiteral("and %1 more").arg(problems - shown);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace converter
