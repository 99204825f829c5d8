#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a run that died while placing one skin's three files leaves in its
// destination, made step by step as the run makes it (converter/save/placement.cpp):
// the skin's previous files (when it had some), its new files under temporary
// names, the journal naming them, and the renames made before it died. A run
// places each file by moving the previous one aside, then renaming the new one
// into place; once all three are placed it removes the previous files. When a
// rename fails it marks the journal and puts the set back, last file to first:
// each file placed back under its temporary name, then its previous file back
// under its name; its temporary files go once the journal is gone.
struct DeadPlacement
{
    QString skin = QStringLiteral("Chrome");
    bool previous = true; // the skin had its three files before
    int steps = 0;        // steps of the placing made (at most placingSteps())
    // When a rename failed: the file whose rename it was (0 to 2), with the
    // previous file already moved aside; the run then put back `undone` steps.
    int failedAt = -1;
    int undone = 0;
    bool markLost = false;    // the journal's mark of the put-back was never written
    bool tornJournal = false; // it died writing the journal, before any rename

    // The steps of placing the set whole, the previous files' removal included.
    int placingSteps() const { return previous ? 9 : 3; }
    // The steps of putting it back after a failure at `failedAt`.
    int puttingBackSteps() const { return previous ? 2 * failedAt + 1 : failedAt; }
};

// The names the dead run gave the temporary file of the skin's file i (0 to 2),
// and the file its previous one is moved aside to.
QString temporaryOf(int i);
QString asideOf(int i);

// The three final names of the skin, and the bytes of its previous and new files.
QStringList setNames(const QString &skin);
QByteArray previousBytes(const QString &name);
QByteArray newBytes(const QString &name);

// A journal's text, as a run writes it (converter/save/journal.h): its first line;
// the journal whose first line and sets are `journal`, whole, with its end line
// and checksum; the line that marks a set as being put back.
QByteArray journalStart();
QByteArray withChecksum(const QByteArray &journal);
QByteArray rollbackMark(int set);

// Leaves that in the folder; fails the test if it cannot.
void leaveDeadPlacement(const QString &folder, const DeadPlacement &dead);
