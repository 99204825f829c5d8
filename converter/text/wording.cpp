/*
 * Turns a Message into words. render() finds the pattern of its kind with wordingOf(), lets the
 * translate function it is given choose language and plural form, and puts the values in with
 * substituted(). The values are worded first, by ValueWords, which calls render() again for sizes
 * and lists, so a nested message comes out in the same language as the one around it. english()
 * takes the same path with englishForm() as its translate function. The values a caller passes
 * must match the pattern's placeholders in number and order: one without a value stays in the text
 * as it stands.
 */
#include "converter/text/wording.h"

#include <QCoreApplication>

namespace converter {

namespace {

// The values in words, each in its own way.
struct ValueWords
{
    // Held by reference, so a ValueWords must not outlive the function it was made with; render()
    // makes one for each call and drops it at the end.
    const Translate &translate;
    QString operator()(qint64 number) const { return QString::number(number); }
    // As a command line writes the number it read: 1.5, 1e+300.
    QString operator()(double number) const { return QStringLiteral("%1").arg(number); }
    // Passed through untranslated: file names and the system's reasons appear as they came.
    QString operator()(const QString &text) const { return text; }
    QString operator()(QSize size) const
    {
        // The casts choose the qint64 alternative of MessageValue outright, since a bare int could
        // convert to double as well. A size of 275 by 116 becomes "275×116", through a pattern
        // that a translation may change.
        return render(message(Text::Size, {qint64(size.width()), qint64(size.height())}), translate);
    }
    QString operator()(const MessageList &list) const;
};

// The joiner between items. And yields the comma too, because only the last pair of such a list
// takes "and", which the caller sees to.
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
    // Built by folding: each step renders a two-value pattern with the words so far as %1 and the
    // next item as %2. For a, b, c joined by And: "a", then "a, b", then "a, b and c". An empty
    // list leaves the words empty, and a single item is given without any joiner.
    QString words;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const QString item = render(list.items[i], translate);
        if (i == 0) {
            words = item;
            continue;
        }
        const bool last = i + 1 == list.items.size();
        // Two items joined by And go straight to "a and b", as the second is already the last.
        // Semicolon and Comma lists keep one joiner throughout.
        const Text how = list.join == MessageList::Join::And && last ? Text::JoinAnd : join;
        // The words so far are finished text and may hold a % sign from a file name; as a value
        // they are not searched for placeholders again.
        words = render(message(how, {words, item}), translate);
    }
    return words;
}

// The pattern with %n and %1, %2, ... replaced in one pass, so that a value
// holding a % sign is left as it is.
QString substituted(const QString &pattern, int count, const QStringList &values)
{
    QString out;
    // A guess that saves reallocations, not a limit: a pattern of 10 characters with 2 values
    // reserves 42, and longer text still fits.
    out.reserve(pattern.size() + 16 * values.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A % sign that ends the pattern is kept as text; the test also keeps the look at
        // pattern[i + 1] below within the string.
        if (c != QLatin1Char('%') || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        // A negative count means that the message counts nothing: %n then falls through to the
        // number scan, finds no digit and stays as it is.
        if (pattern[i + 1] == QLatin1Char('n') && count >= 0) {
            out += QString::number(count);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        int number = 0;
        // Reads at most two digits, so %1 to %99 can be named. A pattern must not put a digit
        // straight after a placeholder: "%1" followed by "0" is read as value 10.
        while (end < pattern.size() && end < i + 3 && pattern[end].isDigit())
            number = number * 10 + pattern[end++].digitValue();
        // The number stays 0 when no digit follows the % sign, and placeholders count from 1, so 0
        // can never pick a value.
        if (number >= 1 && number <= values.size()) {
            out += values[number - 1];
            // Stops on the last digit, as the loop's own step then moves past it: in "%2,%3" the
            // scan ends at the comma, which is copied next.
            i = end - 1;
        } else {
            // Only the % sign is written here; the characters after it take their own turn in the
            // loop. With two values, "%3" therefore comes out as "%3".
            out += c;
        }
    }
    return out;
}

} // namespace

// Each pattern must stay a literal inside its macro: the macros leave the string unchanged and
// only mark it for Qt's lupdate, which collects it from the source under the context "Message".
// The second part of a Wording is the English singular, or null where the same words serve every
// count. The switch has no default, so a compiler that checks enum switches can point out a kind
// without a case.
Wording wordingOf(Text text)
{
    switch (text) {
    case Text::None: return Wording{QT_TRANSLATE_NOOP("Message", "")};
    // Lets a bare text stand where a Message is needed, as namesOf() does for each name.
    case Text::Plain: return Wording{QT_TRANSLATE_NOOP("Message", "%1")};
    // The multiplication sign must reach englishForm() as UTF-8, because the pattern is decoded
    // with QString::fromUtf8().
    case Text::Size: return Wording{QT_TRANSLATE_NOOP("Message", "%1\u00d7%2")};
    // The three joiners take exactly two values; longer lists come from applying them repeatedly
    // in ValueWords.
    case Text::JoinAnd: return Wording{QT_TRANSLATE_NOOP("Message", "%1 and %2")};
    case Text::JoinComma: return Wording{QT_TRANSLATE_NOOP("Message", "%1, %2")};
    case Text::JoinSemicolon: return Wording{QT_TRANSLATE_NOOP("Message", "%1; %2")};
    case Text::TopFolder: return Wording{QT_TRANSLATE_NOOP("Message", "its top folder")};
    case Text::SourcePicture: return Wording{QT_TRANSLATE_NOOP("Message", "bitmap 2's picture")};
    // The field names are parts of sentences, put in as the value of another text: "width" as %1
    // of FieldMissing gives "the width is missing: the import file ends first".
    case Text::FieldFileName: return Wording{QT_TRANSLATE_NOOP("Message", "file name")};
    case Text::FieldWidth: return Wording{QT_TRANSLATE_NOOP("Message", "width")};
    case Text::FieldHeight: return Wording{QT_TRANSLATE_NOOP("Message", "height")};
    case Text::FieldSourceX: return Wording{QT_TRANSLATE_NOOP("Message", "source x")};
    case Text::FieldSourceY: return Wording{QT_TRANSLATE_NOOP("Message", "source y")};
    case Text::FieldDestinationX: return Wording{QT_TRANSLATE_NOOP("Message", "destination x")};
    case Text::FieldDestinationY: return Wording{QT_TRANSLATE_NOOP("Message", "destination y")};
    case Text::PictureOfSize: return Wording{QT_TRANSLATE_NOOP("Message", "%1 (%2)")};
    case Text::BitmapOfSize: return Wording{QT_TRANSLATE_NOOP("Message", "bitmap %1 (%2)")};

    case Text::DoneLoaded: return Wording{QT_TRANSLATE_NOOP("Message", "%1 (%2) loaded into bitmap %3")};
    case Text::DoneResized: return Wording{QT_TRANSLATE_NOOP("Message", "bitmap %1 is %2")};
    case Text::DonePainted: return Wording{QT_TRANSLATE_NOOP("Message", "%1 painted at %2,%3 of bitmap %4 from %5,%6 of %7")};
    case Text::DoneComment: return Wording{QT_TRANSLATE_NOOP("Message", "a comment")};

    case Text::UnclosedQuote:
        return Wording{QT_TRANSLATE_NOOP("Message", "the double quote is never closed, so its field runs to the end of the file")};
    case Text::UnclosedQuoteLine:
        return Wording{QT_TRANSLATE_NOOP("Message", "the double quote is never closed, so its field runs to the end of the file, "
                    "swallowing line %1")};
    case Text::UnclosedQuoteLines:
        return Wording{QT_TRANSLATE_N_NOOP("Message", "the double quote is never closed, so its field runs to the end of the "
                      "file, swallowing lines %1 to %2 (%n lines)"), nullptr};
    case Text::SeveralSkins:
        return Wording{QT_TRANSLATE_N_NOOP("Message", "the archive holds %n skins, in %1: files are taken from %2 alone"), nullptr};
    case Text::Utf8Bom:
        return Wording{QT_TRANSLATE_NOOP("Message", "the file begins with a UTF-8 byte-order mark: it was skipped, and names are "
                    "read as UTF-8")};
    case Text::NotACommand: return Wording{QT_TRANSLATE_NOOP("Message", "\"%1\" is not a command")};
    case Text::NotACommandCapitals:
        return Wording{QT_TRANSLATE_NOOP("Message", "\"%1\" is not a command: command letters are capitals (%2)")};
    case Text::NotACommandLeftOver:
        return Wording{QT_TRANSLATE_NOOP("Message", "\"%1\" is not a command: a value left over after the command before it")};
    case Text::BitmapNumberAbove2:
        return Wording{QT_TRANSLATE_NOOP("Message", "bitmap number %1 is above 2: the message box \"%2\" was shown")};
    case Text::BitmapNumbersRefused:
        return Wording{QT_TRANSLATE_NOOP("Message", "bitmap numbers above 2 are refused: a run shows the message box \"%1\"")};
    case Text::FieldMissing: return Wording{QT_TRANSLATE_NOOP("Message", "the %1 is missing: the import file ends first")};
    case Text::NoSuchBitmap: return Wording{QT_TRANSLATE_NOOP("Message", "bitmap %1 does not exist (there are 0, 1 and 2)")};
    case Text::LeadsOutside:
        return Wording{QT_TRANSLATE_NOOP("Message", "%1 leads out of the skin's folder: nothing is loaded from outside it")};
    case Text::StoredTimes: return Wording{QT_TRANSLATE_N_NOOP("Message", "%1 is stored %n times: the last is used"), nullptr};
    // %1 takes all the names as one list value: two names read "a and b both stand for", three "a,
    // b and c all stand for". The caller chooses between the Both and All kinds, since there is no
    // %n here to choose by.
    case Text::BothStandFor: return Wording{QT_TRANSLATE_NOOP("Message", "%1 both stand for %2: %3 is used")};
    case Text::AllStandFor: return Wording{QT_TRANSLATE_NOOP("Message", "%1 all stand for %2: %3 is used")};
    case Text::BothStandForLater:
        return Wording{QT_TRANSLATE_NOOP("Message", "%1 both stand for %2: %3, the later in the archive, is used")};
    case Text::AllStandForLast:
        return Wording{QT_TRANSLATE_NOOP("Message", "%1 all stand for %2: %3, the last in the archive, is used")};
    case Text::CannotBeRead: return Wording{QT_TRANSLATE_NOOP("Message", "%1 cannot be read: %2")};
    case Text::NotInSkin: return Wording{QT_TRANSLATE_NOOP("Message", "%1 is not in the skin")};
    case Text::NotAPicture: return Wording{QT_TRANSLATE_NOOP("Message", "%1 is not a readable picture: %2")};
    case Text::PictureOverBudget:
        return Wording{QT_TRANSLATE_NOOP("Message", "%1 is %2, %3 pixels, over the budget of %4 pixels (%5 MiB) of one bitmap")};
    case Text::PictureSideOutside: return Wording{QT_TRANSLATE_NOOP("Message", "%1 is %2: a side outside 1 to %3")};
    // originMessage() passes the name asked for, the file used and the gap, in that order:
    // "numbers.bmp taken from the skin's nums_ex.bmp (the skin lacks it)".
    case Text::TakenFromSubstitute: return Wording{QT_TRANSLATE_NOOP("Message", "%1 taken from the skin's %2 (%3)")};
    case Text::TakenFromFallback: return Wording{QT_TRANSLATE_NOOP("Message", "%1 taken from the fallback skin (%2)")};
    case Text::TakenFromFallbackFile: return Wording{QT_TRANSLATE_NOOP("Message", "%1 taken from the fallback skin's %2 (%3)")};
    // This and the next are reasons set in brackets by the TakenFrom texts, hence no capital and
    // no full stop.
    case Text::SkinLacksIt: return Wording{QT_TRANSLATE_NOOP("Message", "the skin lacks it")};
    case Text::OwnNotAPicture: return Wording{QT_TRANSLATE_NOOP("Message", "the skin's own is not a readable picture: %1")};
    case Text::NotANumber: return Wording{QT_TRANSLATE_NOOP("Message", "the %1 \"%2\" is not a number")};
    case Text::SizeOverBudget:
        // The value goes after the field's name and the size after the bitmap's number: "the width
        // 20000 would make bitmap 0 20000×10000, 200000000 pixels, over the budget ...".
        return Wording{QT_TRANSLATE_NOOP("Message", "the %1 %2 would make bitmap %3 %4, %5 pixels, over the budget of %6 pixels "
                    "(%7 MiB) of one bitmap")};
    case Text::NoMemoryForBitmap: return Wording{QT_TRANSLATE_NOOP("Message", "no memory for bitmap %1 at %2")};
    case Text::SideOutside: return Wording{QT_TRANSLATE_NOOP("Message", "the %1 %2 is outside 1 to %3")};
    case Text::NothingPaintedNoSource:
        return Wording{QT_TRANSLATE_NOOP("Message", "nothing painted: no picture has been loaded into bitmap 2")};
    case Text::NothingPaintedOutOfReach:
        return Wording{QT_TRANSLATE_NOOP("Message", "nothing painted: a number is beyond any bitmap's reach")};
    case Text::NothingPaintedEmpty: return Wording{QT_TRANSLATE_NOOP("Message", "nothing painted: the rectangle is empty (%1)")};
    // The whole text is its one value, a list joined by semicolons; the kind still tells clipping
    // apart from other messages.
    case Text::Clipping: return Wording{QT_TRANSLATE_NOOP("Message", "%1")};
    case Text::NothingPaintedClipping: return Wording{QT_TRANSLATE_NOOP("Message", "nothing painted: %1")};
    // One row and a range are separate kinds, not plural forms, because a range takes one value
    // more: what the row is measured against is %2 here but %3 in the next, as in "rows 3 to 5 lie
    // above %3". The same holds for the columns.
    case Text::RowLiesAbove: return Wording{QT_TRANSLATE_NOOP("Message", "row %1 lies above %2")};
    case Text::RowsLieAbove: return Wording{QT_TRANSLATE_NOOP("Message", "rows %1 to %2 lie above %3")};
    case Text::RowLiesBelow: return Wording{QT_TRANSLATE_NOOP("Message", "row %1 lies below %2")};
    case Text::RowsLieBelow: return Wording{QT_TRANSLATE_NOOP("Message", "rows %1 to %2 lie below %3")};
    case Text::ColumnLiesLeft: return Wording{QT_TRANSLATE_NOOP("Message", "column %1 lies left of %2")};
    case Text::ColumnsLieLeft: return Wording{QT_TRANSLATE_NOOP("Message", "columns %1 to %2 lie left of %3")};
    case Text::ColumnLiesRight: return Wording{QT_TRANSLATE_NOOP("Message", "column %1 lies right of %2")};
    case Text::ColumnsLieRight: return Wording{QT_TRANSLATE_NOOP("Message", "columns %1 to %2 lie right of %3")};
    case Text::CopiesFrom: return Wording{QT_TRANSLATE_NOOP("Message", "copies from %1: %2")};
    case Text::HeldBefore: return Wording{QT_TRANSLATE_NOOP("Message", "the picture bitmap 2 held before")};
    case Text::LoadedOnLine: return Wording{QT_TRANSLATE_NOOP("Message", "%1, loaded on line %2")};
    case Text::LoadedEarlier: return Wording{QT_TRANSLATE_NOOP("Message", "%1, loaded by an earlier run")};
    case Text::SourceFailedOnLine: return Wording{QT_TRANSLATE_NOOP("Message", "the R of bitmap 2 on line %1 failed")};
    case Text::SourceFailed: return Wording{QT_TRANSLATE_NOOP("Message", "an R of bitmap 2 failed")};
    case Text::CommentSwallowsLine:
        return Wording{QT_TRANSLATE_NOOP("Message", "the comment has no comma, so line %1 is thrown away with it: %2")};
    case Text::NothingLoaded:
        return Wording{QT_TRANSLATE_NOOP("Message", "none of the files the import file names could be loaded (%1 tried)")};
    case Text::TemplateUnreadable: return Wording{QT_TRANSLATE_NOOP("Message", "the template %1 beside it cannot be read: %2")};
    case Text::TemplateShort:
        return Wording{QT_TRANSLATE_N_NOOP("Message", "the template %1 beside it has %n lines, so the skin files get no line %2 "
                      "naming their bitmaps"), "the template %1 beside it has %n line, so the skin files get no line %2 "
                      "naming their bitmaps"};

    // In English a count of 1 gives "1 error", while 0 and 2 give "0 errors" and "2 errors". Both
    // forms must hold the same placeholders.
    case Text::Errors: return Wording{QT_TRANSLATE_N_NOOP("Message", "%n errors"), "%n error"};
    case Text::Warnings: return Wording{QT_TRANSLATE_N_NOOP("Message", "%n warnings"), "%n warning"};
    case Text::Notes: return Wording{QT_TRANSLATE_N_NOOP("Message", "%n notes"), "%n note"};
    case Text::AndMoreErrors: return Wording{QT_TRANSLATE_N_NOOP("Message", "%1 (and %n more errors)"), "%1 (and %n more error)"};
    case Text::AndMoreWarnings:
        return Wording{QT_TRANSLATE_N_NOOP("Message", "%1 (and %n more warnings)"), "%1 (and %n more warning)"};
    // Needs no singular: "and 1 more" and "and 3 more" are worded alike.
    case Text::ListedAndMore: return Wording{QT_TRANSLATE_N_NOOP("Message", "%1 and %n more"), nullptr};
    case Text::OneFileNotInSkin: return Wording{QT_TRANSLATE_NOOP("Message", "the one file %1 names is not in %2")};
    case Text::NoFileInSkin: return Wording{QT_TRANSLATE_N_NOOP("Message", "none of the %n files %1 names is in %2"), nullptr};
    // Where a text has a twin ending in Because, %1 must be the subject in both and %2 the reason:
    // messageWithReason() passes them so and takes the bare one when the reason is empty.
    case Text::ImportFileUnreadable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot read the import file %1")};
    case Text::ImportFileUnreadableBecause: return Wording{QT_TRANSLATE_NOOP("Message", "cannot read the import file %1: %2")};
    case Text::ImportFileTooLarge: return Wording{QT_TRANSLATE_NOOP("Message", "the import file %1 is too large (%2)")};
    case Text::RecoveryCompleted:
        return Wording{QT_TRANSLATE_N_NOOP("Message", "completed %n skins left by an interrupted run in %1"), "completed %n skin left by an interrupted run in %1"};
    case Text::RecoveryRolledBack:
        return Wording{QT_TRANSLATE_N_NOOP("Message", "put back the previous files of %n skins left by an interrupted run in %1"), "put back the previous files of %n skin left by an interrupted run in %1"};

    case Text::ArchiveUnreadable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot read the archive %1: %2")};
    // %2 is a message in itself, so the line reads "cannot use the fallback skin PATH: it holds no
    // main.bmp, so it is no skin", with the problem translated along with the rest.
    case Text::FallbackUnusable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot use the fallback skin %1: %2")};
    case Text::FallbackHoldsNoMain: return Wording{QT_TRANSLATE_NOOP("Message", "it holds no main.bmp, so it is no skin")};
    // In these three the reason comes first and the file second, unlike the texts around them:
    // readFailureReason() passes them in that order.
    case Text::InFallback: return Wording{QT_TRANSLATE_NOOP("Message", "%1 (in the fallback skin)")};
    case Text::InFallbackFile: return Wording{QT_TRANSLATE_NOOP("Message", "%1 (in the fallback skin's %2)")};
    case Text::InSkinFile: return Wording{QT_TRANSLATE_NOOP("Message", "%1 (in the skin's %2)")};
    case Text::TemplateUnusable: return Wording{QT_TRANSLATE_NOOP("Message", "template missing or unreadable: %1")};
    case Text::TemplateUnusableBecause: return Wording{QT_TRANSLATE_NOOP("Message", "template missing or unreadable: %1: %2")};
    case Text::SkinFileUnwritable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot write the skin file %1")};
    case Text::SkinFileUnwritableBecause: return Wording{QT_TRANSLATE_NOOP("Message", "cannot write the skin file %1: %2")};
    case Text::BitmapUnwritable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot write the bitmap %1")};
    case Text::BitmapUnwritableBecause: return Wording{QT_TRANSLATE_NOOP("Message", "cannot write the bitmap %1: %2")};
    case Text::FilesUnplaceable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot place the files in %1: %2")};
    case Text::DestinationUnseen: return Wording{QT_TRANSLATE_NOOP("Message", "the destination %1 cannot be looked at: %2")};
    case Text::DestinationNotAFolder: return Wording{QT_TRANSLATE_NOOP("Message", "the destination %1 is not a folder")};
    case Text::DestinationUncreatable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot make the destination folder %1")};
    case Text::DestinationUncreatableBecause:
        return Wording{QT_TRANSLATE_NOOP("Message", "cannot make the destination folder %1: %2")};
    case Text::DestinationUnwritable: return Wording{QT_TRANSLATE_NOOP("Message", "cannot write into the destination folder %1")};
    case Text::DestinationUnwritableBecause:
        return Wording{QT_TRANSLATE_NOOP("Message", "cannot write into the destination folder %1: %2")};
    case Text::Count:
        break;
    }
    // Reached by Count, which is no text, and by a value from outside the enumeration; running off
    // the end of the function without a return would be undefined behaviour.
    return Wording{QT_TRANSLATE_NOOP("Message", "")};
}

// Follows the English rule that only a count of exactly 1 is singular. A message without a count
// carries -1 and so takes the source text, as does a count of 1 where no singular is given.
QString englishForm(const Wording &wording, int count)
{
    return QString::fromUtf8(count == 1 && wording.singular ? wording.singular : wording.source);
}

// Depth is no concern of the caller: lists own their messages, so the recursion through ValueWords
// ends with the innermost one.
QString render(const Message &message, const Translate &translate)
{
    const ValueWords words{translate};
    QStringList values;
    values.reserve(qsizetype(message.values.size()));
    // std::visit picks the ValueWords overload by the type the value holds, so a new alternative
    // in MessageValue needs an overload of its own there. The order is kept, as %1 is the first
    // value.
    for (const MessageValue &value : message.values)
        values << std::visit(words, value);
    // The count serves twice: first to choose the plural form, then to be written in place of %n.
    // Since values are found by number, a translation may use them in another order than the
    // English.
    return substituted(translate(wordingOf(message.text), message.count), message.count, values);
}

QString english(const Message &message)
{
    return render(message, englishForm);
}

// Each name is wrapped as a Plain message because a list holds messages only. Joined by And, the
// names a, b and c read "a, b and c"; no names at all give a list without items.
MessageList namesOf(const QStringList &names)
{
    MessageList list{MessageList::Join::And, {}};
    list.items.reserve(std::size_t(names.size()));
    for (const QString &name : names)
        list.items.push_back(message(Text::Plain, {name}));
    return list;
}

} // namespace converter
