// Any bytes as a packed skin: reading any entry listed gives its bytes, within
// the entry limit, or says why not; an archive that cannot be read lists nothing
// and says why.

#include "common/archivesource.h"
#include "support.h"

#include <cstdint>

using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::writeInput(data, size, QStringLiteral("skin.wsz"));
    const common::ArchiveSkinSource skin(path);
    // The same archive keeping nothing of a tar's files: each is read by a walk of
    // its own, and must come out as the one walk of the listing kept it.
    const common::ArchiveSkinSource walked(path, 0);
    const QStringList entries = skin.entries();
    if (walked.entries() != entries)
        fail();
    if (skin.readable() != skin.error().isEmpty())
        fail();
    if (!skin.readable() && !entries.isEmpty())
        fail();
    for (const qsizetype i : fuzz::sampledEntries(entries.size())) {
        const auto bytes = skin.read(entries[i]);
        if (bytes && bytes->size() > common::kMaxArchiveEntryBytes)
            fail();
        const auto again = walked.read(entries[i]);
        if (bool(again) != bool(bytes) || (bytes && *again != *bytes))
            fail();
        if (!bytes && bytes.error().isEmpty())
            fail();
    }
    skin.read(QStringLiteral("main.bmp"));
    return 0;
}
