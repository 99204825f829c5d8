/*
 * Turns what each command of one run did into coded diagnostics and records for an ImportObserver.
 * begin() notes where a command stands and clears what was said of the last one, addField()
 * gathers its further fields, and the calls that follow report under that place through say().
 * Once anything has been said of a command, finish() leaves out its Done report. Messages carry a
 * text's code and its values, not finished words. Places come from one running line count that
 * only moves forward, so calls have to follow the order of the file.
 */
#include "converter/import/runteller.h"

#include "common/skinsource.h"
#include "converter/import/codepage.h"
#include "converter/import/notify.h"
#include "converter/sources/fillingsource.h"
#include "picture/picture.h"

#include <algorithm>

namespace converter {

namespace {

// A text that takes no values, made a Message so that it can stand alone or go through valueOf()
// into another message.
Message nested(Text text)
{
    return message(text);
}

// "268435456 pixels, over the budget of 67108864 pixels (256 MiB)": the values
// of a size over the budget of one bitmap.
std::vector<MessageValue> overBudget(const picture::Canvas &canvas, QSize size)
{
    // The width is widened before the multiplication, since a product such as 65536 by 65536 does
    // not fit an int. Four bytes a pixel, shifted by 20 bits, give MiB: 67108864 pixels are
    // 268435456 bytes, or 256 MiB.
    return {qint64(size.width()) * size.height(), qint64(canvas.maxPixels()),
            qint64(canvas.maxPixels() * 4 >> 20)};
}

// The rows or columns from first to last that lie on one side of an area.
Message range(Text one, Text several, int first, int last, const Message &what)
{
    // Both ends are inclusive, so equal ends mean a single row or column and take the singular
    // text with one number.
    if (first == last)
        return message(one, {qint64(first), listOf(MessageList::Join::And, {what})});
    return message(several, {qint64(first), qint64(last), listOf(MessageList::Join::And, {what})});
}

// The parts of the rectangle asked for that lie outside the area, in the area's
// own coordinates: "rows 14 to 17 lie below titlebar.bmp (344×14)".
std::vector<Message> outside(const QRect &asked, const QRect &area, const Message &what)
{
    // The four sides are tested independently: a rectangle that sticks out at a corner yields both
    // a row part and a column part, and one larger than the area can yield four.
    std::vector<Message> parts;
    if (asked.top() < area.top())
        parts.push_back(range(Text::RowLiesAbove, Text::RowsLieAbove, asked.top(),
                              std::min(asked.bottom(), area.top() - 1), what));
    // QRect::bottom() is the last row inside. Rows 10 to 17 asked of an area with rows 0 to 13
    // give max(10, 14) = 14 to 17. For a rectangle wholly below, such as rows 20 to 25, the
    // maximum keeps the start at 20.
    if (asked.bottom() > area.bottom())
        parts.push_back(range(Text::RowLiesBelow, Text::RowsLieBelow,
                              std::max(asked.top(), area.bottom() + 1), asked.bottom(), what));
    if (asked.left() < area.left())
        parts.push_back(range(Text::ColumnLiesLeft, Text::ColumnsLieLeft, asked.left(),
                              std::min(asked.right(), area.left() - 1), what));
    if (asked.right() > area.right())
        parts.push_back(range(Text::ColumnLiesRight, Text::ColumnsLieRight,
                              std::max(asked.left(), area.right() + 1), asked.right(), what));
    return parts;
}

// Which names one file stands for, and which was used: "main.bmp and main.BMP
// both stand for main.bmp: main.bmp is used".
Message ambiguity(const QString &asked, const common::NameChoice &choice)
{
    const bool byOrder = choice.by == common::NameChoice::By::ArchiveOrder;
    // Each spelling once: where it comes first by the rule, or last in the archive.
    QStringList names;
    // For candidates a, b, a, archive order removes the first a before appending it again and
    // gives b, a, so the entry used comes last. The other rule keeps first places and gives a, b.
    for (const QString &name : choice.candidates) {
        if (byOrder)
            names.removeOne(name);
        if (!names.contains(name))
            names << name;
    }
    // One spelling left means that the entries differ in nothing but their position, so the number
    // told is that of the candidates, not of the names.
    if (names.size() == 1)
        return countedMessage(Text::StoredTimes, int(choice.candidates.size()), {names.front()});
    const bool two = names.size() == 2;
    const Text text = byOrder ? (two ? Text::BothStandForLater : Text::AllStandForLast)
                              : (two ? Text::BothStandFor : Text::AllStandFor);
    return message(text, {namesOf(names), asked, choice.used});
}

// The name of bitmap 2's picture: its file, where the run knows it.
Message sourceNameOf(const SkinImporter::SourceOrigin &origin)
{
    return origin.file.isEmpty() ? nested(Text::SourcePicture) : message(Text::Plain, {origin.file});
}

} // namespace

// The observer's wishes are asked once and hold for the whole run. Observer and reader are kept by
// reference and must outlive the teller.
RunTeller::RunTeller(ImportObserver &observer, const FieldReader &reader, bool utf8)
    : mObserver(observer)
    , mReader(reader)
    , mUtf8(utf8)
    , mTracing(observer.wantsDone())
    , mRecording(observer.wantsRecords())
{
}

void RunTeller::begin(QByteArrayView commandField)
{
    // The reader describes the field it read last, so this has to run before any further field of
    // the command is read.
    const qsizetype start = mReader.fieldStart();
    mLine = lineAt(start);
    // lineAt() moves mLineStart to the start of the field's line, so it has to come first. A field
    // at offset 12 on a line that starts at offset 10 is in column 3.
    mColumn = int(start - mLineStart) + 1;
    mFields[0] = {commandField, mReader.fieldQuoted(), mReader.fieldUnclosed()};
    mFieldCount = 1;
    mCommandTextMade = false;
    mSaid = false;
}

void RunTeller::addField(QByteArrayView field)
{
    // The array has room for the command field and six more, which is what a Z takes. A field
    // beyond that is left out of the command's text, but an unclosed quote in it is still told
    // below.
    if (mFieldCount < mFields.size()) {
        mFields[mFieldCount++] = {field, mReader.fieldQuoted(), mReader.fieldUnclosed()};
        mCommandTextMade = false;
    }
    if (mReader.fieldUnclosed())
        unclosedQuote(field);
}

QString RunTeller::decode(QByteArrayView bytes) const
{
    return mUtf8 ? fromUtf8Field(bytes) : fromWindows1252(bytes);
}

void RunTeller::severalSkins(const QStringList &folders)
{
    // The list must not be empty, because its first folder is named as the one in use. An empty
    // folder name stands for the archive's top folder.
    std::vector<Message> shown;
    for (const QString &folder : folders)
        shown.push_back(folder.isEmpty() ? nested(Text::TopFolder) : message(Text::Plain, {folder}));
    // Copied out before the list is moved into the message below.
    const Message first = shown.front();
    mObserver.diagnose({0, 0, QString(), Code::SeveralSkins,
                        countedMessage(Text::SeveralSkins, int(folders.size()),
                                       {listOf(MessageList::Join::And, std::move(shown)), valueOf(first)})});
}

void RunTeller::utf8Bom()
{
    mObserver.diagnose({1, 1, QString(), Code::Utf8Bom, nested(Text::Utf8Bom)});
}

void RunTeller::unclosedQuote(QByteArrayView field)
{
    // The place is worked out from the field itself and not taken from mLine, because a quoted
    // field may have carried the command on to a later line than the one it began on.
    const qsizetype start = mReader.fieldStart();
    const int line = lineAt(start);
    // mLineStart now belongs to this field's line. The command's own column is unharmed, since
    // begin() stored it in mColumn.
    const int column = int(start - mLineStart) + 1;
    // The line end that ends the file's last line begins no line of its own.
    const qsizetype swallowed = field.count('\n') - (field.endsWith('\n') ? 1 : 0);
    Message said = nested(Text::UnclosedQuote);
    if (swallowed == 1)
        said = message(Text::UnclosedQuoteLine, {qint64(line + 1)});
    else if (swallowed > 1)
        said = countedMessage(Text::UnclosedQuoteLines, int(swallowed),
                              {qint64(line + 1), qint64(line + swallowed)});
    mObserver.diagnose({line, column, commandText(), Code::UnclosedQuote, said});
    mSaid = true;
}

void RunTeller::say(Code code, const Message &message)
{
    mObserver.diagnose({mLine, mColumn, commandText(), code, message});
    // Keeps finish() from also reporting the command as done.
    mSaid = true;
}

void RunTeller::notACommand(QByteArrayView command)
{
    // The field must hold at least one byte. The lower-case letters are tested first, so that they
    // get the hint about capitals.
    const char letter = command.front();
    const QString written = decode(command);
    if (letter == 'r' || letter == 'w' || letter == 'z')
        say(Code::NotACommand, message(Text::NotACommandCapitals,
                                       {written, QString(QChar::fromLatin1(letter).toUpper())}));
    else if (numberField(command))
        say(Code::NotACommand, message(Text::NotACommandLeftOver, {written}));
    else
        say(Code::NotACommand, message(Text::NotACommand, {written}));
}

void RunTeller::bitmapNumberAbove2(double number)
{
    say(Code::InvalidBitmapNumber, message(Text::BitmapNumberAbove2, {number, kInvalidBitmapNumber}));
}

void RunTeller::noBitmap(double number)
{
    say(Code::NoBitmap, message(Text::NoSuchBitmap, {number}));
}

void RunTeller::ambiguous(const QString &asked, const common::NameChoice &choice)
{
    say(Code::AmbiguousFile, ambiguity(asked, choice));
}

void RunTeller::numberProblem(const NumberField &number, Text field)
{
    // The missing text is ruled out first, since the second branch reads it. A field with both
    // text and value falls through silently.
    if (!number.text)
        say(Code::PastEndOfFile, message(Text::FieldMissing, {valueOf(nested(field))}));
    else if (!number.value)
        say(Code::NotANumber, message(Text::NotANumber, {valueOf(nested(field)), decode(*number.text)}));
}

void RunTeller::sizeProblem(const picture::Canvas &target, int bitmap, QSize asked,
                            const NumberField &number, Text field)
{
    // The number's text must be there: this is for a number that was read but whose size the
    // bitmap refused.
    const QString written = decode(trim(*number.text));
    // The refusal itself carries no cause, so the canvas is asked again about the same size.
    const picture::SizeProblem problem = target.sizeProblem(asked);
    if (problem == picture::SizeProblem::OverBudget) {
        std::vector<MessageValue> values{valueOf(nested(field)), written, qint64(bitmap), asked};
        // The three budget values go after the field, the text, the bitmap and the size; the order
        // has to match the places in SizeOverBudget.
        for (MessageValue &value : overBudget(target, asked))
            values.push_back(std::move(value));
        say(Code::TooManyPixels, {Text::SizeOverBudget, std::move(values)});
        return;
    }
    // The size breaks no rule and yet was refused, so what is left to report is a lack of memory.
    if (problem == picture::SizeProblem::None) {
        say(Code::TooManyPixels, message(Text::NoMemoryForBitmap, {qint64(bitmap), asked}));
        return;
    }
    say(Code::SizeOutOfRange,
        message(Text::SideOutside, {valueOf(nested(field)), written, qint64(picture::kMaxCanvasSide)}));
}

void RunTeller::loaded(const picture::Canvas &target, int bitmap, const QString &file,
                       const common::FileOrigin &origin)
{
    if (mRecording)
        mObserver.pictureAssigned({bitmap, target.size(), file, place()});
    // A file that came from a fallback or a substitute is told under its own code, and that takes
    // the place of the Done report below.
    if (origin.kind != common::FileOrigin::Kind::Skin)
        say(origin.kind == common::FileOrigin::Kind::Fallback ? Code::FallbackUsed
                                                              : Code::SubstituteUsed,
            originMessage(file, origin));
    finish([&] { return message(Text::DoneLoaded, {file, target.size(), qint64(bitmap)}); });
}

void RunTeller::resized(int bitmap, QSize before, QSize after)
{
    // A command that sets the size a bitmap already has leaves no record.
    if (after != before && mRecording)
        mObserver.resized({bitmap, after, place()});
}

void RunTeller::resizeDone(int bitmap, QSize size)
{
    finish([&] { return message(Text::DoneResized, {qint64(bitmap), size}); });
}

void RunTeller::painted(const picture::Canvas &target, int bitmap, const picture::Picture &source,
                        const picture::PaintPlan *plan, const SkinImporter::SourceOrigin &origin)
{
    // No plan means the paint failed: either bitmap 2 has no picture, or the numbers were out of
    // reach.
    if (!plan) {
        say(source.isNull() ? Code::NoSource : Code::SizeOutOfRange,
            nested(source.isNull() ? Text::NothingPaintedNoSource : Text::NothingPaintedOutOfReach));
        return;
    }
    // Told before the empty and clipped cases, so a copy from a stale picture is reported even
    // when it paints nothing.
    if (origin.failedLine != 0)
        staleSource(origin);
    if (plan->source.isEmpty()) {
        say(Code::Clipped, message(Text::NothingPaintedEmpty, {plan->source.size()}));
        return;
    }
    const Message sourceName = sourceNameOf(origin);
    clipping(target, bitmap, source, *plan, sourceName);
    // Recorded for a clipped copy too, with the part that was really painted. Done follows only if
    // neither staleness nor clipping was told.
    if (!plan->painted.isEmpty() && mRecording)
        mObserver.painted({bitmap, plan->painted, plan->from, origin.file, place()});
    finish([&] {
        return message(Text::DonePainted,
                       {plan->painted.size(), qint64(plan->painted.x()), qint64(plan->painted.y()),
                        qint64(bitmap), qint64(plan->from.x()), qint64(plan->from.y()),
                        valueOf(sourceName)});
    });
}

void RunTeller::staleSource(const SkinImporter::SourceOrigin &origin)
{
    // A positive line is one of this run; a negative value marks a failure whose line is not known
    // or belongs to an earlier run.
    const Message why = origin.failedLine > 0
                            ? message(Text::SourceFailedOnLine, {qint64(origin.failedLine)})
                            : nested(Text::SourceFailed);
    Message from = nested(Text::HeldBefore);
    if (!origin.file.isEmpty())
        from = origin.line > 0 ? message(Text::LoadedOnLine, {origin.file, qint64(origin.line)})
                               : message(Text::LoadedEarlier, {origin.file});
    say(Code::StaleSource, message(Text::CopiesFrom, {valueOf(from), valueOf(why)}));
}

void RunTeller::clipping(const picture::Canvas &target, int bitmap, const picture::Picture &source,
                         const picture::PaintPlan &plan, const Message &sourceName)
{
    const QRect sourceRect = source.image().rect();
    const QRect targetRect(QPoint(0, 0), target.size());
    const QRect sourceClip = plan.source.intersected(sourceRect);
    // Where the part of the source that exists lands. A 20×10 copy from x -5 to x 3 loses 5
    // columns on the left, so its landing rectangle starts at 3 + 5 = 8 and is 15 wide.
    const QRect landing(plan.target.topLeft() + (sourceClip.topLeft() - plan.source.topLeft()),
                        sourceClip.size());
    // Most copies lie inside both pictures: nothing to say, and nothing made.
    if (sourceRect.contains(plan.source) && targetRect.contains(landing))
        return;
    std::vector<Message> parts =
        outside(plan.source, sourceRect, message(Text::PictureOfSize, {valueOf(sourceName), source.size()}));
    // When nothing of the source is left, nothing lands, and the target's edges are not worth a
    // word.
    if (!sourceClip.isEmpty()) {
        for (Message &part : outside(landing, targetRect,
                                     message(Text::BitmapOfSize, {qint64(bitmap), targetRect.size()})))
            parts.push_back(std::move(part));
    }
    if (parts.empty())
        return;
    say(Code::Clipped, message(plan.painted.isEmpty() ? Text::NothingPaintedClipping : Text::Clipping,
                               {listOf(MessageList::Join::Semicolon, std::move(parts))}));
}

void RunTeller::comment(std::optional<QByteArrayView> swallowed, qsizetype at)
{
    if (swallowed)
        say(Code::CommentSwallowsLine,
            message(Text::CommentSwallowsLine, {qint64(lineAt(at)), decode(*swallowed)}));
    finish([&] { return nested(Text::DoneComment); });
}

int RunTeller::lineAt(qsizetype offset)
{
    // Counting resumes where the last call stopped, so the text is walked once in a run. An offset
    // before that point gets the line already reached, not its own.
    const QByteArrayView text(mReader.text());
    for (; mCounted < offset && mCounted < text.size(); ++mCounted) {
        if (text[mCounted] == '\n') {
            ++mCountedLine;
            mLineStart = mCounted + 1;
        }
    }
    return mCountedLine;
}

QString RunTeller::commandText() const
{
    // The text is kept until begin() or addField() changes the fields, as one command may need it
    // for several reports.
    if (mCommandTextMade)
        return mCommandText;
    QString text;
    for (std::size_t i = 0; i < mFieldCount; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        const QString f = decode(mFields[i].text);
        // The quotes are put back around a field that had them; one that was never closed gets the
        // opening quote alone, as the file has it.
        if (!mFields[i].quoted)
            text += f;
        else
            text += QLatin1Char('"') + f + (mFields[i].unclosed ? QString() : QStringLiteral("\""));
    }
    mCommandText = text;
    mCommandTextMade = true;
    return text;
}

} // namespace converter
