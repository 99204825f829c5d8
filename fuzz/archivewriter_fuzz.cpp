// Any bytes as a packed skin with one entry replaced: the new archive lists the
// same entries, the entry replaced reads as its new contents and every other
// byte for byte as before; or the writer refuses, says why and leaves the
// archive as it was. Either way nothing else is left beside it.

#include "common/archivesource.h"
#include "common/archivewriter.h"
#include "support.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

using fuzz::fail;

namespace {

// FNV-1a: the input picks the entry replaced and its new contents, so that the
// fuzzer's changes reach both.
std::uint64_t hashOf(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001b3u;
    return hash;
}

std::optional<QByteArray> bytesOf(const common::FileRead &read)
{
    return read ? std::optional<QByteArray>(*read) : std::nullopt;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail();
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::writeInput(data, size, QStringLiteral("skin.wsz"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::uint64_t hash = hashOf(data, size);

    const QStringList entries = common::ArchiveSkinSource(path).entries();
    const QString entry = entries.isEmpty() ? QStringLiteral("main.bmp")
                                            : entries[qsizetype(hash % std::uint64_t(entries.size()))];
    // A slice of the input of up to 4 KiB, at times empty.
    const auto length = qsizetype((hash >> 16) % std::min<std::uint64_t>(size + 1, 4097));
    const QByteArray contents = input.mid(qsizetype((hash >> 32) % (size + 1)), length);

    // What the names read before, each entry the name stands for told by where
    // its header lies: the entry replaced is the one the reader reads for its name.
    std::optional<qint64> replaced;
    std::vector<std::pair<QString, std::optional<QByteArray>>> others;
    {
        const common::ArchiveSkinSource before(path);
        replaced = before.zipHeaderOf(entry);
        for (const qsizetype i : fuzz::sampledEntries(entries.size())) {
            if (replaced && before.zipHeaderOf(entries[i]) == replaced)
                continue;
            others.emplace_back(entries[i], bytesOf(before.read(entries[i])));
        }
    }

    const common::ArchiveWrite write = common::replaceArchiveEntry(path, entry, contents);
    const QStringList left = QDir(fuzz::scratchFolder().path())
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot);
    if (left != QStringList{QStringLiteral("skin.wsz")})
        fail();
    if (!write.written) {
        if (write.error.isEmpty() || contentsOf(path) != input)
            fail();
        return 0;
    }
    if (!replaced || !write.error.isEmpty())
        fail();

    const common::ArchiveSkinSource after(path);
    if (!after.readable() || after.entries() != entries)
        fail();
    if (bytesOf(after.read(entry)) != contents)
        fail();
    for (const auto &[name, bytes] : others) {
        if (bytesOf(after.read(name)) != bytes)
            fail();
    }
    return 0;
}
