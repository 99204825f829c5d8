// Skin sets placed whole: what a run that died placing one leaves is completed or
// put back by whoever takes the folder's lock next, whatever step it died at, and
// placements made at the same time each leave whole sets.

#include "common/safefiles.h"
#include "common/platform/platform.h"
#include "converter/save/outputfiles.h"
#include "converter/text/wording.h"
#include "converter/save/placement.h"
#include "support/deadrun.h"
#include "support/deadwriter.h"
#include "support/fixtures.h"
#include "support/refusedopens.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using converter::StagedFiles;

namespace {

// Stages three files of a skin, each holding `tag` and its name.
void stage(StagedFiles &files, const QString &folder, const QString &skin, const QByteArray &tag)
{
    for (const QString &name : setNames(skin)) {
        QString reason;
        bool shortage = false;
        const auto file = files.create(folder + "/" + name, reason, shortage);
        ASSERT_TRUE(file) << reason.toStdString();
        const QByteArray bytes = tag + ' ' + name.toUtf8();
        ASSERT_EQ(file->device().write(bytes), bytes.size());
        ASSERT_TRUE(file->commit());
    }
}

std::map<QString, QByteArray> contents(const QString &folder)
{
    std::map<QString, QByteArray> files;
    for (const QString &name : folderFiles(folder))
        files[name] = readFile(folder + "/" + name);
    return files;
}

// What is left of a set: its previous files, its new ones, or none.
enum class Left { Previous, New, Nothing };

std::map<QString, QByteArray> expectedFiles(const QString &skin, Left left)
{
    std::map<QString, QByteArray> files;
    if (left != Left::Nothing)
        for (const QString &name : setNames(skin))
            files[name] = left == Left::New ? newBytes(name) : previousBytes(name);
    return files;
}

struct DeadCase
{
    std::string name;
    DeadPlacement dead;
    Left left;
    int completed, rolledBack;
};

std::vector<DeadCase> deadCases()
{
    std::vector<DeadCase> cases;
    for (const bool previous : {true, false}) {
        const std::string over = previous ? "OverPrevious" : "IntoEmpty";
        DeadPlacement dead;
        dead.previous = previous;
        // Died placing: every step, from none (the journal written) to all.
        for (int steps = 0; steps <= dead.placingSteps(); ++steps) {
            dead.steps = steps;
            // Once the three are renamed the set is placed; only the previous
            // files' removal may be left.
            const int renames = previous ? 6 : 3;
            cases.push_back({"Placing" + over + "After" + std::to_string(steps), dead, Left::New,
                             steps < renames ? 1 : 0, 0});
        }
        // Died putting back after a failed rename of each file, at each step;
        // the put-back marked in the journal, or its mark never written: then
        // the set is completed instead.
        dead.steps = 0;
        for (const bool markLost : {false, true}) {
            dead.markLost = markLost;
            for (int failedAt = 0; failedAt < 3; ++failedAt) {
                dead.failedAt = failedAt;
                for (int undone = 0; undone <= dead.puttingBackSteps(); ++undone) {
                    dead.undone = undone;
                    cases.push_back({std::string(markLost ? "Unmarked" : "") + "PuttingBack" + over
                                         + "FailedAt" + std::to_string(failedAt) + "After"
                                         + std::to_string(undone),
                                     dead,
                                     markLost ? Left::New : previous ? Left::Previous : Left::Nothing,
                                     markLost ? 1 : 0, markLost ? 0 : 1});
                }
            }
        }
        dead.markLost = false;
        dead.failedAt = -1;
        dead.undone = 0;
        dead.tornJournal = true;
        cases.push_back({"TornJournal" + over, dead, previous ? Left::Previous : Left::Nothing, 0, 0});
    }
    return cases;
}

TEST(Recovery, WhatADeadRunLeftIsCompletedOrPutBackAtEveryStep)
{
    QTemporaryDir dir;
    int folders = 0;
    for (const DeadCase &c : deadCases()) {
        SCOPED_TRACE(c.name);
        // Set right when a batch starts, and when a save places a set of its own.
        for (const bool bySave : {false, true}) {
            const QString folder = dir.path() + "/" + QString::number(++folders);
            QDir().mkpath(folder);
            leaveDeadPlacement(folder, c.dead);
            if (HasFatalFailure())
                return;
            converter::Recovery recovered;
            auto expected = expectedFiles("Chrome", c.left);
            if (bySave) {
                StagedFiles other;
                stage(other, folder, "Other", "other");
                const auto placed = converter::placeSets(folder, {&other});
                EXPECT_FALSE(placed.failures.front()) << placed.failures.front()->reason.toStdString();
                recovered = placed.recovered;
                for (const QString &name : setNames("Other"))
                    expected[name] = "other " + name.toUtf8();
            } else {
                const converter::Settled settled = converter::settleFolder(folder);
                recovered = settled.recovered;
                // A journal without its end made no rename: its files are left over.
                EXPECT_EQ(settled.removed, c.dead.tornJournal ? 3 : 0);
            }
            if (c.dead.tornJournal && bySave) {
                // Its temporary files wait for the next batch to remove them.
                for (const QString &name : folderFiles(folder))
                    if (converter::isTemporaryName(name))
                        expected[name] = readFile(folder + "/" + name);
            }
            EXPECT_TRUE(contents(folder) == expected) << (bySave ? "by a save: " : "by a batch: ")
                                                      << folderFiles(folder).join(' ').toStdString();
            EXPECT_EQ(recovered.completed, c.completed);
            EXPECT_EQ(recovered.rolledBack, c.rolledBack);
            EXPECT_TRUE(recovered.failure.isEmpty()) << recovered.failure.toStdString();
        }
    }
}

TEST(Recovery, WhatCannotBeSetRightKeepsItsJournalAndStopsPlacing)
{
    QTemporaryDir dir;
    DeadPlacement dead;
    dead.failedAt = 1;
    leaveDeadPlacement(dir.path(), dead);
    // Where the previous skin file is to go back, a folder now stands.
    ASSERT_TRUE(QFile::remove(dir.path() + "/Chrome.skin"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Chrome.skin"));

    StagedFiles other;
    stage(other, dir.path(), "Other", "other");
    const auto placed = converter::placeSets(dir.path(), {&other});
    const auto &failure = placed.failures.front();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->index, -1);
    EXPECT_EQ(failure->file, dir.path());
#ifdef Q_OS_WIN
    // Windows has words of its own ("Access is denied.").
    const QString why = placed.recovered.failure.mid(13);
    EXPECT_TRUE(placed.recovered.failure.startsWith("Chrome.skin: ") && !why.isEmpty());
#else
    const QString why = "Is a directory";
    EXPECT_EQ(placed.recovered.failure, "Chrome.skin: " + why);
#endif
    EXPECT_EQ(failure->reason,
              "what an interrupted run left there cannot be set right: Chrome.skin: " + why);
    // Nothing of the other skin placed or left; the previous skin file, still
    // aside, and the journal kept.
    const QStringList left = folderFiles(dir.path());
    EXPECT_TRUE(left.contains(common::folderJournalName()));
    EXPECT_TRUE(left.contains(".trelvane-77-a000000000000000.tmp"));
    for (const QString &name : left)
        EXPECT_FALSE(name.startsWith("Other")) << name.toStdString();
    EXPECT_EQ(converter::settleFolder(dir.path()).removed, 0);
    EXPECT_EQ(folderFiles(dir.path()), left);

    // Once the way is clear, the next to take the lock puts the set back.
    ASSERT_TRUE(QDir(dir.path()).rmdir("Chrome.skin"));
    const converter::Settled settled = converter::settleFolder(dir.path());
    EXPECT_TRUE(settled.recovered.failure.isEmpty());
    EXPECT_EQ(settled.recovered.rolledBack, 1);
    EXPECT_TRUE(contents(dir.path()) == expectedFiles("Chrome", Left::Previous))
        << folderFiles(dir.path()).join(' ').toStdString();
}

// A batch's settling: a dead writer's file goes once finished, not while the
// batch converts its first skins; a lock file left by a run that died placing
// files has the folder set right at once, as settleFolder() does.
TEST(FolderSettling, LeftoversGoWhenFinishedOrAtOnceAfterADeadPlacement)
{
    for (const bool lockLeft : {false, true}) {
        SCOPED_TRACE(lockLeft ? "lock file left" : "no lock file");
        QTemporaryDir dir;
        const QString final = dir.path() + "/base.skin";
        const QString dead = leaveDeadTemporaryFile(final, "died before its rename");
        if (lockLeft)
            writeFile(dir.path() + "/" + common::folderLockName(), "");
        converter::FolderSettling settling(dir.path(), {});
        EXPECT_EQ(QFile::exists(dir.path() + "/" + dead), !lockLeft);
        const converter::Settled finished = settling.finish({});
        EXPECT_EQ(finished.removed, lockLeft ? 0 : 1);
        EXPECT_TRUE(folderFiles(dir.path()).isEmpty()) << folderFiles(dir.path()).join(' ').toStdString();
        EXPECT_EQ(settling.finish({}).removed, 0);
    }
}

TEST(Placement, LeavesOnlyTheSets)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/Chrome.skin", "previous");
    StagedFiles chrome, steel;
    stage(chrome, dir.path(), "Chrome", "new");
    stage(steel, dir.path(), "Steel", "new");
    const auto placed = converter::placeSets(dir.path(), {&chrome, &steel});
    EXPECT_FALSE(placed.failures[0]);
    EXPECT_FALSE(placed.failures[1]);
    EXPECT_TRUE(placed.recovered.isEmpty());
    EXPECT_TRUE(placed.folderUnsynced.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp", "Steel.skin",
                           "Steel_a.bmp", "Steel_b.bmp"}));
    EXPECT_EQ(readFile(dir.path() + "/Chrome.skin"), "new Chrome.skin");
    QStringList recovered;
    for (const converter::Message &line : converter::recoveryMessages({3, 1, {}}, "/out"))
        recovered << converter::english(line);
    EXPECT_EQ(recovered,
              QStringList({"completed 3 skins left by an interrupted run in /out",
                           "put back the previous files of 1 skin left by an interrupted run in "
                           "/out"}));
}

// A placement or a setting right that waits for the folder's lock, which
// another holds, tells the wait, and its stop ends it: nothing is placed, the
// staged files go, and what a dead run left stays as it was.
TEST(Placement, AStoppedWaitForTheLockTouchesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    leaveDeadPlacement(folder, {});
    const auto before = contents(folder);
    platform::LockFile holder;
    QString reason;
    ASSERT_TRUE(holder.lock(folder + "/" + common::folderLockName(), reason)) << reason.toStdString();
    std::atomic<bool> stop{false};
    int told = 0;
    const platform::LockWait wait{[&] {
                                      ++told;
                                      stop = true;
                                  },
                                  &stop, {}};

    const converter::Settled settled = converter::settleFolder(folder, wait);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(settled.recovered.isEmpty());
    EXPECT_EQ(settled.removed, 0);

    StagedFiles steel;
    stage(steel, folder, "Steel", "new");
    stop = false;
    const auto placed = converter::placeSets(folder, {&steel}, wait);
    EXPECT_EQ(told, 2);
    ASSERT_TRUE(placed.failures.front());
    EXPECT_EQ(placed.failures.front()->index, -1);
    EXPECT_EQ(placed.failures.front()->reason, "stopped while waiting for its lock file .trelvane.lock");
    EXPECT_TRUE(placed.recovered.isEmpty());
    auto expected = before;
    expected[common::folderLockName()] = "";
    EXPECT_TRUE(contents(folder) == expected) << folderFiles(folder).join(' ').toStdString();
    holder.removeAndUnlock();
}

// A folder whose journal cannot be made for want of descriptors refuses the
// sets with the system's reason and says it was a shortage: every set is kept
// staged and none of the previous files is touched, so that the sets can be
// placed again; refused for another reason, they go.
TEST(Placement, SetsRefusedForAShortageAreKeptToBePlacedAgain)
{
    for (const SystemFailure failure : {SystemFailure::TooManyOpenFiles, SystemFailure::Denied}) {
        SCOPED_TRACE(int(failure));
        const bool isShort = failure == SystemFailure::TooManyOpenFiles;
        QTemporaryDir dir;
        writeFile(dir.path() + "/Chrome.skin", "previous");
        StagedFiles chrome, steel;
        stage(chrome, dir.path(), "Chrome", "new");
        stage(steel, dir.path(), "Steel", "new");
        const QStringList staged = folderFiles(dir.path());
        ASSERT_EQ(staged.size(), 8); // the previous file, six temporary files, the claim
        converter::Placement refused;
        {
            RefusedOpens opens;
            opens.refuse(common::folderJournalName(), systemCode(failure), 1);
            refused = converter::placeSets(dir.path(), {&chrome, &steel});
        }
        EXPECT_EQ(refused.shortage, isShort);
        for (const auto &set : refused.failures) {
            ASSERT_TRUE(set);
            EXPECT_EQ(set->index, -1);
            EXPECT_EQ(set->reason, "its journal .trelvane.journal cannot be written: " + qt_error_string(systemCode(failure)));
        }
        EXPECT_EQ(readFile(dir.path() + "/Chrome.skin"), "previous");
        if (!isShort) {
            EXPECT_EQ(folderFiles(dir.path()), QStringList({"Chrome.skin"}));
            continue;
        }
        EXPECT_EQ(folderFiles(dir.path()), staged);
        const auto placed = converter::placeSets(dir.path(), {&chrome, &steel});
        EXPECT_FALSE(placed.failures[0]);
        EXPECT_FALSE(placed.failures[1]);
        EXPECT_FALSE(placed.shortage);
        EXPECT_EQ(folderFiles(dir.path()), QStringList({"Chrome.skin", "Chrome_a.bmp", "Chrome_b.bmp", "Steel.skin",
                                                        "Steel_a.bmp", "Steel_b.bmp"}));
        EXPECT_EQ(readFile(dir.path() + "/Chrome.skin"), "new Chrome.skin");
    }
}

// Two placers at once, each placing the same skins over and over: each set
// comes whole from one of them, whichever placed it last.
TEST(Placement, PlacementsAtTheSameTimeLeaveEachSetWholeFromOne)
{
    QTemporaryDir dir;
    constexpr int kSkins = 8;
    constexpr int kRounds = 10;
    const auto placer = [&dir](const QByteArray &tag) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::unique_ptr<StagedFiles>> sets;
            std::vector<StagedFiles *> group;
            for (int i = 0; i < kSkins; ++i) {
                sets.push_back(std::make_unique<StagedFiles>());
                stage(*sets.back(), dir.path(), "s" + QString::number(i), tag);
                group.push_back(sets.back().get());
            }
            const auto placed = converter::placeSets(dir.path(), group);
            for (const auto &failure : placed.failures)
                EXPECT_FALSE(failure) << failure->reason.toStdString();
        }
    };
    std::thread one(placer, "one");
    std::thread two(placer, "two");
    one.join();
    two.join();
    const auto files = contents(dir.path());
    ASSERT_EQ(files.size(), 3u * kSkins) << folderFiles(dir.path()).join(' ').toStdString();
    for (int i = 0; i < kSkins; ++i) {
        const QStringList names = setNames("s" + QString::number(i));
        const QByteArray tag = files.at(names[0]).split(' ').front();
        for (const QString &name : names)
            EXPECT_EQ(files.at(name), tag + ' ' + name.toUtf8()) << name.toStdString();
    }
}

} // namespace

namespace {

// A folder where a run died placing Chrome over its previous set, two renames
// made (Chrome.skin moved aside, the new one placed), beside a file of the
// user's own, and a victim outside the folder that a journal may name.
class HostileJournal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dest = dir.path() + "/dest";
        outside = dir.path() + "/outside";
        QDir().mkpath(dest);
        writeFile(outside + "/victim.txt", "the victim's bytes");
        writeFile(dest + "/notes.txt", "the user's notes");
        DeadPlacement dead;
        dead.steps = 2;
        leaveDeadPlacement(dest, dead);
    }

    // The dead run's set, one line a file, each field as the run wrote it
    // unless `field` (0 temporary, 1 final, 2 aside) of line `line` is
    // replaced.
    static QByteArray setLines(int line = -1, int field = -1, const QByteArray &replacement = {})
    {
        const QStringList names = setNames("Chrome");
        QByteArray lines = "set\n";
        for (int i = 0; i < 3; ++i) {
            QByteArrayList fields = {temporaryOf(i).toUtf8(), names[i].toUtf8(), asideOf(i).toUtf8()};
            if (i == line)
                fields[field] = replacement;
            lines += fields.join('\t') + '\n';
        }
        return lines;
    }

    QString journalPath() const { return dest + "/" + common::folderJournalName(); }

    // The failure that a journal that is not used gives: its path, what is
    // wrong, and what to do, naming the temporary files the folder keeps.
    QString notUsed(const QString &what, const QString &first = {}) const
    {
        return "the journal " + QDir::toNativeSeparators(journalPath()) + " " + what
               + ": nothing was renamed or removed; " + first
               + "check the files it names and the temporary "
                 "files kept beside it (.trelvane-77-0000000000000001.tmp, "
                 ".trelvane-77-0000000000000002.tmp, .trelvane-77-a000000000000000.tmp), then "
                 "remove it: the next run removes the temporary files left";
    }

    // Sets the folder right with the journal there, as a batch does before it
    // starts and as a save does: nothing in the folder, nor outside it, may
    // change, and each says why, naming the journal.
    void expectUntouched(const QByteArray &journal, const QString &failure)
    {
        writeFile(journalPath(), journal);
        expectUntouched(failure);
    }

    // The same, with the journal as it stands.
    void expectUntouched(const QString &failure)
    {
        const auto before = contents(dest);
        const auto outsideBefore = contents(outside);
        const auto expectAsBefore = [&](const char *after) {
            EXPECT_TRUE(contents(dest) == before) << after << ": " << folderFiles(dest).join(' ').toStdString();
            EXPECT_TRUE(contents(outside) == outsideBefore) << after;
            EXPECT_EQ(readFile(outside + "/victim.txt"), QByteArray("the victim's bytes")) << after;
        };
        const converter::Settled settled = converter::settleFolder(dest);
        EXPECT_EQ(settled.recovered.failure, failure);
        EXPECT_EQ(settled.recovered.completed + settled.recovered.rolledBack, 0);
        EXPECT_EQ(settled.removed, 0);
        expectAsBefore("set right for a batch");

        StagedFiles other;
        stage(other, dest, "Other", "other");
        const auto placed = converter::placeSets(dest, {&other});
        EXPECT_EQ(placed.failures.front() ? placed.failures.front()->reason : QString(),
                  "what an interrupted run left there cannot be set right: " + failure);
        expectAsBefore("set right for a save");
    }

    QTemporaryDir dir;
    QString dest, outside;
};

} // namespace

// A journal is used only when it names bare names of its own folder that a
// placement writes: a way out of the folder, a name not of our own pattern, the
// files of no one skin or of two runs are refused, and nothing is renamed or
// removed, in the folder or outside it.
TEST_F(HostileJournal, AJournalNamingWhatNoPlacementWritesIsRefusedTouchingNothing)
{
    const QByteArray victim = (outside + "/victim.txt").toUtf8();
    const QByteArray windowsVictim = QDir::toNativeSeparators(outside + "/victim.txt").toUtf8();
    const QString outsideName = "names \"%1\", which is no file of its own folder";
    const QString notOurs = "names \"%1\" as a temporary file, which is no name trelvane gives one";
    const QString notOneSkin =
        "names %1 as a skin's files, which are not the three files of one skin";
    struct Case
    {
        const char *name;
        int line, field;
        QByteArray replacement;
        QString what;
    };
    const std::vector<Case> cases = {
        {"up and out", 0, 2, "../outside/victim.txt", outsideName.arg("../outside/victim.txt")},
        {"up and out the Windows way", 0, 2, "..\\outside\\victim.txt",
         outsideName.arg("..\\outside\\victim.txt")},
        {"up alone", 1, 1, "..", outsideName.arg("..")},
        {"an absolute POSIX path", 0, 0, victim, outsideName.arg(QString::fromUtf8(victim))},
        {"an absolute path of this system", 1, 1, windowsVictim,
         outsideName.arg(QString::fromUtf8(windowsVictim))},
        {"an absolute Windows path", 1, 2, "C:\\outside\\victim.txt",
         outsideName.arg("C:\\outside\\victim.txt")},
        {"a share", 2, 2, "\\\\server\\share\\victim.txt",
         outsideName.arg("\\\\server\\share\\victim.txt")},
        {"a drive's current folder", 2, 0, "C:victim.txt", outsideName.arg("C:victim.txt")},
        {"a stream of a file", 2, 1, "Chrome_b.bmp:hidden", outsideName.arg("Chrome_b.bmp:hidden")},
        {"percent-encoded, aside", 0, 2, "%2e%2e%2foutside%2fvictim.txt",
         notOurs.arg("%2e%2e%2foutside%2fvictim.txt")},
        {"percent-encoded, temporary", 1, 0, "..%2f..%2foutside%2fvictim.txt",
         notOurs.arg("..%2f..%2foutside%2fvictim.txt")},
        {"a temporary file not of our pattern", 1, 0, "Chrome_a.tmp", notOurs.arg("Chrome_a.tmp")},
        {"an aside not of our pattern", 2, 2, "notes.txt", notOurs.arg("notes.txt")},
        {"an aside in capitals", 0, 2, ".trelvane-77-A000000000000000.tmp",
         notOurs.arg(".trelvane-77-A000000000000000.tmp")},
        {"no temporary file", 0, 0, "", notOurs.arg("")},
        {"an aside of another run", 1, 2, ".trelvane-78-a000000000000001.tmp",
         "names temporary files of more than one run: \".trelvane-77-0000000000000000.tmp\" and "
         "\".trelvane-78-a000000000000001.tmp\""},
        {"a temporary file named twice", 1, 2, temporaryOf(0).toUtf8(),
         "names \".trelvane-77-0000000000000000.tmp\" twice"},
        {"a bitmap of another skin", 2, 1, "Other_b.bmp",
         notOneSkin.arg("\"Chrome.skin\", \"Chrome_a.bmp\", \"Other_b.bmp\"")},
        {"a file of the user's", 0, 1, "notes.txt",
         notOneSkin.arg("\"notes.txt\", \"Chrome_a.bmp\", \"Chrome_b.bmp\"")},
        {"the skin file second", 1, 1, "Chrome.skin",
         notOneSkin.arg("\"Chrome.skin\", \"Chrome.skin\", \"Chrome_b.bmp\"")},
        {"a name no skin may have", 0, 1, "CON.skin",
         notOneSkin.arg("\"CON.skin\", \"Chrome_a.bmp\", \"Chrome_b.bmp\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectUntouched(withChecksum(journalStart() + setLines(c.line, c.field, c.replacement)),
                        notUsed(c.what));
    }

    SCOPED_TRACE("a skin named twice");
    QByteArray again = "set\n";
    for (int i = 0; i < 3; ++i)
        again += QByteArray(".trelvane-77-b00000000000000") + char('0' + i) + ".tmp\t"
                 + setNames("chrome")[i].toUtf8() + "\t\n";
    expectUntouched(withChecksum(journalStart() + setLines() + again),
                    notUsed("names \"chrome.skin\" twice"));
}

// A journal that is not whole as a run writes it is damaged, and one of a later
// version is not read: nothing is renamed or removed, the previous files moved
// aside and the new files stay, and the failure says what is wrong.
TEST_F(HostileJournal, ADamagedOrNewerJournalIsNotUsedAndKeepsEveryFile)
{
    const QByteArray whole = withChecksum(journalStart() + setLines());
    QByteArray otherName = whole;
    otherName.replace("Chrome_b.bmp", "Chrome_c.bmp");
    const QString damaged = "is damaged (%1)";
    struct Case
    {
        const char *name;
        QByteArray journal;
        QString what;
    };
    const std::vector<Case> cases = {
        {"a name changed after its checksum", otherName,
         damaged.arg("its checksum does not match what it holds")},
        {"the checksum changed", whole.left(whole.size() - 2) + "0\n",
         damaged.arg("its checksum does not match what it holds")},
        {"no header", whole.mid(journalStart().size()),
         damaged.arg("its first line is not that of a journal")},
        {"another header", "trelvane diary 1\n" + whole.mid(journalStart().size()),
         damaged.arg("its first line is not that of a journal")},
        {"a version with a leading zero", "trelvane journal 01\n" + whole.mid(journalStart().size()),
         damaged.arg("its first line is not that of a journal")},
        {"as written by hand, with no checksum",
         "trelvane journal 1\nset\nnothere\tx.skin\t../outside/victim.txt\nend\n",
         damaged.arg("its line 4 is not one of a journal")},
        {"a line of two names",
         withChecksum(journalStart() + "set\n" + setLines().mid(4).replace("\tChrome_a.bmp", "")),
         damaged.arg("its line 4 is not one of a journal")},
        {"a set of two files",
         withChecksum(journalStart() + setLines().left(setLines().lastIndexOf('\n', -2) + 1)),
         damaged.arg("its line 5 is not one of a journal")},
        {"a mark of putting back with a wrong checksum",
         whole + rollbackMark(0).replace("rollback 0", "rollback 1"),
         damaged.arg("its line 7 is not one of a journal")},
        {"a mark of putting back a set it does not name", whole + rollbackMark(1),
         damaged.arg("its line 7 is not one of a journal")},
        {"a mark cut short", whole + rollbackMark(0).left(20),
         damaged.arg("its last line is cut short")},
        {"zeros where a power cut lost its end", journalStart() + setLines() + QByteArray(16, '\0'),
         damaged.arg("its line 6 is not one of a journal")},
        // Cut short, as a crash while it was written leaves it, yet its
        // renames were made: not what a crash leaves.
        {"cut short after its renames", journalStart() + setLines(),
         damaged.arg("it ends before its checksum, yet files it names were renamed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectUntouched(c.journal, notUsed(c.what));
    }
    {
        SCOPED_TRACE("a later version");
        expectUntouched("trelvane journal 2\nwhatever it holds\n",
                        notUsed("was written by a newer trelvane (journal version 2)",
                                "save into the folder with that trelvane, or "));
    }
}

// A journal that is a symbolic link is not followed, though it leads to a whole
// journal of the set.
TEST_F(HostileJournal, AJournalThatIsALinkIsNotFollowed)
{
    writeFile(outside + "/journal", withChecksum(journalStart() + setLines()));
    ASSERT_TRUE(QFile::remove(journalPath()));
    if (!linkFile(outside + "/journal", journalPath()))
        GTEST_SKIP() << "the system makes no symbolic link here";
    expectUntouched(notUsed("is a symbolic link, which is not followed"));
}

// Whatever byte of a journal is damaged, the journal is not used: every change
// of a byte, at positions drawn with a fixed seed and at both ends.
TEST_F(HostileJournal, AnyByteDamagedLeavesEverythingAsItWas)
{
    const QByteArray whole = withChecksum(journalStart() + setLines()) + rollbackMark(0);
    QRandomGenerator random(27);
    std::vector<qsizetype> positions = {0, whole.size() - 1};
    for (int i = 0; i < 30; ++i)
        positions.push_back(random.bounded(whole.size()));
    for (const qsizetype at : positions) {
        QByteArray journal = whole;
        journal[at] = char(journal[at] ^ char(1 + random.bounded(255)));
        SCOPED_TRACE("byte " + std::to_string(at) + ": " + journal.toStdString());
        writeFile(journalPath(), journal);
        const auto before = contents(dest);
        const converter::Settled settled = converter::settleFolder(dest);
        EXPECT_TRUE(settled.recovered.failure.startsWith(
            "the journal " + QDir::toNativeSeparators(journalPath()) + " "))
            << settled.recovered.failure.toStdString();
        EXPECT_TRUE(settled.recovered.failure.contains(": nothing was renamed or removed; "));
        EXPECT_EQ(settled.removed, 0);
        EXPECT_TRUE(contents(dest) == before) << folderFiles(dest).join(' ').toStdString();
    }
    // Undamaged, the same journal puts the set back.
    writeFile(journalPath(), whole);
    const converter::Settled settled = converter::settleFolder(dest);
    EXPECT_TRUE(settled.recovered.failure.isEmpty()) << settled.recovered.failure.toStdString();
    EXPECT_EQ(settled.recovered.rolledBack, 1);
    std::map<QString, QByteArray> expected = expectedFiles("Chrome", Left::Previous);
    expected["notes.txt"] = "the user's notes";
    EXPECT_TRUE(contents(dest) == expected) << folderFiles(dest).join(' ').toStdString();
}

// A journal cut short at any byte, as a crash while it was written leaves it,
// before any rename: its run made none, so the user's files all stand under
// their names. The journal goes; the temporary files, new files never placed,
// are removed with the other leftovers, and nothing else is touched.
TEST(CutShortJournal, EveryCutBeforeAnyRenameLeavesThePreviousFilesAndRemovesOnlyOurs)
{
    QTemporaryDir dir;
    const QString probe = dir.path() + "/probe";
    QDir().mkpath(probe);
    leaveDeadPlacement(probe, {});
    const QByteArray whole = readFile(probe + "/.trelvane.journal");
    ASSERT_TRUE(whole.endsWith('\n'));
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
        const QString folder = dir.path() + "/" + QString::number(length);
        QDir().mkpath(folder);
        leaveDeadPlacement(folder, {});
        writeFile(folder + "/notes.txt", "the user's notes");
        writeFile(folder + "/.trelvane.journal", whole.left(length));
        const converter::Settled settled = converter::settleFolder(folder);
        EXPECT_TRUE(settled.recovered.isEmpty()) << settled.recovered.failure.toStdString();
        EXPECT_EQ(settled.removed, 3);
        std::map<QString, QByteArray> expected = expectedFiles("Chrome", Left::Previous);
        expected["notes.txt"] = "the user's notes";
        EXPECT_TRUE(contents(folder) == expected) << folderFiles(folder).join(' ').toStdString();
    }
}

// Names are read as they stand, never decoded: a set whose names are
// percent-encoded paths out of the folder is placed under those very names, in
// the folder.
TEST(JournalNames, PercentEncodedNamesAreNamesOfTheFolderItself)
{
    QTemporaryDir dir;
    const QString dest = dir.path() + "/dest";
    QDir().mkpath(dest);
    writeFile(dir.path() + "/victim.skin", "the victim's bytes");
    const QStringList names = setNames("..%2fvictim");
    QByteArray journal = journalStart() + "set\n";
    for (int i = 0; i < 3; ++i) {
        writeFile(dest + "/" + temporaryOf(i), newBytes(names[i]));
        journal += temporaryOf(i).toUtf8() + '\t' + names[i].toUtf8() + "\t\n";
    }
    writeFile(dest + "/.trelvane.journal", withChecksum(journal));
    const converter::Settled settled = converter::settleFolder(dest);
    EXPECT_TRUE(settled.recovered.failure.isEmpty()) << settled.recovered.failure.toStdString();
    EXPECT_EQ(settled.recovered.completed, 1);
    EXPECT_TRUE(contents(dest) == expectedFiles("..%2fvictim", Left::New))
        << folderFiles(dest).join(' ').toStdString();
    EXPECT_EQ(readFile(dir.path() + "/victim.skin"), "the victim's bytes");
}
