#include "common/paths.h"

#include "common/platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
    return QDir::fromNativeSeparators(path);
}

bool isDrive(const QString &path)
{
    return path.size() == 2 && path[1] == QLatin1Char(':') && path[0].isLetter();
}

namespace {

// How much of the path is its root and keeps its separator: "/" or "C:/".
qsizetype rootLength(const QString &path)
{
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

QString lastComponent(const QString &path)
{
    if (isDrive(path))
        return {};
    const qsizetype at = path.lastIndexOf(separator());
    return at < 0 ? path : path.mid(at + 1);
}

namespace {

enum class Kind { File, Folder };

bool isKind(const QFileInfo &info, Kind kind)
{
    return kind == Kind::File ? info.isFile() : info.isDir();
}

// One component inside one folder: the exact name, else the first
// case-insensitive match in sorted order.
std::optional<QString> findEntry(const QString &folder, const QString &name, Kind kind)
{
    if (name.isEmpty())
        return std::nullopt;
    const QString exact = join(folder, name);
    if (isKind(QFileInfo(exact), kind))
        return exact;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    QDir dir(folder);
    const QDir::Filters filters = (kind == Kind::File ? QDir::Files : QDir::Dirs)
                                  | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QStringList names = dir.entryList(filters, QDir::Name);
    for (const QString &candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString path = join(folder, candidate);
        if (isKind(QFileInfo(path), kind))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> find(const QString &base, const QString &relative, Kind last)
{
    // No file system takes a NUL in a name; an import file may hold one.
    if (relative.contains(QChar(0)))
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList parts = relative.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    QString at = base;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto found = findEntry(at, parts[i], i + 1 == parts.size() ? last : Kind::Folder);
        if (!found)
            return std::nullopt;
        at = *found;
    }
    return at;
}

} // namespace

std::optional<QString> findFile(const QString &folder, const QString &name)
{
    return find(folder, name, Kind::File);
}

std::optional<QString> findFolder(const QString &base, const QString &relative)
{
    return find(base, relative, Kind::Folder);
}

QStringList winePrefixProgramFiles(const QString &winePrefix)
{
    if (auto folder = findFolder(winePrefix, QStringLiteral("drive_c/Program Files")))
        return {*folder};
    return {};
}

QStringList programFilesFolders()
{
#ifdef Q_OS_WIN
    QStringList folders;
    for (const QString &folder : platform::programFilesFolders())
        folders << typed(folder);
    return folders;
#else
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = join(QDir::homePath(), QStringLiteral(".wine"));
    return winePrefixProgramFiles(prefix);
#endif
}

QString defaultSkinsFolder(const QString &programFolder)
{
    return defaultSkinsFolder(programFolder, programFilesFolders(), QDir::homePath());
}

QString defaultSkinsFolder(const QString &programFolder, const QStringList &programFilesFolders,
                           const QString &home)
{
    for (const QString &folder : programFilesFolders)
        if (auto skins = findFolder(folder, QStringLiteral("Winamp/Skins")))
            return ensureTrailingSeparator(*skins);
    if (auto demo = findFolder(programFolder, QStringLiteral("skins")))
        return ensureTrailingSeparator(*demo);
    return ensureTrailingSeparator(home);
}

} // namespace common
