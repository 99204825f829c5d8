// syscall-stop: runs a program under ptrace and stops it at one system call,
// counted over all its threads and child processes together, in the order the
// calls enter the kernel:
//
//   syscall-stop --list FILE -- PROGRAM ARGS...
//       runs it to its end and writes one line for each call, fields split by
//       tabs: its number, the descriptor it is made on ("-" for none, -100 for
//       the working folder), then the paths it names, the descriptor's first
//       by what it is open on ("1<tab>5<tab>/out/.trelvane-1-0123456789abcdef.tmp")
//   syscall-stop --kill-at N -- PROGRAM ARGS...
//       SIGKILLs it as call N enters the kernel, so that call is never made
//   syscall-stop --fail NR --at K --errno E [--not-std] -- PROGRAM ARGS...
//       makes the K-th call of system call number NR fail with errno E without
//       running it; with --not-std, calls whose first argument is descriptor 0,
//       1 or 2 (the standard streams) are not counted
//
// strace counts the calls it tampers with per system call and per thread, so
// none of its when= expressions names the N-th call of a multi-threaded run;
// this counts them all together. --report FILE writes what happened: "calls
// TOTAL" (the calls counted), then, when the point was reached, "killed N" or
// "failed K" and the call's fields as --list writes them. The exit status is the program's, or 128 + the signal that
// ended it. x86-64 Linux only.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(__x86_64__)
#error "syscall-stop changes system calls through the x86-64 registers"
#endif

namespace {

struct Options
{
    const char *list = nullptr;
    const char *report = nullptr;
    long killAt = 0;
    long failNumber = -1;
    long failAt = 0;
    int failErrno = 0;
    bool notStd = false;
    char **command = nullptr;
};

[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "syscall-stop: %s\n"
                 "usage: syscall-stop [--list FILE] [--report FILE] [--kill-at N | --fail NR "
                 "--at K --errno E [--not-std]] -- PROGRAM ARGS...\n",
                 why);
    std::exit(2);
}

long number(const char *text, const char *option)
{
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0)
        usage((std::string(option) + " takes a number, not " + text).c_str());
    return value;
}

Options parse(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--not-std") {
            options.notStd = true;
            continue;
        }
        if (i + 1 >= argc)
            usage((arg + " needs a value").c_str());
        const char *value = argv[++i];
        if (arg == "--list")
            options.list = value;
        else if (arg == "--report")
            options.report = value;
        else if (arg == "--kill-at")
            options.killAt = number(value, "--kill-at");
        else if (arg == "--fail")
            options.failNumber = number(value, "--fail");
        else if (arg == "--at")
            options.failAt = number(value, "--at");
        else if (arg == "--errno")
            options.failErrno = int(number(value, "--errno"));
        else
            usage(("unknown option " + arg).c_str());
    }
    if (i >= argc)
        usage("no program to run");
    if (options.killAt > 0 && options.failNumber >= 0)
        usage("--kill-at and --fail exclude each other");
    if (options.failNumber >= 0 && (options.failAt < 1 || options.failErrno < 1))
        usage("--fail needs --at K (from 1) and --errno E");
    options.command = argv + i;
    return options;
}

// Where a call's paths are: arguments that point to a name, and one that is a
// descriptor (shown by what it is open on). For the listing only.
struct PathArguments
{
    std::vector<int> names;
    int descriptor = -1;
};

PathArguments pathArguments(long nr)
{
    switch (nr) {
    case SYS_open: case SYS_creat: case SYS_unlink: case SYS_mkdir: case SYS_rmdir:
    case SYS_stat: case SYS_lstat: case SYS_access: case SYS_readlink: case SYS_truncate:
    case SYS_chmod: case SYS_chdir:
        return {{0}, -1};
    case SYS_rename: case SYS_link: case SYS_symlink:
        return {{0, 1}, -1};
    case SYS_openat: case SYS_unlinkat: case SYS_mkdirat: case SYS_newfstatat: case SYS_statx:
    case SYS_faccessat: case SYS_faccessat2: case SYS_readlinkat: case SYS_fchmodat:
    case SYS_utimensat: case SYS_openat2:
        return {{1}, 0};
    case SYS_renameat: case SYS_renameat2: case SYS_linkat:
        return {{1, 3}, 0};
    case SYS_read: case SYS_pread64: case SYS_readv: case SYS_write: case SYS_pwrite64:
    case SYS_writev: case SYS_close: case SYS_fsync: case SYS_fdatasync: case SYS_syncfs:
    case SYS_sync_file_range: case SYS_ftruncate: case SYS_fchmod: case SYS_fchown:
    case SYS_getdents64: case SYS_flock: case SYS_fcntl: case SYS_fstat: case SYS_lseek:
    case SYS_fallocate: case SYS_fadvise64:
        return {{}, 0};
    default:
        return {};
    }
}

std::string nameAt(pid_t tid, unsigned long long address)
{
    char buffer[4096];
    iovec local{buffer, sizeof buffer};
    iovec remote{reinterpret_cast<void *>(address), sizeof buffer};
    // A name may end near the end of its page: read up to the page's end first.
    remote.iov_len = std::min<size_t>(sizeof buffer, 4096 - (address % 4096));
    const ssize_t n = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (n <= 0)
        return "?";
    std::string name(buffer, size_t(n));
    if (const size_t end = name.find('\0'); end != std::string::npos)
        return name.substr(0, end);
    if (size_t(n) < sizeof buffer) {
        local = {buffer + n, sizeof buffer - size_t(n)};
        remote = {reinterpret_cast<void *>(address + size_t(n)), sizeof buffer - size_t(n)};
        const ssize_t more = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
        if (more > 0)
            name.append(buffer + n, size_t(more));
    }
    return name.substr(0, name.find('\0'));
}

std::string descriptorPath(pid_t tid, long long descriptor)
{
    if (descriptor < 0)
        return {};
    const std::string link = "/proc/" + std::to_string(tid) + "/fd/" + std::to_string(descriptor);
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, size_t(n)) : std::string("?");
}

// The call's first argument as the descriptor it is, when it is one (the
// kernel reads only the low 32 bits of an int); else none.
std::optional<int> descriptorOf(const __ptrace_syscall_info &info)
{
    if (pathArguments(long(info.entry.nr)).descriptor != 0)
        return std::nullopt;
    return int(static_cast<unsigned>(info.entry.args[0]));
}

// Whether the call is made on a standard stream.
bool onStandardStream(const __ptrace_syscall_info &info)
{
    const std::optional<int> descriptor = descriptorOf(info);
    return descriptor && *descriptor >= 0 && *descriptor <= 2;
}

// Whether the call counts towards --fail's K: of that number, and not on a
// standard stream when those are left out.
bool counts(const Options &options, const __ptrace_syscall_info &info)
{
    return long(info.entry.nr) == options.failNumber && !(options.notStd && onStandardStream(info));
}

// The listing's fields after the number: the descriptor ("-" for none), then
// the paths.
std::string fieldsOf(pid_t tid, const __ptrace_syscall_info &info)
{
    const PathArguments where = pathArguments(long(info.entry.nr));
    const std::optional<int> descriptor = descriptorOf(info);
    std::string fields = descriptor ? std::to_string(*descriptor) : std::string("-");
    const auto add = [&fields](const std::string &path) {
        fields += '\t';
        fields += path;
    };
    if (descriptor && *descriptor != AT_FDCWD)
        add(descriptorPath(tid, *descriptor));
    for (int argument : where.names)
        add(nameAt(tid, info.entry.args[argument]));
    return fields;
}

class Tracer
{
public:
    explicit Tracer(const Options &options)
        : mOptions(options)
    {
        if (options.list) {
            mList = std::fopen(options.list, "w");
            if (!mList) {
                std::perror(options.list);
                std::exit(2);
            }
        }
    }

    int run()
    {
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            ::raise(SIGSTOP);
            ::execvp(mOptions.command[0], mOptions.command);
            std::fprintf(stderr, "syscall-stop: cannot run %s: %s\n", mOptions.command[0],
                         std::strerror(errno));
            ::_exit(127);
        }
        mMain = child;
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
            std::fprintf(stderr, "syscall-stop: the program did not stop to be traced\n");
            return 2;
        }
        const long traceOptions = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK
                                  | PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
        if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void *>(traceOptions)) != 0) {
            std::perror("syscall-stop: PTRACE_SETOPTIONS");
            return 2;
        }
        mKnown.insert(child);
        resume(child, 0);
        return loop();
    }

private:
    int loop()
    {
        int result = 0;
        for (;;) {
            int status = 0;
            const pid_t tid = ::waitpid(-1, &status, __WALL);
            if (tid < 0) {
                if (errno == EINTR)
                    continue;
                break; // ECHILD: every tracee has ended
            }
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                mKnown.erase(tid);
                mPending.erase(tid);
                if (tid == mMain)
                    result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                continue;
            }
            if (!WIFSTOPPED(status))
                continue;
            const int signal = WSTOPSIG(status);
            const int event = status >> 16;
            if (signal == (SIGTRAP | 0x80)) {
                syscallStop(tid);
                resume(tid, 0);
            } else if (signal == SIGTRAP && event != 0) {
                resume(tid, 0); // a clone, fork or exec: the new tracee reports itself
            } else if (signal == SIGSTOP && mKnown.insert(tid).second) {
                resume(tid, 0); // a new thread or process, stopped as it starts to be traced
            } else {
                resume(tid, signal); // the program's own signal, delivered
            }
        }
        writeReport();
        return result;
    }

    void syscallStop(pid_t tid)
    {
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void *>(sizeof info), &info) <= 0)
            return;
        if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            const auto pending = mPending.find(tid);
            if (pending != mPending.end()) {
                // The call was turned into none; its result is the error.
                ::ptrace(PTRACE_POKEUSER, tid, reinterpret_cast<void *>(offsetof(user, regs.rax)),
                         reinterpret_cast<void *>(-long(pending->second)));
                mPending.erase(pending);
            }
            return;
        }
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            return;
        ++mCalls;
        if (mList)
            std::fprintf(mList, "%lld\t%s\n", static_cast<long long>(info.entry.nr),
                         fieldsOf(tid, info).c_str());
        if (mOptions.killAt > 0 && mCalls == mOptions.killAt && mDone.empty()) {
            mDone = "killed " + std::to_string(mCalls) + "\t" + std::to_string(info.entry.nr) + "\t"
                    + fieldsOf(tid, info);
            // The whole thread group goes; the call entered is never made.
            ::kill(tid, SIGKILL);
            return;
        }
        if (mOptions.failNumber >= 0 && counts(mOptions, info) && ++mMatching == mOptions.failAt) {
            mDone = "failed " + std::to_string(mMatching) + "\t" + std::to_string(info.entry.nr) + "\t"
                    + fieldsOf(tid, info);
            // An invalid number: the kernel runs nothing, and the exit sets the error.
            ::ptrace(PTRACE_POKEUSER, tid, reinterpret_cast<void *>(offsetof(user, regs.orig_rax)),
                     reinterpret_cast<void *>(-1L));
            mPending[tid] = mOptions.failErrno;
        }
    }

    static void resume(pid_t tid, int signal)
    {
        ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void *>(long(signal)));
    }

    void writeReport()
    {
        if (mList)
            std::fclose(mList);
        if (!mOptions.report)
            return;
        std::FILE *report = std::fopen(mOptions.report, "w");
        if (!report) {
            std::perror(mOptions.report);
            return;
        }
        std::fprintf(report, "calls %ld\n", mCalls);
        if (!mDone.empty())
            std::fprintf(report, "%s\n", mDone.c_str());
        std::fclose(report);
    }

    const Options &mOptions;
    std::FILE *mList = nullptr;
    pid_t mMain = -1;
    std::set<pid_t> mKnown;
    std::map<pid_t, int> mPending; // tracees whose call in progress was made to fail
    long mCalls = 0;
    long mMatching = 0;
    std::string mDone;
};

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    Tracer tracer(options);
    return tracer.run();
}
