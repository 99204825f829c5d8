#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct archive_entry;

namespace common {

// The largest entry read from an archive, unpacked; a larger one is there, but
// cannot be read.
inline constexpr qint64 kMaxArchiveEntryBytes = qint64(64) << 20;

// How an archive's entries stand for a skin's files. The archive reader and the
// archive writer both go by these rules, so that an entry written back is the
// one that was read.

// An entry's name in the one form names are compared in: '/' between
// components, none in front.
QString entryName(const QString &stored);

// The name of an entry libarchive is at, when it stands for a skin's file: only
// a regular file does, whatever its size (one past kMaxArchiveEntryBytes is
// there, and its read says it is too large). A folder or a link is passed over
// as if absent.
std::optional<QString> fileEntryName(archive_entry *entry);

// A tar's hard link: an entry that stands for the file of another name, one the
// archive holds before it. Both names in the form names are compared in.
struct HardLink
{
    QString name;
    QString target;
};
// What the entry libarchive is at links to, when it is a hard link.
std::optional<HardLink> hardLink(archive_entry *entry);

// The names of the entries that stand for files, in archive order, and the
// lookup of the one a skin's file name stands for. Names are matched ignoring
// case, on whole components from the end ("skin/main.bmp" stands for
// "main.bmp", "oldskin/main.bmp" not for "skin/main.bmp"). The skin lies in the
// folder of its main.bmp; where several entries match a name, the one taken is,
// in this order:
//  - the one in the skin's folder, then the shallowest;
//  - among folders of one depth, the first folder in code-point order (folders
//    whose names differ only in case are one folder);
//  - in one folder, the last in archive order, whatever its case: skins are
//    unpacked on Windows, where a later entry replaces an earlier one of the
//    same name in any case.
// An archive with main.bmp in several folders holds several skins: the one
// taken is the folder of the main.bmp the rule above takes, and its files are
// taken from it alone, never from another skin's folder. The names are kept as
// UTF-8 in one buffer, a few bytes per entry.
class EntryNames
{
public:
    void add(const QString &name);
    void clear();

    qsizetype size() const { return qsizetype(mEnds.size()); }
    QString at(qsizetype index) const;
    QStringList all() const;

    // Decides where the skin lies, once every entry is added.
    void findSkins();
    // The folders that hold a main.bmp when more than one does ("" for the top,
    // else with a trailing '/'), the skin's own first; empty otherwise.
    QStringList severalSkins() const { return mSkinFolders.size() > 1 ? mSkinFolders : QStringList(); }

    // The position of the entry that name stands for, or -1.
    qsizetype chosenFor(const QString &name) const;
    // Every entry the name may stand for, in the order the rule takes them; its
    // "." and ".." are resolved first (resolvedBelow()), and a name that leads
    // out of the archive stands for none.
    std::vector<qsizetype> allFor(const QString &name) const;

private:
    std::vector<qsizetype> ranked(const QString &wanted) const;

    QByteArray mNames;
    std::vector<qsizetype> mEnds;
    std::vector<quint32> mLeafHashes; // of the last component, case folded
    bool mHasSkin = false;
    QString mSkinFolder;       // of the skin's main.bmp, with its '/'
    QStringList mSkinFolders;  // every folder holding a main.bmp, the skin's first
};

} // namespace common
