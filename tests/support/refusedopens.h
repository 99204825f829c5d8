#pragma once

#include "common/platform/platform.h"

#include <QString>

#include <map>
#include <mutex>

// Opens of files, as the platform module makes them (platform::openRegularFile,
// platform::createFile), failed with the system's code as told while this
// lives: it is the process's file-system probe meanwhile. Set and dropped while
// no other thread opens files.
class RefusedOpens : public platform::FileSystemProbe
{
public:
    RefusedOpens();
    ~RefusedOpens() override;
    RefusedOpens(const RefusedOpens &) = delete;
    RefusedOpens &operator=(const RefusedOpens &) = delete;

    // From now on the opens of files of that name (case ignored) fail with the
    // code (systemCode()), the next `times` of them or, when negative, all.
    void refuse(const QString &fileName, int code, int times = -1);
    // The opens of files of that name tried so far, refused or not.
    int opens(const QString &fileName) const;

    int opening(const QString &path) override;

private:
    struct Refusal
    {
        int code = 0;
        int times = 0;
    };
    mutable std::mutex mMutex;
    std::map<QString, Refusal> mRefusals; // by name, case folded
    std::map<QString, int> mOpens;
    platform::FileSystemProbe *mPrevious;
};
