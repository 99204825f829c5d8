#include "converter/sources/fillingsource.h"

#include "picture/picture.h"

#include <vector>

namespace converter {

namespace {

// Compares exactly, so the name must already be in lower case: "Numbers.bmp" would find nothing.
// The pairing of balance.bmp goes one way, and volume.bmp itself gets an empty list.
std::vector<QString> substitutesFor(const QString &lowerName)
{
    if (lowerName == QLatin1String("numbers.bmp"))
        return {QStringLiteral("nums_ex.bmp")};
    if (lowerName == QLatin1String("nums_ex.bmp"))
        return {QStringLiteral("numbers.bmp")};
    if (lowerName == QLatin1String("balance.bmp"))
        return {QStringLiteral("volume.bmp")};
    return {};
}

} // namespace

std::vector<QString> standInsOf(const QString &name)
{
    return substitutesFor(name.toLower());
}

// Takes ownership of the skin, which must not be null: the methods use mSkin without a check.
FillingSkinSource::FillingSkinSource(std::unique_ptr<common::SkinSource> skin)
    : mSkin(std::move(skin))
{
}

RunSkin openSkinForRun(const QString &path, const GapFilling &filling)
{
    auto skin = common::openSkin(path);
    // Only a failure with words to put into `error` ends the opening here.
    if (const std::optional<common::ReadFailure> why = skin->failure(); why && !why->reason.isEmpty())
        return {nullptr, why->reason, nullptr, why->shortage};
    if (!filling.any()) {
        // Taken before the move, which leaves `skin` null; the object itself stays where it is, so
        // the pointer holds as long as `source` lives.
        const common::SkinSource *own = skin.get();
        return {std::move(skin), {}, own};
    }
    auto filled = std::make_unique<FillingSkinSource>(std::move(skin));
    filled->setSubstitutes(filling.substitutes);
    // A fallback that cannot be read is not reported here: read() asks for its failure when it
    // comes to need it.
    if (!filling.fallback.isEmpty())
        filled->setFallback(common::openSkin(filling.fallback));
    const common::SkinSource *own = &filled->own();
    return {std::move(filled), {}, own};
}

Message archiveUnreadableMessage(const QString &archive, const QString &reason)
{
    return message(Text::ArchiveUnreadable, {archive, reason});
}

Message fallbackProblem(const QString &path)
{
    // Asked first, so that a path that is no usable skin gives its own reason and not the lack of
    // a main.bmp.
    if (QString problem = common::skinProblem(path); !problem.isEmpty())
        return message(Text::Plain, {problem});
    if (!common::openSkin(path)->contains(QStringLiteral("main.bmp")))
        return message(Text::FallbackHoldsNoMain);
    return {};
}

Message fallbackUnusableMessage(const QString &fallback, const Message &problem)
{
    return message(Text::FallbackUnusable, {fallback, valueOf(problem)});
}

std::optional<QString> standInFor(const common::SkinSource &skin, const QString &name)
{
    for (const QString &other : substitutesFor(name.toLower())) {
        const auto bytes = skin.read(other);
        if (bytes && picture::decodePicture(*bytes).picture)
            return other;
    }
    return std::nullopt;
}

// Asks only whether a file is there and decodes nothing, so true does not promise that read()
// yields a picture.
bool FillingSkinSource::contains(const QString &name) const
{
    if (mSkin->contains(name))
        return true;
    if (mSubstitutes)
        for (const QString &other : substitutesFor(name.toLower()))
            if (mSkin->contains(other))
                return true;
    return mFallback && mFallback->contains(name);
}

common::FileRead FillingSkinSource::read(const QString &name) const
{
    const QString key = name.toLower();
    mOrigins.erase(key);
    const auto own = mSkin->read(name);
    if (!mSubstitutes && !mFallback)
        return own;
    const auto gap = gapOf(own);
    if (!gap)
        return own;
    for (const Candidate &c : candidatesFor(name)) {
        // A fallback that could not be read for a shortage may hold the file:
        // its lack is not known.
        if (const auto why = c.source->failure(); why && why->shortage)
            return failedStandIn(common::ReadFailure{why->kind, why->reason, true}, c, name);
        auto bytes = c.source->read(c.file);
        // A stand-in that is there but cannot be read leaves the gap open for
        // want of a read, not of a file: the run is told so, rather than
        // filled from a later candidate or left with the skin's lack.
        if (bytes.unreadable())
            return failedStandIn(bytes.failure(), c, name);
        if (!bytes || !picture::decodePicture(*bytes).picture)
            continue;
        common::FileOrigin origin = *gap;
        origin.kind = c.kind;
        origin.file = c.file;
        mOrigins[key] = std::move(origin);
        return bytes;
    }
    return own;
}

std::optional<common::FileOrigin> FillingSkinSource::gapOf(const common::FileRead &own)
{
    // A file the skin holds but that cannot be read is no gap: filled, the
    // skin would be saved with another's picture in place of its own.
    if (own.unreadable())
        return std::nullopt;
    // In a default origin ownNotAPicture is not set, which originMessage() words as the skin
    // lacking the file.
    if (!own)
        return common::FileOrigin{};
    const auto decoded = picture::decodePicture(*own);
    if (decoded.picture)
        return std::nullopt;
    common::FileOrigin gap;
    gap.ownNotAPicture = true;
    gap.ownReason = decoded.reason;
    return gap;
}

// With both options on, numbers.bmp gives the skin's nums_ex.bmp, then the fallback's numbers.bmp,
// then the fallback's nums_ex.bmp. The sources are borrowed from this object.
std::vector<FillingSkinSource::Candidate> FillingSkinSource::candidatesFor(const QString &name) const
{
    const std::vector<QString> others =
        mSubstitutes ? substitutesFor(name.toLower()) : std::vector<QString>();
    std::vector<Candidate> candidates;
    for (const QString &other : others)
        candidates.push_back({mSkin.get(), other, common::FileOrigin::Kind::Substitute});
    if (mFallback) {
        candidates.push_back({mFallback.get(), name, common::FileOrigin::Kind::Fallback});
        for (const QString &other : others)
            candidates.push_back({mFallback.get(), other, common::FileOrigin::Kind::Fallback});
    }
    return candidates;
}

common::ReadFailure FillingSkinSource::failedStandIn(common::ReadFailure failure, const Candidate &c,
                                                     const QString &name)
{
    failure.from = c.kind;
    // fromFile stays as it was for a fallback file of the very name asked for; readFailureReason()
    // then names the fallback alone.
    if (c.kind == common::FileOrigin::Kind::Substitute || c.file.compare(name, Qt::CaseInsensitive) != 0)
        failure.fromFile = c.file;
    return failure;
}

Message readFailureReason(const common::ReadFailure &failure)
{
    switch (failure.from) {
    case common::FileOrigin::Kind::Skin:
        break;
    case common::FileOrigin::Kind::Substitute:
        return message(Text::InSkinFile, {failure.reason, failure.fromFile});
    case common::FileOrigin::Kind::Fallback:
        return failure.fromFile.isEmpty() ? message(Text::InFallback, {failure.reason})
                                          : message(Text::InFallbackFile, {failure.reason, failure.fromFile});
    }
    return message(Text::Plain, {failure.reason});
}

Message originMessage(const QString &name, const common::FileOrigin &origin)
{
    const Message gap = origin.ownNotAPicture ? message(Text::OwnNotAPicture, {origin.ownReason})
                                              : message(Text::SkinLacksIt);
    const MessageValue why = listOf(MessageList::Join::And, {gap});
    switch (origin.kind) {
    case common::FileOrigin::Kind::Skin:
        break;
    case common::FileOrigin::Kind::Substitute:
        return message(Text::TakenFromSubstitute, {name, origin.file, why});
    case common::FileOrigin::Kind::Fallback:
        if (origin.file.compare(name, Qt::CaseInsensitive) == 0)
            return message(Text::TakenFromFallback, {name, why});
        return message(Text::TakenFromFallbackFile, {name, origin.file, why});
    }
    return {};
}

common::FileOrigin FillingSkinSource::originOf(const QString &name) const
{
    const auto found = mOrigins.find(name.toLower());
    return found == mOrigins.end() ? common::FileOrigin{} : found->second;
}

} // namespace converter
