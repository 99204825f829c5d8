#pragma once

#include "common/platform/platform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The folder of kept edits: where the bitmaps of packed skins are unpacked for
// the editor, and kept after the viewer for an editor that still has them
// open. Each window unpacks into a folder of its own there, marked as in use
// while the window lives, and each copy gets a folder of its own in that,
// with a record beside it of what it came from, so that a later start tells a
// copy that holds an edit of the user's from one that holds nothing of theirs.

namespace viewer {

// A per-user folder that lasts, $XDG_STATE_HOME/orlenda/edits
// (~/.local/state by default), on Windows %LOCALAPPDATA%\Orlenda\edits.
QString keptEditsFolder();

// What an unpacked copy came from, and what its archive holds for it: the
// bytes handed out, or those last written back.
struct CopyRecord
{
    QString archive;   // the packed skin, as it was opened, without a trailing separator
    QString entry;     // as the archive's entries() names it
    QString copy;      // the copy's file name in its folder
    QByteArray digest; // SHA-256 of those bytes, in hexadecimal
};

// The SHA-256 digest of the bytes, in hexadecimal, as records hold it.
QByteArray digestOf(QByteArrayView bytes);

// The record beside a copy: a hidden file of ours in the copy's folder.
QString recordOf(const QString &copy);

// Records that the copy came from the archive's entry, which holds `bytes`;
// written durably. Why not, when it cannot be.
bool writeRecord(const QString &copy, const QString &archive, const QString &entry, QByteArrayView bytes,
                 QString &reason);

// The record in the copy's folder; none when there is none, or it is damaged.
std::optional<CopyRecord> readRecord(const QString &folder);

// Whether the copy holds an edit of the user's: its bytes are not those its
// record says its archive holds, or it has no record that tells.
bool holdsEdit(const QString &copy);

// Empties the folder that bitmaps of packed skins were unpacked into for the
// editor, but for the copies named in `kept`, their records and the folders
// holding them; the folder itself goes too when nothing in it is kept. Whatever
// cannot be removed stays, and is returned.
QStringList removeCopies(const QString &unpackFolder, const QStringList &kept);

// A window's folder for the copies it unpacks, below keptEditsFolder(): made
// when first asked for, and in use (a lock on a file of ours in it) until it is
// closed or the window's process ends, however it ends, so that another
// viewer's start leaves it alone meanwhile.
class UnpackFolder
{
public:
    UnpackFolder() = default;
    UnpackFolder(const UnpackFolder &) = delete;
    UnpackFolder &operator=(const UnpackFolder &) = delete;

    // Its path, the folder made if need be; empty when it cannot be made.
    QString path();
    // Whether it was made, and not closed since.
    bool isMade() const { return !mPath.isEmpty(); }

    // Empties it, as removeCopies() does, but for the copies named in `kept`,
    // and ends its use; it goes too when nothing is kept. Gives what could not
    // be removed. The next path() makes another.
    QStringList close(const QStringList &kept);

private:
    QString mPath;
    platform::LockFile mInUse;
};

// How long a copy that holds nothing of the user's is kept unchanged, for an
// editor left open over a break, before a start removes it.
inline constexpr qint64 kUnchangedCopySeconds = 24 * 60 * 60;

// Sets the folder of kept edits right at a start, and gives the copies in it
// that hold edits of the user's (holdsEdit()), by path. Only the folders of
// windows that are gone are looked into. There a copy that holds nothing of
// the user's goes, with its record and its folder, once it has not changed for
// kUnchangedCopySeconds, unless its folder holds anything else; a window's
// folder left empty goes; a bitmap with no record is taken for an edit.
// Nothing that is not provably ours and unchanged is removed; what cannot be
// removed stays.
QStringList tidyKeptEdits(const QString &folder);

} // namespace viewer
