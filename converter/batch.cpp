#include "converter/batch.h"

#include "common/archivesource.h"
#include "converter/bitmaps.h"
#include "converter/fieldreader.h"
#include "converter/outputfiles.h"
#include "converter/session.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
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

    std::unique_ptr<OutputFile> create(const QString &path, QString &reason) override
    {
        auto file = mStaged ? mStaged->create(path, reason) : std::make_unique<NoFile>();
        if (file)
            mNames << path;
        return file;
    }
    bool placesOnCommit() const override { return false; }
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

// The one place a batch converts a skin: the import file run on fresh bitmaps,
// as a new converter window starts them, then saved into `output`.
SkinOutcome convertSkin(const QByteArray &importText, const QString &importFile,
                        const QString &destination, const BatchSkin &skin,
                        const BatchOptions &options, StagedFiles &staged)
{
    SkinOutcome outcome;
    const RunSkin source = openSkinForRun(skin.path, options.filling);
    if (!source.source) {
        outcome.kind = SkinOutcome::Kind::ArchiveUnreadable;
        outcome.archiveError = source.error;
        return outcome;
    }

    ConverterSession session;
    session.setImportFile(importFile);
    session.setNotify([&outcome](const QString &text) { outcome.messages << text; });
    DiagnosticList diagnostics(options.withDone);
    const bool diagnose = options.diagnose || options.strict;
    if (diagnose)
        session.setObserver(&diagnostics);
    session.run(importText, *source.source);
    const auto loads = session.lastLoads();
    outcome.nothingLoaded = loads.named > 0 && loads.loaded == 0;
    if (diagnose) {
        outcome.diagnostics = diagnostics.items();
        if (outcome.nothingLoaded)
            outcome.diagnostics.push_back(
                {0, 0, QString(), Code::NothingLoaded, nothingLoadedText(loads.named)});
    }
    if (options.strict && hasWarning(outcome.diagnostics)) {
        outcome.kind = SkinOutcome::Kind::HadWarnings;
        return outcome;
    }
    SkinFiles output(options.dryRun ? nullptr : &staged);
    outcome.save = session.save(destination, skin.name, &output);
    outcome.files = output.names();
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

// A skin converted, its files waiting to be moved into place.
struct Converted
{
    SkinOutcome outcome;
    StagedFiles files;
};

// Moves a skin's files into place; a rename that fails stops its save there, as a
// file that could not be written would. When the data could not be made durable
// none is placed. The files listed are those in place after it.
void place(Converted &skin, const QString &notDurable, bool dryRun)
{
    SaveResult &save = skin.outcome.save;
    QStringList &files = skin.outcome.files;
    // A save that stopped at a file did not complete it.
    if (!save.saved())
        files.removeAll(save.file);
    if (dryRun)
        return;
    const auto failure = notDurable.isEmpty() ? skin.files.place()
                                              : std::optional(skin.files.drop(notDurable));
    if (failure && !failure->file.isEmpty()) {
        save = {unwritableStatus(failure->index), failure->file, failure->reason};
        files = files.mid(0, failure->index);
        return;
    }
    if (skin.outcome.saved())
        skin.outcome.messages << kSkinSaved;
}

} // namespace

BatchCheck prepareBatch(const QString &importFile, const QString &destination,
                        bool makeDestination)
{
    FieldReader::FileText file = FieldReader::readFile(importFile);
    if (const ImportOutcome opened = importOutcomeOf(file); !opened.ran())
        return stopsEverySkin(BatchCheck::Problem::ImportFile, opened.reason, opened.result);
    BatchCheck check;
    check.importText = std::move(file.text);

    const QFileInfo dest(destination);
    if (dest.exists() && !dest.isDir())
        return stopsEverySkin(BatchCheck::Problem::DestinationNotAFolder,
                              QStringLiteral("Not a directory"));
    if (!makeDestination)
        return check;
    if (!dest.exists()) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(destination).toStdString(), error);
        if (error)
            return stopsEverySkin(BatchCheck::Problem::DestinationUncreatable,
                                  QString::fromStdString(error.message()));
    }
    removeLeftovers(destination);
    return check;
}

QString nothingLoadedText(int named)
{
    return QStringLiteral("none of the files the import file names could be loaded (%1 tried)")
        .arg(named);
}

QString clashKey(const QString &skinName)
{
    return skinName.toCaseFolded();
}

SkinBatch::Summary SkinBatch::run(const std::vector<BatchSkin> &skins) const
{
    const qsizetype total = qsizetype(skins.size());

    // Decided before any skin is tried, so that they do not depend on timing.
    std::vector<qsizetype> takenBy(skins.size(), -1);
    std::vector<bool> isSkin(skins.size());
    QHash<QString, qsizetype> firstOfName;
    for (qsizetype i = 0; i < total; ++i) {
        const QString &path = skins[size_t(i)].path;
        isSkin[size_t(i)] = QFileInfo(path).isDir() || common::isSkinArchive(path);
        if (!isSkin[size_t(i)])
            continue;
        const QString key = clashKey(skins[size_t(i)].name);
        const auto first = firstOfName.constFind(key);
        if (first != firstOfName.cend())
            takenBy[size_t(i)] = *first;
        else
            firstOfName.insert(key, i);
    }

    const qsizetype jobs = std::max<qsizetype>(1, std::min<qsizetype>(mJobs, total));
    // Skins converted ahead of the oldest not yet placed: a ring of results, so
    // that memory and the temporary files stay bounded whatever the batch's
    // length. Room for two groups, so that the workers fill the next group while
    // the last one is synced and placed.
    const qsizetype window = 2 * kGroup + 2 * jobs;
    std::vector<std::unique_ptr<Converted>> ring(static_cast<size_t>(window));

    std::mutex mutex;
    std::condition_variable resultReady, roomFreed;
    qsizetype next = 0;   // the next skin a worker takes
    qsizetype placed = 0; // skins reported
    qsizetype done = 0;   // skins converted
    // The skins the batch goes through: all of them, or once stopped those
    // started before. Read under the lock, so that no skin starts after a stop
    // has been seen.
    const auto stopped = [this] { return mStop && mStop->load(); };
    qsizetype end = total;

    auto work = [&] {
        for (;;) {
            qsizetype i;
            {
                std::unique_lock lock(mutex);
                roomFreed.wait(lock, [&] {
                    return next >= total || next < placed + window || stopped();
                });
                if (next >= total || stopped())
                    return;
                i = next++;
            }
            auto skin = std::make_unique<Converted>();
            if (!isSkin[size_t(i)]) {
                skin->outcome.kind = SkinOutcome::Kind::NotASkin;
            } else if (takenBy[size_t(i)] >= 0) {
                skin->outcome.kind = SkinOutcome::Kind::NameTaken;
                skin->outcome.takenBy = takenBy[size_t(i)];
            } else {
                skin->outcome = convertSkin(mImportText, mImportFile, mDestination, skins[size_t(i)],
                                            mOptions, skin->files);
            }
            std::lock_guard lock(mutex);
            ring[size_t(i % window)] = std::move(skin);
            ++done;
            resultReady.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (qsizetype j = 0; j < jobs; ++j)
        workers.emplace_back(work);

    Summary summary;
    using Clock = std::chrono::steady_clock;
    auto lastPlaced = Clock::now();
    qsizetype ready = 0; // skins converted in order, from the first
    const auto advance = [&] {
        if (end == total && stopped()) {
            end = next;
            roomFreed.notify_all();
        }
        while (ready < end && ready < placed + window && ring[size_t(ready % window)])
            ++ready;
    };
    // A group is placed when full, at the end, or when skins have waited a while,
    // so that a slow batch still reports as it goes.
    const auto due = [&] {
        return ready - placed >= kGroup || ready == end
               || (ready > placed && Clock::now() - lastPlaced > std::chrono::milliseconds(250));
    };
    while (placed < end) {
        std::vector<std::unique_ptr<Converted>> group;
        qsizetype doneNow;
        {
            std::unique_lock lock(mutex);
            advance();
            if (!due())
                resultReady.wait_for(lock, std::chrono::milliseconds(100), [&] {
                    advance();
                    return due();
                });
            doneNow = done;
            if (due())
                for (qsizetype i = placed; i < ready; ++i)
                    group.push_back(std::move(ring[size_t(i % window)]));
        }
        if (mOnProgress)
            mOnProgress(doneNow, total);
        if (group.empty())
            continue;
        // The data of the whole group is made durable before any of it replaces
        // a previous file, and the renames after.
        QString reason;
        const bool dryRun = mOptions.dryRun;
        const bool durable = dryRun || syncFileSystem(mDestination, reason);
        for (const auto &skin : group)
            place(*skin, durable ? QString() : reason, dryRun);
        if (!dryRun && !syncFolder(mDestination, reason) && summary.folderUnsynced.isEmpty())
            summary.folderUnsynced = reason;
        for (qsizetype k = 0; k < qsizetype(group.size()); ++k) {
            const SkinOutcome &outcome = group[size_t(k)]->outcome;
            if (!outcome.saved())
                ++summary.notSaved;
            if (mOnSkin)
                mOnSkin(placed + k, outcome);
        }
        lastPlaced = Clock::now();
        std::lock_guard lock(mutex);
        placed += qsizetype(group.size());
        roomFreed.notify_all();
    }
    for (std::thread &worker : workers)
        worker.join();
    summary.notTried = total - end;
    return summary;
}

} // namespace converter
