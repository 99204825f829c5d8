/*
 * Finds the name of the program that will edit a bitmap, and the advice to show when there is
 * none. Where the platform edits bitmaps in Paint, the platform helpers answer. Elsewhere the
 * environment is turned into an ordered set of folders, and a lookup made for one query walks the
 * mimeapps.list files and mimeinfo.cache in them. An application id found there counts only if its
 * menu entry is installed and not hidden, so a stale id falls through to the next candidate.
 * Folder order carries the precedence throughout.
 */
#include "viewer/desktopeditor.h"

#include "common/platform/platform.h"
#include "viewer/launcher.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace viewer {

namespace {

// A variable that is unset, empty or made of colons alone yields the fallback; empty parts between
// colons are dropped.
QStringList pathList(const char *variable, const QStringList &fallback)
{
    const QStringList paths = qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return paths.isEmpty() ? fallback : paths;
}

// An empty variable counts as unset. The fallback is appended to the home path as it is, so it
// must begin with a slash.
QString homeFolder(const char *variable, const QString &fallback)
{
    const QString path = qEnvironmentVariable(variable);
    return path.isEmpty() ? QDir::homePath() + fallback : path;
}

// The groups of a desktop file or a list of its kind: group, key, value. A
// key's first value in a group is the one that counts.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// A file that can't be opened reads as one with no groups, so callers need no check for missing
// files. A group whose header appears twice is merged into one.
KeyFile readKeyFile(const QString &path)
{
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        // Only the first equals sign splits the line, so a value may hold more of them. A line
        // without one, or with nothing before it, is skipped.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        auto &keys = groups[group];
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// A missing group or key gives an empty list, and so does the semicolon that may end a value.
QStringList listValue(const KeyFile &file, const QString &group, const QString &key)
{
    return file.value(group).value(key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Serves one query: it keeps a reference to the folders, which must outlive it, and remembers menu
// entries already looked up. The list files themselves are read again on each pass.
class Lookup
{
public:
    explicit Lookup(const DesktopFolders &folders)
        : mFolders(folders)
    {
    }

    // The mimeapps.list files, most important first, each with whether it lies
    // in an applications folder (where mimeinfo.cache comes after it).
    struct List
    {
        QString path;
        QString applications; // the data folder's applications folder, or empty
    };
    QList<List> lists() const
    {
        QList<List> found;
        // Within a folder the desktop's own lists come before the plain one. Only the plain one
        // carries the applications folder, so mimeinfo.cache is consulted once per data folder,
        // after both kinds.
        const auto add = [&](const QString &folder, const QString &applications) {
            for (const QString &desktop : mFolders.desktops)
                found.push_back({folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"), {}});
            found.push_back({folder + QStringLiteral("/mimeapps.list"), applications});
        };
        for (const QString &folder : mFolders.config)
            add(folder, {});
        for (const QString &folder : mFolders.data)
            add(folder + QStringLiteral("/applications"), folder + QStringLiteral("/applications"));
        return found;
    }

    // The menu entry of that name, where the data folders first hold it; none
    // when it is nowhere or hidden. An entry "kde-paint.desktop" may also lie
    // at kde/paint.desktop.
    std::optional<DesktopApplication> installed(const QString &id)
    {
        // A remembered empty result counts too, so an id that isn't installed is searched for only
        // once.
        if (const auto known = mInstalled.find(id); known != mInstalled.end())
            return *known;
        std::optional<DesktopApplication> found;
        for (const QString &folder : mFolders.data) {
            const QString applications = folder + QStringLiteral("/applications/");
            QStringList candidates = {applications + id};
            // Each candidate turns one dash into a slash: "a-b-c.desktop" is also tried as
            // a/b-c.desktop and a-b/c.desktop. A leading dash is not turned.
            for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
                 dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
                QString nested = id;
                nested[dash] = QLatin1Char('/');
                candidates << applications + nested;
            }
            const auto file = std::find_if(candidates.cbegin(), candidates.cend(),
                                           [](const QString &path) { return QFile::exists(path); });
            if (file == candidates.cend())
                continue;
            const auto entry = readKeyFile(*file).value(QStringLiteral("Desktop Entry"));
            if (entry.value(QStringLiteral("Hidden")) != QLatin1String("true"))
                found = DesktopApplication{id, entry.value(QStringLiteral("Name"), id)};
            // The first folder holding the entry decides, even when it is hidden there. That lets
            // a user's hidden entry mask a system one of the same id.
            break;
        }
        mInstalled.insert(id, found);
        return found;
    }

    std::optional<DesktopApplication> defaultFor(const QString &type)
    {
        for (const List &list : lists())
            for (const QString &id : listValue(readKeyFile(list.path), QStringLiteral("Default Applications"), type))
                if (const auto application = installed(id))
                    return application;
        return std::nullopt;
    }

    // A removal bars an id from the same folder's cache and from all less important lists. It
    // doesn't touch additions in its own file, which are tried before the removals are noted.
    std::optional<DesktopApplication> associatedWith(const QString &type)
    {
        QSet<QString> removed;
        const auto tryAll = [&](const QStringList &ids) -> std::optional<DesktopApplication> {
            for (const QString &id : ids)
                if (!removed.contains(id))
                    if (const auto application = installed(id))
                        return application;
            return std::nullopt;
        };
        for (const List &list : lists()) {
            const KeyFile file = readKeyFile(list.path);
            if (const auto added = tryAll(listValue(file, QStringLiteral("Added Associations"), type)))
                return added;
            for (const QString &id : listValue(file, QStringLiteral("Removed Associations"), type))
                removed.insert(id);
            if (list.applications.isEmpty())
                continue;
            const KeyFile cache = readKeyFile(list.applications + QStringLiteral("/mimeinfo.cache"));
            if (const auto declared = tryAll(listValue(cache, QStringLiteral("MIME Cache"), type)))
                return declared;
        }
        return std::nullopt;
    }

private:
    const DesktopFolders &mFolders;
    QHash<QString, std::optional<DesktopApplication>> mInstalled;
};

} // namespace

// The user's own folders go first, so they outrank the system's. Desktop names are lowered because
// they become the start of a file name: "GNOME" looks for gnome-mimeapps.list.
DesktopFolders DesktopFolders::fromEnvironment()
{
    DesktopFolders folders;
    folders.config = QStringList(homeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")))
                     + pathList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    folders.data = QStringList(homeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")))
                   + pathList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString &desktop : pathList("XDG_CURRENT_DESKTOP", {}))
        folders.desktops << desktop.toLower();
    return folders;
}

// Two full passes, so a default set for any of the types beats a mere association with an earlier
// one. Within a pass, the order of the types decides.
std::optional<DesktopApplication> defaultApplication(const QStringList &types,
                                                      const DesktopFolders &folders)
{
    Lookup lookup(folders);
    for (const QString &type : types)
        if (const auto application = lookup.defaultFor(type))
            return application;
    for (const QString &type : types)
        if (const auto application = lookup.associatedWith(type))
            return application;
    return std::nullopt;
}

// Empty when no application is found on a desktop without Paint. Where Paint is used, it is named
// ahead of the user's program for .bmp files.
QString editorName()
{
    if (platform::editsBitmapsInPaint()) {
        if (hasPaint(paintProgram()))
            return QStringLiteral("MS Paint");
        return platform::usersProgramName(QStringLiteral(".bmp"));
    }
    // The type of BMP pictures, then its aliases.
    const QStringList types = {QStringLiteral("image/bmp"), QStringLiteral("image/x-bmp"),
                               QStringLiteral("image/x-ms-bmp")};
    const auto application = defaultApplication(types, DesktopFolders::fromEnvironment());
    return application ? application->name : QString();
}

// Branches on the same platform test as editorName, so the advice fits the way the editor was
// sought.
QString noEditorAdvice()
{
    if (platform::editsBitmapsInPaint())
        return QStringLiteral(
            "Paint is not installed and no program is set to open .bmp files, so the bitmap "
            "cannot be opened for editing. Install Paint, or choose a program for .bmp files "
            "in Windows' settings for default apps.");
    return QStringLiteral(
        "No application is set to open BMP pictures, so the bitmap cannot be opened for "
        "editing. Choose an image editor for BMP pictures in the desktop's settings for "
        "default applications, or name its menu entry with xdg-mime, for instance:\n"
        "xdg-mime default mtpaint.desktop image/bmp");
}

} // namespace viewer
