#include "common/archiveentry.h"

#include "common/paths.h"

#include <archive_entry.h>

#include <algorithm>
#include <map>

namespace common {

namespace {

// Whether the entry's name ends with the wanted one, ignoring case, on whole
// components.
bool endsWithComponents(const QString &entry, const QString &wanted)
{
    if (!entry.endsWith(wanted, Qt::CaseInsensitive))
        return false;
    // For "skin/main.bmp", "oldskin/main.bmp" leaves before = 3 and the character in front is 'd',
    // so it fails; "a/skin/main.bmp" has '/' there and passes.
    const qsizetype before = entry.size() - wanted.size();
    return before == 0 || entry[before - 1] == QLatin1Char('/');
}

// A hash of a name's last component that names equal ignoring case share, so that
// a lookup compares whole names only with the few entries that can match.
quint32 leafHash(QStringView name)
{
    const QStringView leaf = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    quint32 hash = 2166136261u;
    for (qsizetype i = 0; i < leaf.size(); ++i) {
        char32_t c = leaf[i].unicode();
        // A surrogate pair is joined before folding, since its halves have no case of their own:
        // two spellings of a letter beyond U+FFFF would otherwise hash apart and the lookup would
        // miss the entry.
        if (leaf[i].isHighSurrogate() && i + 1 < leaf.size() && leaf[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(leaf[i], leaf[i + 1]), ++i;
        hash = (hash ^ quint32(QChar::toCaseFolded(c))) * 16777619u;
    }
    return hash;
}

} // namespace

QString entryName(const QString &stored)
{
    QString result = stored;
    // Backslashes are turned first, so that the loop below strips leading ones too:
    // "\skin\main.bmp" becomes "skin/main.bmp".
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (result.startsWith(QLatin1Char('/')))
        result.remove(0, 1);
    return result;
}

namespace {

// A name libarchive gives in UTF-8 where it can, else in the local encoding.
QString storedName(const char *utf8, const char *local)
{
    return entryName(utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(local));
}

} // namespace

std::optional<QString> fileEntryName(archive_entry *entry)
{
    if (archive_entry_filetype(entry) != AE_IFREG)
        return std::nullopt;
    return storedName(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
}

std::optional<HardLink> hardLink(archive_entry *entry)
{
    const char *utf8 = archive_entry_hardlink_utf8(entry);
    const char *local = archive_entry_hardlink(entry);
    if (!utf8 && !local)
        return std::nullopt;
    // Both names take the same form as the listed ones, so the target can be compared with them
    // directly.
    return HardLink{storedName(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry)),
                    storedName(utf8, local)};
}

// Each end is also the next name's beginning: "a.bmp" and then "skin/b.bmp" give ends 5 and 15,
// and at(1) takes bytes 5 to 15. The three containers must grow together.
void EntryNames::add(const QString &name)
{
    mNames += name.toUtf8();
    mEnds.push_back(mNames.size());
    mLeafHashes.push_back(leafHash(name));
}

void EntryNames::clear()
{
    mNames.clear();
    mEnds.clear();
    mLeafHashes.clear();
    mHasSkin = false;
    mSkinFolder.clear();
    mSkinFolders.clear();
}

QString EntryNames::at(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : mEnds[std::size_t(index) - 1];
    return QString::fromUtf8(mNames.constData() + begin, mEnds[std::size_t(index)] - begin);
}

QStringList EntryNames::all() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names << at(i);
    return names;
}

namespace {

const QString kMainBitmap = QStringLiteral("main.bmp");

// How an entry stands for a wanted name, for the order entries are taken in.
struct Match
{
    qsizetype index;
    QString folder; // the entry's name in front of the wanted one
    int depth;
    bool inSkin;
    // The folder as it lies once unpacked: folders whose names differ only in
    // case are one there, named here by their first spelling in code-point order.
    QString place = {};
};

// The folder is empty, which takes in every entry, or ends in '/', so "skin/" does not take in
// "skin2/main.bmp".
bool startsWithFolder(const QString &entry, const QString &folder)
{
    return entry.startsWith(folder, Qt::CaseInsensitive);
}

} // namespace

std::vector<qsizetype> EntryNames::ranked(const QString &wanted) const
{
    std::vector<Match> matches;
    if (wanted.isEmpty())
        return {};
    const quint32 hash = leafHash(wanted);
    for (qsizetype i = 0; i < size(); ++i) {
        if (mLeafHashes[std::size_t(i)] != hash)
            continue;
        const QString entry = at(i);
        if (!endsWithComponents(entry, wanted))
            continue;
        // With several skins, only the skin's own folder is looked into.
        if (mSkinFolders.size() > 1) {
            if (!startsWithFolder(entry, mSkinFolder))
                continue;
            const bool another = std::any_of(mSkinFolders.begin() + 1, mSkinFolders.end(),
                                             [&](const QString &f) { return startsWithFolder(entry, f); });
            if (another)
                continue;
        }
        const QString folder = entry.left(entry.size() - wanted.size());
        matches.push_back({i, folder, int(entry.count(QLatin1Char('/'))),
                           mHasSkin && folder.compare(mSkinFolder, Qt::CaseInsensitive) == 0});
    }
    std::map<QString, QString> places; // by the folder's case-folded name
    for (const Match &m : matches) {
        const auto [place, added] = places.try_emplace(m.folder.toCaseFolded(), m.folder);
        if (!added && m.folder.compare(place->second, Qt::CaseSensitive) < 0)
            place->second = m.folder;
    }
    for (Match &m : matches)
        m.place = places[m.folder.toCaseFolded()];
    // Entries of one place are one file once unpacked on Windows, where a later
    // entry replaces an earlier one of the same name in any case: the last wins.
    std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        if (a.inSkin != b.inSkin)
            return a.inSkin;
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (const int c = a.place.compare(b.place, Qt::CaseSensitive); c != 0)
            return c < 0;
        return a.index > b.index;
    });
    std::vector<qsizetype> order;
    order.reserve(matches.size());
    for (const Match &m : matches)
        order.push_back(m.index);
    return order;
}

void EntryNames::findSkins()
{
    // The old decision goes before ranking, which would otherwise confine the search for main.bmp
    // to the former skin's folder.
    mHasSkin = false;
    mSkinFolder.clear();
    mSkinFolders.clear();
    const std::vector<qsizetype> mains = ranked(kMainBitmap);
    for (const qsizetype i : mains) {
        const QString entry = at(i);
        const QString folder = entry.left(entry.size() - kMainBitmap.size());
        // Folders that differ only in case count as one skin, in the spelling ranked first.
        if (!mSkinFolders.contains(folder, Qt::CaseInsensitive))
            mSkinFolders << folder;
    }
    if (mSkinFolders.isEmpty())
        return;
    mHasSkin = true;
    mSkinFolder = mSkinFolders.front();
}

std::vector<qsizetype> EntryNames::allFor(const QString &name) const
{
    // Unpacked on Windows, "sub\\..\\main.bmp" names the skin's main.bmp; a name
    // that leads out of the archive names none of its entries.
    const std::optional<QString> below = resolvedBelow(name);
    return below ? ranked(*below) : std::vector<qsizetype>();
}

// Scans and sorts afresh on every call; nothing is cached.
qsizetype EntryNames::chosenFor(const QString &name) const
{
    const std::vector<qsizetype> order = allFor(name);
    return order.empty() ? -1 : order.front();
}

} // namespace common
