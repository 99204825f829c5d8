/*
 * Ranks what a run reports, names it for scripts and tallies it for a summary. severityOf() is the
 * one place that ranks a code; hasWarning() and DiagnosticCounts::add() both reach it through
 * Diagnostic::severity(), so a changed rank shows in both. The names come from separate switches
 * over the same enums, and message() builds its text from the counts that add() has kept.
 */
#include "converter/import/diagnostics.h"


#include <algorithm>

namespace converter {

Severity severityOf(Code code)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // code added to the enum but not here.
    switch (code) {
    case Code::Done:
        return Severity::Done;
    case Code::Clipped:
    case Code::StaleSource:
    case Code::FallbackUsed:
    case Code::SubstituteUsed:
    case Code::Utf8Bom:
        return Severity::Note;
    case Code::FileMissing:
    case Code::NotAPicture:
    case Code::NoBitmap:
    case Code::InvalidBitmapNumber:
    case Code::NotANumber:
    case Code::SizeOutOfRange:
    case Code::TooManyPixels:
    case Code::PastEndOfFile:
    case Code::NoSource:
    case Code::CommentSwallowsLine:
    case Code::NotACommand:
    case Code::NothingLoaded:
    case Code::TemplateMissing:
    case Code::TemplateShort:
    case Code::UnclosedQuote:
    case Code::AmbiguousFile:
    case Code::SeveralSkins:
    case Code::OutsideSkin:
    case Code::Count:
        // These leave the switch for the Warning at the end, which a value outside the enum would
        // get too.
        break;
    case Code::FileUnreadable:
        return Severity::Error;
    }
    return Severity::Warning;
}

QString codeName(Code code)
{
    switch (code) {
    case Code::Done: return QStringLiteral("done");
    case Code::Clipped: return QStringLiteral("clipped");
    case Code::FileMissing: return QStringLiteral("file-missing");
    case Code::NotAPicture: return QStringLiteral("not-a-picture");
    case Code::NoBitmap: return QStringLiteral("no-bitmap");
    case Code::InvalidBitmapNumber: return QStringLiteral("invalid-bitmap-number");
    case Code::NotANumber: return QStringLiteral("not-a-number");
    case Code::SizeOutOfRange: return QStringLiteral("size-out-of-range");
    case Code::TooManyPixels: return QStringLiteral("too-many-pixels");
    case Code::PastEndOfFile: return QStringLiteral("past-end-of-file");
    case Code::NoSource: return QStringLiteral("no-source");
    case Code::StaleSource: return QStringLiteral("stale-source");
    case Code::CommentSwallowsLine: return QStringLiteral("comment-swallows-line");
    case Code::NotACommand: return QStringLiteral("not-a-command");
    case Code::FallbackUsed: return QStringLiteral("fallback-used");
    case Code::SubstituteUsed: return QStringLiteral("substitute-used");
    case Code::Utf8Bom: return QStringLiteral("utf8-bom");
    case Code::NothingLoaded: return QStringLiteral("nothing-loaded");
    case Code::TemplateMissing: return QStringLiteral("template-missing");
    case Code::TemplateShort: return QStringLiteral("template-short");
    case Code::UnclosedQuote: return QStringLiteral("unclosed-quote");
    case Code::AmbiguousFile: return QStringLiteral("ambiguous-file");
    case Code::SeveralSkins: return QStringLiteral("several-skins");
    case Code::FileUnreadable: return QStringLiteral("file-unreadable");
    case Code::OutsideSkin: return QStringLiteral("outside-skin");
    case Code::Count: break;
    }
    // Reached by Code::Count, which is no code: it gets a null string, not a word.
    return {};
}

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Done: return QStringLiteral("done");
    case Severity::Note: return QStringLiteral("note");
    case Severity::Warning: return QStringLiteral("warning");
    case Severity::Error: return QStringLiteral("error");
    }
    return {};
}

bool hasWarning(const std::vector<Diagnostic> &diagnostics)
{
    // Looks for exactly Warning, not for Warning or worse: a list holding only FileUnreadable, an
    // Error, gives false.
    return std::any_of(diagnostics.begin(), diagnostics.end(), [](const Diagnostic &d) {
        return d.severity() == Severity::Warning;
    });
}

void DiagnosticCounts::add(const Diagnostic &diagnostic)
{
    switch (diagnostic.severity()) {
    // Done is counted nowhere, so a run of plain outcomes leaves any() false.
    case Severity::Done:
        break;
    case Severity::Note:
        ++notes;
        break;
    case Severity::Warning:
        ++warnings;
        break;
    case Severity::Error:
        ++errors;
        break;
    }
}

Message DiagnosticCounts::message() const
{
    // The order of the checks is the order of the text, worst first, and zero counts add no part:
    // 1 error, 0 warnings and 2 notes give two parts, errors then notes.
    std::vector<Message> parts;
    if (errors > 0)
        parts.push_back(countedMessage(Text::Errors, errors));
    if (warnings > 0)
        parts.push_back(countedMessage(Text::Warnings, warnings));
    if (notes > 0)
        parts.push_back(countedMessage(Text::Notes, notes));
    if (parts.empty())
        return {};
    // The qualified name is needed: inside this member, plain message would find
    // DiagnosticCounts::message(), which takes no arguments.
    return converter::message(Text::Plain, {listOf(MessageList::Join::Comma, std::move(parts))});
}

} // namespace converter
