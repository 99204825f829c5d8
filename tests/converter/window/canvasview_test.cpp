#include "converter/window/canvasview.h"

#include "support/fixtures.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bitmap far larger than the window, holding the test pattern all over.
picture::Canvas bigCanvas()
{
    picture::Canvas canvas({3000, 2000}, Qt::red);
    canvas.paint(picture::Picture(patternImage(3000, 2000, 7)), 0, 0, 3000, 2000, 0, 0);
    return canvas;
}

// Records what a view hands to the painter: which image, which part of it, and
// whether anything else (a pixmap made of it, say) was drawn.
class RecordingEngine : public QPaintEngine
{
public:
    struct Draw
    {
        qint64 image;
        QSize size;
        QRectF source;
    };

    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++others; }
    void drawImage(const QRectF &, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags) override
    {
        draws.push_back({image.cacheKey(), image.size(), source});
    }
    void drawRects(const QRectF *, int) override { ++others; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { ++others; }

    std::vector<Draw> draws;
    int others = 0;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 3000;
        case PdmHeight:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }
    mutable RecordingEngine engine;
};

TEST(CanvasViewTest, PaintsTheExposedPartOfItsBitmap)
{
    const picture::Canvas canvas = bigCanvas();
    converter::CanvasView view(canvas);
    ASSERT_EQ(view.size(), QSize(3000, 2000));

    const QRect exposed(1200, 700, 50, 40);
    QImage seen(exposed.size(), QImage::Format_RGB32);
    seen.fill(Qt::black);
    view.render(&seen, QPoint(), QRegion(exposed));
    for (int y = 0; y < exposed.height(); ++y)
        for (int x = 0; x < exposed.width(); ++x)
            ASSERT_EQ(seen.pixel(x, y), patternPixel(exposed.x() + x, exposed.y() + y, 7))
                << x << "," << y;
}

// A bitmap of an import file may be thousands of pixels wide: a repaint draws
// only what is exposed, straight from the bitmap itself, with no scaled or
// converted copy of it.
TEST(CanvasViewTest, DrawsStraightFromTheBitmapWithoutACopy)
{
    const picture::Canvas canvas = bigCanvas();
    converter::CanvasView view(canvas);
    for (const QRect exposed : {QRect(1200, 700, 50, 40), QRect(0, 0, 727, 430),
                                QRect(2990, 1990, 10, 10)}) {
        SCOPED_TRACE(exposed.x());
        RecordingDevice device;
        view.render(&device, QPoint(), QRegion(exposed));
        EXPECT_EQ(device.engine.others, 0);
        ASSERT_EQ(device.engine.draws.size(), 1u);
        const auto &draw = device.engine.draws.front();
        EXPECT_EQ(draw.image, canvas.image().cacheKey());
        EXPECT_EQ(draw.size, canvas.size());
        EXPECT_EQ(draw.source, QRectF(exposed));
    }
}

} // namespace
