#pragma once

#include "common/skinsource.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace common {

// A skin held in memory, file name to bytes, found by the same lookup rule as a
// folder's files (the exact name first, else ignoring case, the first in sorted
// order). For runs that need no files on disk.
class MemorySkinSource final : public SkinSource
{
public:
    explicit MemorySkinSource(std::map<QString, QByteArray> files = {},
                              QString location = QStringLiteral("memory/"));

    void insert(const QString &name, const QByteArray &bytes) { mFiles[name] = bytes; }

    QString location() const override { return mLocation; }
    bool contains(const QString &name) const override;
    FileRead read(const QString &name) const override;

private:
    const QByteArray *find(const QString &name) const;

    std::map<QString, QByteArray> mFiles;
    QString mLocation;
};

} // namespace common
