#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace picture {

// An image read from a file. Pixels are held as 32-bit RGB so that canvases can
// copy rows of them directly.
class Picture
{
public:
    Picture() = default;
    explicit Picture(const QImage &image);

    // A missing file, a truncated bitmap or anything that is not a readable
    // picture is a failure. The decoder is chosen by content, not by name.
    static std::optional<Picture> load(const QString &path);
    static std::optional<Picture> fromData(const QByteArray &bytes);

    bool isNull() const { return mImage.isNull(); }
    int width() const { return mImage.width(); }
    int height() const { return mImage.height(); }
    QSize size() const { return mImage.size(); }
    const QImage &image() const { return mImage; }

private:
    QImage mImage;
};

// A picture decoded from a file's bytes, or why the bytes are no readable picture.
struct DecodedPicture
{
    enum class Error { None, Empty, NotAPicture, TooLarge, Truncated, Damaged };
    std::optional<Picture> picture;
    Error error = Error::None;
    QString reason; // for the user, e.g. "truncated: its pixel rows stop short ..."
};
// By the same rules as Picture::fromData().
DecodedPicture decodePicture(const QByteArray &bytes);

// Writes the image as a 24-bit uncompressed BMP. The file is written beside its
// final name and moved into place when complete, so a failure leaves any previous
// file as it was.
bool savePicture(const QImage &image, const QString &path);

// The image as the bytes of a 24-bit uncompressed BMP file; empty for an empty
// image.
QByteArray encodePicture(const QImage &image);

// Finds the picture formats the platform offers, on the calling thread, which
// the first load would otherwise do. Called before threads that load pictures
// start: the lookup matches file names with patterns, and the stack a pattern
// keeps for each thread is freed as the thread ends, which crashes programs
// built with MinGW (Qt 6.4); the formats found serve every thread after.
void findPictureFormats();

// The resolution of a bitmap that states none of its own, in dots a metre (100
// dots an inch). Qt gives a new image the screen's resolution where there is a
// screen and this one where there is none, so without it the window and the
// command line would write the same pixels with different headers; the command
// line has always written this one.
inline constexpr int kDotsPerMeter = 3937;

// The largest decoded picture accepted, in MiB of 32-bit pixels; no bitmap of a
// run grows past it either.
inline constexpr int kAllocationLimitMiB = 256;
inline constexpr qint64 kMaxPixels = qint64(kAllocationLimitMiB) * 1024 * 1024 / 4;

} // namespace picture
