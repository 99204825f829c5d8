#pragma once

#include "common/skinsource.h"

#include <QString>

#include <map>
#include <memory>

namespace converter {

// Fills a skin's gaps as players do: a file the skin lacks, or holds as no
// readable picture, is taken from a stand-in of the same skin (numbers.bmp and
// nums_ex.bmp for each other, volume.bmp for balance.bmp) when substitutes are on,
// else from a fallback skin. Each file handed out says where it came from. With
// neither option it hands out exactly what the skin holds.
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

    QString location() const override { return mSkin->location(); }
    bool contains(const QString &name) const override;
    common::FileRead read(const QString &name) const override;
    common::FileOrigin originOf(const QString &name) const override;

private:
    std::unique_ptr<common::SkinSource> mSkin;
    bool mSubstitutes = false;
    std::unique_ptr<common::SkinSource> mFallback;
    mutable std::map<QString, common::FileOrigin> mOrigins; // by name in lower case
};

// How a run fills a skin's gaps; nothing by default.
struct GapFilling
{
    bool substitutes = false;
    QString fallback; // a skin folder or archive; empty for none
    bool any() const { return substitutes || !fallback.isEmpty(); }
};

// The source for the skin at that path, filling its gaps as asked: the plain
// source of common::openSkin() when nothing is asked.
std::unique_ptr<common::SkinSource> openFilledSkin(const QString &path, const GapFilling &filling);
// The same for a skin source already open.
std::unique_ptr<common::SkinSource> fillGaps(std::unique_ptr<common::SkinSource> skin,
                                             const GapFilling &filling);

} // namespace converter
