#include "converter/text/wording.h"

#include <QCoreApplication>

namespace converter {

namespace {

// A text that counts: its source (the plural) and its singular.
#define PLURAL(source, singular) Wording{QT_TRANSLATE_N_NOOP("Message", source), singular}
#define TEXT(source) Wording{QT_TRANSLATE_NOOP("Message", source), nullptr}

// The values in words, each in its own way.
struct ValueWords
{
    const Translate &translate;
    QString operator()(qint64 number) const { return QString::number(number); }
    // As a command line writes the number it read: 1.5, 1e+300.
    QString operator()(double number) const { return QStringLiteral("%1").arg(number); }
    QString operator()(const QString &text) const { return text; }
    QString operator()(QSize size) const
    {
        return render(message(Text::Size, {qint64(size.width()), qint64(size.height())}), translate);
    }
    QString operator()(const MessageList &list) const;
};

Text joinText(MessageList::Join join)
{
    switch (join) {
    case MessageList::Join::And:
        break;
    case MessageList::Join::Semicolon:
        return Text::JoinSemicolon;
    case MessageList::Join::Comma:
        return Text::JoinComma;
    }
    return Text::JoinComma;
}

QString ValueWords::operator()(const MessageList &list) const
{
    // "a, b and c": a list of And joins all but its last two with commas.
    const Text join = joinText(list.join);
    QString words;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const QString item = render(list.items[i], translate);
        if (i == 0) {
            words = item;
            continue;
        }
        const bool last = i + 1 == list.items.size();
        const Text how = list.join == MessageList::Join::And && last ? Text::JoinAnd : join;
        words = render(message(how, {words, item}), translate);
    }
    return words;
}

// The pattern with %n and %1, %2, ... replaced in one pass, so that a value
// holding a % sign is left as it is.
QString substituted(const QString &pattern, int count, const QStringList &values)
{
    QString out;
    out.reserve(pattern.size() + 16 * values.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%') || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == QLatin1Char('n') && count >= 0) {
            out += QString::number(count);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        int number = 0;
        while (end < pattern.size() && end < i + 3 && pattern[end].isDigit())
            number = number * 10 + pattern[end++].digitValue();
        if (number >= 1 && number <= values.size()) {
            out += values[number - 1];
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

Wording wordingOf(Text text)
{
    switch (text) {
    case Text::None: return TEXT("");
    case Text::Plain: return TEXT("%1");
    case Text::Size: return TEXT("%1\u00d7%2");
    case Text::JoinAnd: return TEXT("%1 and %2");
    case Text::JoinComma: return TEXT("%1, %2");
    case Text::JoinSemicolon: return TEXT("%1; %2");
    case Text::TopFolder: return TEXT("its top folder");
    case Text::SourcePicture: return TEXT("bitmap 2's picture");
    case Text::FieldFileName: return TEXT("file name");
    case Text::FieldWidth: return TEXT("width");
    case Text::FieldHeight: return TEXT("height");
    case Text::FieldSourceX: return TEXT("source x");
    case Text::FieldSourceY: return TEXT("source y");
    case Text::FieldDestinationX: return TEXT("destination x");
    case Text::FieldDestinationY: return TEXT("destination y");
    case Text::PictureOfSize: return TEXT("%1 (%2)");
    case Text::BitmapOfSize: return TEXT("bitmap %1 (%2)");

    case Text::DoneLoaded: return TEXT("%1 (%2) loaded into bitmap %3");
    case Text::DoneResized: return TEXT("bitmap %1 is %2");
    case Text::DonePainted: return TEXT("%1 painted at %2,%3 of bitmap %4 from %5,%6 of %7");
    case Text::DoneComment: return TEXT("a comment");

    case Text::UnclosedQuote:
        return TEXT("the double quote is never closed, so its field runs to the end of the file");
    case Text::UnclosedQuoteLine:
        return TEXT("the double quote is never closed, so its field runs to the end of the file, "
                    "swallowing line %1");
    case Text::UnclosedQuoteLines:
        return PLURAL("the double quote is never closed, so its field runs to the end of the "
                      "file, swallowing lines %1 to %2 (%n lines)",
                      nullptr);
    case Text::SeveralSkins:
        return PLURAL("the archive holds %n skins, in %1: files are taken from %2 alone", nullptr);
    case Text::Utf8Bom:
        return TEXT("the file begins with a UTF-8 byte-order mark: it was skipped, and names are "
                    "read as UTF-8");
    case Text::NotACommand: return TEXT("\"%1\" is not a command");
    case Text::NotACommandCapitals:
        return TEXT("\"%1\" is not a command: command letters are capitals (%2)");
    case Text::NotACommandLeftOver:
        return TEXT("\"%1\" is not a command: a value left over after the command before it");
    case Text::BitmapNumberAbove2:
        return TEXT("bitmap number %1 is above 2: the message box \"%2\" was shown");
    case Text::BitmapNumbersRefused:
        return TEXT("bitmap numbers above 2 are refused: a run shows the message box \"%1\"");
    case Text::FieldMissing: return TEXT("the %1 is missing: the import file ends first");
    case Text::NoSuchBitmap: return TEXT("bitmap %1 does not exist (there are 0, 1 and 2)");
    case Text::LeadsOutside:
        return TEXT("%1 leads out of the skin's folder: nothing is loaded from outside it");
    case Text::StoredTimes: return PLURAL("%1 is stored %n times: the last is used", nullptr);
    case Text::BothStandFor: return TEXT("%1 both stand for %2: %3 is used");
    case Text::AllStandFor: return TEXT("%1 all stand for %2: %3 is used");
    case Text::BothStandForLater:
        return TEXT("%1 both stand for %2: %3, the later in the archive, is used");
    case Text::AllStandForLast:
        return TEXT("%1 all stand for %2: %3, the last in the archive, is used");
    case Text::CannotBeRead: return TEXT("%1 cannot be read: %2");
    case Text::NotInSkin: return TEXT("%1 is not in the skin");
    case Text::NotAPicture: return TEXT("%1 is not a readable picture: %2");
    case Text::PictureOverBudget:
        return TEXT("%1 is %2, %3 pixels, over the budget of %4 pixels (%5 MiB) of one bitmap");
    case Text::PictureSideOutside: return TEXT("%1 is %2: a side outside 1 to %3");
    case Text::TakenFromSubstitute: return TEXT("%1 taken from the skin's %2 (%3)");
    case Text::TakenFromFallback: return TEXT("%1 taken from the fallback skin (%2)");
    case Text::TakenFromFallbackFile: return TEXT("%1 taken from the fallback skin's %2 (%3)");
    case Text::SkinLacksIt: return TEXT("the skin lacks it");
    case Text::OwnNotAPicture: return TEXT("the skin's own is not a readable picture: %1");
    case Text::NotANumber: return TEXT("the %1 \"%2\" is not a number");
    case Text::SizeOverBudget:
        return TEXT("the %1 %2 would make bitmap %3 %4, %5 pixels, over the budget of %6 pixels "
                    "(%7 MiB) of one bitmap");
    case Text::NoMemoryForBitmap: return TEXT("no memory for bitmap %1 at %2");
    case Text::SideOutside: return TEXT("the %1 %2 is outside 1 to %3");
    case Text::NothingPaintedNoSource:
        return TEXT("nothing painted: no picture has been loaded into bitmap 2");
    case Text::NothingPaintedOutOfReach:
        return TEXT("nothing painted: a number is beyond any bitmap's reach");
    case Text::NothingPaintedEmpty: return TEXT("nothing painted: the rectangle is empty (%1)");
    case Text::Clipping: return TEXT("%1");
    case Text::NothingPaintedClipping: return TEXT("nothing painted: %1");
    case Text::RowLiesAbove: return TEXT("row %1 lies above %2");
    case Text::RowsLieAbove: return TEXT("rows %1 to %2 lie above %3");
    case Text::RowLiesBelow: return TEXT("row %1 lies below %2");
    case Text::RowsLieBelow: return TEXT("rows %1 to %2 lie below %3");
    case Text::ColumnLiesLeft: return TEXT("column %1 lies left of %2");
    case Text::ColumnsLieLeft: return TEXT("columns %1 to %2 lie left of %3");
    case Text::ColumnLiesRight: return TEXT("column %1 lies right of %2");
    case Text::ColumnsLieRight: return TEXT("columns %1 to %2 lie right of %3");
    case Text::CopiesFrom: return TEXT("copies from %1: %2");
    case Text::HeldBefore: return TEXT("the picture bitmap 2 held before");
    case Text::LoadedOnLine: return TEXT("%1, loaded on line %2");
    case Text::LoadedEarlier: return TEXT("%1, loaded by an earlier run");
    case Text::SourceFailedOnLine: return TEXT("the R of bitmap 2 on line %1 failed");
    case Text::SourceFailed: return TEXT("an R of bitmap 2 failed");
    case Text::CommentSwallowsLine:
        return TEXT("the comment has no comma, so line %1 is thrown away with it: %2");
    case Text::NothingLoaded:
        return TEXT("none of the files the import file names could be loaded (%1 tried)");
    case Text::TemplateUnreadable: return TEXT("the template %1 beside it cannot be read: %2");
    case Text::TemplateShort:
        return PLURAL("the template %1 beside it has %n lines, so the skin files get no line %2 "
                      "naming their bitmaps",
                      "the template %1 beside it has %n line, so the skin files get no line %2 "
                      "naming their bitmaps");

    case Text::Errors: return PLURAL("%n errors", "%n error");
    case Text::Warnings: return PLURAL("%n warnings", "%n warning");
    case Text::Notes: return PLURAL("%n notes", "%n note");
    case Text::AndMoreErrors: return PLURAL("%1 (and %n more errors)", "%1 (and %n more error)");
    case Text::AndMoreWarnings:
        return PLURAL("%1 (and %n more warnings)", "%1 (and %n more warning)");
    case Text::ListedAndMore: return PLURAL("%1 and %n more", nullptr);
    case Text::OneFileNotInSkin: return TEXT("the one file %1 names is not in %2");
    case Text::NoFileInSkin: return PLURAL("none of the %n files %1 names is in %2", nullptr);
    case Text::ImportFileUnreadable: return TEXT("cannot read the import file %1");
    case Text::ImportFileUnreadableBecause: return TEXT("cannot read the import file %1: %2");
    case Text::ImportFileTooLarge: return TEXT("the import file %1 is too large (%2)");
    case Text::RecoveryCompleted:
        return PLURAL("completed %n skins left by an interrupted run in %1",
                      "completed %n skin left by an interrupted run in %1");
    case Text::RecoveryRolledBack:
        return PLURAL("put back the previous files of %n skins left by an interrupted run in %1",
                      "put back the previous files of %n skin left by an interrupted run in %1");
    case Text::Count:
        break;
    }
    return TEXT("");
}

#undef PLURAL
#undef TEXT

QString englishForm(const Wording &wording, int count)
{
    return QString::fromUtf8(count == 1 && wording.singular ? wording.singular : wording.source);
}

QString render(const Message &message, const Translate &translate)
{
    const ValueWords words{translate};
    QStringList values;
    values.reserve(qsizetype(message.values.size()));
    for (const MessageValue &value : message.values)
        values << std::visit(words, value);
    return substituted(translate(wordingOf(message.text), message.count), message.count, values);
}

QString english(const Message &message)
{
    return render(message, englishForm);
}

MessageList namesOf(const QStringList &names)
{
    MessageList list{MessageList::Join::And, {}};
    list.items.reserve(std::size_t(names.size()));
    for (const QString &name : names)
        list.items.push_back(message(Text::Plain, {name}));
    return list;
}

} // namespace converter
