/*
 * Runs the commands of an import file against a skin: R loads a file of the skin into a bitmap, W
 * resizes a bitmap and Z copies a rectangle out of bitmap 2's picture. ImportSkin() reads the file
 * and opens the skin, then run() hands the text to a Run, whose loop takes one command field after
 * another and lets each command read its own further fields. Commands read those fields before
 * they check anything, so a failed one leaves the reader at the next command. Bitmaps, source
 * origin and load counts belong to SkinImporter or its caller and are changed through references.
 */
#include "converter/importer.h"

#include "common/paths.h"
#include "common/skinbitmaps.h"
#include "common/skinsource.h"
#include "converter/codepage.h"
#include "converter/counted.h"
#include "converter/fieldreader.h"
#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace converter {

ImportOutcome importOutcomeOf(const FieldReader::FileText &file)
{
    // An opened file leaves the switch for the default outcome, whose result is Ran. At that point
    // ran() means no more than that the text is there to be run.
    switch (file.result) {
    case FieldReader::OpenResult::Opened:
        break;
    case FieldReader::OpenResult::Unreadable:
        return {ImportResult::ImportFileUnreadable, file.reason};
    case FieldReader::OpenResult::TooLarge:
        return {ImportResult::ImportFileTooLarge, file.reason};
    }
    return {};
}

QString importFailureText(const ImportOutcome &outcome, const QString &importFile)
{
    // The two results that are no failure of the import file give a null string. There is no
    // default branch, so a compiler that warns of unhandled enumerators points here when
    // ImportResult grows.
    switch (outcome.result) {
    case ImportResult::ImportFileUnreadable:
        // The system may give no reason; the colon is added together with the reason or not at
        // all.
        return QStringLiteral("cannot read the import file %1").arg(importFile)
               + (outcome.reason.isEmpty() ? QString() : QStringLiteral(": ") + outcome.reason);
    case ImportResult::ImportFileTooLarge:
        return QStringLiteral("the import file %1 is too large (%2)").arg(importFile, outcome.reason);
    case ImportResult::SkinUnreadable:
    case ImportResult::Ran:
        break;
    }
    return {};
}

std::optional<int> bitmapIndex(double number)
{
    // NaN has to go here: it compares false with both limits below and would reach the cast to
    // int, which is undefined for it.
    if (!std::isfinite(number))
        return std::nullopt;
    // std::round() takes halves away from zero, so 2.5 would become 3. The next step replaces its
    // result for exact halves alone.
    double whole = std::round(number);
    // Halving, rounding and doubling gives the even neighbour: 2.5 becomes 2 × round(1.25) = 2,
    // 1.5 becomes 2 × round(0.75) = 2, and -0.5 becomes 0.
    if (std::fabs(number - std::trunc(number)) == 0.5)
        whole = 2.0 * std::round(number / 2.0);
    // Checked after the rounding, which can leave the range: 32767.5 becomes 32768 and gives no
    // index. Negative results are let through, so callers have to check the index against their
    // own bitmaps.
    if (whole < -32768.0 || whole > 32767.0)
        return std::nullopt;
    return static_cast<int>(whole);
}

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

QString sizeText(QSize size)
{
    return QStringLiteral("%1\u00d7%2").arg(size.width()).arg(size.height());
}

// "268435456 pixels, over the budget of 67108864 pixels (256 MiB) of one bitmap"
QString overBudget(const picture::Canvas &canvas, QSize size)
{
    // The product is taken in 64 bits because two int sides can overflow an int. Multiplication
    // binds tighter than the shift: 67108864 × 4 >> 20 is 256.
    return QStringLiteral("%1 pixels, over the budget of %2 pixels (%3 MiB) of one bitmap")
        .arg(qint64(size.width()) * size.height())
        .arg(canvas.maxPixels())
        .arg(canvas.maxPixels() * 4 >> 20);
}

QString rangeText(const char *what, int first, int last)
{
    // Takes the singular noun and adds the s itself: "row", 14 and 17 give "rows 14 to 17 lie",
    // while 14 and 14 give "row 14 lies". The caller adds the side and the area.
    if (first == last)
        return QStringLiteral("%1 %2 lies").arg(QLatin1String(what)).arg(first);
    return QStringLiteral("%1s %2 to %3 lie").arg(QLatin1String(what)).arg(first).arg(last);
}

// The parts of the rectangle asked for that lie outside the area, in the area's
// own coordinates: "rows 14 to 17 lie below titlebar.bmp (344×14)".
QStringList outside(const QRect &asked, const QRect &area, const QString &what)
{
    // QRect's edges are inclusive, hence the steps of one. Rows 10 to 17 asked of rows 0 to 13
    // give max(10, 14) = 14 to 17 below. The minimum and maximum keep each part within the
    // rectangle asked for when it lies wholly outside. A corner that sticks out is told as rows
    // and as columns.
    QStringList parts;
    if (asked.top() < area.top())
        parts << rangeText("row", asked.top(), std::min(asked.bottom(), area.top() - 1))
                     + QStringLiteral(" above ") + what;
    if (asked.bottom() > area.bottom())
        parts << rangeText("row", std::max(asked.top(), area.bottom() + 1), asked.bottom())
                     + QStringLiteral(" below ") + what;
    if (asked.left() < area.left())
        parts << rangeText("column", asked.left(), std::min(asked.right(), area.left() - 1))
                     + QStringLiteral(" left of ") + what;
    if (asked.right() > area.right())
        parts << rangeText("column", std::max(asked.left(), area.right() + 1), asked.right())
                     + QStringLiteral(" right of ") + what;
    return parts;
}

// "main.bmp and main.BMP both stand for main.bmp: main.bmp is used"; of the
// entries of one file in an archive, "main.bmp and main.BMP both stand for
// main.bmp: main.BMP, the later in the archive, is used".
QString ambiguityText(const QString &asked, const common::NameChoice &choice)
{
    const bool byOrder = choice.by == common::NameChoice::By::ArchiveOrder;
    // Each spelling once: where it comes first by the rule, or last in the archive.
    QStringList names;
    // In archive order a repeated name moves to the end of the list: a, b, a becomes b, a, which
    // puts the entry in use last. Otherwise the first place counts and the result is a, b.
    for (const QString &name : choice.candidates) {
        if (byOrder)
            names.removeOne(name);
        if (!names.contains(name))
            names << name;
    }
    // All entries share one spelling, so the count comes from the candidates; the list of names
    // has shrunk to one.
    if (names.size() == 1)
        return QStringLiteral("%1 is stored %2 times: the last is used")
            .arg(names.front())
            .arg(choice.candidates.size());
    const bool two = names.size() == 2;
    QString used = choice.used;
    if (byOrder)
        used += two ? QStringLiteral(", the later in the archive,") : QStringLiteral(", the last in the archive,");
    return QStringLiteral("%1 %2 stand for %3: %4 is used")
        .arg(listed(names), two ? QStringLiteral("both") : QStringLiteral("all"), asked, used);
}

// "the archive holds 2 skins, in Blue/ and Red/: files are taken from Blue/ alone"
QString severalSkinsText(const QStringList &folders)
{
    // Needs at least one folder, as the first is named as the one in use; open() calls this for
    // two or more.
    QStringList shown;
    for (const QString &folder : folders)
        shown << (folder.isEmpty() ? QStringLiteral("its top folder") : folder);
    return QStringLiteral("the archive holds %1 skins, in %2: files are taken from %3 alone")
        .arg(folders.size())
        .arg(listed(shown), shown.front());
}

// One run of an import file. Everything that only an observer needs is done
// behind `mWatching`, so that a run nobody listens to spends nothing on it.
class Run
{
public:
    // The wishes of the observer are read once, here, and both flags are false without one.
    // Everything else is held by reference, so a Run is meant to live no longer than the call that
    // makes it.
    Run(Bitmaps &bitmaps, const common::SkinSource &skin, const Notify &notify,
        ImportObserver *observer, SkinImporter::SourceOrigin &source, SkinImporter::Loads &loads)
        : mBitmaps(bitmaps)
        , mSkin(skin)
        , mNotify(notify)
        , mObserver(observer)
        , mWatching(observer != nullptr)
        , mTracing(observer != nullptr && observer->wantsDone())
        , mRecording(observer != nullptr && observer->wantsRecords())
        , mSource(source)
        , mLoads(loads)
    {
    }

    void go(const QByteArray &text);

private:
    // Why a command did nothing: its code and what is said of it.
    struct Failure
    {
        // Picks the diagnostic's code; the caller of loadFailed() need not know the cause.
        Code code;
        QString text;
    };
    struct Field
    {
        QByteArrayView text;
        bool quoted = false;
        bool unclosed = false; // its quote never closed
    };
    // A number field has three states: no text when the file ended first, text without a value
    // when it is no number, and both when it can be used.
    struct Number
    {
        std::optional<QByteArrayView> text;
        std::optional<double> value;
    };

    std::optional<QByteArrayView> field();
    Number readNumber();
    // Null for a number that names no bitmap; each command checks for that before it touches the
    // target.
    picture::Canvas *bitmap(double number) const;

    // Reads the text from after its UTF-8 byte-order mark, if it has one, and
    // tells of the mark.
    void open(const QByteArray &text);
    // Runs the command that the field names; a field that names none is told.
    void perform(QByteArrayView command);
    void sayNotACommand(QByteArrayView command);
    // Tells that the field's quote is never closed, at the line it opened on.
    void sayUnclosedQuote(QByteArrayView field);

    void commandR(double number);
    void refuseBitmapNumber(double number);
    // Why an R names no file or no bitmap; nothing when it names both.
    static std::optional<Failure> nothingToLoad(const std::optional<QByteArrayView> &name,
                                                const picture::Canvas *target, double number);
    // Loads the skin's file into the bitmap; why not, when it cannot.
    std::optional<Failure> loadPicture(picture::Canvas &target, const QString &file);
    static Failure pictureRefused(const picture::Canvas &target, const QString &file, QSize size);
    void loadFailed(bool intoSource, const Failure &failure);
    void loaded(const picture::Canvas &target, const QString &file, bool intoSource);
    void tellLoaded(const picture::Canvas &target, const QString &file);
    void commandW(double number);
    // The fields of a Z after its bitmap number, in the order written: the
    // source point, the size, the destination point.
    struct PaintFields
    {
        Number sourceX, sourceY;
        Number width, height;
        Number destinationX, destinationY;
    };

    void commandZ(double number);
    void comment();
    // Whether each number of a Z is one; each that is not is told.
    bool paintNumbersRead(const PaintFields &fields);

    // Observer's side.
    QString decode(QByteArrayView bytes) const;
    int lineAt(qsizetype offset);
    void begin(QByteArrayView commandField);
    void say(Code code, const QString &text);
    // Reports the command as done unless something else was said of it; the
    // text is made only for an observer that wants done records.
    template <typename MakeText>
    void finish(MakeText makeText)
    {
        // mTracing is true only with an observer, so this needs no further check before say() uses
        // it.
        if (!mSaid && mTracing)
            say(Code::Done, makeText());
    }
    QString commandText() const;
    CommandPlace place() const { return {mLine, commandText()}; }
    bool numberProblem(const Number &n, const char *what);
    void sizeProblem(picture::Canvas &target, QSize asked, const Number &n, const char *what);
    QString sourceName() const;
    // What a Z did, for the observer: nothing painted and why, or what was
    // clipped, painted and copied from. `plan` is null for a paint that failed.
    void tellPaint(const picture::Canvas &target, const picture::Picture &source,
                   const picture::PaintPlan *plan);
    void sayStaleSource();
    void sayClipping(const picture::Canvas &target, const picture::Picture &source,
                     const picture::PaintPlan &plan);

    Bitmaps &mBitmaps;
    const common::SkinSource &mSkin;
    const Notify &mNotify;
    ImportObserver *mObserver;
    // Has to be tested before mObserver is used, which is null in a run that nobody observes.
    const bool mWatching;
    const bool mTracing; // done records wanted too
    const bool mRecording; // paint, picture and resize records wanted
    // Outlives the run, as bitmap 2's picture does: a later run may copy from what this one
    // loaded.
    SkinImporter::SourceOrigin &mSource;
    SkinImporter::Loads &mLoads;
    FieldReader mReader;
    bool mUtf8 = false;

    // Where the lines counted so far end.
    qsizetype mCounted = 0;
    int mCountedLine = 1;
    qsizetype mLineStart = 0;
    // The command under way.
    int mLine = 0;
    int mColumn = 0;
    // Room for the command field and the six numbers of a Z.
    std::array<Field, 7> mFields;
    std::size_t mFieldCount = 0;
    mutable QString mCommandText; // made when first asked for
    mutable bool mCommandTextMade = false;
    // Set by whatever is told of the command under way and cleared by begin(); finish() reads it.
    bool mSaid = false;
};

void Run::go(const QByteArray &text)
{
    // Sets up the reader and the encoding, which every step of the loop relies on.
    open(text);
    while (!mReader.atEnd()) {
        const auto command = mReader.readTextField();
        if (!command)
            break;
        // Blank fields, as an empty line gives, are passed over. The field goes on untrimmed, so a
        // space before a letter makes it no command.
        if (!trim(*command).isEmpty()) {
            perform(*command);
        } else if (mWatching && mReader.fieldUnclosed()) {
            // A blank field can still hold a quote that ran to the end of the file. begin() is
            // called for it so that the report shows this field and not those of the command
            // before.
            begin(*command);
            sayUnclosedQuote(*command);
        }
    }
}

void Run::sayUnclosedQuote(QByteArrayView field)
{
    // Line and column are those of the field, which may stand on a later line than its command.
    const qsizetype start = mReader.fieldStart();
    const int line = lineAt(start);
    const int column = int(start - mLineStart) + 1;
    // The line end that ends the file's last line begins no line of its own.
    const qsizetype swallowed = field.count('\n') - (field.endsWith('\n') ? 1 : 0);
    QString what;
    if (swallowed == 1)
        what = QStringLiteral(", swallowing line %1").arg(line + 1);
    else if (swallowed > 1)
        what = QStringLiteral(", swallowing lines %1 to %2 (%3 lines)")
                   .arg(line + 1)
                   .arg(line + swallowed)
                   .arg(swallowed);
    mObserver->diagnose({line, column, commandText(), Code::UnclosedQuote,
                         QStringLiteral("the double quote is never closed, so its field runs to "
                                        "the end of the file%1")
                             .arg(what)});
    // This goes to the observer directly and not through say(), so the mark that holds back Done
    // is set by hand.
    mSaid = true;
}

void Run::open(const QByteArray &text)
{
    // Set whether or not the run is watched, because the names of the files to load are decoded by
    // it.
    mUtf8 = text.startsWith(kUtf8Bom);
    // The mark is cut off so that it does not become part of the first command. Offsets, and with
    // them columns, count from behind it.
    mReader = FieldReader(mUtf8 ? text.sliced(kUtf8Bom.size()) : text);
    if (!mWatching)
        return;
    // Asked only for an observer. Both reports here come before any command, so they carry fixed
    // places: 0,0 for the archive and 1,1 for the mark.
    if (const QStringList skins = mSkin.skinFolders(); skins.size() > 1)
        mObserver->diagnose({0, 0, QString(), Code::SeveralSkins, severalSkinsText(skins)});
    if (mUtf8)
        mObserver->diagnose({1, 1, QString(), Code::Utf8Bom,
                             QStringLiteral("the file begins with a UTF-8 byte-order mark: it "
                                            "was skipped, and names are read as UTF-8")});
}

void Run::perform(QByteArrayView command)
{
    if (mWatching) {
        // Must come before the command reads its fields, because the reader knows the place and
        // quoting of the last field alone.
        begin(command);
        if (mReader.fieldUnclosed())
            sayUnclosedQuote(command);
    }
    // go() passes on no blank field, so there is a first byte to take and the rest can be cut from
    // it.
    const char letter = command.front();
    const double number = leadingNumber(command.sliced(1));
    switch (letter) {
    case 'R':
        commandR(number);
        break;
    case 'W':
        commandW(number);
        break;
    case 'Z':
        commandZ(number);
        break;
    case ';':
        comment();
        break;
    // An unknown command uses up its own field and nothing more; the next field is then tried as a
    // command in its turn. After X0,R1 the R1 would run.
    default:
        if (mWatching)
            sayNotACommand(command);
        break;
    }
}

void Run::sayNotACommand(QByteArrayView command)
{
    const char letter = command.front();
    QString why;
    // Case matters to perform(), so these three get a hint. They are tested before the number,
    // which suits any other field.
    if (letter == 'r' || letter == 'w' || letter == 'z')
        why = QStringLiteral(": command letters are capitals (%1)")
                  .arg(QChar::fromLatin1(letter).toUpper());
    else if (numberField(command))
        why = QStringLiteral(": a value left over after the command before it");
    say(Code::NotACommand, QStringLiteral("\"%1\" is not a command%2").arg(decode(command), why));
}

std::optional<QByteArrayView> Run::field()
{
    const auto f = mReader.readTextField();
    // Kept for the command's text alone, so a run that nobody watches skips it. Fields beyond the
    // array's size are still returned to the command.
    if (mWatching && f && mFieldCount < mFields.size()) {
        mFields[mFieldCount++] = {*f, mReader.fieldQuoted(), mReader.fieldUnclosed()};
        mCommandTextMade = false;
    }
    // Comes after the field is stored, so that the command's text in the report includes it.
    if (mWatching && f && mReader.fieldUnclosed())
        sayUnclosedQuote(*f);
    return f;
}

Run::Number Run::readNumber()
{
    Number n;
    n.text = field();
    // numberField() judges the whole field, and text that is no number leaves the value empty. The
    // text is kept for the message.
    if (n.text)
        n.value = numberField(*n.text);
    return n;
}

picture::Canvas *Run::bitmap(double number) const
{
    const auto index = bitmapIndex(number);
    // Negative indexes pass bitmapIndex() and are stopped here. Rounding applies: W2.5 works on
    // bitmap 2, whereas R2.5 is refused by commandR() before it gets this far.
    if (!index || *index < 0 || *index >= int(mBitmaps.size()))
        return nullptr;
    return &mBitmaps[std::size_t(*index)];
}

void Run::commandR(double number)
{
    // Read ahead of every check. Were it left unread, the file name of a refused R would be run as
    // the next command.
    const auto name = field();
    // The number is checked as written, before it is rounded.
    if (number > 2)
        return refuseBitmapNumber(number);
    picture::Canvas *target = bitmap(number);
    // False for a null target, so an R of a bitmap that does not exist leaves the origin of bitmap
    // 2's picture as it was.
    const bool intoSource = target == &mBitmaps[2];
    // Has to pass before the name and the target are dereferenced below.
    if (auto failure = nothingToLoad(name, target, number))
        return loadFailed(intoSource, *failure);
    const QString file = decode(*name);
    if (auto failure = loadPicture(*target, file))
        return loadFailed(intoSource, *failure);
    loaded(*target, file, intoSource);
}

void Run::refuseBitmapNumber(double number)
{
    // The callback is told even when nobody observes the run. It may be unset, and calling an
    // empty std::function throws.
    if (mNotify)
        mNotify(kInvalidBitmapNumber);
    if (mWatching) {
        say(Code::InvalidBitmapNumber,
            QStringLiteral("bitmap number %1 is above 2: the message box \"%2\" was shown")
                .arg(number)
                .arg(kInvalidBitmapNumber));
    }
}

std::optional<Run::Failure> Run::nothingToLoad(const std::optional<QByteArrayView> &name,
                                               const picture::Canvas *target, double number)
{
    // A missing name is told ahead of a missing bitmap when both apply, since one failure is all
    // that is returned.
    if (!name)
        return Failure{Code::PastEndOfFile,
                       QStringLiteral("the file name is missing: the import file ends first")};
    if (!target)
        return Failure{Code::NoBitmap, QStringLiteral("bitmap %1 does not exist (there are 0, 1 "
                                                      "and 2)")
                                           .arg(number)};
    return std::nullopt;
}

// Adds the name unless the list holds it already, in any case.
void addOnce(QStringList &names, const QString &name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names << name;
}

std::optional<Run::Failure> Run::loadPicture(picture::Canvas &target, const QString &file)
{
    // Counted before any check, so a file that is refused, missing or broken still counts as
    // named. holdsNoSkin() draws on this list.
    ++mLoads.named;
    addOnce(mLoads.files, file);
    // Nothing is read from beyond the skin, be it a folder, an archive or a
    // fallback: the pixels end up in a skin the user may hand on. Links inside
    // the skin are followed, as the lookup rule has it.
    if (common::leadsOutside(file))
        return Failure{Code::OutsideSkin,
                       QStringLiteral("%1 leads out of the skin's folder: nothing is loaded from "
                                      "outside it")
                           .arg(file)};
    const auto bytes = mSkin.read(file);
    if (mWatching) {
        // Told whether or not the read worked. It also takes the place of the Done report if the
        // load succeeds.
        if (const auto choice = mSkin.ambiguity(file))
            say(Code::AmbiguousFile, ambiguityText(file, *choice));
    }
    // Kept apart from a missing file: this one goes into the unreadable list, not into the gaps,
    // and makes the outcome count as not converted.
    if (bytes.unreadable()) {
        // The file is there: what the run builds without it is not the skin.
        Failure failure{Code::FileUnreadable,
                        QStringLiteral("%1 cannot be read: %2").arg(file, bytes.error())};
        mLoads.unreadable << failure.text;
        // Once one file has failed for a shortage, the flag stays set for the rest of the run.
        mLoads.shortage = mLoads.shortage || bytes.failure().shortage;
        return failure;
    }
    // Here the skin has no such file to give, which makes it a gap. Something of that name that is
    // not a file keeps the same code but says why.
    if (!bytes) {
        addOnce(mLoads.gaps, file);
        if (bytes.failure().kind == common::ReadFailure::Kind::NotAFile)
            return Failure{Code::FileMissing,
                           QStringLiteral("%1 cannot be read: %2").arg(file, bytes.error())};
        return Failure{Code::FileMissing, QStringLiteral("%1 is not in the skin").arg(file)};
    }
    const auto decoded = picture::decodePicture(*bytes);
    if (!decoded.picture) {
        // The file is there but gives no picture, so it counts as a gap just as a missing one
        // does.
        addOnce(mLoads.gaps, file);
        return Failure{Code::NotAPicture,
                       QStringLiteral("%1 is not a readable picture: %2").arg(file, decoded.reason)};
    }
    // A picture refused for its size is a failure but not a gap: it was found and decoded. It does
    // not count as loaded either.
    if (!target.setPicture(*decoded.picture))
        return pictureRefused(target, file, decoded.picture->size());
    return std::nullopt;
}

Run::Failure Run::pictureRefused(const picture::Canvas &target, const QString &file, QSize size)
{
    // setPicture() says no more than that it refused, so the canvas is asked about the size to
    // choose between the two codes.
    if (target.sizeProblem(size) == picture::SizeProblem::OverBudget)
        return {Code::TooManyPixels,
                QStringLiteral("%1 is %2, %3").arg(file, sizeText(size), overBudget(target, size))};
    return {Code::SizeOutOfRange, QStringLiteral("%1 is %2: a side outside 1 to %3")
                                      .arg(file, sizeText(size))
                                      .arg(picture::kMaxCanvasSide)};
}

void Run::loadFailed(bool intoSource, const Failure &failure)
{
    // Without an observer mLine stays 0, which would read as no failure, so -1 stands for a
    // failure on a line not known. The picture loaded before keeps its file name in mSource.
    if (intoSource)
        mSource.failedLine = mWatching ? mLine : -1;
    if (mWatching)
        say(failure.code, failure.text);
}

void Run::loaded(const picture::Canvas &target, const QString &file, bool intoSource)
{
    ++mLoads.loaded;
    // Only bitmap 2 is copied from, so loads into the others leave the origin alone. Clearing
    // failedLine ends the stale state that an earlier failure left.
    if (intoSource) {
        mSource.file = file;
        mSource.line = mLine;
        mSource.failedLine = 0;
    }
    if (mWatching)
        tellLoaded(target, file);
}

void Run::tellLoaded(const picture::Canvas &target, const QString &file)
{
    // The index is the distance from the first bitmap, so the target has to be an element of
    // mBitmaps and not a copy.
    const int index = int(&target - mBitmaps.data());
    if (mRecording)
        mObserver->pictureAssigned({index, target.size(), file, place()});
    const common::FileOrigin origin = mSkin.originOf(file);
    // A picture from a fallback or a substitute is told as such, and finish() then stays silent.
    if (origin.kind != common::FileOrigin::Kind::Skin)
        say(origin.kind == common::FileOrigin::Kind::Fallback ? Code::FallbackUsed
                                                              : Code::SubstituteUsed,
            origin.text);
    finish([&] { return QStringLiteral("%1 (%2) loaded into bitmap %3")
               .arg(file, sizeText(target.size()))
               .arg(index); });
}

void Run::commandW(double number)
{
    // Both numbers are read before the bitmap is checked, so that a W of a missing bitmap does not
    // leave them behind as commands.
    const Number width = readNumber();
    const Number height = readNumber();
    picture::Canvas *target = bitmap(number);
    if (!target) {
        if (mWatching)
            say(Code::NoBitmap,
                QStringLiteral("bitmap %1 does not exist (there are 0, 1 and 2)").arg(number));
        return;
    }
    const int index = int(target - mBitmaps.data());
    // Each side is applied alone, so a bad width does not stop the height. The second step starts
    // from what the first left: a 10×10 bitmap given 20 and 30 becomes 20×10, then 20×30, with one
    // record for each change.
    auto step = [&](const Number &n, const char *what, bool isWidth) {
        if (!n.value) {
            if (mWatching)
                numberProblem(n, what);
            return;
        }
        const QSize before = target->size();
        const bool done = isWidth ? target->setWidth(*n.value) : target->setHeight(*n.value);
        if (!mWatching)
            return;
        if (!done) {
            // A number that has no pixel value is taken as 0, which is outside the allowed sides
            // of 1 to kMaxCanvasSide.
            const auto pixels = picture::toPixels(*n.value);
            const QSize asked = isWidth ? QSize(pixels.value_or(0), before.height())
                                        : QSize(before.width(), pixels.value_or(0));
            // The size asked for pairs the new side with the other side as it stood at that
            // moment, which is the size that was refused.
            sizeProblem(*target, asked, n, what);
        } else if (target->size() != before && mRecording) {
            mObserver->resized({index, target->size(), place()});
        }
    };
    step(width, "width", true);
    step(height, "height", false);
    if (mWatching)
        finish([&] { return QStringLiteral("bitmap %1 is %2").arg(index).arg(sizeText(target->size())); });
}

void Run::commandZ(double number)
{
    // Braces read the fields in the order written.
    const PaintFields fields{readNumber(), readNumber(), readNumber(),
                             readNumber(), readNumber(), readNumber()};
    picture::Canvas *target = bitmap(number);
    // Checked even when there is no bitmap, so that one run tells both the bad numbers and the
    // missing bitmap.
    const bool numbers = paintNumbersRead(fields);
    if (!target && mWatching)
        say(Code::NoBitmap,
            QStringLiteral("bitmap %1 does not exist (there are 0, 1 and 2)").arg(number));
    // Either failure has been told already.
    if (!target || !numbers)
        return;
    // Always from the picture last loaded into the source bitmap, whatever has
    // been painted on it since.
    const picture::Picture source = mBitmaps[2].picture();
    // Filled for the observer alone; an unwatched paint passes null and needs no plan.
    picture::PaintPlan plan;
    // The file gives source, size, destination, while paint() takes destination, size, source.
    // Z0,10,20,30,40,5,6 copies 30×40 pixels from 10,20 of the source to 5,6 of bitmap 0. Swapping
    // the pairs would still compile, as all six are doubles.
    const bool painted = target->paint(source, *fields.destinationX.value,
                                       *fields.destinationY.value, *fields.width.value,
                                       *fields.height.value, *fields.sourceX.value,
                                       *fields.sourceY.value, mWatching ? &plan : nullptr);
    if (mWatching)
        tellPaint(*target, source, painted ? &plan : nullptr);
}

bool Run::paintNumbersRead(const PaintFields &fields)
{
    // Listed in the order of the file, so that the reports come in that order too.
    const std::pair<const Number *, const char *> named[] = {
        {&fields.sourceX, "source x"},           {&fields.sourceY, "source y"},
        {&fields.width, "width"},                {&fields.height, "height"},
        {&fields.destinationX, "destination x"}, {&fields.destinationY, "destination y"},
    };
    bool read = true;
    for (const auto &[n, what] : named) {
        if (n->value)
            continue;
        // The loop goes on after a bad number to tell each one. A file that ends after four of the
        // six gives two reports.
        read = false;
        if (mWatching)
            numberProblem(*n, what);
    }
    return read;
}

void Run::tellPaint(const picture::Canvas &target, const picture::Picture &source,
                    const picture::PaintPlan *plan)
{
    // The paint failed and there is nothing to describe. An absent picture is looked for first;
    // otherwise the numbers are to blame.
    if (!plan) {
        if (source.isNull())
            say(Code::NoSource,
                QStringLiteral("nothing painted: no picture has been loaded into bitmap 2"));
        else
            say(Code::SizeOutOfRange,
                QStringLiteral("nothing painted: a number is beyond any bitmap's reach"));
        return;
    }
    // Any value but 0 means that an R of bitmap 2 failed after its picture was loaded, so the copy
    // takes older pixels. It is told even if the rectangle turns out to be empty.
    if (mSource.failedLine != 0)
        sayStaleSource();
    // Returns before the clipping check, which has nothing to say of a rectangle without area.
    if (plan->source.isEmpty()) {
        say(Code::Clipped, QStringLiteral("nothing painted: the rectangle is empty (%1)")
                               .arg(sizeText(plan->source.size())));
        return;
    }
    const int index = int(&target - mBitmaps.data());
    sayClipping(target, source, *plan);
    // A copy clipped in part is recorded with the rectangle really painted; one clipped away
    // entirely leaves no record.
    if (!plan->painted.isEmpty() && mRecording)
        mObserver->painted({index, plan->painted, plan->from, sourceName(), place()});
    finish([&] { return QStringLiteral("%1 painted at %2,%3 of bitmap %4 from %5,%6 of %7")
               .arg(sizeText(plan->painted.size()))
               .arg(plan->painted.x())
               .arg(plan->painted.y())
               .arg(index)
               .arg(plan->from.x())
               .arg(plan->from.y())
               .arg(sourceName()); });
}

void Run::sayStaleSource()
{
    // Positive for a line of this run, -1 for a failure in an earlier run. In the latter case no
    // line is named, as it would point into another run's text.
    const QString why = mSource.failedLine > 0
                            ? QStringLiteral("the R of bitmap 2 on line %1 failed")
                                  .arg(mSource.failedLine)
                            : QStringLiteral("an R of bitmap 2 failed");
    QString from;
    if (mSource.file.isEmpty())
        from = QStringLiteral("the picture bitmap 2 held before");
    else if (mSource.line > 0)
        from = QStringLiteral("%1, loaded on line %2").arg(mSource.file).arg(mSource.line);
    else
        from = QStringLiteral("%1, loaded by an earlier run").arg(mSource.file);
    say(Code::StaleSource, QStringLiteral("copies from %1: %2").arg(from, why));
}

void Run::sayClipping(const picture::Canvas &target, const picture::Picture &source,
                      const picture::PaintPlan &plan)
{
    const int index = int(&target - mBitmaps.data());
    const QRect sourceRect = source.image().rect();
    const QRect targetRect(QPoint(0, 0), target.size());
    const QRect sourceClip = plan.source.intersected(sourceRect);
    // The landing place moves by what was cut off the source's left and top. A 20×10 copy from x
    // -5 to x 3 keeps 15 columns and lands at 3 + 5 = 8.
    const QRect landing(plan.target.topLeft() + (sourceClip.topLeft() - plan.source.topLeft()),
                        sourceClip.size());
    // Most copies lie inside both pictures: nothing to say, and no text made.
    if (sourceRect.contains(plan.source) && targetRect.contains(landing))
        return;
    const QString what = QStringLiteral("%1 (%2)").arg(sourceName(), sizeText(source.size()));
    QStringList parts = outside(plan.source, sourceRect, what);
    // With no source pixels left nothing reaches the target, so the source's edges alone are told.
    if (!sourceClip.isEmpty())
        parts << outside(landing, targetRect,
                         QStringLiteral("bitmap %1 (%2)").arg(index).arg(sizeText(targetRect.size())));
    if (!parts.isEmpty())
        say(Code::Clipped, (plan.painted.isEmpty() ? QStringLiteral("nothing painted: ")
                                                   : QString())
                               + parts.join(QStringLiteral("; ")));
}

void Run::comment()
{
    // Field end and position are taken before readLine() moves the reader on.
    const bool wholeNextLine = mReader.fieldEndedLine();
    const qsizetype at = mReader.position();
    // Read whether or not anyone watches, because it decides what runs next. After ";a,b" it takes
    // the rest of that line. After ";a" the line is already over, so it takes the whole next line,
    // and an R standing there never runs.
    const auto line = mReader.readLine();
    if (!mWatching)
        return;
    // A blank line or another comment is no loss, so nothing is said of it. Otherwise the line is
    // named, and that report replaces Done.
    if (wholeNextLine && line && !trim(*line).isEmpty() && !trim(*line).startsWith(';'))
        say(Code::CommentSwallowsLine,
            QStringLiteral("the comment has no comma, so line %1 is thrown away with it: %2")
                .arg(lineAt(at))
                .arg(decode(*line)));
    finish([&] { return QStringLiteral("a comment"); });
}

QString Run::decode(QByteArrayView bytes) const
{
    // The encoding is fixed for the run by open(). It applies to file names as much as to the text
    // shown in reports.
    return mUtf8 ? fromUtf8Field(bytes) : fromWindows1252(bytes);
}

int Run::lineAt(qsizetype offset)
{
    // Goes on from where the last call stopped, so the whole text is counted once at most. Offsets
    // must not go back: an earlier one would get the line already reached.
    const QByteArrayView text(mReader.text());
    for (; mCounted < offset && mCounted < text.size(); ++mCounted) {
        if (text[mCounted] == '\n') {
            ++mCountedLine;
            // Left at the start of the line just found, which callers use for the column right
            // after the call.
            mLineStart = mCounted + 1;
        }
    }
    return mCountedLine;
}

void Run::begin(QByteArrayView commandField)
{
    // lineAt() has to come before the column, which uses the line start it sets. A field at offset
    // 12 on a line starting at 10 is in column 3.
    const qsizetype start = mReader.fieldStart();
    mLine = lineAt(start);
    mColumn = int(start - mLineStart) + 1;
    mFields[0] = {commandField, mReader.fieldQuoted(), mReader.fieldUnclosed()};
    mFieldCount = 1;
    mCommandTextMade = false;
    mSaid = false;
}

void Run::say(Code code, const QString &text)
{
    // Uses the observer without a check; callers test mWatching or mTracing first.
    mObserver->diagnose({mLine, mColumn, commandText(), code, text});
    mSaid = true;
}

QString Run::commandText() const
{
    // One command can be reported and recorded several times, so its text is built once. begin()
    // and field() drop it when the fields change.
    if (mCommandTextMade)
        return mCommandText;
    QString text;
    for (std::size_t i = 0; i < mFieldCount; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        const QString f = decode(mFields[i].text);
        // Quotes are written back around fields that had them, so the text looks as it does in the
        // file. A quote that was never closed is shown with its opening mark alone.
        if (!mFields[i].quoted)
            text += f;
        else
            text += QLatin1Char('"') + f + (mFields[i].unclosed ? QString() : QStringLiteral("\""));
    }
    mCommandText = text;
    mCommandTextMade = true;
    return text;
}

bool Run::numberProblem(const Number &n, const char *what)
{
    // A missing text is handled first, because the case below decodes it. The result tells whether
    // anything was said.
    if (!n.text) {
        say(Code::PastEndOfFile,
            QStringLiteral("the %1 is missing: the import file ends first").arg(QLatin1String(what)));
        return true;
    }
    if (!n.value) {
        say(Code::NotANumber, QStringLiteral("the %1 \"%2\" is not a number")
                                  .arg(QLatin1String(what), decode(*n.text)));
        return true;
    }
    return false;
}

void Run::sizeProblem(picture::Canvas &target, QSize asked, const Number &n, const char *what)
{
    const int index = int(&target - mBitmaps.data());
    // The text must be present: commandW() comes here only with a value, and a value is read from
    // a text.
    const QString written = decode(trim(*n.text));
    const picture::SizeProblem problem = target.sizeProblem(asked);
    if (problem == picture::SizeProblem::OverBudget) {
        say(Code::TooManyPixels, QStringLiteral("the %1 %2 would make bitmap %3 %4, %5")
                                     .arg(QLatin1String(what), written)
                                     .arg(index)
                                     .arg(sizeText(asked), overBudget(target, asked)));
        return;
    }
    // The canvas finds nothing wrong with the size and yet did not take it, so memory is named as
    // the cause.
    if (problem == picture::SizeProblem::None) {
        say(Code::TooManyPixels, QStringLiteral("no memory for bitmap %1 at %2")
                                     .arg(index)
                                     .arg(sizeText(asked)));
        return;
    }
    say(Code::SizeOutOfRange, QStringLiteral("the %1 %2 is outside 1 to %3")
                                  .arg(QLatin1String(what), written)
                                  .arg(picture::kMaxCanvasSide));
}

QString Run::sourceName() const
{
    // A general name stands in when no run of this importer has loaded the picture.
    return mSource.file.isEmpty() ? QStringLiteral("bitmap 2's picture") : mSource.file;
}

} // namespace

// Keeps a reference: the caller owns the bitmaps and has to keep them alive as long as the
// importer.
SkinImporter::SkinImporter(Bitmaps &bitmaps)
    : mBitmaps(bitmaps)
{
}

ImportOutcome SkinImporter::ImportSkin(const QString &path)
{
    // The import file comes first, so when both it and the skin are unreadable, the import file is
    // reported and the skin is never opened.
    const FieldReader::FileText file = FieldReader::readFile(mImportFile);
    if (ImportOutcome opened = importOutcomeOf(file); !opened.ran())
        return opened;
    // Has to live until the end of the function: the run reads from its source, and holdsNoSkin()
    // looks at its own files.
    const RunSkin skin = openSkinForRun(path, mGapFilling);
    if (!skin.source)
        return {ImportResult::SkinUnreadable, skin.error};
    run(file.text, *skin.source);
    ImportOutcome outcome;
    // Judged on the skin's own files and not on the source of the run, whose gaps may have been
    // filled from elsewhere.
    outcome.noSkin = holdsNoSkin(mLoads, *skin.own, mGapFilling);
    outcome.unreadable = unreadableText(mLoads.unreadable);
    return outcome;
}

void SkinImporter::run(const QByteArray &text, const common::SkinSource &skin)
{
    // Lines of an earlier run name nothing in this one.
    mSource.line = 0;
    if (mSource.failedLine != 0)
        mSource.failedLine = -1;
    // The counts describe one run and start afresh; mSource is carried over instead.
    mLoads = {};
    Run(mBitmaps, skin, mNotify, mObserver, mSource, mLoads).go(text);
}

bool holdsNoSkin(const SkinImporter::Loads &loads, const common::SkinSource &own,
                 const GapFilling &filling)
{
    // An import file that names nothing gives no ground to judge by. Without gap filling, one
    // loaded file proves the skin holds something; with it, the file may have come from a
    // fallback, so the checks below decide.
    if (loads.files.isEmpty() || (loads.loaded > 0 && !filling.any()))
        return false;
    // A Winamp skin holds one of its bitmaps at least, whatever the import file
    // looks for.
    if (std::any_of(common::kSkinBitmapNames.begin(), common::kSkinBitmapNames.end(),
                    [&own](const char *name) { return own.contains(QLatin1String(name)); }))
        return false;
    const auto held = [&](const QString &file) {
        if (own.contains(file))
            return true;
        const std::vector<QString> standIns =
            filling.substitutes ? standInsOf(file) : std::vector<QString>();
        return std::any_of(standIns.begin(), standIns.end(),
                           [&](const QString &standIn) { return own.contains(standIn); });
    };
    // One named file held by the skin is enough to make it a skin, even if that file failed to
    // load.
    return std::none_of(loads.files.begin(), loads.files.end(), held);
}

QString unreadableText(const QStringList &unreadable)
{
    if (unreadable.isEmpty())
        return {};
    QString text = unreadable.front();
    // The first error is given in full and the rest as a number: three entries give the first one
    // followed by "(and 2 more errors)".
    if (const qsizetype more = unreadable.size() - 1; more > 0)
        text += QStringLiteral(" (and %1)").arg(counted(more, QLatin1StringView("more error")));
    return text;
}

QString noSkinText(qsizetype named, const QString &importFile, const QString &skin)
{
    // The import file is shown by its last path component, while the skin is shown as the caller
    // gave it.
    const QString imp = common::lastComponent(importFile);
    // One file gets its own sentence, as "none of the 1 files" would read badly.
    if (named == 1)
        return QStringLiteral("the one file %1 names is not in %2").arg(imp, skin);
    return QStringLiteral("none of the %1 files %2 names is in %3").arg(named).arg(imp, skin);
}

} // namespace converter
