#include "common/launch/windowplace.h"

#include "common/paths.h"

#include <QDir>

#include <atomic>

namespace common {

WindowPlace::WindowPlace(const QString &folder, const QString &program, QPoint designed,
                         QPoint step)
    : mPlace(designed)
{
    // Tried once each: a place another copy holds is passed over at once.
    const std::atomic<bool> noWait{true};
    const platform::LockWait once{{}, &noWait, {}};
    for (int k = 0; k < kPlaces; ++k) {
        const QString file = join(folder, QStringLiteral("%1-window-%2.lock").arg(program).arg(k));
        QString reason;
        if (mLock.lock(file, reason, once)) {
            mPlace = designed + k * step;
            return;
        }
        // A folder that takes no file has no place to give.
        if (!reason.isEmpty())
            return;
    }
}

WindowPlace::~WindowPlace()
{
    mLock.removeAndUnlock();
}

QString windowPlacesFolder()
{
    const QString runtime = typed(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    return QDir::isAbsolutePath(runtime) ? runtime : typed(QDir::tempPath());
}

} // namespace common
