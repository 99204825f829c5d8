/*
 * Answers, for a pixel of a bitmap, which command gave it its content, and from which file and
 * run. A run is announced with beginRun, its changes arrive as paint, picture and resize records,
 * and endRun then drops what no pixel names any more. Each record stores one origin and writes its
 * index into the cells it covers; at, describe and leftovers follow those indices back. Indices
 * hold only until the next compaction, which renumbers origins and cells together.
 */
#include "converter/window/pixelorigins.h"

#include "converter/window/windowwords.h"

#include <QCoreApplication>
#include <QRect>

#include <algorithm>

namespace converter {

namespace {

// Can never be an index into mOrigins, so compact also uses it to mark origins that no cell names.
constexpr qint32 kStart = -1;
// Origins are dropped once there are this many more than the pixels named last
// time, so that a long run of small paints keeps its memory bounded.
constexpr std::size_t kSlack = 4096;


QString commandOf(const CommandPlace &place)
{
    // The command goes in last, so a percent sign and digit within it are not taken for a place
    // marker.
    return QCoreApplication::translate("converter::PixelOrigins", "line %1: %2").arg(place.line).arg(place.command);
}

} // namespace

PixelOrigins::PixelOrigins(const std::vector<QSize> &startSizes)
    : mStartSizes(startSizes)
{
    reset();
}

// A bitmap nothing has changed keeps no cells: they are made on its first
// change, not when the window starts.
void PixelOrigins::reset()
{
    mTracks.clear();
    for (const QSize size : mStartSizes)
        mTracks.push_back({size, {}});
    mOrigins.clear();
    mLive = 0;
}

// Call it before changing t.size: cells made here get their number and row length from the size
// the track has now.
std::vector<qint32> &PixelOrigins::cellsOf(Track &t)
{
    if (t.cells.empty())
        t.cells.assign(std::size_t(t.size.width()) * t.size.height(), kStart);
    return t.cells;
}

void PixelOrigins::beginRun(const QString &importFile, const QString &skin)
{
    // Each run gets its own object, even with the same file and skin, because runs are told apart
    // by pointer. Origins share it and keep it alive after the next run begins.
    mRun = std::make_shared<const Run>(Run{importFile, skin});
}

void PixelOrigins::endRun()
{
    compact();
}

// The pointer stays good across add, since compaction rewrites cells but leaves mTracks itself
// alone.
PixelOrigins::Track *PixelOrigins::track(int bitmap)
{
    return bitmap >= 0 && bitmap < int(mTracks.size()) ? &mTracks[std::size_t(bitmap)] : nullptr;
}

qint32 PixelOrigins::add(Stored stored)
{
    // Must come before the push: no cell names the new origin yet, so a compaction after it would
    // drop the origin and leave the returned index wrong.
    compactIfLarge();
    stored.run = mRun;
    mOrigins.push_back(std::move(stored));
    return qint32(mOrigins.size() - 1);
}

void PixelOrigins::fill(Track &t, const QRect &area, qint32 origin)
{
    // An area wholly outside gives an empty rectangle, whose bottom lies above its top, so the
    // loop writes nothing.
    const QRect clipped = area.intersected(QRect(QPoint(0, 0), t.size));
    std::vector<qint32> &cells = cellsOf(t);
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto row = cells.begin() + std::ptrdiff_t(y) * t.size.width();
        // QRect's right edge is inclusive, hence the + 1. In a bitmap 10 wide, an area at 2,1 of 3
        // by 2 pixels sets cells 12 to 14 and 22 to 24.
        std::fill(row + clipped.left(), row + clipped.right() + 1, origin);
    }
}

void PixelOrigins::painted(const PaintRecord &record)
{
    Track *t = track(record.bitmap);
    if (!t)
        return;
    // Keeps the distance from bitmap to file, so one origin serves the whole area. Copying from
    // 40,10 to 15,4 stores 25,6, and at then maps pixel 17,5 to 42,11.
    const qint32 origin = add({Origin::Kind::Painted, record.place, record.sourceFile,
                               record.sourcePoint - record.painted.topLeft(), {}});
    fill(*t, record.painted, origin);
}

void PixelOrigins::pictureAssigned(const PictureRecord &record)
{
    Track *t = track(record.bitmap);
    if (!t)
        return;
    const qint32 origin = add({Origin::Kind::Picture, record.place, record.file, {}, {}});
    // A picture replaces the whole bitmap, so the old cells need no copying and the size may
    // change freely.
    t->size = record.size;
    t->cells.assign(std::size_t(record.size.width()) * record.size.height(), origin);
}

// The canvas keeps what lies in both the old and the new size, at its place;
// what it gains is background.
void PixelOrigins::resized(const ResizeRecord &record)
{
    Track *t = track(record.bitmap);
    if (!t || record.size == t->size)
        return;
    const qint32 origin = add({Origin::Kind::Gained, record.place, {}, {}, {}});
    // Cells must exist at the old size before the copy below reads them as rows of that width.
    cellsOf(*t);
    std::vector<qint32> cells(std::size_t(record.size.width()) * record.size.height(), origin);
    const int rows = std::min(t->size.height(), record.size.height());
    const int columns = std::min(t->size.width(), record.size.width());
    for (int y = 0; y < rows; ++y) {
        const auto from = t->cells.begin() + std::ptrdiff_t(y) * t->size.width();
        std::copy(from, from + columns, cells.begin() + std::ptrdiff_t(y) * record.size.width());
    }
    t->size = record.size;
    t->cells = std::move(cells);
}

void PixelOrigins::compactIfLarge()
{
    // Compacting reads every cell, so it waits until the list has outgrown twice its last live
    // count. With 100 live, it runs once 4297 are held.
    if (mOrigins.size() > 2 * mLive + kSlack)
        compact();
}

void PixelOrigins::compact()
{
    std::vector<qint32> renumbered(mOrigins.size(), kStart);
    // Zero is only a mark for "in use" here; the loop below replaces it with the real new index.
    for (const Track &t : mTracks)
        for (const qint32 cell : t.cells)
            if (cell != kStart)
                renumbered[std::size_t(cell)] = 0;
    std::vector<Stored> kept;
    for (std::size_t i = 0; i < mOrigins.size(); ++i) {
        if (renumbered[i] == kStart)
            continue;
        // With origins 1 and 3 of five in use, they become 0 and 1. Their order is kept, which
        // leftovers relies on.
        renumbered[i] = qint32(kept.size());
        kept.push_back(std::move(mOrigins[i]));
    }
    for (Track &t : mTracks)
        for (qint32 &cell : t.cells)
            if (cell != kStart)
                cell = renumbered[std::size_t(cell)];
    mOrigins = std::move(kept);
    mLive = mOrigins.size();
}

std::vector<PixelOrigins::Leftover> PixelOrigins::leftovers(int bitmap) const
{
    if (bitmap < 0 || bitmap >= int(mTracks.size()))
        return {};
    std::vector<qint64> pixels(mOrigins.size(), 0);
    for (const qint32 cell : mTracks[std::size_t(bitmap)].cells)
        if (cell != kStart)
            ++pixels[std::size_t(cell)];
    // Origins are kept in the order they were made, so runs come in order too.
    std::vector<Leftover> found;
    for (std::size_t i = 0; i < mOrigins.size(); ++i) {
        const Stored &s = mOrigins[i];
        const bool content = s.kind == Origin::Kind::Painted || s.kind == Origin::Kind::Picture;
        // Background gained by a resize is not counted, nor is anything from the run begun last,
        // even if that run is still going.
        if (pixels[i] == 0 || !content || s.run == mRun)
            continue;
        const QString skin = s.run ? s.run->skin : QString();
        // Several runs on one skin are added into a single entry, placed where the earliest of
        // them stands.
        const auto same = std::find_if(found.begin(), found.end(),
                                       [&](const Leftover &l) { return l.skin == skin; });
        if (same == found.end())
            found.push_back({skin, pixels[i]});
        else
            same->pixels += pixels[i];
    }
    return found;
}

QSize PixelOrigins::size(int bitmap) const
{
    return bitmap >= 0 && bitmap < int(mTracks.size()) ? mTracks[std::size_t(bitmap)].size
                                                        : QSize();
}

std::optional<PixelOrigins::Origin> PixelOrigins::at(int bitmap, QPoint pixel) const
{
    if (bitmap < 0 || bitmap >= int(mTracks.size()))
        return std::nullopt;
    const Track &t = mTracks[std::size_t(bitmap)];
    if (!QRect(QPoint(0, 0), t.size).contains(pixel))
        return std::nullopt;
    // No cells means untouched background, so asking about a pixel does not allocate them.
    const qint32 cell =
        t.cells.empty() ? kStart : t.cells[std::size_t(pixel.y()) * t.size.width() + pixel.x()];
    if (cell == kStart)
        return Origin{};
    const Stored &s = mOrigins[std::size_t(cell)];
    Origin origin;
    origin.kind = s.kind;
    origin.place = s.place;
    origin.file = s.file;
    // For an assigned picture the offset is zero, so the file's pixel is the bitmap's own.
    origin.filePixel = pixel + s.fileOffset;
    if (s.run) {
        origin.importFile = s.run->importFile;
        origin.skin = s.run->skin;
    }
    origin.earlierRun = s.run != mRun;
    return origin;
}

QString PixelOrigins::describe(int bitmap, QPoint pixel) const
{
    const auto origin = at(bitmap, pixel);
    if (!origin)
        return {};
    QString text = QCoreApplication::translate("converter::PixelOrigins", "bitmap %1, pixel %2,%3\n").arg(bitmap).arg(pixel.x()).arg(pixel.y());
    // A paint from a picture whose file the run does not know names it as bitmap 2's.
    const QString file =
        origin->file.isEmpty() ? windowText(message(Text::SourcePicture)) : origin->file;
    const QString filePixel =
        QCoreApplication::translate("converter::PixelOrigins", "%1, pixel %2,%3").arg(file).arg(origin->filePixel.x()).arg(origin->filePixel.y());
    switch (origin->kind) {
    case Origin::Kind::Start:
        // Returns at once, as the starting background belongs to no run and the note on earlier
        // runs cannot apply.
        return text + QCoreApplication::translate("converter::PixelOrigins", "background: nothing has painted it yet");
    case Origin::Kind::Gained:
        text += QCoreApplication::translate("converter::PixelOrigins", "background: the bitmap grew by %1").arg(commandOf(origin->place));
        break;
    case Origin::Kind::Picture:
        text += QCoreApplication::translate("converter::PixelOrigins", "%1\nassigned by %2").arg(filePixel, commandOf(origin->place));
        break;
    case Origin::Kind::Painted:
        text += QCoreApplication::translate("converter::PixelOrigins", "painted by %1\nfrom %2").arg(commandOf(origin->place), filePixel);
        break;
    }
    if (origin->earlierRun)
        text += QCoreApplication::translate("converter::PixelOrigins", "\n(an earlier run: %1 on %2)").arg(origin->importFile, origin->skin);
    return text;
}

} // namespace converter
