#include "common/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace common {

QChar separator()
{
    return QDir::separator();
}

QString ensureTrailingSeparator(const QString &folder)
{
    return folder.endsWith(separator()) ? folder : folder + separator();
}

QString withoutTrailingSeparators(const QString &path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(separator()))
        result.chop(1);
    return result;
}

QString join(const QString &folder, const QString &name)
{
    return ensureTrailingSeparator(folder) + name;
}

QString lastComponent(const QString &path)
{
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

QString defaultSkinsFolder(const QString &programFolder)
{
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = join(QDir::homePath(), QStringLiteral(".wine"));
    return defaultSkinsFolder(programFolder, prefix, QDir::homePath());
}

QString defaultSkinsFolder(const QString &programFolder, const QString &winePrefix,
                           const QString &home)
{
#ifdef Q_OS_WIN
    Q_UNUSED(programFolder);
    Q_UNUSED(winePrefix);
    Q_UNUSED(home);
    return QStringLiteral("c:\\progra~1\\winamp\\skins\\");
#else
    if (auto wine = findFolder(winePrefix, QStringLiteral("drive_c/Program Files/Winamp/Skins")))
        return ensureTrailingSeparator(*wine);
    if (auto demo = findFolder(programFolder, QStringLiteral("skins")))
        return ensureTrailingSeparator(*demo);
    return ensureTrailingSeparator(home);
#endif
}

} // namespace common
