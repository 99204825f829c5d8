#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>

// A window's icon holds a picture of each size the build renders, each of that
// size and none of them blank.
inline void expectIconAtEverySize(const QIcon &icon)
{
    const QList<int> sides = {16, 24, 32, 48, 64, 128, 256};
    QList<QSize> expected;
    for (const int side : sides)
        expected << QSize(side, side);
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, expected);
    for (const int side : sides) {
        SCOPED_TRACE(side);
        const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        int opaque = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        // The drawings cover about half of their square or more.
        EXPECT_GT(opaque, side * side / 3);
    }
}
