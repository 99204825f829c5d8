/*
 * Answers size requests from a hash keyed by name and icon presence, asking the standard delegate
 * only on a miss.
 */
#include "common/widgets/sizecachingdelegate.h"

#include <QWidget>

namespace common {

QSize SizeCachingDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QStyle *style = option.widget ? option.widget->style() : nullptr;
    // The key holds none of these three, so a change in one empties the whole hash; the style
    // pointer is only compared.
    if (option.font != mFont || option.decorationSize != mDecoration || style != mStyle) {
        mSizes.clear();
        mFont = option.font;
        mDecoration = option.decorationSize;
        mStyle = style;
    }
    // The name, and whether an icon stands before it.
    const QString key = index.data(Qt::DisplayRole).toString()
                        + (index.data(Qt::DecorationRole).isNull() ? QLatin1Char('-')
                                                                   : QLatin1Char('+'));
    // The mark ends the key, so "a" with an icon ("a+") never meets "a+" without one ("a+-").
    const auto known = mSizes.constFind(key);
    if (known != mSizes.cend())
        return *known;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    mSizes.insert(key, size);
    return size;
}

} // namespace common
