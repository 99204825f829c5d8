#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace common {

// What the About box says of a program: its name, what it is, the project's
// version and its licence.
QString aboutText(const QString &program, const QString &description);

// The About box of that program over the window, titled "About PROGRAM" and
// named "About"; it goes when closed.
QMessageBox *showAbout(QWidget *window, const QString &program, const QString &description);

} // namespace common
