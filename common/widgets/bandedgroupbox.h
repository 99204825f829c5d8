#pragma once

#include <QGroupBox>

namespace common {

// A group box that paints its frame a band of rows at a time, the same pixels as
// QGroupBox. Qt's raster engine hands a fill of 96 rows or more that it cannot
// copy straight (the Fusion style's frame, which is translucent) to its thread
// pool and waits for it: a window's first frame then waits for threads to be
// made and to get a processor, which on a busy machine takes longer than the
// whole painting. In bands of fewer rows the GUI thread paints alone.
//
// Only styles known to paint the frame inside the painter's clip are painted so
// (Fusion); any other paints as QGroupBox does.
class BandedGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace common
