#pragma once

#include <QByteArrayList>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace platform {

// Files. Descriptors are those of QFileDevice::handle().

// Shortages. The system may refuse a call for want of what this process or the
// system as a whole has run out of: descriptors or handles, memory, quota. Such
// a refusal says nothing of the file it was made on: made again once others
// have given theirs back, the same call may work. The calls below that open
// files or folders tell it apart from other failures (FileOpen::ShortOfResources,
// or the flag they set where the caller asks); the reason stays the system's
// words either way. On POSIX systems EMFILE, ENFILE and ENOMEM are shortages; on
// Windows ERROR_TOO_MANY_OPEN_FILES, ERROR_NOT_ENOUGH_MEMORY,
// ERROR_NO_SYSTEM_RESOURCES and ERROR_NOT_ENOUGH_QUOTA, and the C library's own
// EMFILE and ENOMEM (its descriptors are a table of their own there).

// Whether an error number of the C library (errno, which libarchive reports its
// failures with too) stands for a shortage.
bool isShortage(int errorNumber);

// Writes up to `length` bytes to the open file, going on where the system was
// interrupted: the number written, 0 when the disk takes no more, or -1 with
// errno set.
qint64 writeSome(int descriptor, const char *data, qint64 length);

// Writes all `length` bytes to the open file. False and the system's reason when
// it cannot: "No space left on device" when the disk takes no more.
bool writeAll(int descriptor, const char *data, qint64 length, QString &reason);

// Makes the data written to the open file durable before it returns. False and
// the system's reason when that fails.
bool syncFile(int descriptor, QString &reason);

// What tells a file apart from every other file of the system (its volume and
// its number there), and from itself once written to (its size and the time
// it was last written, as finely as the system keeps it). A file renamed over
// it, or written in place, has another identity.
struct FileIdentity
{
    quint64 volume = 0;
    quint64 file = 0;
    qint64 size = -1;
    qint64 modified = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the open file. False and the system's reason when the system
// does not tell it.
bool fileIdentity(int descriptor, FileIdentity &identity, QString &reason);

// The identity of the file the path names now, links followed. False and the
// system's reason when there is none ("No such file or directory").
bool fileIdentity(const QString &path, FileIdentity &identity, QString &reason);

// What the system tells of a file beside its identity: when its contents or its
// attributes last changed (the status change time; on Windows the change time
// of its basic information), which a change in place sets even when the time
// it was last written is put back; how many names (hard links) it has; and
// whether it is marked read-only (no write permission for its owner; on Windows
// the read-only attribute), which binds root and administrators too here.
struct FileState
{
    FileIdentity identity;
    qint64 changed = 0;
    quint64 names = 0;
    bool readOnly = false;
    bool operator==(const FileState &) const = default;
};

// The state of the file the path names now, links followed. False and the
// system's reason when there is none.
bool fileState(const QString &path, FileState &state, QString &reason);

// Whether the two identities are of one file (or folder), whatever was written
// to it between them.
inline bool sameFile(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.file == b.file;
}

// Starts moving a written file's data to disk without waiting for it, so that
// one syncFileSystem() later makes the data of many files durable. Where the
// system has no such call the data is made durable here. False and the
// system's reason when that fails.
bool startWriteBack(int descriptor, QString &reason);

// Makes the data written on the folder's file system durable. `*shortage`,
// when given, tells whether a failure was a shortage (the folder could not be
// opened for it).
bool syncFileSystem(const QString &folder, QString &reason, bool *shortage = nullptr);

// Makes the renames made in the folder last across a power cut; `*shortage` as
// above.
bool syncFolder(const QString &folder, QString &reason, bool *shortage = nullptr);

// Renames `from` to `to` in one step, replacing a file named `to`: a reader sees
// the old file or the new one, never none. False and the system's reason when
// the rename cannot be made.
bool replaceFile(const QString &from, const QString &to, QString &reason);

// Gives the new file the owner and group of the old one, both open, as far as
// this process may: both where it may (root), else the group alone (the owner
// of a file may give it any group they are in), else neither, and the new file
// keeps those it was made with; a refusal is no failure. Windows gives a new
// file to the user who makes it, and only a privilege changes that: nothing is
// done there.
void keepOwnerAndGroup(int oldDescriptor, int newDescriptor);

// A watch on the calls above that make data durable, replace files and change
// their owners (startWriteBack, syncFile, syncFileSystem, syncFolder,
// replaceFile, keepOwnerAndGroup), for tests
// that check their order or make one fail. Each call tells the probe first, in
// the thread that makes it, naming the file by its path (an open file's as the
// system names it now); a reason the probe gives back fails the call with it,
// and the system is not asked. The opening of a file (openRegularFile,
// createFile) is told too: the probe may fail it with an error code of the
// system (errno on POSIX systems, GetLastError()'s on Windows), which it then
// gives as the system would, its reason and its kind (a shortage or not) told
// from that code. Unset, which is all a program ever has, a call costs one
// atomic load more.
class FileSystemProbe
{
public:
    virtual ~FileSystemProbe() = default;
    virtual std::optional<QString> startingWriteBack(const QString &) { return std::nullopt; }
    virtual std::optional<QString> syncingFile(const QString &) { return std::nullopt; }
    virtual std::optional<QString> syncingFileSystem(const QString &) { return std::nullopt; }
    virtual std::optional<QString> syncingFolder(const QString &) { return std::nullopt; }
    virtual std::optional<QString> replacing(const QString &, const QString &) { return std::nullopt; }
    // An owner of -1 is left as it is.
    virtual std::optional<QString> changingOwner(const QString &, qint64 /*owner*/, qint64 /*group*/)
    {
        return std::nullopt;
    }
    // The system's error code to fail the opening of that file with; 0 lets it
    // be made.
    virtual int opening(const QString &) { return 0; }
};

// Sets the probe for the whole process (none: nullptr), giving back the one set
// before. A probe must outlive every call that may have seen it: it is set and
// unset while no other thread makes such calls.
FileSystemProbe *setFileSystemProbe(FileSystemProbe *probe);

// Locks on files, which processes take to tell each other that a file is in
// use. A lock belongs to the open file it was taken through, not to the
// process: two opens of one file exclude each other in one process too. It goes
// when that file is closed or the process ends, however it ends. The lock is
// advisory: reading and writing the file are not hindered by it.

// What became of the lock of a file this process has just made.
enum class NewFileLock {
    Locked,  // held until the file is closed
    Taken,   // a removal of left-over files took the file meanwhile: make another
    Refused, // the system takes no lock on this file system, or cannot tell of the file
             // (its reason given)
};
NewFileLock lockNewFile(int descriptor, QString &reason);

// How LockFile::lock() waits while another holds the lock: it tries again and
// again, a few milliseconds apart, so that a long wait can be told and ended.
struct LockWait
{
    // Called once, on the waiting thread, when the lock has been waited for
    // about a second.
    std::function<void()> onLongWait;
    // Once set (a signal handler may set it), the wait ends without the lock.
    const std::atomic<bool> *stop = nullptr;
    // Called on the waiting thread at each pause once the wait was told, so
    // that whoever waits can keep a way of ending it answering.
    std::function<void()> meanwhile;
};

// Why a lock file that is a symbolic link (on Windows any reparse point) is
// not used: a link is not followed, so that no file is made at its target.
QString linkNotFollowedReason();

// A lock file: opened, then locked. The lock goes with the object.
class LockFile
{
public:
    LockFile() = default;
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;
    LockFile(LockFile &&other) noexcept
        : mHandle(std::exchange(other.mHandle, -1))
        , mPath(std::move(other.mPath))
    {
    }
    ~LockFile() { unlock(); }

    // Made when missing, then locked, waiting while another holds the lock.
    // The holder may remove the file before giving the lock up
    // (removeAndUnlock()), so that it is there only while it is held: the lock
    // is kept only on the file the path names once it is taken, else given up
    // and taken on the file that stands there. So processes on any machine
    // that shares the folder meet on one file. False and the system's reason when the file cannot be
    // opened or locked, or linkNotFollowedReason() when the name is a link;
    // false and no reason when the wait's stop ended it. `*shortage`, when
    // given, tells whether the file could not be opened for a shortage.
    bool lock(const QString &path, QString &reason, const LockWait &wait = {},
              bool *shortage = nullptr);
    // An existing file's lock, taken without waiting: false when another holds
    // it (see lockNewFile) or the file cannot be opened.
    bool tryLock(const QString &path);
    // Removes the file whose lock this holds, then gives the lock up: those
    // waiting for it in lock() take the lock on the next file made.
    void removeAndUnlock();
    void unlock();

private:
    qintptr mHandle = -1;
    QString mPath;
};

// What became of opening a file with openRegularFile() or createFile().
enum class FileOpen {
    Opened,
    NotRegular, // a FIFO, a device, a pipe or a socket: refused, nothing read from it
    Failed,     // missing, not to be read (or made) by this user, a folder
    ShortOfResources, // refused for a shortage (see above): it may open later
};

// Opens the file the path names (links followed) for reading into `file`, when
// it is a regular file. Anything else is refused as it is opened, without
// waiting for it: a FIFO opened as a file waits for a writer, a device for its
// input, forever for all the user can tell. Gives the reason when it is not
// opened: the system's words ("No such file or directory", and
// folderReadAsFileReason() for a folder), or notRegularFileReason(). With
// `size`, also the file's size as the look that found it regular told it, so
// that a reader of the whole file need not ask again.
FileOpen openRegularFile(QFile &file, const QString &path, QString &reason, qint64 *size = nullptr);

// Why what is no regular file is refused.
QString notRegularFileReason();

// How createFile() makes its file.
enum class Creation {
    New,     // refused when the name is taken
    Replace, // made when missing, else emptied
};

// Opens the file the path names for writing into `file` (unbuffered, its name
// set to the path), made as `how` says: QFile::open() with WriteOnly and
// NewOnly, or Truncate, and its reason when it cannot, a shortage told apart.
FileOpen createFile(QFile &file, const QString &path, Creation how, QString &reason);

// The names in a folder (not "." and ".."), read in one pass without looking
// at each entry; empty when the folder cannot be read. With a prefix, only the
// names that start with it, case and all: the others are passed over as they
// are read, which in a folder of many files costs far less than making each a
// name to look at.
QStringList namesInFolder(const QString &folder, const QString &prefix = {});
// The same, telling a folder that cannot be listed (no descriptor left, no
// permission, a failing disk) from an empty one: false, and the system's reason,
// when it cannot; `*shortage`, when given, tells whether that was a shortage. A
// folder that is not there lists as empty.
bool listFolder(const QString &folder, QStringList &names, QString &reason,
                const QString &prefix = {}, bool *shortage = nullptr);

// The path as the C++ library's file functions take it.
std::filesystem::path filesystemPath(const QString &path);

// The system's words for a folder that was to be read as a file: POSIX systems
// refuse the reading ("Is a directory"), Windows the opening ("Access is
// denied.").
QString folderReadAsFileReason();

// Makes the folder, and the folders on the way to it that are missing. False
// and the system's reason when one cannot be made: notAFolderReason() when a
// name on the way is a file.
bool makeFolders(const QString &path, QString &reason);

// The system's words for a file found where a folder is needed on a path:
// POSIX systems' "Not a directory", Windows' "The directory name is invalid."
QString notAFolderReason();

// The descriptor of standard input, reading its bytes as they come. Windows
// reads it in text mode unless told otherwise: a "\r\n" would come as "\n", and
// a Ctrl-Z would end it.
int binaryStandardInput();

// Whether the path names nothing: the system finds no file or folder there
// (links followed), not merely one it may not look at.
bool pathMissing(const QString &path);

// What stands under the path, links followed, by one look at it; Unknown when
// the system cannot tell (an input/output error, a folder on the way it may not
// look into), with its reason.
enum class PathKind { Missing, Folder, File, Other, Unknown };
PathKind kindOf(const QString &path, QString &reason);


// The program's arguments (its own name first) byte for byte, where the system
// hands them over as bytes: on POSIX systems, where a name need not be valid
// UTF-8 and QCoreApplication::arguments() has its bad bytes replaced. None on
// Windows, whose arguments are UTF-16 text, which holds any name.
QByteArrayList argumentBytes(int argc, char *argv[]);

// Whether names read from bytes (QFile::decodeName(), as a skin list is read)
// are read as UTF-8: always on POSIX systems, on Windows when its ANSI code
// page is UTF-8.
bool namesReadAsUtf8();

// Whether the system names files in UTF-16 text (Windows), so that a list of
// names may be written in it, rather than in bytes (POSIX systems).
bool namesAreUtf16();

// The files and folders an argument holding the wildcards '*' or '?' stands
// for, where programs expand them themselves, as Windows programs do (its
// shells hand them over as typed): those whose names match its last part, in
// the folder its other parts name, each named as the argument names that
// folder, sorted as a folder listing is (letters before their case); none when
// nothing matches. Nothing where the shell has expanded them already (POSIX
// systems), and for an argument without wildcards or that names a file or
// folder that is there.
std::optional<QStringList> wildcardMatches(const QString &argument);

// The name a program's usage line calls it by, from its first argument: on
// POSIX systems that argument as it is, as the shell started the program; on
// Windows, which hands a program the whole path of its file, the file's name
// without ".exe".
QString programName(const QString &firstArgument);

// For a window program about to print (its help, its version, a usage error):
// standard output and standard error go to the console of the program that
// started it, unless they lead somewhere already (a terminal, a file, a pipe).
// Where the system starts a window program without standard streams, or with
// those of a console it is not attached to (Windows, even from a console),
// this is what gives them one; standardOutput() and standardError() are then
// the console's.
void useParentConsole();

// Output streams: standard output, standard error, or a file opened for
// writing (the descriptor of QFileDevice::handle()).

int standardOutput();
int standardError();

enum class Written {
    All,    // every byte
    Closed, // the reader at the other end of the pipe has gone
    Failed, // the system refused otherwise
};

// Writes all the bytes, going on where the system was interrupted. A file
// gets them as they are; on Windows each line end to standard output or
// standard error goes as CR LF, as Windows programs end their lines. Failed
// comes with the system's reason. A closed pipe ends the process at once
// unless closedOutputsFailWrites() was called.
Written writeOut(int descriptor, QByteArrayView bytes, QString &reason);

// Writes the text, as writeOut() writes bytes: to a console (Windows) as
// UTF-16, which it shows in every letter whatever its code page; to a
// terminal, a file or a pipe as UTF-8.
Written writeText(int descriptor, QStringView text, QString &reason);

// Readies the output for a line drawn again in place: a carriage return, then
// the escape code that clears the rest of the line (ESC [ K). True for a
// terminal; on Windows for a console that processes such codes (its
// virtual-terminal processing, turned on here, and left on, as for any program
// that uses it). False for a file, a pipe, or a console that would show the
// code rather than do what it says.
bool enableLineRedrawing(int descriptor);

// From now on a write to a pipe whose reader has gone gives Closed instead of
// ending the process (SIGPIPE), so that the program can stop as it chooses.
void closedOutputsFailWrites();

// Whether this process may create files in the folder, as the system's
// permissions say: on Windows its access list, which binds administrators too
// (a folder's read-only attribute means nothing there). False for what is no
// folder, and when the permissions cannot be read.
bool mayCreateFilesIn(const QString &folder);

// The system's conventions, for code that would otherwise ask which system it
// was built for. Each answers one question, so that a third system says what it
// does for each.

// Whether the names of files and folders the programs make are held to
// Windows' rules before the system is asked for them (on Windows, which takes
// some names it forbids, or changes them silently); elsewhere the system's own
// answer is the rule.
constexpr bool namesFollowWindowsRules()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// Whether the user writes paths with '\' between components, which are read
// as '/' inside the programs.
constexpr bool typedPathsUseBackslashes()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// Whether Windows programs are installed into the system's own Program Files
// folders (programFilesFolders()); elsewhere they live in a Wine prefix.
constexpr bool runsWindowsProgramsNatively()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// Whether bitmaps are edited in Paint, started with a command line of its own
// (startWithCommandLine()), or else in the program the user chose for them
// (usersProgramName()); elsewhere the desktop's default application for the
// file, which Qt asks for.
constexpr bool editsBitmapsInPaint()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

// The folder the user's own files are saved into when nothing else is chosen:
// Documents on Windows, the home folder elsewhere. In the system's notation.
QString userFilesFolder();

// The folder of what a program keeps for the user between its runs, by the
// program's name ("Orlenda"): on Windows in the user's local application data
// (under that name), elsewhere in $XDG_STATE_HOME, else ~/.local/state (under
// the name in lower case). In the system's notation; it may not exist yet.
QString programStateFolder(const QString &program);

// The folders programs are installed into, as the system names them (in its
// own notation): the 64-bit Program Files folder, then the 32-bit one. None on
// a system without them.
QStringList programFilesFolders();

// The system's own folder of programs (System32 on Windows), in the system's
// notation; empty on a system without one.
QString systemFolder();

// The programs the user chose for a type of file, known by the ending of its
// files (".bmp"), as Windows keeps them: the one to edit such a file with,
// else the one to open it with; one whose program file is gone does not
// count. Other systems keep no such choice here (the desktop's is asked
// through Qt): there is none.

// The name the system shows for that program; empty when there is none.
QString usersProgramName(const QString &ending);

// Hands the file to that program for its ending, without waiting for it. False
// and the system's reason when there is none or it cannot be started.
bool openWithUsersProgram(const QString &file, QString &reason);

// Starts the program, without waiting for it, with exactly that command line
// (its own name first, as Windows passes it), shown in a normal window that
// takes the focus. False and the system's reason when it cannot be started.
// Where programs get a list of arguments, the command line is split as a shell
// would, and the program started on the list.
bool startWithCommandLine(const QString &program, const QString &commandLine, QString &reason);

// Processes.

qint64 processId();

// The processors this process may run on.
int usableProcessors();

// Freed memory is kept by the allocator for the next allocations rather than
// handed back to the system at once: for a program that allocates and frees
// large blocks again and again, from several threads.
void keepFreedMemory();

// Hands the freed memory the allocator keeps back to the system, from the
// heaps of every thread: for a long run, after it has freed a batch of
// what other threads made, so that its memory does not grow with its length.
void returnFreedMemory();

// Stop requests: Ctrl-C, and the polite requests to end of the system (a closed
// terminal or console, SIGTERM), each named by a signal number.
using StopHandler = void (*)(int signal);

// Calls the handler at the first stop request; a second has its usual effect
// at once. A request the caller's parent chose to ignore stays ignored. The
// handler may run in a signal handler or another thread: it sets flags only.
void onStopRequest(StopHandler handler);

// The stop request that an output closed by its reader stands for (SIGPIPE),
// for stopName() and endByStop().
int closedOutputStop();

// The request in the system's words ("Interrupt").
const char *stopName(int signal);

// Ends the process as the stop request ends a program left to it, so that a
// script or a shell running it knows how it ended. On Windows, which has no
// signals, a console request ends it with the status of Ctrl-C
// (STATUS_CONTROL_C_EXIT), a closed output with 141, the status POSIX shells
// show for SIGPIPE.
[[noreturn]] void endByStop(int signal);

// Threads.

// Readies the process for threads that end before it does: called first in
// main, before anything uses a regular expression. On Windows the runtime of
// MinGW frees a thread's thread_local storage before it runs the destructors of
// the objects in it, which then read freed memory; Qt keeps one such object for
// each thread that matches a regular expression (the stack of the pattern
// compiler's machine code), so that a worker thread ending after a match could
// crash the program. There, regular expressions are matched without machine
// code, which never makes that object.
void prepareForEndingThreads();

} // namespace platform
