/*
 * Puts the outcome of a conversion into two forms: a line for people and editors, and a JSON
 * object for programs. Both take their message text, code names and severity names from the same
 * functions, so the two agree. They keep to one line by different means: the readable form escapes
 * line ends itself, while the JSON form passes raw strings and leaves escaping to Qt's JSON
 * writer.
 */
#include "converter/save/report.h"

#include "converter/text/wording.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace converter {

namespace {

// A quoted field may hold line ends; written as they are, they would break the
// one line an editor reads as FILE:LINE:COLUMN.
QString onOneLine(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace

QString withControlsEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Control characters lie in U+0000 to U+001F and U+007F to U+009F, so two hex digits are
    // enough: U+0007 becomes \x07. Surrogate halves have another category and pass through in
    // order.
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control) {
            escaped += c;
            continue;
        }
        switch (c.unicode()) {
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        default:
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

QString diagnosticLine(const QString &file, const Diagnostic &diagnostic)
{
    QString line = file;
    if (diagnostic.line > 0)
        line += QStringLiteral(":%1:%2").arg(diagnostic.line).arg(diagnostic.column);
    line += QStringLiteral(": ") + severityName(diagnostic.severity()) + QStringLiteral(": ");
    if (!diagnostic.command.isEmpty())
        line += onOneLine(diagnostic.command) + QStringLiteral(": ");
    return line + onOneLine(english(diagnostic.message)) + QStringLiteral(" [") + codeName(diagnostic.code)
           + QLatin1Char(']');
}

QByteArray reportLine(const SkinReport &report)
{
    QJsonArray diagnostics;
    for (const Diagnostic &d : report.diagnostics)
        diagnostics.append(QJsonObject{
            {QStringLiteral("line"), d.line},
            {QStringLiteral("column"), d.column},
            {QStringLiteral("command"), d.command},
            {QStringLiteral("code"), codeName(d.code)},
            {QStringLiteral("severity"), severityName(d.severity())},
            {QStringLiteral("text"), english(d.message)},
        });
    QJsonObject object{
        {QStringLiteral("skin"), report.skin},
        {QStringLiteral("name"), report.name},
        {QStringLiteral("saved"), report.saved},
        {QStringLiteral("files"), QJsonArray::fromStringList(report.files)},
        {QStringLiteral("diagnostics"), diagnostics},
    };
    // These keys are present only when they apply, so a reader must take a missing one as false or
    // empty.
    if (report.dryRun)
        object.insert(QStringLiteral("dryRun"), true);
    if (!report.reason.isEmpty())
        object.insert(QStringLiteral("reason"), report.reason);
    if (!report.code.isEmpty())
        object.insert(QStringLiteral("code"), report.code);
    // Compact output has no line breaks and those inside strings are escaped, so this one alone
    // ends the record.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace converter
