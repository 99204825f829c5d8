#pragma once

#include "converter/import/diagnostics.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace converter {

// Where each pixel of the bitmaps on show came from: the command that last
// painted it, the picture an R assigned, or the background. It follows the
// bitmaps through every run, as they keep their content from one run to the
// next, so it is told every change a run makes (through the window's import
// observer) and nothing else changes them.
//
// Each bitmap keeps one small number per pixel that names its origin; an origin
// is kept once for all the pixels a command gave it, and origins no pixel names
// any more are dropped as runs paint over them.
class PixelOrigins
{
public:
    // The bitmaps 0 to n-1, at the sizes they start at, all background.
    explicit PixelOrigins(const std::vector<QSize> &startSizes);

    // Every bitmap back at its start size, all background, as the bitmaps are
    // when set back to their start.
    void reset();

    // The import file and the skin of the run that is about to change them.
    void beginRun(const QString &importFile, const QString &skin);
    void endRun();

    // What the run did; records of bitmaps not followed here are passed over.
    void painted(const PaintRecord &record);
    void pictureAssigned(const PictureRecord &record);
    void resized(const ResizeRecord &record);

    struct Origin
    {
        enum class Kind {
            Start,   // the background the window started with
            Gained,  // background of the area a W added
            Picture, // the picture an R assigned
            Painted, // a Z painted it
        };
        Kind kind = Kind::Start;
        CommandPlace place;
        QString file;  // the picture's file, or the one the Z copied from
        QPoint filePixel; // the pixel of that file
        QString importFile, skin; // of the run that did it
        bool earlierRun = false;  // by a run before the last one
    };
    // Nothing for a pixel outside the bitmap.
    std::optional<Origin> at(int bitmap, QPoint pixel) const;

    // For the user: "bitmap 0, pixel 12,3" and a line or two of what made it.
    QString describe(int bitmap, QPoint pixel) const;

    // The pixels of the bitmap that runs before the last one painted or gave a
    // picture, by the skin of those runs, in the order the runs were made.
    struct Leftover
    {
        QString skin;
        qint64 pixels = 0;
    };
    std::vector<Leftover> leftovers(int bitmap) const;

    QSize size(int bitmap) const;
    // How many origins are kept: bounded by what the pixels still show.
    std::size_t originCount() const { return mOrigins.size(); }

private:
    struct Run
    {
        QString importFile, skin;
    };
    struct Stored
    {
        Origin::Kind kind;
        CommandPlace place;
        QString file;
        QPoint fileOffset; // the file's pixel minus the bitmap's pixel
        std::shared_ptr<const Run> run;
    };
    struct Track
    {
        QSize size;
        // Row by row, an index into mOrigins or -1 for the start; none while
        // every pixel is the start's.
        std::vector<qint32> cells;
    };

    Track *track(int bitmap);
    static std::vector<qint32> &cellsOf(Track &t);
    qint32 add(Stored stored);
    void fill(Track &t, const QRect &area, qint32 origin);
    void compactIfLarge();
    void compact();

    std::vector<QSize> mStartSizes;
    std::vector<Track> mTracks;
    std::vector<Stored> mOrigins;
    std::shared_ptr<const Run> mRun;
    std::size_t mLive = 0; // origins in use at the last compaction
};

} // namespace converter
