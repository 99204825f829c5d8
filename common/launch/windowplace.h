#pragma once

#include "common/platform/platform.h"

#include <QPoint>
#include <QString>

namespace common {

// Where the window of one copy of a program comes up while other copies of it
// run: the first copy's at the place the window is designed to start at, each
// further copy's down and to the right of the places taken, so that no window
// hides another. A copy holds its place while it runs, as a lock on a file of
// its own in `folder`, taken without waiting; the place goes with the copy,
// however it ends, and is the next copy's. With every place held, or none to
// be had (a folder that takes no files), the designed place.
class WindowPlace
{
public:
    // How many places there are, the designed one first.
    static constexpr int kPlaces = 8;

    WindowPlace(const QString &folder, const QString &program, QPoint designed, QPoint step);
    WindowPlace(const WindowPlace &) = delete;
    WindowPlace &operator=(const WindowPlace &) = delete;
    // The file goes with the place: the folder holds nothing of the copy's.
    ~WindowPlace();

    QPoint place() const { return mPlace; }

private:
    platform::LockFile mLock;
    QPoint mPlace;
};

// Where copies of the programs meet to take their places: the user's runtime
// folder ($XDG_RUNTIME_DIR) where the system names one, else the temporary
// folder (the user's own on Windows).
QString windowPlacesFolder();

} // namespace common
