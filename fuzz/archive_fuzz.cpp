// Any bytes as a packed skin: reading any entry listed gives its bytes, within
// the entry limit, or nothing; an archive that cannot be read lists nothing and
// says why.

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
    const QStringList entries = skin.entries();
    if (skin.readable() != skin.error().isEmpty())
        std::abort();
    if (!skin.readable() && !entries.isEmpty())
        std::abort();
    for (const QString &entry : entries) {
        const auto bytes = skin.read(entry);
        if (bytes && bytes->size() > common::kMaxArchiveEntryBytes)
            std::abort();
    }
    skin.read(QStringLiteral("main.bmp"));
    return 0;
}
