/*
 * Keeps a skin's files in a sorted map and serves both contains() and read() through one lookup,
 * so the two cannot disagree on a name.
 */
#include "common/memorysource.h"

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
    // The map's order settles ties: "Main.bmp" finds "MAIN.BMP" before "main.bmp".
    for (const auto &[file, bytes] : mFiles)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return &bytes;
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
