// Skin sets placed whole: what a run that died placing one leaves is completed or
// put back by whoever takes the folder's lock next, whatever step it died at, and
// placements made at the same time each leave whole sets.

#include "converter/outputfiles.h"
#include "converter/placement.h"
#include "support/deadrun.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        const auto file = files.create(folder + "/" + name, reason);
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
        // Died putting back after a failed rename of each file, at each step.
        dead.steps = 0;
        for (int failedAt = 0; failedAt < 3; ++failedAt) {
            dead.failedAt = failedAt;
            for (int undone = 0; undone <= dead.puttingBackSteps(); ++undone) {
                dead.undone = undone;
                cases.push_back({"PuttingBack" + over + "FailedAt" + std::to_string(failedAt)
                                     + "After" + std::to_string(undone),
                                 dead, previous ? Left::Previous : Left::Nothing, 0, 1});
            }
        }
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
    EXPECT_TRUE(left.contains(converter::journalName()));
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
    EXPECT_EQ(converter::recoveryLines({3, 1, {}}, "/out"),
              QStringList({"completed 3 skins left by an interrupted run in /out",
                           "put back the previous files of 1 skin left by an interrupted run in "
                           "/out"}));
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
