// Any bytes as an import file, run in memory against a small skin with every
// bitmap the commands may name (one of them past the budget of a bitmap), with an
// observer listening that checks what it is told.

#include "common/memorysource.h"
#include "converter/session.h"

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

common::MemorySkinSource *gSkin = nullptr;
// Each run starts from copies of these, which share their pixels until the run
// changes them. They are smaller than a window's and their budget is lowered to
// 32768 pixels (128 KiB): runs take the same paths, growing, refusing, clipping,
// without spending their time on filling and mapping fresh memory.
const converter::Bitmaps *gStart = nullptr;
constexpr qint64 kFuzzPixels = qint64(1) << 15;

QByteArray bmp(int width, int height, int tag)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40 * tag, 255 - 30 * tag, 7 * tag));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void makeSkin()
{
    gSkin = new common::MemorySkinSource;
    const struct
    {
        const char *name;
        int width, height;
    } bitmaps[] = {{"main.bmp", 150, 116}, {"titlebar.bmp", 344, 87}, {"cbuttons.bmp", 136, 36},
                   {"Numbers.BMP", 99, 13}, {"a", 1, 1}, {"big.bmp", 200, 200}};
    int tag = 0;
    for (const auto &b : bitmaps)
        gSkin->insert(QLatin1String(b.name), bmp(b.width, b.height, ++tag));
    gSkin->insert(QStringLiteral("text.bmp"), "BM not really a bitmap");
    auto *start = new converter::Bitmaps{picture::Canvas({120, 90}, QColor(255, 0, 0)),
                                         picture::Canvas({100, 40}, QColor(255, 255, 0)),
                                         picture::Canvas({101, 72}, converter::kSourceBackground)};
    for (auto &canvas : *start)
        canvas.setMaxPixels(kFuzzPixels);
    gStart = start;
}

// Everything the run tells must describe a real place and a real bitmap.
class Checker final : public converter::ImportObserver
{
public:
    Checker(const converter::Bitmaps &bitmaps, bool withDone)
        : mBitmaps(bitmaps)
        , mWithDone(withDone)
    {
    }

    bool wantsDone() const override { return mWithDone; }
    void diagnose(const converter::Diagnostic &d) override
    {
        if (d.line < 1 || d.column < 1 || converter::codeName(d.code).isEmpty())
            std::abort();
        if (d.code == converter::Code::Done && !mWithDone)
            std::abort();
        if (d.code != converter::Code::Utf8Bom && d.command.isEmpty())
            std::abort();
    }
    void painted(const converter::PaintRecord &p) override
    {
        if (p.bitmap < 0 || p.bitmap > 2 || p.painted.isEmpty()
            || !mBitmaps[std::size_t(p.bitmap)].image().rect().contains(p.painted))
            std::abort();
    }
    void pictureAssigned(const converter::PictureRecord &p) override
    {
        if (p.bitmap < 0 || p.bitmap > 2 || p.size != mBitmaps[std::size_t(p.bitmap)].size())
            std::abort();
    }
    void resized(const converter::ResizeRecord &r) override
    {
        if (r.bitmap < 0 || r.bitmap > 2 || r.size != mBitmaps[std::size_t(r.bitmap)].size())
            std::abort();
    }

private:
    const converter::Bitmaps &mBitmaps;
    const bool mWithDone;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeSkin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    converter::ConverterSession session(*gStart);
    // Half the inputs are traced, as --trace does, half only explained.
    Checker checker(session.bitmaps(), size % 2 == 0);
    session.setObserver(&checker);
    int messages = 0;
    session.setNotify([&messages](const QString &) { ++messages; });
    session.run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), *gSkin);
    for (const auto &canvas : session.bitmaps())
        if (canvas.image().size() != canvas.size() || canvas.width() < 1 || canvas.height() < 1
            || qint64(canvas.width()) * canvas.height() > kFuzzPixels)
            std::abort();
    return 0;
}
