#include "common/widgets/bandedgroupbox.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Side by side in one window, on the window's own background: a box of the
// standard kind and a banded one of the same size and content, in the style that
// the box paints in bands and in one that it leaves to QGroupBox.
TEST(BandedGroupBoxTest, PaintsTheSamePixelsAsAStandardGroupBox)
{
    const struct
    {
        const char *name;
        QString title;
        QSize size;
        bool checkable;
        QRect child; // a list inside, which cuts the rows of the frame; none when empty
    } cases[] = {
        {"tall, a child cutting each row in two", "Import File", {156, 169}, false,
         {10, 18, 136, 136}},
        {"taller, a child at the left edge", "Skin directory", {156, 253}, false,
         {8, 15, 142, 231}},
        {"tall and empty", "Frame", {120, 300}, false, {}},
        {"lower than a band", "Export", {554, 73}, false, {}},
        {"without a title", "", {156, 200}, false, {}},
        {"checkable", "Options", {200, 220}, true, {20, 30, 100, 100}},
    };
    for (const char *styleName : {"Fusion", "Windows"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(styleName) + ", " + c.name);
            const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
            ASSERT_TRUE(style);
            QWidget window;
            window.resize(2 * c.size.width() + 30, c.size.height() + 20);
            window.setAutoFillBackground(true);
            QGroupBox *boxes[] = {new QGroupBox(c.title, &window),
                                  new common::BandedGroupBox(c.title, &window)};
            for (int i = 0; i < 2; ++i) {
                boxes[i]->setGeometry(10 + i * (c.size.width() + 10), 10, c.size.width(),
                                      c.size.height());
                boxes[i]->setCheckable(c.checkable);
                // Neither box shows the focus the first would take.
                boxes[i]->setFocusPolicy(Qt::NoFocus);
                if (!c.child.isEmpty()) {
                    auto *list = new QListWidget(boxes[i]);
                    list->setGeometry(c.child);
                    list->setFocusPolicy(Qt::NoFocus);
                    list->addItems({"a.imp", "b.imp"});
                }
            }
            window.setStyle(style.get());
            for (QWidget *widget : window.findChildren<QWidget *>())
                widget->setStyle(style.get());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QImage shown = window.grab().toImage();
            const QImage standard = shown.copy(boxes[0]->geometry());
            const QImage banded = shown.copy(boxes[1]->geometry());
            int differing = 0;
            for (int y = 0; y < standard.height(); ++y)
                for (int x = 0; x < standard.width(); ++x)
                    differing += standard.pixel(x, y) != banded.pixel(x, y);
            EXPECT_EQ(differing, 0);
            // The frame is there to compare: the box is not all background.
            int background = 0;
            const QRgb face = shown.pixel(0, 0);
            for (int y = 0; y < banded.height(); ++y)
                for (int x = 0; x < banded.width(); ++x)
                    background += banded.pixel(x, y) == face;
            EXPECT_LT(background, banded.width() * banded.height());
        }
    }
}

} // namespace
