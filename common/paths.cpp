#include "common/paths.h"

#include "common/platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace common {

QChar separator()
{
    return QLatin1Char('/');
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString typed(const QString &path)
{
    return platform::typedPathsUseBackslashes() ? fromWindowsNotation(path) : path;
}

QString fromWindowsNotation(const QString &path)
{
    return QString(path).replace(QLatin1Char('\\'), separator());
}

namespace {

// The length of the valid UTF-8 sequence that starts at `at`; 0 when none does
// (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point past U+10FFFF).
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    char32_t point = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, point = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, point = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, point = lead & 0x07, least = 0x10000;
    else
        return 0;
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = at + 1; i < at + length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::optional<QString> shownIfNotUtf8(QByteArrayView name)
{
    QString shown;
    bool valid = true;
    qsizetype run = 0; // where the valid bytes not yet shown begin
    for (qsizetype at = 0; at < name.size();) {
        if (const qsizetype length = utf8SequenceAt(name, at)) {
            at += length;
            continue;
        }
        valid = false;
        shown += QString::fromUtf8(name.sliced(run, at - run));
        shown += QStringLiteral("\\x%1").arg(QString::number(uchar(name[at]), 16).toUpper(), 2,
                                             QLatin1Char('0'));
        run = ++at;
    }
    if (valid)
        return std::nullopt;
    return shown + QString::fromUtf8(name.sliced(run));
}

bool isDrive(const QString &path)
{
    return path.size() == 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
}

namespace {

// How much of the path is its root and keeps its separator: "/" or "C:/".
qsizetype rootLength(const QString &path)
{
    // The size is tested first because first(2) needs two characters. For a relative path the 1
    // merely keeps its first character: "a/" becomes "a", and "///" becomes "/".
    return path.size() >= 3 && isDrive(path.first(2)) && path[2] == separator() ? 3 : 1;
}

} // namespace

QString ensureTrailingSeparator(const QString &folder)
{
    return folder.endsWith(separator()) ? folder : folder + separator();
}

QString withoutTrailingSeparators(const QString &path)
{
    QString result = path;
    const qsizetype root = rootLength(path);
    while (result.size() > root && result.endsWith(separator()))
        result.chop(1);
    return result;
}

QString join(const QString &folder, const QString &name)
{
    return ensureTrailingSeparator(folder) + name;
}

bool samePath(const QString &a, const QString &b)
{
    constexpr Qt::CaseSensitivity names =
        platform::namesFollowWindowsRules() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return QString::compare(withoutTrailingSeparators(QDir::cleanPath(a)),
                            withoutTrailingSeparators(QDir::cleanPath(b)), names)
           == 0;
}

QString withHomeExpanded(const QString &path, const QString &home)
{
    if (path == QLatin1String("~"))
        return home;
    if (!path.startsWith(QLatin1Char('~')) || path.size() < 2 || path[1] != separator())
        return path;
    return join(home, path.mid(2));
}

QString lastComponent(const QString &path)
{
    // Without this the colon form would come back as if it were a file's name.
    if (isDrive(path))
        return {};
    const qsizetype at = path.lastIndexOf(separator());
    return at < 0 ? path : path.mid(at + 1);
}

namespace {

enum class Kind { File, Folder };

// A file is anything but a folder: a FIFO or a device where a file is looked
// for is found, for its reader to refuse with the reason, not taken for a file
// the folder lacks.
bool isKind(const QFileInfo &info, Kind kind)
{
    // One look at the file: what isDir() learns tells whether it exists too.
    return kind == Kind::File ? !info.isDir() && info.exists() : info.isDir();
}

// One component inside one folder: the exact name, else the first
// case-insensitive match in sorted order. A folder that cannot be listed gives
// nothing, and the system's reason in `unlisted` (a shortage in `*shortage`).
std::optional<QString> findEntry(const QString &folder, const QString &name, Kind kind,
                                 QString &unlisted, bool *shortage)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString exact = join(folder, name);
    if (isKind(QFileInfo(exact), kind))
        return exact;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    QStringList names;
    if (!platform::listFolder(folder, names, unlisted, {}, shortage))
        return std::nullopt;
    const std::optional<QString> best = takenByRule(names, name, [&](const QString &candidate) {
        return isKind(QFileInfo(join(folder, candidate)), kind);
    });
    if (!best)
        return std::nullopt;
    return join(folder, *best);
}

// The components of a relative name, either separator between them. Split
// without a regular expression: this runs on a batch's threads (see
// picture::findPictureFormats()).
QStringList components(const QString &relative)
{
    return QString(relative).replace(QLatin1Char('\\'), separator()).split(separator(), Qt::SkipEmptyParts);
}

// The components with each "." left out and each ".." taking the one before it
// away; nothing when a ".." has none before it to take, climbing above the
// folder they start in.
std::optional<QStringList> resolved(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (part == QLatin1String("..")) {
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
        } else if (part != QLatin1String(".")) {
            kept << part;
        }
    }
    return kept;
}

std::optional<QString> find(const QString &base, const QString &relative, Kind last,
                            QString &unlisted, bool *shortage = nullptr)
{
    // No file system takes a NUL in a name; an import file may hold one.
    if (relative.contains(QChar(0)))
        return std::nullopt;
    const QStringList parts = components(relative);
    if (parts.isEmpty() || !resolved(parts))
        return std::nullopt;
    QString at = base;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto found =
            findEntry(at, parts[i], i + 1 == parts.size() ? last : Kind::Folder, unlisted, shortage);
        if (!found)
            return std::nullopt;
        at = *found;
    }
    return at;
}

} // namespace

bool leadsOutside(const QString &name)
{
    return !resolved(components(name));
}

std::optional<QString> resolvedBelow(const QString &name)
{
    const std::optional<QStringList> parts = resolved(components(name));
    if (!parts)
        return std::nullopt;
    return parts->join(separator());
}

bool takenBefore(const QString &a, const QString &b, const QString &wanted)
{
    const bool aExact = a == wanted;
    // Just one of the two is spelt as wanted, so it goes first. Equal names fall through to the
    // comparison and give false, which keeps this a strict order.
    if (aExact != (b == wanted))
        return aExact;
    return a.compare(b, Qt::CaseSensitive) < 0;
}

std::optional<QString> takenByRule(const QStringList &names, const QString &wanted,
                                   const std::function<bool(const QString &)> &counts)
{
    std::optional<QString> best;
    for (const QString &candidate : names) {
        if (candidate.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (best && !takenBefore(candidate, *best, wanted))
            continue;
        if (!counts || counts(candidate))
            best = candidate;
    }
    return best;
}

std::optional<QString> findFile(const QString &folder, const QString &name)
{
    QString unlisted;
    return find(folder, name, Kind::File, unlisted);
}

std::optional<QString> findFile(const QString &folder, const QString &name, QString &unlisted,
                                bool *shortage)
{
    return find(folder, name, Kind::File, unlisted, shortage);
}

std::optional<QString> findFolder(const QString &base, const QString &relative)
{
    QString unlisted;
    return find(base, relative, Kind::Folder, unlisted);
}

namespace {

// The names Windows keeps for devices, compared without regard to case.
bool isDeviceName(const QString &name)
{
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"),
                                     QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (devices.contains(name, Qt::CaseInsensitive))
        return true;
    // COM1 to COM9 and LPT1 to LPT9; Windows counts the superscripts ¹ ² ³ as
    // digits there too. (No regular expression, as in find().)
    if (name.size() != 4)
        return false;
    // Needs the length check above: first(3) and name[3] rely on four characters. "COM0" is no
    // device by this rule.
    const QStringView port = QStringView(name).first(3);
    const char16_t digit = name[3].unicode();
    return (port.compare(u"COM", Qt::CaseInsensitive) == 0
            || port.compare(u"LPT", Qt::CaseInsensitive) == 0)
           && ((digit >= u'1' && digit <= u'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}

// How much of a path ('/' between its folders) is its root, which holds no
// folder's name: "//?/" and what follows it ("C:/", "UNC/server/share/"),
// "//server/share/", a drive ("C:" or "C:/"), "/"; none for a relative path.
qsizetype windowsRootLength(const QString &path)
{
    // Moves past `count` components and their separators, stopping at the end of a shorter path.
    // For "//server/share/a" it goes from 2 to 9 to 15, which leaves "a".
    const auto pastComponents = [&path](qsizetype from, int count) {
        qsizetype at = from;
        for (int i = 0; i < count && at < path.size(); ++i) {
            const qsizetype next = path.indexOf(QLatin1Char('/'), at);
            at = next < 0 ? path.size() : next + 1;
        }
        return at;
    };
    qsizetype at = 0;
    // Tested before the plain "//", which would take the "?" for a server's name.
    // "//?/UNC/server/share/x" goes on from 8 and gives 21; "//?/C:/a" gives 7.
    if (path.startsWith(QLatin1String("//?/")) || path.startsWith(QLatin1String("//./"))) {
        at = 4;
        if (path.mid(at, 4).compare(QLatin1String("UNC/"), Qt::CaseInsensitive) == 0)
            return pastComponents(at + 4, 2);
    } else if (path.startsWith(QLatin1String("//"))) {
        return pastComponents(2, 2);
    }
    if (isDrive(path.mid(at, 2)))
        return at + (path.mid(at + 2, 1) == QLatin1String("/") ? 3 : 2);
    // mid() past the end gives an empty text, so short paths need no check of their own.
    return path.mid(at, 1) == QLatin1String("/") ? at + 1 : at;
}

} // namespace

// Reports the first problem met: characters from left to right, then the ending, then the device
// names. An empty name passes.
QString windowsNameProblem(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : name) {
        if (c.unicode() < 0x20) {
            // Padded to four digits: a tab is shown as U+0009.
            const QString code = QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
            return QStringLiteral("\"%1\" holds the control character U+%2, which Windows does not "
                                  "allow in a name")
                .arg(name, code.toUpper());
        }
        if (forbidden.contains(c))
            return QStringLiteral("\"%1\" holds '%2', which Windows does not allow in a name")
                .arg(name, c);
    }
    if (name.endsWith(QLatin1Char('.')))
        return QStringLiteral("\"%1\" ends with a dot, which Windows drops from a name")
            .arg(name);
    if (name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("\"%1\" ends with a space, which Windows drops from a name")
            .arg(name);
    // The name before its first dot, as Windows reads it ("CON .skin" is CON).
    QString device = name.section(QLatin1Char('.'), 0, 0);
    while (device.endsWith(QLatin1Char(' ')))
        device.chop(1);
    if (isDeviceName(device))
        return QStringLiteral("Windows takes \"%1\" for the device %2").arg(name, device.toUpper());
    return {};
}

QString windowsFolderProblem(const QString &path)
{
    // The last component is checked like the others. A backslash left in the path is reported as a
    // forbidden character, not taken for a separator.
    const QStringList folders =
        path.mid(windowsRootLength(path)).split(separator(), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        // windowsNameProblem() would refuse both for their final dot.
        if (folder == QLatin1String(".") || folder == QLatin1String(".."))
            continue;
        if (const QString problem = windowsNameProblem(folder); !problem.isEmpty())
            return problem;
    }
    return {};
}

// Gives one folder or none; findFolder() matches each part without regard to case.
QStringList winePrefixProgramFiles(const QString &winePrefix)
{
    if (auto folder = findFolder(winePrefix, QStringLiteral("drive_c/Program Files")))
        return {*folder};
    return {};
}

QStringList programFilesFolders()
{
    if (platform::runsWindowsProgramsNatively()) {
        QStringList folders;
        for (const QString &folder : platform::programFilesFolders())
            folders << typed(folder);
        return folders;
    }
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = join(QDir::homePath(), QStringLiteral(".wine"));
    return winePrefixProgramFiles(prefix);
}

QString defaultSkinsFolder(const QString &programFolder)
{
    return defaultSkinsFolder(programFolder, programFilesFolders(), QDir::homePath());
}

QString defaultSkinsFolder(const QString &programFolder, const QStringList &programFilesFolders,
                           const QString &home)
{
    // A program folder without Winamp's skins is passed over, so the second is used when the first
    // has none.
    for (const QString &folder : programFilesFolders)
        if (auto skins = findFolder(folder, QStringLiteral("Winamp/Skins")))
            return ensureTrailingSeparator(*skins);
    if (auto demo = findFolder(programFolder, QStringLiteral("skins")))
        return ensureTrailingSeparator(*demo);
    // The last resort is returned without checking that it exists.
    return ensureTrailingSeparator(home);
}

} // namespace common
