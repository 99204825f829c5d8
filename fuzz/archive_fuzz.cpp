// Any bytes as a packed skin: reading any entry listed gives its bytes, within
// the entry limit, or says why not; an archive that cannot be read lists nothing
// and says why.

#include "common/archivesource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *gDir = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!gDir)
        gDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/fuzz-archive-XXXXXX"));
    const QString path = gDir->path() + QStringLiteral("/skin.wsz");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    const common::ArchiveSkinSource skin(path);
    // The same archive keeping nothing of a tar's files: each is read by a walk of
    // its own, and must come out as the one walk of the listing kept it.
    const common::ArchiveSkinSource walked(path, 0);
    const QStringList entries = skin.entries();
    if (walked.entries() != entries)
        std::abort();
    if (skin.readable() != skin.error().isEmpty())
        std::abort();
    if (!skin.readable() && !entries.isEmpty())
        std::abort();
    // Reading an entry takes the same path wherever it lies; the first and last
    // few stand for the rest, so an input of many entries stays quick to try.
    constexpr qsizetype kEnds = 8;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i == kEnds && entries.size() > 2 * kEnds)
            i = entries.size() - kEnds;
        const auto bytes = skin.read(entries[i]);
        if (bytes && bytes->size() > common::kMaxArchiveEntryBytes)
            std::abort();
        const auto again = walked.read(entries[i]);
        if (bool(again) != bool(bytes) || (bytes && *again != *bytes))
            std::abort();
        if (!bytes && bytes.error().isEmpty())
            std::abort();
    }
    skin.read(QStringLiteral("main.bmp"));
    return 0;
}
