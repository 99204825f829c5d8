/*
 * Serves a skin's files from a map in memory; contains() and read() both go through find(), so
 * they agree on which entry a name means.
 */
#include "common/memorysource.h"

#include "common/paths.h"

namespace common {

MemorySkinSource::MemorySkinSource(std::map<QString, QByteArray> files, QString location)
    : mFiles(std::move(files))
    , mLocation(std::move(location))
{
}

const QByteArray *MemorySkinSource::find(const QString &name) const
{
    if (const auto exact = mFiles.find(name); exact != mFiles.end())
        return &exact->second;
    QStringList names;
    for (const auto &file : mFiles)
        names << file.first;
    // With "Main.bmp" and "main.BMP" held, "main.bmp" gives "Main.bmp", as capitals sort first.
    if (const std::optional<QString> taken = takenByRule(names, name))
        return &mFiles.at(*taken);
    return nullptr;
}

bool MemorySkinSource::contains(const QString &name) const
{
    return find(name) != nullptr;
}

FileRead MemorySkinSource::read(const QString &name) const
{
    if (const QByteArray *bytes = find(name))
        return *bytes;
    return missingFile();
}

} // namespace common
