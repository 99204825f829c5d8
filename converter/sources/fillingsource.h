#pragma once

#include "common/skinsource.h"
#include "converter/text/message.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace converter {

// Fills a skin's gaps as players do: a file the skin lacks, or holds as no
// readable picture, is taken from a stand-in of the same skin (numbers.bmp and
// nums_ex.bmp for each other, volume.bmp for balance.bmp) when substitutes are on,
// else from a fallback skin. Each file handed out says where it came from. With
// neither option it hands out exactly what the skin holds. A file that is there
// but cannot be read is no gap, and a stand-in that cannot be read fills none:
// either read's failure is handed out.
class FillingSkinSource final : public common::SkinSource
{
public:
    explicit FillingSkinSource(std::unique_ptr<common::SkinSource> skin);

    void setSubstitutes(bool on) { mSubstitutes = on; }
    // A folder or an archive; none by default.
    void setFallback(std::unique_ptr<common::SkinSource> fallback)
    {
        mFallback = std::move(fallback);
    }

    // The skin's own files, without what fills its gaps.
    const common::SkinSource &own() const { return *mSkin; }

    QString location() const override { return mSkin->location(); }
    bool contains(const QString &name) const override;
    common::FileRead read(const QString &name) const override;
    common::FileOrigin originOf(const QString &name) const override;
    // Of the skin's own files: what fills a gap stands for one file.
    std::optional<common::NameChoice> ambiguity(const QString &name) const override
    {
        return mSkin->ambiguity(name);
    }
    QStringList skinFolders() const override { return mSkin->skinFolders(); }
    bool metShortage() const override
    {
        return mSkin->metShortage() || (mFallback && mFallback->metShortage());
    }

private:
    // A file that may stand in for one the skin lacks, and where it lies.
    struct Candidate
    {
        const common::SkinSource *source;
        QString file;
        common::FileOrigin::Kind kind;
    };
    // Why the skin's own file will not do; nothing when it is a readable
    // picture, or is there but cannot be read.
    // The origin it is given says why (its kind and file are the stand-in's).
    static std::optional<common::FileOrigin> gapOf(const common::FileRead &own);
    // The stand-ins for that file, in the order they are tried.
    std::vector<Candidate> candidatesFor(const QString &name) const;
    // The failure to read a stand-in for that name, with where it lies.
    static common::ReadFailure failedStandIn(common::ReadFailure failure, const Candidate &c,
                                             const QString &name);

    std::unique_ptr<common::SkinSource> mSkin;
    bool mSubstitutes = false;
    std::unique_ptr<common::SkinSource> mFallback;
    mutable std::map<QString, common::FileOrigin> mOrigins; // by name in lower case
};

// What is said of a file taken from elsewhere: "numbers.bmp taken from the
// fallback skin (the skin lacks it)"; nothing for one the skin holds.
Message originMessage(const QString &name, const common::FileOrigin &origin);

// Why a file could not be read, with where it lies when it stood in for the one
// asked for: "REASON (in the fallback skin)", "REASON (in the skin's FILE)".
Message readFailureReason(const common::ReadFailure &failure);

// Why the path cannot serve as a fallback skin, in words for the user: it must
// be a skin, a folder or an archive that holds a main.bmp. Empty when it can.
Message fallbackProblem(const QString &path);
// "cannot use the fallback skin PATH: PROBLEM", as the window and the command
// line say it.
Message fallbackUnusableMessage(const QString &fallback, const Message &problem);

// How a run fills a skin's gaps; nothing by default.
struct GapFilling
{
    bool substitutes = false;
    QString fallback; // a skin folder or archive; empty for none
    bool any() const { return substitutes || !fallback.isEmpty(); }
};

// A skin opened for a run: its files, or why it cannot be read.
struct RunSkin
{
    std::unique_ptr<common::SkinSource> source; // null when the skin cannot be read
    QString error; // why, in the words of the system or the unpacker
    // The skin's own files, without what fills its gaps: `source` itself when
    // nothing does.
    const common::SkinSource *own = nullptr;
    // The skin could not be read for a shortage of the system's (platform.h).
    bool shortage = false;
};

// The stand-ins players use for a file a skin lacks, in the order they are
// tried: nums_ex.bmp for numbers.bmp and back, volume.bmp for balance.bmp.
std::vector<QString> standInsOf(const QString &name);

// The stand-in that substitutes would take for that file from the skin's own
// files: the first of those players use for it (nums_ex.bmp for numbers.bmp)
// that the skin holds as a readable picture; nothing when there is none.
std::optional<QString> standInFor(const common::SkinSource &skin, const QString &name);

// "cannot read the archive ARCHIVE: REASON", as the window and the command line
// say of a skin archive that cannot be read.
Message archiveUnreadableMessage(const QString &archive, const QString &reason);

// Opens the skin at that path (a folder or an archive) for a run, filling its
// gaps as asked. An archive that cannot be read gives its reason and no source,
// whatever the filling: nothing of a run may come from the fallback alone.
RunSkin openSkinForRun(const QString &path, const GapFilling &filling);

} // namespace converter
