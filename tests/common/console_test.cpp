// What the programs write reaches a terminal (POSIX systems) or a console
// (Windows) as the letters they mean, and a progress line is drawn only where
// it is drawn again in place: the text written through the platform module,
// and the programs themselves run on a terminal or a console of the test's own.

#include "common/platform/platform.h"
#include "support/fixtures.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Letters that Windows-1252 and the console's code page 437 do not share (ï, Æ,
// ø become other letters through 437), and one neither holds (ō).
const QString kSkinFolder = QString::fromUtf8("Sk\u00efn F\u00f6lder \u00c6r\u00f8");
const QString kTopaz = QString::fromUtf8("T\u014dpaz");

// An import file and its template beside it, and two skins named with those
// letters (a skin file names its skin in Windows-1252: ō is in a folder above).
struct SkinsToConvert
{
    QTemporaryDir dir;
    QString importFile = dir.filePath("app/test.imp");
    QStringList skins = {dir.filePath("skins/" + kSkinFolder), dir.filePath(kTopaz + "/Chrome")};

    SkinsToConvert()
    {
        writeFile(importFile, "R2,main.bmp\r\nZ0,0,0,8,8,0,0\r\n");
        writeFile(dir.filePath("app/test.skin"), "1\r\n2\r\n3\r\n4\r\n");
        for (const QString &skin : skins)
            writePatternBmp(skin + "/main.bmp", 8, 8, 1);
    }

    QStringList arguments() const
    {
        return QStringList{"--import", importFile, "--dest", dir.filePath("out")} + skins;
    }

    // The lines a run converting both says, as the user types the paths here.
    QStringList saidLines() const
    {
        return {QDir::toNativeSeparators(skins[0]) + ": Skin saved!",
                QDir::toNativeSeparators(skins[1]) + ": Skin saved!"};
    }
};

#ifdef Q_OS_WIN

// A console of the test's own, in which a screen buffer of the test's is shown
// (the one a window program attaching to it writes to), wide enough that no
// line wraps; the test's standard handles are put back after.
class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
            mStandard.push_back({which, GetStdHandle(which)});
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
        // The code page of a Western console, through which text written in
        // the ANSI code page (1252) changes its letters.
        SetConsoleOutputCP(437);
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        mBuffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(mBuffer, INVALID_HANDLE_VALUE) << GetLastError();
        ASSERT_TRUE(SetConsoleScreenBufferSize(mBuffer, {400, 60})) << GetLastError();
        ASSERT_TRUE(SetConsoleActiveScreenBuffer(mBuffer)) << GetLastError();
    }

    void TearDown() override
    {
        if (mBuffer != INVALID_HANDLE_VALUE)
            CloseHandle(mBuffer);
        FreeConsole();
        for (const auto &[which, handle] : mStandard)
            SetStdHandle(which, handle);
    }

    // A descriptor of the C library for the screen buffer, as the programs
    // write through.
    int descriptor()
    {
        HANDLE copy = nullptr;
        EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), mBuffer, GetCurrentProcess(), &copy, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS));
        mDescriptors.push_back(_open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY | _O_BINARY));
        return mDescriptors.back();
    }

    // What the screen buffer shows, a row a line, down to the cursor's row,
    // without the blanks at the end of each.
    QStringList rows() const
    {
        CONSOLE_SCREEN_BUFFER_INFO info;
        EXPECT_TRUE(GetConsoleScreenBufferInfo(mBuffer, &info));
        QStringList shown;
        std::vector<wchar_t> cells(size_t(info.dwSize.X));
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            DWORD read = 0;
            EXPECT_TRUE(ReadConsoleOutputCharacterW(mBuffer, cells.data(), DWORD(cells.size()),
                                                    {0, row}, &read));
            QString line = QString::fromWCharArray(cells.data(), int(read));
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            shown << line;
        }
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        return shown;
    }

    // Runs the program in the console until it ends, giving its exit status:
    // with the screen buffer as its standard output and error, as a console
    // starts a program of its own, or, as a window program, with no standard
    // streams at all.
    DWORD run(const QString &program, const QStringList &arguments, bool givenStreams)
    {
        QString commandLine = QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"');
        for (const QString &argument : arguments)
            commandLine += QStringLiteral(" \"") + argument + QLatin1Char('"');
        std::wstring line = commandLine.toStdWString();
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (givenStreams) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = mBuffer;
            startup.hStdError = mBuffer;
        }
        PROCESS_INFORMATION process = {};
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, givenStreams, 0, nullptr,
                                   nullptr, &startup, &process))
            << GetLastError();
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return status;
    }

    HANDLE mBuffer = INVALID_HANDLE_VALUE;
    std::vector<std::pair<DWORD, HANDLE>> mStandard;
    std::vector<int> mDescriptors;
};

// The console shows each letter of the text, whatever its code page.
TEST_F(ConsoleTest, TextShowsEveryLetter)
{
    QString reason;
    EXPECT_EQ(platform::writeText(descriptor(), kSkinFolder + "\n" + kTopaz + "\n", reason),
              platform::Written::All)
        << reason.toStdString();
    EXPECT_EQ(rows(), QStringList({kSkinFolder, kTopaz}));
}

// Line redrawing is said to work exactly where the console clears a line on
// the escape code, which shows nothing of it then.
TEST_F(ConsoleTest, LineRedrawingIsUsedOnlyWhereTheConsoleProcessesItsCode)
{
    const int console = descriptor();
    const bool redraws = platform::enableLineRedrawing(console);
    QString reason;
    ASSERT_EQ(platform::writeText(console, QStringLiteral("[1/2] busy"), reason), platform::Written::All);
    ASSERT_EQ(platform::writeText(console, QStringLiteral("\r\x1b[Kdone\n"), reason), platform::Written::All);
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0] == "done", redraws) << shown[0].toStdString();
}

// trelvane-cli run in the console names the skins in their own letters, and
// leaves no escape code on the screen: it draws its progress line only where
// the console processes the codes.
TEST_F(ConsoleTest, TheConverterNamesEachSkinInItsOwnLetters)
{
    const SkinsToConvert convert;
    EXPECT_EQ(run(TRELVANE_CLI, convert.arguments(), true), 0u);
    const QStringList shown = rows();
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.mid(0, 2), convert.saidLines());
    EXPECT_TRUE(shown[2].startsWith("trelvane-cli: 2 skins: 2 saved, ")) << shown[2].toStdString();
    EXPECT_FALSE(shown.join('\n').contains(QChar(0x1b))) << shown.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(convert.dir.filePath("out/" + kSkinFolder + ".skin")));
}

// A window program started from the console without standard streams, as a
// console starts one, answers there: its help (naming it, not its path), its
// version, a usage error. Help and version come before the toolkit starts; a
// usage error after, which may have said something of its own first.
TEST_F(ConsoleTest, WindowProgramsAnswerOnTheConsoleTheyWereStartedFrom)
{
    const struct
    {
        const char *program;
        QStringList arguments;
        DWORD status;
        QStringList lines; // the answer's first lines, or a usage error's whole
        bool first;        // nothing before them
    } cases[] = {
        {TRELVANE_WINDOW, {"--version"}, 0, {"trelvane 1.0"}, true},
        {ORLENDA_WINDOW, {"--version"}, 0, {"orlenda 1.0"}, true},
        {TRELVANE_WINDOW, {"--help"}, 0, {"Usage: trelvane [--import FILE] [SKIN]"}, true},
        {ORLENDA_WINDOW, {"--bogus"}, 2,
         {"orlenda: unknown option --bogus", "Usage: orlenda [SKIN]", "Try 'orlenda --help' for more."},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(' ').toStdString());
        COORD origin = {0, 0};
        DWORD written = 0;
        FillConsoleOutputCharacterW(mBuffer, L' ', 400 * 60, origin, &written);
        SetConsoleCursorPosition(mBuffer, origin);
        EXPECT_EQ(run(c.program, c.arguments, false), c.status);
        const QStringList shown = rows();
        const qsizetype at = c.first ? 0 : shown.size() - c.lines.size();
        ASSERT_GE(at, 0) << shown.join('\n').toStdString();
        EXPECT_EQ(shown.mid(at, c.lines.size()), c.lines) << shown.join('\n').toStdString();
    }
}

#else

// A pseudo-terminal of the test's own, which passes on bytes as they are
// written, and what was written to it.
class TerminalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMain = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(mMain, 0);
        ASSERT_EQ(::grantpt(mMain), 0);
        ASSERT_EQ(::unlockpt(mMain), 0);
        mTerminal = ::open(::ptsname(mMain), O_RDWR | O_NOCTTY);
        ASSERT_GE(mTerminal, 0);
        termios raw;
        ASSERT_EQ(::tcgetattr(mTerminal, &raw), 0);
        ::cfmakeraw(&raw);
        ASSERT_EQ(::tcsetattr(mTerminal, TCSANOW, &raw), 0);
    }

    void TearDown() override
    {
        ::close(mTerminal);
        ::close(mMain);
    }

    // What has been written to the terminal and not read yet.
    QByteArray written()
    {
        QByteArray bytes;
        pollfd ready = {mMain, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            char chunk[4096];
            const ssize_t n = ::read(mMain, chunk, sizeof chunk);
            if (n <= 0)
                break;
            bytes.append(chunk, n);
        }
        return bytes;
    }

    int mMain = -1;
    int mTerminal = -1;
};

// A terminal gets the text in UTF-8, and takes the codes that redraw a line.
TEST_F(TerminalTest, TextGoesInUtf8AndALineCanBeRedrawn)
{
    const QString text = kSkinFolder + "\n" + kTopaz + "\n";
    QString reason;
    EXPECT_EQ(platform::writeText(mTerminal, text, reason), platform::Written::All);
    EXPECT_EQ(written(), text.toUtf8());
    EXPECT_TRUE(platform::enableLineRedrawing(mTerminal));
}

// trelvane-cli draws its progress line on a terminal, and names the skins in
// UTF-8; on a pipe the same run draws none.
TEST_F(TerminalTest, TheConverterDrawsItsProgressOnATerminalOnly)
{
    const SkinsToConvert convert;
    QProcess onTerminal;
    const int terminal = mTerminal;
    onTerminal.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    onTerminal.start(TRELVANE_CLI, convert.arguments());
    ASSERT_TRUE(onTerminal.waitForFinished(60000));
    EXPECT_EQ(onTerminal.exitCode(), 0);
    const QByteArray drawn = written();
    // Skins done of all, then cleared for the first line said.
    EXPECT_TRUE(drawn.contains("\r\x1b[K[")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains("\r\x1b[K" + convert.saidLines()[0].toUtf8())) << drawn.toStdString();
    for (const QString &line : convert.saidLines())
        EXPECT_TRUE(drawn.contains(line.toUtf8() + "\n")) << drawn.toStdString();

    QProcess onPipe;
    onPipe.start(TRELVANE_CLI, convert.arguments());
    ASSERT_TRUE(onPipe.waitForFinished(60000));
    EXPECT_EQ(onPipe.exitCode(), 0);
    const QByteArray piped = onPipe.readAllStandardError();
    EXPECT_FALSE(piped.contains('\x1b')) << piped.toStdString();
    EXPECT_TRUE(piped.startsWith((convert.saidLines().join('\n') + "\n").toUtf8()))
        << piped.toStdString();
}

#endif

} // namespace
