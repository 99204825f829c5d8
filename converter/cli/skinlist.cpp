#include "converter/cli/skinlist.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/cli/terminal.h"

#include <QFile>

#include <QFile>

namespace cli {

QStringList skinsListed(const QByteArray &list, bool nul)
{
    QStringList skins;
    for (QByteArray entry : list.split(nul ? '\0' : '\n')) {
        if (!nul && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            skins << common::typed(QFile::decodeName(entry));
    }
    return skins;
}

std::optional<int> addListedSkins(Options &options)
{
    if (options.skinList) {
        const QString &listFile = *options.skinList;
        QFile list(listFile);
        // Standard input by its descriptor: through the C library's stream,
        // the end of a pipe came as a read error under Wine.
        const bool opened = listFile == QLatin1String("-")
                                ? list.open(platform::binaryStandardInput(), QIODevice::ReadOnly)
                                : list.open(QIODevice::ReadOnly);
        const QByteArray bytes = opened ? list.readAll() : QByteArray();
        if (!opened || list.error() != QFileDevice::NoError) {
            Terminal(false).say(QStringLiteral("trelvane-cli: cannot read the skin list %1: %2")
                                    .arg(common::shown(listFile), list.errorString()));
            return 1;
        }
        options.skins << skinsListed(bytes, options.nulSeparated);
    }
    if (options.named && options.skins.size() > 1)
        return usageError(QStringLiteral("--name works with one skin folder only"));
    return std::nullopt;
}

} // namespace cli
