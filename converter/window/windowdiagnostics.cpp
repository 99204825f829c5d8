#include "converter/window/windowdiagnostics.h"

namespace converter {

namespace {

// More than anyone reads in a tooltip; the rest are only counted, so that a
// broken import file cannot fill the memory with its problems.
constexpr std::size_t kKept = 200;
// Commands longer than this are cut, so that each problem stays on one line.
constexpr qsizetype kCommandWidth = 40;

QString counted(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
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
    mSaveFailure.clear();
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
    QString text = QStringLiteral("line %1: ").arg(diagnostic.line);
    if (!command.isEmpty())
        text += command + QStringLiteral(": ");
    return text + diagnostic.text;
}

QString WindowDiagnostics::summary() const
{
    QStringList parts;
    if (saveFailed())
        parts << QStringLiteral("Not saved");
    if (warnings() > 0)
        parts << counted(warnings(), "warning", "warnings");
    if (mNotes > 0)
        parts << counted(mNotes, "note", "notes");
    QString text = parts.join(QStringLiteral(", "));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString WindowDiagnostics::listText(int limit) const
{
    QStringList lines;
    if (saveFailed())
        lines << QStringLiteral("The skin was not saved: ") + mSaveFailure;
    lines << mStanding;
    const int problems = mWarnings + mNotes;
    if (problems > 0) {
        QStringList counts;
        if (mWarnings > 0)
            counts << counted(mWarnings, "warning", "warnings");
        if (mNotes > 0)
            counts << counted(mNotes, "note", "notes");
        lines << QStringLiteral("Last run, %1: %2").arg(mRun, counts.join(QStringLiteral(", ")));
        const int shown = std::min({limit, problems, int(mKept.size())});
        for (int i = 0; i < shown; ++i)
            lines << lineOf(mKept[std::size_t(i)]);
        if (problems > shown)
            lines << QStringLiteral("and %1 more").arg(problems - shown);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace converter
