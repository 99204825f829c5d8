/*
 * Builds the folder a run leaves when it dies while placing a skin's files. leaveDeadPlacement
 * writes the files and the journal, lists every step the run would make, then carries out only as
 * many as the case asks for. The small functions above it give the names, contents and journal
 * lines, so a test can expect exactly what was written.
 */
#include "support/deadrun.h"

#include "support/fixtures.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A rename, or a removal when `to` is empty.
struct Step
{
    QString from, to;
};

} // namespace

QString temporaryOf(int i)
{
    return QStringLiteral(".trelvane-77-000000000000000%1.tmp").arg(i);
}

// The 'a' keeps these apart from the temporary names of the same files.
QString asideOf(int i)
{
    return QStringLiteral(".trelvane-77-a00000000000000%1.tmp").arg(i);
}

QByteArray journalStart()
{
    return "trelvane journal 1\n";
}

QByteArray withChecksum(const QByteArray &journal)
{
    // The checksum covers everything before the word "end", the last line break included.
    return journal + "end " + QCryptographicHash::hash(journal, QCryptographicHash::Sha256).toHex()
           + '\n';
}

QByteArray rollbackMark(int set)
{
    const QByteArray mark = "rollback " + QByteArray::number(set);
    return mark + ' ' + QCryptographicHash::hash(mark, QCryptographicHash::Sha256).toHex() + '\n';
}

QStringList setNames(const QString &skin)
{
    return {skin + ".skin", skin + "_a.bmp", skin + "_b.bmp"};
}

QByteArray previousBytes(const QString &name)
{
    return "previous " + name.toUtf8();
}

QByteArray newBytes(const QString &name)
{
    return "new " + name.toUtf8();
}

void leaveDeadPlacement(const QString &folder, const DeadPlacement &dead)
{
    const QStringList names = setNames(dead.skin);
    QByteArray journal = journalStart() + "set\n";
    for (int i = 0; i < 3; ++i) {
        if (dead.previous)
            writeFile(folder + "/" + names[i], previousBytes(names[i]));
        writeFile(folder + "/" + temporaryOf(i), newBytes(names[i]));
        journal += temporaryOf(i).toUtf8() + '\t' + names[i].toUtf8() + '\t'
                   + (dead.previous ? asideOf(i).toUtf8() : QByteArray()) + '\n';
    }
    if (dead.tornJournal) {
        // Cuts into the last file's line, and no end line was added yet.
        writeFile(folder + "/.trelvane.journal", journal.left(journal.size() - 9));
        return;
    }
    journal = withChecksum(journal);

    std::vector<Step> steps;
    const int placed = dead.failedAt >= 0 ? dead.failedAt : 3;
    for (int i = 0; i < placed; ++i) {
        if (dead.previous)
            steps.push_back({names[i], asideOf(i)});
        steps.push_back({temporaryOf(i), names[i]});
    }
    if (dead.failedAt < 0) {
        if (dead.previous)
            for (int i = 0; i < 3; ++i)
                steps.push_back({asideOf(i), {}});
    } else {
        if (dead.previous)
            steps.push_back({names[dead.failedAt], asideOf(dead.failedAt)});
        // The mark follows the end line, outside the journal's checksum, and carries its own.
        if (!dead.markLost)
            journal += rollbackMark(0);
        // The failed file never reached its name, so only its previous one goes back; the earlier
        // ones take both steps.
        for (int i = dead.failedAt; i >= 0; --i) {
            if (i < dead.failedAt)
                steps.push_back({names[i], temporaryOf(i)});
            if (dead.previous)
                steps.push_back({asideOf(i), names[i]});
        }
    }
    writeFile(folder + "/.trelvane.journal", journal);

    // A failed run made all its steps up to the failure, then `undone` more. With previous files
    // and failedAt 1, the list has 6 steps, 3 of them putting back, so undone 1 makes 4.
    const int forward = dead.failedAt < 0 ? dead.steps
                                          : int(steps.size()) - dead.puttingBackSteps() + dead.undone;
    ASSERT_LE(forward, int(steps.size()));
    for (int s = 0; s < forward; ++s) {
        const Step &step = steps[size_t(s)];
        if (step.to.isEmpty()) {
            ASSERT_TRUE(QFile::remove(folder + "/" + step.from)) << step.from.toStdString();
        } else {
            // QFile::rename does not replace an existing file. Often there is none, so the result
            // is not checked.
            QFile::remove(folder + "/" + step.to);
            ASSERT_TRUE(QFile::rename(folder + "/" + step.from, folder + "/" + step.to))
                << step.from.toStdString();
        }
    }
}
