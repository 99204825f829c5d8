#pragma once

#include <QString>

#include <filesystem>

namespace platform {

// Files. Descriptors are those of QFileDevice::handle().

// Writes up to `length` bytes to the open file, going on where the system was
// interrupted: the number written, 0 when the disk takes no more, or -1 with
// errno set.
qint64 writeSome(int descriptor, const char *data, qint64 length);

// Starts moving a written file's data to disk without waiting for it, so that
// one syncFileSystem() later makes the data of many files durable. Where the
// system has no such call the data is made durable here. False and the
// system's reason when that fails.
bool startWriteBack(int descriptor, QString &reason);

// Makes the data written on the folder's file system durable.
bool syncFileSystem(const QString &folder, QString &reason);

// Makes the renames made in the folder last across a power cut.
bool syncFolder(const QString &folder, QString &reason);

// Renames `from` to `to` in one step, replacing a file named `to`: a reader sees
// the old file or the new one, never none. False and the system's reason when
// the rename cannot be made.
bool replaceFile(const QString &from, const QString &to, QString &reason);

// The path as the C++ library's file functions take it.
std::filesystem::path filesystemPath(const QString &path);

// The system's words for a folder that was to be read as a file: POSIX systems
// refuse the reading ("Is a directory"), Windows the opening ("Access is
// denied.").
QString folderReadAsFileReason();

// The descriptor of standard input, reading its bytes as they come. Windows
// reads it in text mode unless told otherwise: a "\r\n" would come as "\n", and
// a Ctrl-Z would end it.
int binaryStandardInput();

// Whether standard error goes to a terminal (or console) rather than a file
// or a pipe.
bool standardErrorIsTerminal();

// Processes.

qint64 processId();

// Whether a process of that id is running (it may be using files it made).
bool processRunning(qint64 id);

// The processors this process may run on.
int usableProcessors();

// Freed memory is kept by the allocator for the next allocations rather than
// handed back to the system at once: for a program that allocates and frees
// large blocks again and again, from several threads.
void keepFreedMemory();

// Stop requests: Ctrl-C, and the polite requests to end of the system (a closed
// terminal or console, SIGTERM), each named by a signal number.
using StopHandler = void (*)(int signal);

// Calls the handler at the first stop request; a second has its usual effect
// at once. A request the caller's parent chose to ignore stays ignored. The
// handler may run in a signal handler or another thread: it sets flags only.
void onStopRequest(StopHandler handler);

// The request in the system's words ("Interrupt").
const char *stopName(int signal);

// Ends the process as the stop request ends a program left to it, so that a
// script or a shell running it knows how it ended.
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
