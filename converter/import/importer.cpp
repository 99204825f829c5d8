#include "converter/import/importer.h"

#include "common/paths.h"
#include "common/skinbitmaps.h"
#include "common/skinsource.h"
#include "converter/import/codepage.h"
#include "converter/import/runteller.h"
#include "converter/import/fieldreader.h"
#include "picture/picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace converter {

ImportOutcome importOutcomeOf(const FieldReader::FileText &file)
{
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

Message importFailureMessage(const ImportOutcome &outcome, const QString &importFile)
{
    switch (outcome.result) {
    case ImportResult::ImportFileUnreadable:
        if (outcome.reason.isEmpty())
            return message(Text::ImportFileUnreadable, {importFile});
        return message(Text::ImportFileUnreadableBecause, {importFile, outcome.reason});
    case ImportResult::ImportFileTooLarge:
        return message(Text::ImportFileTooLarge, {importFile, outcome.reason});
    case ImportResult::SkinUnreadable:
    case ImportResult::Ran:
        break;
    }
    return {};
}

std::optional<int> bitmapIndex(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    double whole = std::round(number);
    if (std::fabs(number - std::trunc(number)) == 0.5)
        whole = 2.0 * std::round(number / 2.0);
    if (whole < -32768.0 || whole > 32767.0)
        return std::nullopt;
    return static_cast<int>(whole);
}

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// "FILE cannot be read: REASON", with where the file lies when it stood in for
// the one named.
Message cannotBeRead(const QString &file, const common::ReadFailure &failure)
{
    return message(Text::CannotBeRead, {file, valueOf(readFailureReason(failure))});
}

// Adds the name unless the list holds it already, in any case.
void addOnce(QStringList &names, const QString &name)
{
    if (!names.contains(name, Qt::CaseInsensitive))
        names << name;
}

// One run of an import file: what each command does. What a command did is told
// to the run's teller, which exists only when someone observes the run, so that
// a run nobody listens to spends nothing on it.
class Run
{
public:
    Run(Bitmaps &bitmaps, const common::SkinSource &skin, const Notify &notify,
        ImportObserver *observer, SkinImporter::SourceOrigin &source, SkinImporter::Loads &loads)
        : mBitmaps(bitmaps)
        , mSkin(skin)
        , mNotify(notify)
        , mObserver(observer)
        , mSource(source)
        , mLoads(loads)
    {
    }

    void go(const QByteArray &text);

private:
    // Why a command did nothing: its code and what is said of it.
    struct Failure
    {
        Code code;
        Message message;
    };
    // The fields of a Z after its bitmap number, in the order written: the
    // source point, the size, the destination point.
    struct PaintFields
    {
        NumberField sourceX, sourceY;
        NumberField width, height;
        NumberField destinationX, destinationY;
    };

    std::optional<QByteArrayView> field();
    NumberField readNumber();
    picture::Canvas *bitmap(double number) const;
    int indexOf(const picture::Canvas &target) const { return int(&target - mBitmaps.data()); }

    // Reads the text from after its UTF-8 byte-order mark, if it has one, and
    // tells of the mark.
    void open(const QByteArray &text);
    // Runs the command that the field names; a field that names none is told.
    void perform(QByteArrayView command);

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
    void commandW(double number);
    void resize(picture::Canvas &target, const NumberField &n, Text what, bool isWidth);
    void commandZ(double number);
    // Whether each number of a Z is one; each that is not is told.
    bool paintNumbersRead(const PaintFields &fields);
    void comment();
    QString decode(QByteArrayView bytes) const;

    Bitmaps &mBitmaps;
    const common::SkinSource &mSkin;
    const Notify &mNotify;
    ImportObserver *mObserver;
    SkinImporter::SourceOrigin &mSource;
    SkinImporter::Loads &mLoads;
    FieldReader mReader;
    bool mUtf8 = false;
    std::optional<RunTeller> mTeller; // only while someone observes the run
};

void Run::go(const QByteArray &text)
{
    open(text);
    while (!mReader.atEnd()) {
        const auto command = mReader.readTextField();
        if (!command)
            break;
        if (!trim(*command).isEmpty()) {
            perform(*command);
        } else if (mTeller && mReader.fieldUnclosed()) {
            mTeller->begin(*command);
            mTeller->unclosedQuote(*command);
        }
    }
}

void Run::open(const QByteArray &text)
{
    mUtf8 = text.startsWith(kUtf8Bom);
    mReader = FieldReader(mUtf8 ? text.sliced(kUtf8Bom.size()) : text);
    if (!mObserver)
        return;
    mTeller.emplace(*mObserver, mReader, mUtf8);
    if (const QStringList skins = mSkin.skinFolders(); skins.size() > 1)
        mTeller->severalSkins(skins);
    if (mUtf8)
        mTeller->utf8Bom();
}

void Run::perform(QByteArrayView command)
{
    if (mTeller) {
        mTeller->begin(command);
        if (mReader.fieldUnclosed())
            mTeller->unclosedQuote(command);
    }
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
    default:
        if (mTeller)
            mTeller->notACommand(command);
        break;
    }
}

std::optional<QByteArrayView> Run::field()
{
    const auto f = mReader.readTextField();
    if (mTeller && f)
        mTeller->addField(*f);
    return f;
}

NumberField Run::readNumber()
{
    NumberField n;
    n.text = field();
    if (n.text)
        n.value = numberField(*n.text);
    return n;
}

picture::Canvas *Run::bitmap(double number) const
{
    const auto index = bitmapIndex(number);
    if (!index || *index < 0 || *index >= int(mBitmaps.size()))
        return nullptr;
    return &mBitmaps[std::size_t(*index)];
}

void Run::commandR(double number)
{
    const auto name = field();
    // The number is checked as written, before it is rounded.
    if (number > 2)
        return refuseBitmapNumber(number);
    picture::Canvas *target = bitmap(number);
    const bool intoSource = target == &mBitmaps[2];
    if (auto failure = nothingToLoad(name, target, number))
        return loadFailed(intoSource, *failure);
    const QString file = decode(*name);
    if (auto failure = loadPicture(*target, file))
        return loadFailed(intoSource, *failure);
    loaded(*target, file, intoSource);
}

void Run::refuseBitmapNumber(double number)
{
    if (mNotify)
        mNotify(kInvalidBitmapNumber);
    if (mTeller)
        mTeller->bitmapNumberAbove2(number);
}

std::optional<Run::Failure> Run::nothingToLoad(const std::optional<QByteArrayView> &name,
                                               const picture::Canvas *target, double number)
{
    if (!name)
        return Failure{Code::PastEndOfFile,
                       message(Text::FieldMissing,
                               {listOf(MessageList::Join::And, {message(Text::FieldFileName)})})};
    if (!target)
        return Failure{Code::NoBitmap, message(Text::NoSuchBitmap, {number})};
    return std::nullopt;
}

std::optional<Run::Failure> Run::loadPicture(picture::Canvas &target, const QString &file)
{
    ++mLoads.named;
    addOnce(mLoads.files, file);
    // Nothing is read from beyond the skin, be it a folder, an archive or a
    // fallback: the pixels end up in a skin the user may hand on. Links inside
    // the skin are followed, as the lookup rule has it.
    if (common::leadsOutside(file))
        return Failure{Code::OutsideSkin, message(Text::LeadsOutside, {file})};
    const auto bytes = mSkin.read(file);
    if (mTeller) {
        if (const auto choice = mSkin.ambiguity(file))
            mTeller->ambiguous(file, *choice);
    }
    if (bytes.unreadable()) {
        // The file is there: what the run builds without it is not the skin.
        Failure failure{Code::FileUnreadable, cannotBeRead(file, bytes.failure())};
        mLoads.unreadable.push_back(failure.message);
        mLoads.shortage = mLoads.shortage || bytes.failure().shortage;
        return failure;
    }
    if (!bytes) {
        addOnce(mLoads.gaps, file);
        if (bytes.failure().kind == common::ReadFailure::Kind::NotAFile)
            return Failure{Code::FileMissing, cannotBeRead(file, bytes.failure())};
        return Failure{Code::FileMissing, message(Text::NotInSkin, {file})};
    }
    const auto decoded = picture::decodePicture(*bytes);
    if (!decoded.picture) {
        addOnce(mLoads.gaps, file);
        return Failure{Code::NotAPicture, message(Text::NotAPicture, {file, decoded.reason})};
    }
    if (!target.setPicture(*decoded.picture))
        return pictureRefused(target, file, decoded.picture->size());
    return std::nullopt;
}

Run::Failure Run::pictureRefused(const picture::Canvas &target, const QString &file, QSize size)
{
    if (target.sizeProblem(size) == picture::SizeProblem::OverBudget)
        return {Code::TooManyPixels,
                message(Text::PictureOverBudget,
                        {file, size, qint64(size.width()) * size.height(), qint64(target.maxPixels()),
                         qint64(target.maxPixels() * 4 >> 20)})};
    return {Code::SizeOutOfRange,
            message(Text::PictureSideOutside, {file, size, qint64(picture::kMaxCanvasSide)})};
}

void Run::loadFailed(bool intoSource, const Failure &failure)
{
    if (intoSource)
        mSource.failedLine = mTeller ? mTeller->line() : -1;
    if (mTeller)
        mTeller->say(failure.code, failure.message);
}

void Run::loaded(const picture::Canvas &target, const QString &file, bool intoSource)
{
    ++mLoads.loaded;
    if (intoSource) {
        mSource.file = file;
        mSource.line = mTeller ? mTeller->line() : 0;
        mSource.failedLine = 0;
    }
    if (mTeller)
        mTeller->loaded(target, indexOf(target), file, mSkin.originOf(file));
}

void Run::commandW(double number)
{
    const NumberField width = readNumber();
    const NumberField height = readNumber();
    picture::Canvas *target = bitmap(number);
    if (!target) {
        if (mTeller)
            mTeller->noBitmap(number);
        return;
    }
    resize(*target, width, Text::FieldWidth, true);
    resize(*target, height, Text::FieldHeight, false);
    if (mTeller)
        mTeller->resizeDone(indexOf(*target), target->size());
}

void Run::resize(picture::Canvas &target, const NumberField &n, Text what, bool isWidth)
{
    if (!n.value) {
        if (mTeller)
            mTeller->numberProblem(n, what);
        return;
    }
    const QSize before = target.size();
    const bool done = isWidth ? target.setWidth(*n.value) : target.setHeight(*n.value);
    if (!mTeller)
        return;
    if (done) {
        mTeller->resized(indexOf(target), before, target.size());
        return;
    }
    const auto pixels = picture::toPixels(*n.value);
    const QSize asked = isWidth ? QSize(pixels.value_or(0), before.height())
                                : QSize(before.width(), pixels.value_or(0));
    mTeller->sizeProblem(target, indexOf(target), asked, n, what);
}

void Run::commandZ(double number)
{
    // Braces read the fields in the order written.
    const PaintFields fields{readNumber(), readNumber(), readNumber(),
                             readNumber(), readNumber(), readNumber()};
    picture::Canvas *target = bitmap(number);
    const bool numbers = paintNumbersRead(fields);
    if (!target && mTeller)
        mTeller->noBitmap(number);
    // Either failure has been told already.
    if (!target || !numbers)
        return;
    // Always from the picture last loaded into the source bitmap, whatever has
    // been painted on it since.
    const picture::Picture source = mBitmaps[2].picture();
    picture::PaintPlan plan;
    const bool painted = target->paint(source, *fields.destinationX.value,
                                       *fields.destinationY.value, *fields.width.value,
                                       *fields.height.value, *fields.sourceX.value,
                                       *fields.sourceY.value, mTeller ? &plan : nullptr);
    if (mTeller)
        mTeller->painted(*target, indexOf(*target), source, painted ? &plan : nullptr, mSource);
}

bool Run::paintNumbersRead(const PaintFields &fields)
{
    const std::pair<const NumberField *, Text> named[] = {
        {&fields.sourceX, Text::FieldSourceX},           {&fields.sourceY, Text::FieldSourceY},
        {&fields.width, Text::FieldWidth},               {&fields.height, Text::FieldHeight},
        {&fields.destinationX, Text::FieldDestinationX}, {&fields.destinationY, Text::FieldDestinationY},
    };
    bool read = true;
    for (const auto &[n, what] : named) {
        if (n->value)
            continue;
        read = false;
        if (mTeller)
            mTeller->numberProblem(*n, what);
    }
    return read;
}

void Run::comment()
{
    const bool wholeNextLine = mReader.fieldEndedLine();
    const qsizetype at = mReader.position();
    const auto line = mReader.readLine();
    if (!mTeller)
        return;
    const bool swallows = wholeNextLine && line && !trim(*line).isEmpty() && !trim(*line).startsWith(';');
    mTeller->comment(swallows ? line : std::nullopt, at);
}

QString Run::decode(QByteArrayView bytes) const
{
    return mUtf8 ? fromUtf8Field(bytes) : fromWindows1252(bytes);
}

} // namespace

SkinImporter::SkinImporter(Bitmaps &bitmaps)
    : mBitmaps(bitmaps)
{
}

ImportOutcome SkinImporter::ImportSkin(const QString &path)
{
    const FieldReader::FileText file = FieldReader::readFile(mImportFile);
    if (ImportOutcome opened = importOutcomeOf(file); !opened.ran())
        return opened;
    const RunSkin skin = openSkinForRun(path, mGapFilling);
    if (!skin.source)
        return {ImportResult::SkinUnreadable, skin.error};
    run(file.text, *skin.source);
    ImportOutcome outcome;
    outcome.noSkin = holdsNoSkin(mLoads, *skin.own, mGapFilling);
    outcome.unreadable = unreadableMessage(mLoads.unreadable);
    return outcome;
}

void SkinImporter::run(const QByteArray &text, const common::SkinSource &skin)
{
    // Lines of an earlier run name nothing in this one.
    mSource.line = 0;
    if (mSource.failedLine != 0)
        mSource.failedLine = -1;
    mLoads = {};
    Run(mBitmaps, skin, mNotify, mObserver, mSource, mLoads).go(text);
}

bool holdsNoSkin(const SkinImporter::Loads &loads, const common::SkinSource &own,
                 const GapFilling &filling)
{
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
    return std::none_of(loads.files.begin(), loads.files.end(), held);
}

Message unreadableMessage(const std::vector<Message> &unreadable)
{
    if (unreadable.empty())
        return {};
    if (const qsizetype more = qsizetype(unreadable.size()) - 1; more > 0)
        return countedMessage(Text::AndMoreErrors, int(more),
                              {listOf(MessageList::Join::And, {unreadable.front()})});
    return unreadable.front();
}

Message noSkinMessage(qsizetype named, const QString &importFile, const QString &skin)
{
    const QString imp = common::lastComponent(importFile);
    if (named == 1)
        return message(Text::OneFileNotInSkin, {imp, skin});
    return countedMessage(Text::NoFileInSkin, int(named), {imp, skin});
}

} // namespace converter
