#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// What a window program's command line takes beside [SKIN].
struct LaunchOptions
{
    // `--import FILE`: an import file for the window to select.
    bool importFile = false;
};

// What a window program's command line asks for: `PROGRAM [SKIN]`, or its help
// or version.
struct Launch
{
    enum class Action { Open, Help, Version, UsageError };

    Action action = Action::Open;
    // Paths here are absolute, in the programs' notation ('/').
    // The skin to open the window on; empty when none is named or the one named
    // cannot be a skin.
    QString skin;
    // The import file named by --import; empty when none is named or the one
    // named cannot be read.
    QString importFile;
    // What to print: the help or the version (standard output), the usage error
    // or why the named skin is left out (standard error).
    QString text;
    // A skin named that cannot be opened, and why, in words for the user, so
    // that the window can say it too; empty otherwise.
    QString refusedSkin = {};
    QString refusal = {};
};

// The arguments as the application has them, the program's name first; `program`
// names it in messages, `about` says in the help what it does with SKIN. Help
// and version win over anything else, so they can be answered before the
// window's toolkit has read its own options.
Launch parseLaunch(const QStringList &arguments, const QString &program, const QString &about,
                   LaunchOptions options = {});

// For a window program's main(): answers --help or --version on standard output
// before the toolkit starts (they need no display), giving the exit status when
// it answered.
std::optional<int> answerHelpOrVersion(int argc, char *argv[], const QString &program,
                                       const QString &about, LaunchOptions options = {});

// Once the toolkit has taken its own options out: what the program is to open,
// with any problem already told on standard error.
Launch launchOfApplication(const QString &program, const QString &about,
                           LaunchOptions options = {});

} // namespace common
