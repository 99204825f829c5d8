/*
 * Counts and refuses opens by case-folded file name alone, whatever the folder; the previous probe
 * comes back on destruction, so nested objects must end in reverse order.
 */
#include "support/refusedopens.h"

#include <QFileInfo>

RefusedOpens::RefusedOpens()
    : mPrevious(platform::setFileSystemProbe(this))
{
}

RefusedOpens::~RefusedOpens()
{
    platform::setFileSystemProbe(mPrevious);
}

void RefusedOpens::refuse(const QString &fileName, int code, int times)
{
    std::lock_guard lock(mMutex);
    mRefusals[fileName.toCaseFolded()] = {code, times};
}

int RefusedOpens::opens(const QString &fileName) const
{
    std::lock_guard lock(mMutex);
    const auto found = mOpens.find(fileName.toCaseFolded());
    return found == mOpens.end() ? 0 : found->second;
}

int RefusedOpens::opening(const QString &path)
{
    const QString name = QFileInfo(path).fileName().toCaseFolded();
    std::lock_guard lock(mMutex);
    ++mOpens[name];
    const auto found = mRefusals.find(name);
    // A negative count never runs out; a positive one drops with each refusal, so after
    // refuse(name, code, 2) the third open gets 0.
    if (found == mRefusals.end() || found->second.times == 0)
        return 0;
    if (found->second.times > 0)
        --found->second.times;
    return found->second.code;
}
