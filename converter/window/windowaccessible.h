#pragma once

#include <QMetaObject>
#include <QString>

class QWidget;

namespace converter {

// Has assistive tools reach, among the child widgets of the windows of that
// class, only those the window shows: a control it keeps hidden (the picture
// rectangles are copied from, the indicator before a run has problems) is no
// part of what they read out until it shows. Child controls keep the
// interfaces Qt gives them. Called before the first window of the class is
// made; calling it again for a class changes nothing.
void listShownChildrenOnly(const QMetaObject &windowClass);

// Sets what assistive tools read for the control, its name and its
// description, and tells them of each that changes (a NameChanged or
// DescriptionChanged event), so that a screen reader can say a change of a
// control that does not have the focus.
void setReadText(QWidget *control, const QString &name, const QString &description);

} // namespace converter
