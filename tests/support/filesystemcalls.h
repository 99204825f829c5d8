#pragma once

#include "common/platform/platform.h"

#include <QString>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The calls that make data durable and replace files, as the platform module
// makes them, recorded in order while this lives (it is the process's file-system
// probe meanwhile), and failed as told. Set and dropped while no other thread
// writes files.
class FileSystemCalls : public platform::FileSystemProbe
{
public:
    enum class Kind { StartWriteBack, SyncFile, SyncFileSystem, SyncFolder, Replace };
    struct Call
    {
        Kind kind;
        QString path; // the file or folder (a replace's source), as normal() gives it
        QString to;   // a replace's target
    };

    FileSystemCalls();
    ~FileSystemCalls() override;
    FileSystemCalls(const FileSystemCalls &) = delete;
    FileSystemCalls &operator=(const FileSystemCalls &) = delete;

    // From now on each call of that kind, on a file of that name (any, when
    // empty; a replace's target), fails with the reason, unmade; the first
    // `times` such calls only, when times is not negative.
    void fail(Kind kind, const QString &fileName, const QString &reason, int times = -1);

    std::vector<Call> calls() const;

    // A path as the calls are recorded with it, so that one file compares equal
    // however it was named: its folder's canonical path, then its name (none for a
    // folder), case folded where names ignore case.
    static QString normal(const QString &path);

    // Whether the file's data was made durable before the call at `before`: by a
    // sync of the file, or by a started write-back that a sync of its file system
    // (named by the file's folder) followed.
    static bool durableBefore(const std::vector<Call> &calls, const QString &path, size_t before);
    // The index of the first call of the kind whose path (or, for a replace, whose
    // target) names the file; calls.size() when there is none.
    static size_t firstCall(const std::vector<Call> &calls, Kind kind, const QString &path);
    // The index of the last replace; calls.size() when there is none.
    static size_t lastReplace(const std::vector<Call> &calls);
    // The calls, one a line, for a failure's message.
    static std::string shown(const std::vector<Call> &calls);

    std::optional<QString> startingWriteBack(const QString &file) override;
    std::optional<QString> syncingFile(const QString &file) override;
    std::optional<QString> syncingFileSystem(const QString &folder) override;
    std::optional<QString> syncingFolder(const QString &folder) override;
    std::optional<QString> replacing(const QString &from, const QString &to) override;

private:
    std::optional<QString> record(Kind kind, const QString &path, const QString &to = {});

    struct Failure
    {
        Kind kind;
        QString fileName;
        QString reason;
        int left; // calls still to fail; negative: all
    };
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
    std::vector<Failure> mFailures;
    platform::FileSystemProbe *mPrevious;
};
