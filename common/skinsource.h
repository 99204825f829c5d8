#pragma once

#include "common/fileread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace common {

// Several files of a skin that one name stands for by the lookup rule
// ("main.bmp" and "main.BMP"), and the one read for it; names as the skin holds
// them, below the skin's location.
struct NameChoice
{
    // What told them apart.
    enum class By {
        // The lookup rule: the candidates are in the order it takes them, the
        // one used first.
        Rule,
        // Their order in an archive, where they are the entries of one file
        // once unpacked on Windows: the candidates are in archive order, and
        // the last is used.
        ArchiveOrder,
    };
    QStringList candidates;
    QString used;
    By by = By::Rule;
};

// Where a skin's files come from. Readers of a skin never open its files by path:
// they ask the source, which applies the skin's lookup rule.
class SkinSource
{
public:
    virtual ~SkinSource() = default;

    // The skin's location as the user chose it, with a trailing separator.
    virtual QString location() const = 0;

    // Whether the skin holds a file of that name.
    virtual bool contains(const QString &name) const = 0;

    // The bytes of that file, or why it is missing or cannot be read.
    virtual FileRead read(const QString &name) const = 0;

    // Why the skin as a whole cannot be read (an archive that cannot be opened,
    // is none, or is cut short); nothing when it can.
    virtual std::optional<ReadFailure> failure() const { return std::nullopt; }

    // Whether an answer this source gave may be wrong for a shortage of the
    // system's (platform.h): a read that failed for one, or a folder that could
    // not be listed for one, so that a file it holds was said to be missing or
    // a twin of it went unseen. Asked again later, it may answer otherwise.
    virtual bool metShortage() const { return false; }
    // The same in the words of the system or the unpacker; empty when it can.
    QString error() const;

    // Where the file last read under that name came from; a source that fills a
    // skin's gaps from elsewhere says so, any other hands out the skin's own.
    virtual FileOrigin originOf(const QString & /*name*/) const { return {}; }

    // The files that name stands for when it is more than one; nothing when it
    // stands for one file or none.
    virtual std::optional<NameChoice> ambiguity(const QString & /*name*/) const
    {
        return std::nullopt;
    }

    // For an archive holding more than one skin (folders that each hold a
    // main.bmp): those folders, the one whose files are read first ("" for the
    // archive's top). Empty for a source of one skin.
    virtual QStringList skinFolders() const { return {}; }
};

// A skin that is a folder on disk; names are found case-insensitively.
class FolderSkinSource final : public SkinSource
{
public:
    explicit FolderSkinSource(const QString &folder);

    QString location() const override;
    bool contains(const QString &name) const override;
    FileRead read(const QString &name) const override;

    // The path of that file on disk, found by the lookup rule.
    std::optional<QString> pathOf(const QString &name) const;

    // Files whose names differ only in case, which Windows cannot hold side by
    // side but other systems can.
    std::optional<NameChoice> ambiguity(const QString &name) const override;

    bool metShortage() const override { return mShortage; }

private:
    QString mFolder;
    mutable bool mShortage = false;
    // The names in each folder of the skin looked into, by their case-folded form.
    mutable std::map<QString, std::map<QString, QStringList>> mListings;
};

// The bytes of a skin's file on disk, read as a folder skin reads them; what is
// no regular file is refused without waiting for it (platform::openRegularFile()).
FileRead readSkinFile(const QString &path);

// What every message says of a path the user gave that names nothing, be it a
// skin, a fallback skin, an import file or a skin list.
QString noSuchPath();
// The system's reason why that path could not be opened, or noSuchPath() when
// it names nothing.
QString reasonFor(const QString &path, const QString &systemReason);

// The source for a skin at that path: a packed skin when the path names a file
// of a skin archive's ending (isSkinArchive), else a folder (trailing
// separators ignored either way).
std::unique_ptr<SkinSource> openSkin(const QString &path);

// Why the path cannot serve as a skin (it is missing, is neither a folder nor a
// skin archive, or cannot be read), in words for the user; empty when it can.
QString skinProblem(const QString &path);

} // namespace common
