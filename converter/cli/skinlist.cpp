/*
 * Turns the bytes of a skin list into arguments and appends them to those of the command line.
 * addListedSkins reads the file or standard input and has listInUtf8 convert the bytes before it
 * looks for NUL bytes or has skinsListed split them, since UTF-16 text holds NUL bytes within
 * ordinary letters. No value returned means the run goes on; a number is its exit status.
 */
#include "converter/cli/skinlist.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/skinsource.h"
#include "converter/cli/terminal.h"

#include <QFile>
#include <QStringDecoder>

#include <utility>

namespace cli {

QByteArray listInUtf8(const QByteArray &list)
{
    if (list.startsWith("\xEF\xBB\xBF"))
        return list.sliced(3);
    // Here the bytes pass unchanged, so a name that is not UTF-8 still reaches skinsListed as it
    // was.
    if (!platform::namesAreUtf16())
        return list;
    // The decoder leaves the mark out.
    for (const auto &[mark, encoding] : {std::pair{"\xFF\xFE", QStringDecoder::Utf16LE},
                                         std::pair{"\xFE\xFF", QStringDecoder::Utf16BE}}) {
        if (list.startsWith(mark)) {
            QStringDecoder decoder(encoding);
            return QString(decoder(list)).toUtf8();
        }
    }
    if (common::shownIfNotUtf8(list) && !platform::namesReadAsUtf8())
        return QString::fromLocal8Bit(list).toUtf8();
    return list;
}

std::vector<SkinArgument> skinsListed(const QByteArray &list, bool nul)
{
    std::vector<SkinArgument> skins;
    // Split by lines, "a\r\nb\n" gives "a\r", "b" and an empty entry, which end as a and b. With
    // NUL separators a final \r stays in the name.
    for (QByteArray entry : list.split(nul ? '\0' : '\n')) {
        if (!nul && entry.endsWith('\r'))
            entry.chop(1);
        if (entry.isEmpty())
            continue;
        if (const auto shown = common::shownIfNotUtf8(entry))
            skins.push_back({*shown, true});
        else
            skins.push_back({common::typed(QString::fromUtf8(entry)), false});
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
        const QByteArray bytes = listInUtf8(opened ? list.readAll() : QByteArray());
        const auto cannotRead = [&](const QString &why) {
            Terminal(false).say(QStringLiteral("trelvane-cli: cannot read the skin list %1: %2")
                                    .arg(common::shown(listFile), why));
            return 1;
        };
        // readAll() gives no sign of an error itself, so error() is asked too; otherwise a list
        // cut short would pass for a whole one.
        if (!opened || list.error() != QFileDevice::NoError)
            return cannotRead(common::reasonFor(listFile, list.errorString()));
        // Names ended by NUL bytes (find -print0) read one a line would run
        // together.
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0 && !options.nulSeparated)
            return cannotRead(QStringLiteral("line %1 holds a NUL byte; a list of names ended by "
                                             "NUL bytes, as find -print0 writes it, needs -0")
                                  .arg(bytes.first(nul).count('\n') + 1));
        const std::vector<SkinArgument> listed = skinsListed(bytes, options.nulSeparated);
        // An empty list ends the run, with status 0, only when the command line named no skin
        // either.
        if (listed.empty()) {
            Terminal(false).say(QStringLiteral("trelvane-cli: no skins in %1").arg(common::shown(listFile)));
            if (options.skins.empty())
                return 0;
        }
        options.skins.insert(options.skins.end(), listed.begin(), listed.end());
    }
    // Counted after the list is added: one skin named and one listed make two.
    if (options.named && options.skins.size() > 1)
        return usageError(QStringLiteral("--name works with one skin folder only"));
    return std::nullopt;
}

} // namespace cli
