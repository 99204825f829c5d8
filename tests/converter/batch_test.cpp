// The batch in process: which skins it tries and under which names, the order it
// tells them in whatever the number of jobs, what a failed placement leaves, and
// a stop between skins, the budget of pixels its skins share, and what it does
// when the system runs short of descriptors.

#include "common/safefiles.h"
#include "converter/batch/batch.h"
#include "converter/text/wording.h"
#include "converter/batch/batchplan.h"
#include "converter/save/outputfiles.h"
#include "converter/save/placement.h"
#include "common/platform/platform.h"
#include "support/archives.h"
#include "support/budgetwatch.h"
#include "support/fixtures.h"
#include "support/systemreasons.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using converter::BatchSkin;
using namespace std::chrono_literals;
using converter::PlannedSkin;
using converter::SkinOutcome;
using Step = SkinOutcome::Kind;

// What the batch told of one skin.
struct Told
{
    qsizetype index;
    SkinOutcome outcome;
};

class BatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        importFile = root + "/app/batch.imp";
        writeFile(importFile, "R2,main.bmp\r\nZ0,0,0,8,8,0,0\r\nW1,4,4\r\n");
        writeFile(root + "/app/batch.skin", "1\r\n2\r\n3\r\n4\r\n");
        destination = root + "/out";
        QDir().mkpath(destination);
    }

    // A skin folder holding a pattern main.bmp of its own.
    QString skinFolder(const QString &name, int tag)
    {
        const QString path = root + "/skins/" + name;
        writePatternBmp(path + "/main.bmp", 8, 8, tag);
        return path;
    }

    converter::SkinBatch::Summary run(const std::vector<BatchSkin> &skins, int jobs,
                                      const converter::BatchOptions &options = {},
                                      const std::atomic<bool> *stop = nullptr)
    {
        converter::SkinBatch batch;
        batch.setImportFile(importFile, readFile(importFile));
        batch.setDestination(destination);
        batch.setJobs(jobs);
        batch.setOptions(options);
        batch.setStop(stop);
        batch.setPixelBudget(budget);
        batch.setThreadStarter(startThread);
        batch.setOnSkin([this](qsizetype index, const SkinOutcome &outcome) {
            told.push_back({index, outcome});
            if (onTold)
                onTold(index);
        });
        return batch.run(skins);
    }

    QStringList filesIn(const QString &folder) const
    {
        return folderFiles(folder);
    }

    // The files of a folder and their bytes.
    std::map<QString, QByteArray> contentsOf(const QString &folder) const
    {
        std::map<QString, QByteArray> contents;
        for (const QString &name : filesIn(folder))
            contents[name] = readFile(folder + "/" + name);
        return contents;
    }

    QTemporaryDir dir;
    QString root, importFile, destination;
    std::vector<Told> told;
    std::function<void(qsizetype)> onTold;
    picture::PixelBudget *budget = nullptr; // the batch's own when none
    converter::SkinBatch::ThreadStarter startThread; // the batch's own when none
};

TEST(BatchSkinTest, IsNamedAsGivenOrElseByItsFolder)
{
    struct Case
    {
        const char *name;
        BatchSkin skin;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"Given", {"/skins/Chrome", "Steel"}, "Steel"},
        {"GivenEmptyStaysEmpty", {"/skins/Chrome", QString(), false, true}, QString()},
        {"FromTheFolder", {"/skins/Chrome", "Steel", false, false}, "Chrome"},
        {"FromTheFolderWithoutItsSeparator", {"/skins/Chrome/", QString(), false, false}, "Chrome"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.skin.name(), c.expected) << c.name;
}

TEST_F(BatchTest, PlanTriesSkinsAndGivesEachNameToTheFirstTried)
{
    const QString folder = skinFolder("Chrome", 1);
    const QString other = skinFolder("Other", 2);
    writeZip(root + "/packed.wsz", {{"main.bmp", patternBmpBytes(8, 8, 3)}});
    const QString archive = root + "/packed.wsz";
    writeFile(root + "/notes.txt", "x");
    const QString missing = root + "/gone/Chrome";
    struct Case
    {
        const char *name;
        std::vector<BatchSkin> skins;
        std::vector<std::pair<Step, qsizetype>> plan; // kind and takenBy
    };
    const std::vector<Case> cases = {
        {"MissingPathTakesNoName", {{missing, "Chrome"}, {folder, "Chrome"}},
         {{Step::Missing, -1}, {Step::Converted, -1}}},
        {"PlainFileTakesNoName", {{root + "/notes.txt", "Chrome"}, {folder, "chrome"}},
         {{Step::NotASkin, -1}, {Step::Converted, -1}}},
        {"NamesDifferingInCaseClash", {{folder, "Chrome"}, {archive, "CHROME"}},
         {{Step::Converted, -1}, {Step::NameTaken, 0}}},
        {"TakenByTheFirstOfTheName",
         {{other, "Other"}, {folder, "Skin"}, {archive, "skin"}, {other, "SKIN"}},
         {{Step::Converted, -1}, {Step::Converted, -1}, {Step::NameTaken, 1}, {Step::NameTaken, 1}}},
        // Whatever its shown path names: the name's bytes decide.
        {"NameNotUtf8TakesNoName", {{folder, "Chrome", true}, {folder, "Chrome"}},
         {{Step::NameNotUtf8, -1}, {Step::Converted, -1}}},
        {"MissingPathBetweenClashingNames",
         {{folder, "Chrome"}, {missing, "Chrome"}, {archive, "Chrome"}},
         {{Step::Converted, -1}, {Step::Missing, -1}, {Step::NameTaken, 0}}},
        // With no name given, the folder's name is the one that clashes.
        {"FolderNameClashesWithAGivenOne",
         {{other, "chrome"}, {folder, QString(), false, false}},
         {{Step::Converted, -1}, {Step::NameTaken, 0}}},
        {"FolderNamesOfDifferentFoldersDoNotClash",
         {{folder, "Other", false, false}, {other, "Chrome", false, false}},
         {{Step::Converted, -1}, {Step::Converted, -1}}},
    };
    for (const Case &c : cases) {
        const std::vector<PlannedSkin> plan = converter::planBatch(c.skins);
        ASSERT_EQ(plan.size(), c.plan.size()) << c.name;
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].kind, c.plan[i].first) << c.name << " #" << i;
            EXPECT_EQ(plan[i].takenBy, c.plan[i].second) << c.name << " #" << i;
        }
    }

    // Run as planned: the real skin after a missing one of its name is saved.
    const auto summary = run({{missing, "Chrome"}, {folder, "Chrome"}}, 2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].outcome.kind, SkinOutcome::Kind::Missing);
    EXPECT_TRUE(told[1].outcome.saved());
    EXPECT_EQ(summary.notSaved, 1);
    EXPECT_EQ(filesIn(destination), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp"}));
}

TEST_F(BatchTest, SkinsAreToldOnceEachInTheirOrderForAnyNumberOfJobs)
{
    // More skins than the batch keeps in flight, so that its ring of results
    // comes round more than once; every fifth skin names nothing at all.
    std::vector<BatchSkin> skins;
    for (int i = 0; i < 150; ++i) {
        const QString name = "s" + QString::number(i);
        skins.push_back({i % 5 == 4 ? root + "/none/" + name : skinFolder(name, i), name});
    }
    for (const int jobs : {1, 3, 8}) {
        SCOPED_TRACE(jobs);
        told.clear();
        const auto summary = run(skins, jobs);
        ASSERT_EQ(told.size(), skins.size());
        for (size_t i = 0; i < told.size(); ++i) {
            ASSERT_EQ(told[i].index, qsizetype(i));
            const SkinOutcome &outcome = told[i].outcome;
            if (i % 5 == 4) {
                EXPECT_EQ(outcome.kind, SkinOutcome::Kind::Missing) << i;
                continue;
            }
            // The outcome told at an index is that skin's own.
            const QString base = destination + "/" + skins[i].name();
            EXPECT_EQ(outcome.files, QStringList({base + ".skin", base + "_a.bmp", base + "_b.bmp"}))
                << i;
            EXPECT_EQ(outcome.messages, QStringList({"Skin saved!"})) << i;
        }
        EXPECT_EQ(summary.notSaved, 30);
        EXPECT_EQ(summary.notTried, 0);
        EXPECT_EQ(QImage(destination + "/s7_a.bmp").pixel(1, 2), patternPixel(1, 2, 7));
        EXPECT_EQ(QImage(destination + "/s8_a.bmp").pixel(1, 2), patternPixel(1, 2, 8));
    }
}

TEST_F(BatchTest, ASkinWhoseFilesCannotAllBePlacedPlacesNoneAndTheOthersGoOn)
{
    const QString first = skinFolder("First", 1);
    const QString blocked = skinFolder("Blocked", 2);
    const QString last = skinFolder("Last", 3);
    // A folder where bitmap B is to go: its rename fails, after the skin file and
    // bitmap A could have been placed; the previous skin file stays.
    writeFile(destination + "/Blocked_b.bmp/keep", "x");
    writeFile(destination + "/Blocked.skin", "previous");
    const auto summary = run({{first, "First"}, {blocked, "Blocked"}, {last, "Last"}}, 2);
    ASSERT_EQ(told.size(), 3u);
    const SkinOutcome &failed = told[1].outcome;
    EXPECT_FALSE(failed.saved());
    EXPECT_EQ(failed.save.status, converter::SaveStatus::BitmapBUnwritable);
    EXPECT_EQ(failed.save.file, destination + "/Blocked_b.bmp");
    EXPECT_EQ(failed.save.reason, systemReason(SystemFailure::IsAFolder));
    EXPECT_TRUE(failed.files.isEmpty());
    EXPECT_FALSE(failed.messages.contains("Skin saved!"));
    EXPECT_TRUE(told[0].outcome.saved());
    EXPECT_TRUE(told[2].outcome.saved());
    EXPECT_EQ(summary.notSaved, 1);
    EXPECT_TRUE(summary.folderUnsynced.isEmpty());
    // Nothing of the blocked skin is placed, and no temporary file is left.
    EXPECT_EQ(filesIn(destination),
              QStringList({"Blocked.skin", "First.skin", "First_a.bmp", "First_b.bmp", "Last.skin",
                           "Last_a.bmp", "Last_b.bmp"}));
    EXPECT_EQ(readFile(destination + "/Blocked.skin"), "previous");
}

TEST_F(BatchTest, DryRunTellsTheFilesItWouldPlaceAndWritesNone)
{
    const QString folder = skinFolder("Chrome", 1);
    converter::BatchOptions options;
    options.dryRun = true;
    const auto summary = run({{folder, "Chrome"}}, 1, options);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].outcome.files, QStringList({destination + "/Chrome.skin",
                                                  destination + "/Chrome_a.bmp",
                                                  destination + "/Chrome_b.bmp"}));
    EXPECT_FALSE(told[0].outcome.messages.contains("Skin saved!"));
    EXPECT_EQ(summary.notSaved, 0);
    EXPECT_TRUE(filesIn(destination).isEmpty());
}

TEST_F(BatchTest, AStopLetsTheSkinsStartedFinishAndTriesNoOther)
{
    // More skins than the batch takes on before the first is told, so that a
    // stop asked for then leaves some untried however fast the workers are.
    std::vector<BatchSkin> skins;
    const QString folder = skinFolder("Chrome", 1);
    for (int i = 0; i < 2 * converter::SkinBatch::kGroup + 80; ++i)
        skins.push_back({folder, "s" + QString::number(i)});
    std::atomic<bool> stop = false;
    onTold = [&stop](qsizetype) { stop = true; };
    const auto summary = run(skins, 2, {}, &stop);
    EXPECT_GT(summary.notTried, 0);
    ASSERT_EQ(qsizetype(told.size()) + summary.notTried, qsizetype(skins.size()));
    QStringList expected;
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].index, qsizetype(i));
        EXPECT_TRUE(told[i].outcome.saved()) << i;
        expected << skins[i].name() + ".skin" << skins[i].name() + "_a.bmp" << skins[i].name() + "_b.bmp";
    }
    expected.sort();
    EXPECT_EQ(filesIn(destination), expected);
    EXPECT_EQ(summary.notSaved, 0);
}

using Usage = picture::PixelBudget::Usage;

// Skins whose bitmaps pass the budget wait for room while the oldest goes on:
// what they hold at once stays within the budget and one skin's own, and they
// come out byte for byte as with one job.
TEST_F(BatchTest, SkinsOfHugeBitmapsWaitForRoomAndComeOutAsWithOneJob)
{
    writeFile(importFile,
              "W0,300,300\r\nW1,300,300\r\nR2,main.bmp\r\nZ0,0,0,8,8,0,0\r\nZ1,0,0,8,8,292,292\r\n");
    std::vector<BatchSkin> skins;
    for (int i = 0; i < 8; ++i)
        skins.push_back({skinFolder("s" + QString::number(i), i), "s" + QString::number(i)});
    // Less than any skin's bitmaps take, even as a new window starts them.
    constexpr qint64 kBudget = 100000;

    // With one job each skin is alone in the budget, and goes past it.
    picture::PixelBudget alone(kBudget);
    budget = &alone;
    const auto one = run(skins, 1);
    const qint64 oneSkin = alone.usage().peak;
    ASSERT_GT(oneSkin, kBudget);
    const std::vector<Told> toldByOne = std::move(told);
    const auto filesByOne = contentsOf(destination);
    ASSERT_EQ(filesByOne.size(), 3 * skins.size());
    ASSERT_TRUE(QDir(destination).removeRecursively() && QDir().mkpath(destination));

    picture::PixelBudget shared(kBudget);
    BudgetWatch watch(shared);
    // The first skin past the budget goes on only once another waits for room.
    watch.holdUp([](const Usage &u) { return u.held > kBudget; },
                 [](const Usage &u) { return u.waiting > 0; });
    budget = &shared;
    told.clear();
    const auto four = run(skins, 4);
    EXPECT_TRUE(watch.letGo());
    EXPECT_LE(shared.usage().peak, kBudget + oneSkin);
    EXPECT_EQ(shared.usage().held, 0);
    EXPECT_EQ(four.threadsStarted, 4);
    EXPECT_EQ(four.notSaved, one.notSaved);
    EXPECT_EQ(contentsOf(destination), filesByOne);
    ASSERT_EQ(told.size(), toldByOne.size());
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].index, toldByOne[i].index);
        EXPECT_EQ(told[i].outcome.kind, toldByOne[i].outcome.kind) << i;
        EXPECT_EQ(told[i].outcome.files, toldByOne[i].outcome.files) << i;
        EXPECT_EQ(told[i].outcome.messages, toldByOne[i].outcome.messages) << i;
    }
}

// Ordinary skins fit the batch's budget many times over and are converted
// together: the first one holds up until another holds pixels too.
TEST_F(BatchTest, OrdinarySkinsAreConvertedTogether)
{
    std::vector<BatchSkin> skins;
    for (int i = 0; i < 8; ++i)
        skins.push_back({skinFolder("s" + QString::number(i), i), "s" + QString::number(i)});
    picture::PixelBudget shared(converter::SkinBatch::kPixels);
    BudgetWatch watch(shared);
    watch.holdUp([](const Usage &u) { return u.holding == 1; },
                 [](const Usage &u) { return u.holding >= 2; });
    budget = &shared;
    const auto summary = run(skins, 4);
    EXPECT_TRUE(watch.letGo());
    EXPECT_EQ(summary.notSaved, 0);
    EXPECT_EQ(filesIn(destination).size(), 3 * qsizetype(skins.size()));
    EXPECT_EQ(shared.usage().held, 0);
}

// Several skins in work hold files open at once: when the system runs short of
// descriptors, the opens that fail say nothing of the skin whose open it was.
// Stands in for such a system: fails the opens of one file with the system's
// code, the first `times` of them (all when negative). With a `beside` file,
// the first of those opens waits until the beside file is being opened, by
// another skin in work then, which waits in turn until the failure was given;
// so the failure comes while both are in work, whatever the threads' timing.
class ShortBeside : public platform::FileSystemProbe
{
public:
    ShortBeside(const QString &refused, const QString &beside, int code, int times)
        : mRefused(QDir::cleanPath(refused))
        , mBeside(beside.isEmpty() ? QString() : QDir::cleanPath(beside))
        , mCode(code)
        , mTimes(times)
        , mPrevious(platform::setFileSystemProbe(this))
    {
    }
    ~ShortBeside() override { platform::setFileSystemProbe(mPrevious); }

    int opening(const QString &path) override
    {
        const QString file = QDir::cleanPath(path);
        std::unique_lock lock(mMutex);
        if (file == mRefused) {
            if (++mOpens == 1 && !mBeside.isEmpty())
                waitFor(lock, [this] { return mBesideIn; });
            if (mTimes == 0)
                return 0;
            if (mTimes > 0)
                --mTimes;
            mGiven = true;
            mChanged.notify_all();
            return mCode;
        }
        if (file == mBeside && !mBesideIn) {
            mBesideIn = true;
            mChanged.notify_all();
            waitFor(lock, [this] { return mGiven; });
        }
        return 0;
    }

    int opens() const
    {
        std::lock_guard lock(mMutex);
        return mOpens;
    }
    // Whether a wait for the other file ended unmet: the batch never had the
    // two in work together.
    bool unmet() const
    {
        std::lock_guard lock(mMutex);
        return mUnmet;
    }

private:
    template<typename Met>
    void waitFor(std::unique_lock<std::mutex> &lock, Met met)
    {
        if (!mChanged.wait_for(lock, 30s, met))
            mUnmet = true;
    }

    const QString mRefused, mBeside;
    const int mCode;
    int mTimes;
    int mOpens = 0;
    bool mBesideIn = false, mGiven = false, mUnmet = false;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    platform::FileSystemProbe *mPrevious;
};

// The files of a folder by name, each with a digest of its bytes, to set two
// runs side by side.
QStringList digestsIn(const QString &folder)
{
    QStringList digests;
    for (const QString &name : folderFiles(folder))
        digests << name + ' '
                       + QCryptographicHash::hash(readFile(folder + '/' + name), QCryptographicHash::Sha1).toHex();
    return digests;
}

// What a batch tells of a skin, its files by name, to set two runs side by side.
QString toldOf(const SkinOutcome &outcome)
{
    QStringList files;
    for (const QString &file : outcome.files)
        files << QFileInfo(file).fileName();
    return QStringLiteral("kind %1 saved %2 files %3 messages %4 unreadable %5")
        .arg(int(outcome.kind))
        .arg(outcome.saved())
        .arg(files.join(','), outcome.messages.join('|'),
             converter::english(outcome.unreadable));
}

// A skin whose file the system would not open for want of descriptors while
// another skin was in work is converted again, with fewer at once, and told
// only as it comes out then: saved as the batch with every descriptor saves
// it, in its place among the others; not saved only when it ran short alone,
// its previous files left. A skin refused for any other reason is told at once,
// and the batch goes on as many at once as it began.
TEST_F(BatchTest, ASkinThatRanShortBesideOthersIsConvertedAgainAndToldInItsPlace)
{
    std::vector<BatchSkin> skins;
    for (int i = 0; i < 4; ++i)
        skins.push_back({skinFolder("s" + QString::number(i), i), "s" + QString::number(i)});
    const QString refused = skins[0].path + "/main.bmp";
    const QString beside = skins[1].path + "/main.bmp";
    struct Case
    {
        const char *name;
        SystemFailure failure;
        int times; // of the refused file's opens that fail; all when negative
        int jobs;
        bool beside; // the first failure comes while the second skin is in work
        bool saved;
        int fewestOpens, mostOpens;
        bool lowered; // fewer skins at once in the end than threads
    };
    const Case cases[] = {
        {"short once, beside another", SystemFailure::TooManyOpenFiles, 1, 4, true, true, 2, 2, true},
        {"short every time", SystemFailure::TooManyOpenFiles, -1, 4, true, false, 2, 3, true},
        {"denied, beside another", SystemFailure::Denied, -1, 4, true, false, 1, 1, false},
        {"short, alone", SystemFailure::TooManyOpenFiles, -1, 1, false, false, 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        destination = root + "/free/" + c.name;
        QDir().mkpath(destination);
        told.clear();
        run(skins, c.jobs);
        const std::vector<Told> free = std::move(told);
        const QStringList freeFiles = digestsIn(destination);
        ASSERT_EQ(free.size(), skins.size());
        ASSERT_EQ(freeFiles.size(), 3 * qsizetype(skins.size()));

        destination = root + "/short/" + c.name;
        writeFile(destination + "/s0.skin", "previous");
        const QStringList previous = digestsIn(destination);
        told.clear();
        converter::SkinBatch::Summary summary;
        int opens = 0;
        {
            ShortBeside probe(refused, c.beside ? beside : QString(), systemCode(c.failure), c.times);
            summary = run(skins, c.jobs);
            EXPECT_FALSE(probe.unmet());
            opens = probe.opens();
        }
        EXPECT_GE(opens, c.fewestOpens);
        EXPECT_LE(opens, c.mostOpens);
        EXPECT_EQ(summary.threadsStarted, c.jobs);
        if (c.lowered)
            EXPECT_LT(summary.atOnce, c.jobs);
        else
            EXPECT_EQ(summary.atOnce, c.jobs);
        ASSERT_EQ(told.size(), skins.size());
        for (size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(told[i].index, qsizetype(i));
        for (size_t i = 1; i < told.size(); ++i)
            EXPECT_EQ(toldOf(told[i].outcome), toldOf(free[i].outcome)) << i;
        const SkinOutcome &first = told[0].outcome;
        if (c.saved) {
            EXPECT_EQ(toldOf(first), toldOf(free[0].outcome));
            EXPECT_FALSE(first.shortage);
            EXPECT_EQ(digestsIn(destination), freeFiles);
            EXPECT_EQ(summary.notSaved, 0);
            continue;
        }
        EXPECT_EQ(first.kind, SkinOutcome::Kind::FileUnreadable);
        EXPECT_EQ(converter::english(first.unreadable), "main.bmp cannot be read: " + systemReason(c.failure));
        EXPECT_EQ(first.shortage, c.failure == SystemFailure::TooManyOpenFiles);
        EXPECT_EQ(summary.notSaved, 1);
        QStringList expected = freeFiles.filter(QRegularExpression("^s[1-9]"));
        expected = previous + expected;
        EXPECT_EQ(digestsIn(destination), expected);
    }
}

// A group that the destination refuses for want of descriptors while a skin is
// in work beside it (its journal cannot be made) is placed again once that skin
// is done, none beside it: every skin is saved and told in its order, as the
// batch with every descriptor saves them.
TEST_F(BatchTest, AGroupRefusedForAShortageBesideASkinIsPlacedAgainAlone)
{
    const std::vector<BatchSkin> skins = {{skinFolder("First", 1), "First"}, {skinFolder("Second", 2), "Second"}};
    destination = root + "/free";
    QDir().mkpath(destination);
    run(skins, 2);
    const std::vector<Told> free = std::move(told);
    const QStringList freeFiles = digestsIn(destination);
    ASSERT_EQ(freeFiles.size(), 6);

    destination = root + "/short";
    QDir().mkpath(destination);
    told.clear();
    converter::SkinBatch::Summary summary;
    int journals = 0;
    {
        // The second skin waits in its read until the first's group, placed
        // once the batch has waited a while for more, was refused.
        ShortBeside probe(destination + "/" + common::folderJournalName(), skins[1].path + "/main.bmp",
                          systemCode(SystemFailure::TooManyOpenFiles), 1);
        summary = run(skins, 2);
        EXPECT_FALSE(probe.unmet());
        journals = probe.opens();
    }
    // The refused one, the first group's again, the second group's.
    EXPECT_EQ(journals, 3);
    EXPECT_EQ(summary.atOnce, 1);
    EXPECT_EQ(summary.notSaved, 0);
    EXPECT_TRUE(summary.folderUnsynced.isEmpty());
    ASSERT_EQ(told.size(), 2u);
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].index, qsizetype(i));
        EXPECT_EQ(toldOf(told[i].outcome), toldOf(free[i].outcome)) << i;
    }
    EXPECT_EQ(digestsIn(destination), freeFiles);
}

// A system that gives fewer threads than the batch asks for (std::thread
// throws) ends nothing: the batch goes on with those it has, down to its own
// thread alone, tells the same skins in the same order and says why. On its
// own thread a skin is alone: one that runs short there is told as it came out.
TEST_F(BatchTest, ABatchGoesOnWithTheThreadsTheSystemGives)
{
    std::vector<BatchSkin> skins;
    for (int i = 0; i < 6; ++i)
        skins.push_back({skinFolder("s" + QString::number(i), i), "s" + QString::number(i)});
    destination = root + "/free";
    QDir().mkpath(destination);
    run(skins, 4);
    const std::vector<Told> free = std::move(told);
    const QStringList freeFiles = digestsIn(destination);
    const QString unavailable =
        QString::fromStdString(std::make_error_code(std::errc::resource_unavailable_try_again).message());
    for (const int given : {3, 1, 0}) {
        SCOPED_TRACE(given);
        int started = 0;
        startThread = [&](const std::function<void()> &work) {
            if (started == given)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(work);
        };
        destination = root + "/given/" + QString::number(given);
        QDir().mkpath(destination);
        told.clear();
        const auto summary = run(skins, 4);
        EXPECT_EQ(summary.jobs, 4);
        EXPECT_EQ(summary.threadsStarted, given);
        EXPECT_EQ(summary.threadsShort, unavailable);
        EXPECT_EQ(summary.atOnce, std::max(1, given));
        ASSERT_EQ(told.size(), free.size());
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].index, qsizetype(i));
            EXPECT_EQ(toldOf(told[i].outcome), toldOf(free[i].outcome)) << i;
        }
        EXPECT_EQ(digestsIn(destination), freeFiles);
    }

    // Given no thread, the batch's own converts each skin alone.
    startThread = [](const std::function<void()> &) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    destination = root + "/alone";
    QDir().mkpath(destination);
    told.clear();
    int opens = 0;
    {
        ShortBeside probe(skins[2].path + "/main.bmp", {}, systemCode(SystemFailure::TooManyOpenFiles), 1);
        run(skins, 4);
        opens = probe.opens();
    }
    EXPECT_EQ(opens, 1);
    ASSERT_EQ(told.size(), skins.size());
    EXPECT_EQ(told[2].outcome.kind, SkinOutcome::Kind::FileUnreadable);
    EXPECT_TRUE(told[2].outcome.shortage);
    EXPECT_TRUE(told[3].outcome.saved());
}

} // namespace
