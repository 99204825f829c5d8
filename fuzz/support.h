#pragma once

// What the fuzz targets of files share.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzz {

// Where a target writes each input for code that reads files: a folder made in
// the temporary folder on first use and removed as the fuzzer exits, or before
// the target aborts on a finding, so that no run leaves it behind.
inline QTemporaryDir &scratchFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/trelvane-fuzz-XXXXXX"));
    return folder;
}

// A broken promise: the folder goes, then the fuzzer is told of the input.
[[noreturn]] inline void fail()
{
    scratchFolder().remove();
    std::abort();
}

// The input as the file of that name in the folder, replacing the last one.
inline QString writeInput(const std::uint8_t *data, std::size_t size, const QString &name)
{
    const QString path = scratchFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail();
    return path;
}

// The entries of an archive to read, of `count`: the first and last few, which
// stand for the rest, since reading an entry takes the same path wherever it
// lies, so that an input of many entries stays quick to try.
inline std::vector<qsizetype> sampledEntries(qsizetype count)
{
    constexpr qsizetype kEnds = 8;
    std::vector<qsizetype> sampled;
    for (qsizetype i = 0; i < count; ++i) {
        if (i == kEnds && count > 2 * kEnds)
            i = count - kEnds;
        sampled.push_back(i);
    }
    return sampled;
}

} // namespace fuzz
