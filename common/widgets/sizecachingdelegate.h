#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

namespace common {

// The standard delegate, with the size of each entry worked out once. A tree
// that fits its column to its names asks for the size of every entry it shows
// at every layout, several times as it opens, and each time the name is laid
// out again; entries of the same name, icon and font are the same size.
class SizeCachingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    mutable QHash<QString, QSize> mSizes;
    // What the sizes were worked out for; another font or icon size forgets them.
    mutable QFont mFont;
    mutable QSize mDecoration;
    mutable const QStyle *mStyle = nullptr;
};

} // namespace common
