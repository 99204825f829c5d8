#include "converter/batch/batch.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/batch/batchgroup.h"
#include "converter/batch/batchplan.h"
#include "converter/batch/batchring.h"
#include "converter/import/bitmaps.h"
#include "converter/import/fieldreader.h"
#include "converter/save/outputfiles.h"
#include "converter/save/placement.h"
#include "converter/save/skinwriter.h"
#include "converter/session.h"
#include "picture/picture.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

namespace converter {

namespace {

// Where a batch's save puts a skin's files: staged for placing later, or, in a
// dry run, written nowhere. Either way it keeps the final names, in order.
class SkinFiles final : public OutputFiles
{
public:
    explicit SkinFiles(StagedFiles *staged)
        : mStaged(staged)
    {
    }

    std::unique_ptr<OutputFile> create(const QString &path, QString &reason, bool &shortage) override
    {
        auto file = mStaged ? mStaged->create(path, reason, shortage) : std::make_unique<NoFile>();
        if (file)
            mNames << path;
        return file;
    }
    const QStringList &names() const { return mNames; }

private:
    // Takes every byte and keeps none.
    class NoFile final : public OutputFile
    {
    public:
        NoFile() { mDevice.open(QIODevice::WriteOnly); }
        QIODevice &device() override { return mDevice; }
        bool commit() override { return true; }
        QString errorString() const override { return {}; }

    private:
        class Sink final : public QIODevice
        {
        protected:
            qint64 readData(char *, qint64) override { return -1; }
            qint64 writeData(const char *, qint64 size) override { return size; }
        };
        Sink mDevice;
    };

    StagedFiles *mStaged;
    QStringList mNames;
};

// Counts a run's warnings and notes, and keeps them when the batch diagnoses.
class RunDiagnostics final : public ImportObserver
{
public:
    RunDiagnostics(bool keep, bool withDone)
        : mKeep(keep)
        , mWithDone(keep && withDone)
    {
    }
    bool wantsDone() const override { return mWithDone; }
    bool wantsRecords() const override { return false; }
    void diagnose(const Diagnostic &diagnostic) override
    {
        counts.add(diagnostic);
        if (mKeep)
            items.push_back(diagnostic);
    }

    DiagnosticCounts counts;
    std::vector<Diagnostic> items;

private:
    bool mKeep;
    bool mWithDone;
};

// The files the run lacked that gap filling not asked for would give it.
std::vector<SkinOutcome::Fillable> fillable(const QStringList &gaps, const common::SkinSource &own,
                                            const GapFilling &filling)
{
    std::vector<SkinOutcome::Fillable> fills;
    for (const QString &gap : gaps) {
        if (!filling.substitutes) {
            if (auto standIn = standInFor(own, gap)) {
                fills.push_back({gap, *standIn});
                continue;
            }
        }
        if (filling.fallback.isEmpty())
            fills.push_back({gap, QString()});
    }
    return fills;
}

// The import file run on the skin on fresh bitmaps, as a new converter window
// starts them, their pixels held of the budget, then saved into `output`.
SkinOutcome runAndSave(const QByteArray &importText, const QString &importFile,
                       const QString &destination, const BatchSkin &skin, const RunSkin &source,
                       const BatchOptions &options, StagedFiles &staged, picture::PixelBudget &budget)
{
    SkinOutcome outcome;
    picture::PixelClaim pixels(budget);
    ConverterSession session;
    session.setPixelClaim(&pixels);
    session.setImportFile(importFile);
    session.setNotify([&outcome](const QString &text) { outcome.messages << text; });
    // Every run is counted, so that a plain run can say how it went.
    RunDiagnostics diagnostics(options.diagnose || options.strict, options.withDone);
    session.setObserver(&diagnostics);
    session.run(importText, *source.source);
    const auto loads = session.lastLoads();
    outcome.shortage = loads.shortage;
    outcome.filesNamed = loads.files.size();
    if (holdsNoSkin(loads, *source.own, options.filling)) {
        outcome.kind = SkinOutcome::Kind::NothingInSkin;
        return outcome;
    }
    outcome.nothingLoaded = loads.named > 0 && loads.loaded == 0;
    outcome.diagnostics = std::move(diagnostics.items);
    outcome.counts = diagnostics.counts;
    if (outcome.nothingLoaded) {
        const Diagnostic nothing{0, 0, QString(), Code::NothingLoaded,
                                 message(Text::NothingLoaded, {qint64(loads.named)})};
        outcome.counts.add(nothing);
        if (options.diagnose || options.strict)
            outcome.diagnostics.push_back(nothing);
    }
    outcome.fillable = fillable(loads.gaps, *source.own, options.filling);
    // Saved, the skin's previous files would give way to wrong pixels; they stay.
    if (!loads.unreadable.empty()) {
        outcome.kind = SkinOutcome::Kind::FileUnreadable;
        outcome.unreadable = unreadableMessage(loads.unreadable);
        return outcome;
    }
    if (options.strict && outcome.counts.warnings > 0) {
        outcome.kind = SkinOutcome::Kind::HadWarnings;
        return outcome;
    }
    SkinFiles output(options.dryRun ? nullptr : &staged);
    outcome.save = session.save(destination, skin.name(), &output);
    outcome.files = output.names();
    return outcome;
}

// The one place a batch converts a skin.
SkinOutcome convertSkin(const QByteArray &importText, const QString &importFile,
                        const QString &destination, const BatchSkin &skin,
                        const BatchOptions &options, StagedFiles &staged,
                        picture::PixelBudget &budget)
{
    const RunSkin source = openSkinForRun(skin.path, options.filling);
    if (!source.source) {
        SkinOutcome outcome;
        outcome.kind = SkinOutcome::Kind::ArchiveUnreadable;
        outcome.archiveError = source.error;
        outcome.shortage = source.shortage;
        return outcome;
    }
    SkinOutcome outcome =
        runAndSave(importText, importFile, destination, skin, source, options, staged, budget);
    // Whatever the source met on the way counts, the looks of gap filling too.
    outcome.shortage = outcome.shortage || outcome.save.shortage || source.source->metShortage();
    return outcome;
}

BatchCheck stopsEverySkin(BatchCheck::Problem problem, const QString &reason,
                          ImportResult import = ImportResult::Ran)
{
    BatchCheck check;
    check.problem = problem;
    check.import = import;
    check.reason = reason;
    return check;
}

// A dry run's destination: files can be made in it, or, where it is missing,
// in the folder it would be made in (its nearest folder that is there), as a
// save would need.
BatchCheck dryRunDestination(BatchCheck check, const QString &destination)
{
    QFileInfo at(QFileInfo(destination).absoluteFilePath());
    const bool missing = !at.exists();
    while (!at.exists() && !at.isRoot())
        at = QFileInfo(at.absolutePath());
    const auto problem = missing ? BatchCheck::Problem::DestinationUncreatable
                                 : BatchCheck::Problem::DestinationUnwritable;
    if (!at.isDir())
        return stopsEverySkin(problem, platform::notAFolderReason());
    if (const auto refused = filesRefused(at.filePath()))
        return stopsEverySkin(problem, *refused);
    return check;
}

// What a skin that is not tried becomes, as planned.
SkinOutcome notTried(const PlannedSkin &plan)
{
    SkinOutcome outcome;
    outcome.kind = plan.kind;
    outcome.takenBy = plan.takenBy;
    outcome.lookFailure = plan.lookFailure;
    return outcome;
}

} // namespace

BatchCheck prepareBatch(const QString &importFile, const QString &destination,
                        bool makeDestination, const platform::LockWait &wait)
{
    FieldReader::FileText file = FieldReader::readFile(importFile);
    if (const ImportOutcome opened = importOutcomeOf(file); !opened.ran())
        return stopsEverySkin(BatchCheck::Problem::ImportFile, opened.reason, opened.result);
    BatchCheck check;
    check.importText = std::move(file.text);

    if (BatchCheck ready = checkDestination(destination, makeDestination);
        ready.problem != BatchCheck::Problem::None)
        return ready;
    if (!makeDestination)
        return dryRunDestination(std::move(check), destination);
    check.settling = std::make_shared<FolderSettling>(destination, wait);
    check.recovered = check.settling->settled().recovered;
    check.folderUnsynced = check.settling->settled().folderUnsynced;
    return check;
}

BatchCheck checkDestination(const QString &destination, bool makeDestination)
{
    if (QString refused = destinationProblem(destination); !refused.isEmpty())
        return stopsEverySkin(BatchCheck::Problem::DestinationRefused, refused);
    QString failed;
    const platform::PathKind kind = platform::kindOf(destination, failed);
    if (kind == platform::PathKind::Unknown)
        return stopsEverySkin(BatchCheck::Problem::DestinationUnseen, failed);
    if (kind != platform::PathKind::Missing && kind != platform::PathKind::Folder)
        return stopsEverySkin(BatchCheck::Problem::DestinationNotAFolder,
                              platform::notAFolderReason());
    if (QString reason; makeDestination && kind == platform::PathKind::Missing
                        && !platform::makeFolders(destination, reason))
        return stopsEverySkin(BatchCheck::Problem::DestinationUncreatable, reason);
    return {};
}

Message destinationFailureMessage(const BatchCheck &check, const QString &destination)
{
    const QString shown = common::shown(destination);
    switch (check.problem) {
    case BatchCheck::Problem::DestinationRefused:
        return message(Text::Plain, {check.reason});
    case BatchCheck::Problem::DestinationUnseen:
        return message(Text::DestinationUnseen, {shown, check.reason});
    case BatchCheck::Problem::DestinationNotAFolder:
        return message(Text::DestinationNotAFolder, {shown});
    case BatchCheck::Problem::DestinationUncreatable:
        return messageWithReason(Text::DestinationUncreatable, Text::DestinationUncreatableBecause, shown,
                                 check.reason);
    case BatchCheck::Problem::DestinationUnwritable:
        return messageWithReason(Text::DestinationUnwritable, Text::DestinationUnwritableBecause, shown,
                                 check.reason);
    case BatchCheck::Problem::None:
    case BatchCheck::Problem::ImportFile:
        break;
    }
    return {};
}

QString clashKey(const QString &skinName)
{
    return skinName.toCaseFolded();
}

SkinBatch::Summary SkinBatch::run(const std::vector<BatchSkin> &skins) const
{
    const qsizetype total = qsizetype(skins.size());
    const std::vector<PlannedSkin> plan = planBatch(skins);

    const qsizetype jobs = std::max<qsizetype>(1, std::min<qsizetype>(mJobs, total));
    // Room for two groups, so that the workers fill the next group while the last
    // one is synced and placed.
    SkinResults results(total, 2 * kGroup + 2 * jobs, mStop);
    picture::PixelBudget ownBudget(kPixels);
    picture::PixelBudget &budget = mBudget ? *mBudget : ownBudget;
    // Converts the next skin; false once none is left to take.
    const auto convertNext = [&] {
        const qsizetype i = results.take();
        if (i < 0)
            return false;
        auto skin = std::make_unique<ConvertedSkin>();
        if (plan[size_t(i)].kind == SkinOutcome::Kind::Converted)
            skin->outcome = convertSkin(mImportText, mImportFile, mDestination, skins[size_t(i)],
                                        mOptions, skin->files, budget);
        else
            skin->outcome = notTried(plan[size_t(i)]);
        // What ran short beside other work is not the skin's: it is converted
        // again (its staged files go), unless it was alone.
        if (!skin->outcome.shortage || !results.convertAgain(i))
            results.put(i, std::move(skin));
        return true;
    };
    picture::findPictureFormats();
    std::vector<std::thread> workers;
    workers.reserve(size_t(jobs));
    QString notStarted;
    const auto work = [&] {
        while (convertNext()) {
        }
    };
    for (qsizetype j = 0; j < jobs; ++j) {
        try {
            workers.push_back(mStartThread ? mStartThread(work) : std::thread(work));
        } catch (const std::system_error &error) {
            // The system gives no more threads (a limit on the user's processes):
            // the batch goes on with those it has, or on this one alone.
            notStarted = QString::fromStdString(error.code().message());
            break;
        }
    }
    Summary summary = handOn(results, total, workers.empty() ? convertNext : std::function<bool()>());
    for (std::thread &worker : workers)
        worker.join();
    summary.notTried = results.notTaken();
    summary.jobs = jobs;
    summary.threadsStarted = qsizetype(workers.size());
    summary.threadsShort = notStarted;
    summary.atOnce = std::min(results.allowed(), std::max<qsizetype>(1, summary.threadsStarted));
    return summary;
}

Placement SkinBatch::place(SkinResults &results, ConvertedSkins &group, Recovery &recovered) const
{
    const platform::LockWait wait{mOnLockWait, mStop, {}};
    results.placing();
    Placement placed = placeGroup(group, mDestination, mOptions.dryRun, wait, true);
    // Refused for a shortage, or short of what syncing the folder takes: tried
    // once more with no skin in conversion beside it, before it is told.
    if (placed.shortage) {
        recovered.add(placed.recovered);
        results.placeAlone();
        placed = placeGroup(group, mDestination, mOptions.dryRun, wait);
    } else if (placed.unsyncedShort) {
        results.placeAlone();
        QString reason;
        placed.folderUnsynced = syncFolder(mDestination, reason) ? QString() : reason;
    }
    results.placed();
    recovered.add(placed.recovered);
    return placed;
}

void SkinBatch::finishSettling(Summary &summary) const
{
    if (!mSettling)
        return;
    const Settled settled = mSettling->finish({mOnLockWait, mStop, {}});
    summary.recovered.add(settled.recovered);
    if (summary.folderUnsynced.isEmpty())
        summary.folderUnsynced = settled.folderUnsynced;
}

SkinBatch::Summary SkinBatch::handOn(SkinResults &results, qsizetype total,
                                     const std::function<bool()> &convertNext) const
{
    using Clock = SkinResults::Clock;
    // A group is placed when full, at the end, or when skins have waited a while,
    // so that a slow batch still reports as it goes; progress is told meanwhile.
    constexpr auto kFlushAfter = std::chrono::milliseconds(250);
    constexpr auto kProgressEvery = std::chrono::milliseconds(100);
    Summary summary;
    auto flushBy = Clock::now() + kFlushAfter;
    bool converting = bool(convertNext);
    while (!results.finished()) {
        // Converting here, it hands on whatever is due after each skin.
        if (converting)
            converting = convertNext();
        SkinResults::Handout group = results.collect(
            kGroup, flushBy, converting ? SkinResults::Clock::duration::zero() : kProgressEvery);
        if (mOnProgress)
            mOnProgress(group.done, total);
        if (group.results.empty())
            continue;
        finishSettling(summary);
        const Placement placed = place(results, group.results, summary.recovered);
        if (summary.folderUnsynced.isEmpty())
            summary.folderUnsynced = placed.folderUnsynced;
        for (qsizetype k = 0; k < qsizetype(group.results.size()); ++k) {
            const SkinOutcome &outcome = group.results[size_t(k)]->outcome;
            if (!outcome.saved())
                ++summary.notSaved;
            if (mOnSkin)
                mOnSkin(group.first + k, outcome);
        }
        flushBy = Clock::now() + kFlushAfter;
        results.release(qsizetype(group.results.size()));
        // What the group's skins held is freed: handed back, so that a long
        // batch holds little more memory than a short one.
        group.results.clear();
        platform::returnFreedMemory();
    }
    finishSettling(summary);
    return summary;
}

} // namespace converter
