#include "common/widgets/sizecachingdelegate.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// What the standard delegate makes of that entry in that view.
QSize standardSize(QListWidget &view, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.decorationSize = view.iconSize();
    option.widget = &view;
    return QStyledItemDelegate().sizeHint(option, view.model()->index(row, 0));
}

QSize cachedSize(const common::SizeCachingDelegate &delegate, QListWidget &view, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.decorationSize = view.iconSize();
    option.widget = &view;
    return delegate.sizeHint(option, view.model()->index(row, 0));
}

// The sizes are the standard delegate's, for each name and icon, asked once
// or many times, and follow the font and the icon size.
TEST(SizeCachingDelegateTest, GivesTheStandardSizeOfEachEntry)
{
    QListWidget view;
    view.setIconSize({16, 16});
    QPixmap square(48, 48);
    square.fill(Qt::blue);
    view.addItem("short");
    view.addItem("a much longer name than the first");
    view.addItem(new QListWidgetItem(QIcon(square), "short"));
    view.addItem("short"); // the same as the first
    const common::SizeCachingDelegate delegate;

    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < view.count(); ++row)
            EXPECT_EQ(cachedSize(delegate, view, row), standardSize(view, row)) << row;
    }
    EXPECT_LT(cachedSize(delegate, view, 0).width(), cachedSize(delegate, view, 1).width());
    EXPECT_LT(cachedSize(delegate, view, 0).width(), cachedSize(delegate, view, 2).width());

    const QSize before = cachedSize(delegate, view, 1);
    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    view.setFont(larger);
    EXPECT_EQ(cachedSize(delegate, view, 1), standardSize(view, 1));
    EXPECT_GT(cachedSize(delegate, view, 1).width(), before.width());

    view.setIconSize({40, 40});
    EXPECT_EQ(cachedSize(delegate, view, 2), standardSize(view, 2));
    EXPECT_GE(cachedSize(delegate, view, 2).height(), 40);
}

} // namespace
