#pragma once

#include <QByteArray>
#include <QString>

#include <set>
#include <vector>

namespace converter {

// The journal of a placement (placement.h): how it is written, and how one that
// a dead run left is read and checked before anything it names is touched.
//
// Its text is UTF-8, each line ended by "\n":
//
//   trelvane journal 1
//   set
//   TEMPORARY <tab> FINAL <tab> ASIDE     three lines a set: the skin file,
//   ...                                   bitmap A, bitmap B
//   end CHECKSUM
//   rollback N CHECKSUM                   none or more
//
// A file's line names the temporary file that becomes the final name, and the
// name its previous file is moved aside to (empty when there was none). Names
// are bare names of the journal's own folder, written as they are: no name a
// placement writes holds a tab or a line end. The end line's CHECKSUM is the
// SHA-256, in lowercase hex, of every byte before that line; the journal is
// written in one write and made durable before the first rename, so that one a
// run acted on is whole, and the checksum tells it from a damaged one. A
// "rollback N" line is appended, and made durable, before set N (counted from
// 0) is put back; its CHECKSUM is the SHA-256 of "rollback N".
//
// A journal is used only when it names what a placement writes: each set the
// three files of one skin (NAME.skin, NAME_a.bmp, NAME_b.bmp, in that order, of
// a name a skin may have), temporary and aside names of our own pattern
// (isTemporaryName()) and of one run, no name twice. Anything else is refused:
// nothing it names is renamed or removed.

struct JournalFile
{
    QString temporary, final;
    QString aside; // empty when there was no previous file
};
using JournalSet = std::vector<JournalFile>;

// The journal's text for the sets about to be placed.
QByteArray journalText(const std::vector<JournalSet> &sets);

// The line that says set `set` is being put back.
QByteArray rollbackLine(qsizetype set);

// What a journal found in a folder is, and what it says.
struct JournalReading
{
    enum class State {
        Whole,    // intact, naming what a placement writes: to be completed or put back
        CutShort, // its writing was cut short before its checksum: its run made no rename
        Damaged,  // not whole and not cut short as a write is: not to be used
        Newer,    // of a version this program does not know: not to be used
        Refused,  // intact, but naming what no placement writes: not to be used
    };
    State state = State::Whole;
    // What is wrong, for people ("its checksum does not match what it holds",
    // "names \"../victim\", which is no file of its own folder"); for Newer, the
    // version.
    QString problem;
    // Whole: its sets. CutShort: those of its lines that were written whole,
    // the last set perhaps short of files.
    std::vector<JournalSet> sets;
    std::set<qsizetype> puttingBack; // Whole: the sets being put back
};

JournalReading readJournal(const QByteArray &text);

} // namespace converter
