#include "support/stopping.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::optional<QByteArray> OutputPipe::line()
{
    for (qsizetype end; (end = mBuffer.indexOf('\n')) < 0;) {
        const QByteArray more = read();
        if (more.isEmpty())
            return std::nullopt;
        mBuffer += more;
    }
    const qsizetype end = mBuffer.indexOf('\n');
    QByteArray text = mBuffer.left(end);
    mBuffer.remove(0, end + 1);
#ifdef Q_OS_WIN
    EXPECT_TRUE(text.endsWith('\r')) << "a line ends in a bare \\n: " << text.toStdString();
    if (text.endsWith('\r'))
        text.chop(1);
#endif
    return text;
}

#ifdef Q_OS_WIN

OutputPipe::OutputPipe(const QString &, const QString &name)
    : mPath(QStringLiteral("\\\\.\\pipe\\trelvane-test-%1-%2").arg(GetCurrentProcessId()).arg(name))
{
    // A buffer of 4 KiB the program's writes wait on once it is full.
    mPipe = CreateNamedPipeW(reinterpret_cast<const wchar_t *>(mPath.utf16()),
                             PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT,
                             1, 0, 4096, 0, nullptr);
    if (mPipe == INVALID_HANDLE_VALUE)
        mPipe = nullptr;
    mEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

OutputPipe::~OutputPipe()
{
    close();
    if (mEvent)
        CloseHandle(mEvent);
}

void OutputPipe::close()
{
    if (mPipe)
        CloseHandle(mPipe);
    mPipe = nullptr;
}

bool OutputPipe::isOpen() const
{
    return mPipe && mEvent;
}

namespace {

// Whether the overlapped operation just started on the pipe ends well within a
// minute; what it moved.
bool completes(HANDLE pipe, BOOL started, OVERLAPPED &overlapped, DWORD &done)
{
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    if (!started && WaitForSingleObject(overlapped.hEvent, 60000) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        return false;
    }
    return GetOverlappedResult(pipe, &overlapped, &done, FALSE);
}

} // namespace

QByteArray OutputPipe::read()
{
    if (!mPipe)
        return {};
    OVERLAPPED overlapped = {};
    overlapped.hEvent = mEvent;
    DWORD done = 0;
    if (!mConnected) {
        // The program's end was opened as it started, or is about to be.
        const BOOL connected = ConnectNamedPipe(mPipe, &overlapped);
        if (!connected && GetLastError() != ERROR_PIPE_CONNECTED
            && !completes(mPipe, connected, overlapped, done))
            return {};
        mConnected = true;
    }
    char bytes[4096];
    const BOOL started = ReadFile(mPipe, bytes, sizeof bytes, nullptr, &overlapped);
    if (!completes(mPipe, started, overlapped, done))
        return {};
    return QByteArray(bytes, qsizetype(done));
}

namespace {

// The test itself stays on when a Ctrl-C it generates reaches it too.
BOOL WINAPI stayOn(DWORD event)
{
    return event == CTRL_C_EVENT;
}

} // namespace

std::vector<StopRequest> stopRequests()
{
    // The status of a console program that Ctrl-C ended (STATUS_CONTROL_C_EXIT).
    return {{CTRL_C_EVENT, QStringLiteral("Ctrl-C"), int(0xC000013A)}};
}

ClosedOutputEnd closedOutputEnd()
{
    return {false, 141, QStringLiteral("Broken pipe")};
}

void readyForStopRequests(QProcess &process)
{
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags = (arguments->flags & ~DWORD(CREATE_NO_WINDOW)) | CREATE_NEW_CONSOLE;
    });
}

bool sendStopRequest(QProcess &process, const StopRequest &request)
{
    // Console events go to every program of the sender's console: the test
    // joins the program's for a moment.
    static const bool handled = SetConsoleCtrlHandler(stayOn, TRUE);
    FreeConsole();
    const bool sent = handled && AttachConsole(DWORD(process.processId()))
                      && GenerateConsoleCtrlEvent(DWORD(request.number), 0);
    FreeConsole();
    return sent;
}

#else

OutputPipe::OutputPipe(const QString &folder, const QString &name)
    : mPath(folder + QLatin1Char('/') + name)
{
    // Opened without waiting for a writer, then read waiting for data; kept
    // from the program started, so that this stays its only reader.
    if (::mkfifo(QFile::encodeName(mPath).constData(), 0600) == 0)
        mFd = ::open(QFile::encodeName(mPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (mFd >= 0)
        ::fcntl(mFd, F_SETFL, ::fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
}

OutputPipe::~OutputPipe()
{
    close();
}

void OutputPipe::close()
{
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

bool OutputPipe::isOpen() const
{
    return mFd >= 0;
}

QByteArray OutputPipe::read()
{
    if (mFd < 0)
        return {};
    pollfd ready = {mFd, POLLIN, 0};
    char bytes[4096];
    const ssize_t got = ::poll(&ready, 1, 60000) == 1 ? ::read(mFd, bytes, sizeof bytes) : 0;
    return got > 0 ? QByteArray(bytes, got) : QByteArray();
}

std::vector<StopRequest> stopRequests()
{
    std::vector<StopRequest> requests;
    for (const int signal : {SIGINT, SIGTERM})
        requests.push_back({signal, QString::fromLocal8Bit(strsignal(signal)), signal});
    return requests;
}

ClosedOutputEnd closedOutputEnd()
{
    return {true, SIGPIPE, QString::fromLocal8Bit(strsignal(SIGPIPE))};
}

void readyForStopRequests(QProcess &)
{
}

bool sendStopRequest(QProcess &process, const StopRequest &request)
{
    return ::kill(pid_t(process.processId()), request.number) == 0;
}

#endif
