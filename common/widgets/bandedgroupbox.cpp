#include "common/widgets/bandedgroupbox.h"

#include <QPaintEvent>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace common {

namespace {

// Spans of a fill that stay in the GUI thread: one a row, or more where the
// areas of children that paint themselves whole cut the rows.
constexpr int kMostSpans = 95;

// The most pieces a row of the region is cut into.
int mostPiecesInARow(const QRegion &region)
{
    int most = 1, pieces = 0, top = -1, bottom = -1;
    for (const QRect &rect : region) {
        // A region's rectangles come in bands of rows, left to right.
        if (rect.top() != top || rect.bottom() != bottom) {
            top = rect.top();
            bottom = rect.bottom();
            pieces = 0;
        }
        most = std::max(most, ++pieces);
    }
    return most;
}

bool paintsFrameInsideClip(const QStyle *style)
{
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

} // namespace

void BandedGroupBox::paintEvent(QPaintEvent *event)
{
    if (!paintsFrameInsideClip(style())) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // The frame as the style draws it for the whole box, a band at a time; then
    // the title and the check box over it.
    if (option.subControls & QStyle::SC_GroupBoxFrame) {
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(option);
        frame.features = option.features;
        frame.lineWidth = option.lineWidth;
        frame.midLineWidth = option.midLineWidth;
        frame.rect = style()->subControlRect(QStyle::CC_GroupBox, &option,
                                             QStyle::SC_GroupBoxFrame, this);
        const int band = std::max(
            1, int(kMostSpans / mostPiecesInARow(event->region()) / devicePixelRatioF()));
        const QRect area = event->rect();
        for (int top = area.top(); top <= area.bottom(); top += band) {
            painter.save();
            painter.setClipRect(QRect(area.left(), top, area.width(),
                                      std::min(band, area.bottom() + 1 - top)));
            painter.drawPrimitive(QStyle::PE_FrameGroupBox, frame);
            painter.restore();
        }
    }
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    if (option.subControls)
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

} // namespace common
