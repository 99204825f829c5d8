#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QProcess;

// A named pipe that a program's standard output is redirected to, and that the
// test reads at its own pace: the program cannot write more than the pipe holds
// ahead of the reader. A FIFO in the folder on POSIX systems; on Windows one of
// the system's named pipes.
class OutputPipe
{
public:
    OutputPipe(const QString &folder, const QString &name);
    ~OutputPipe();
    OutputPipe(const OutputPipe &) = delete;
    OutputPipe &operator=(const OutputPipe &) = delete;

    bool isOpen() const;
    // The reader goes away, as `head` does once it has read enough: the
    // writer's next write finds the pipe closed.
    void close();
    // What to redirect the program's output to (QProcess::setStandardOutputFile).
    const QString &path() const { return mPath; }

    // The next line, without its end (on Windows "\r\n", as there the programs
    // end their lines: a line that ends otherwise fails the test); nothing once
    // the program is gone, or when nothing came for a minute.
    std::optional<QByteArray> line();

private:
    // More bytes, waiting up to a minute; none at the end.
    QByteArray read();

    QString mPath;
    QByteArray mBuffer;
#ifdef Q_OS_WIN
    void *mPipe = nullptr;
    void *mEvent = nullptr;
    bool mConnected = false;
#else
    int mFd = -1;
#endif
};

// A request to stop that a user sends a running program, in the program's words
// for it, and the exit code of the program it stopped, which ends as a crash.
// POSIX systems: SIGINT (Ctrl-C) and SIGTERM (a polite kill). Windows: Ctrl-C
// (Wine generates no Ctrl-Break, and no program can close another's console).
struct StopRequest
{
    int number;   // the signal, or the console's event
    QString name; // the program's words for it
    int exitCode;
};
std::vector<StopRequest> stopRequests();

// How a program ends that a closed output stopped: by SIGPIPE on POSIX systems;
// on Windows, which has no signals, with 141, the status POSIX shells show for
// SIGPIPE. The stop's name in the program's words.
struct ClosedOutputEnd
{
    bool crash;
    int exitCode;
    QString name;
};
ClosedOutputEnd closedOutputEnd();

// Readies the program, before it starts, for a stop request: on Windows it gets a
// console of its own, where the request is generated.
void readyForStopRequests(QProcess &process);

// Sends the request to the running program; false when the system refuses.
bool sendStopRequest(QProcess &process, const StopRequest &request);
