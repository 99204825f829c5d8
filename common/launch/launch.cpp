/*
 * Turns a window program's command line into a Launch and prints what there is to say about it.
 * parseLaunch() does the reading without printing, and two callers use it at different times.
 * answerHelpOrVersion() runs on the raw argv before the toolkit starts and answers help and
 * version alone; launchOfApplication() runs once the application object exists and tells problems
 * on standard error. A skin or import file that cannot be opened leaves the action at Open, so the
 * window still starts, while a usage error has an action of its own.
 */
#include "common/launch/launch.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/skinsource.h"
#include "trelvane/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace common {

namespace {

const QString kImportOption = QStringLiteral("--import");

QString usage(const QString &program, LaunchOptions options)
{
    return QStringLiteral("Usage: %1 %2[SKIN]\n")
        .arg(program, options.importFile ? QStringLiteral("[--import FILE] ") : QString());
}

QString helpText(const QString &program, const QString &about, LaunchOptions options)
{
    QString text = usage(program, options) + about + QStringLiteral("\nOptions:\n");
    if (options.importFile)
        text += QStringLiteral("  --import FILE  Selects that import file, of any folder.\n");
    return text
           + QStringLiteral("  -h, --help     Shows this help and exits.\n"
                            "  -v, --version  Shows the version and exits.\n");
}

QString usageError(const QString &program, const QString &what, LaunchOptions options)
{
    // All three values go in with one arg() call, so a "%1" the user typed within `what` stays as
    // it is.
    return QStringLiteral("%1: %2\n%3Try '%1 --help' for more.\n")
        .arg(program, what, usage(program, options));
}

// Why the file cannot be read, in the system's words; empty when it can.
QString fileProblem(const QString &path)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder");
    // Opened just to learn whether it can be; the QFile closes it again on return.
    QFile file;
    QString reason;
    return platform::openRegularFile(file, path, reason) == platform::FileOpen::Opened ? QString()
                                                                                       : reason;
}

// The skin as the window's tree names it: absolute, without "." or ".." parts
// or a trailing separator, so that the name proposed is the folder's own.
Launch openSkin(const QString &program, const QString &argument)
{
    Launch launch;
    // The check takes the path as typed, the result the cleaned one: started in /home/u,
    // "skins/./a/" becomes "/home/u/skins/a". A refused skin goes to refusedSkin and leaves `skin`
    // empty.
    const QString skin = common::typed(argument);
    const QString path = QDir::cleanPath(QFileInfo(skin).absoluteFilePath());
    if (const QString problem = common::skinProblem(skin); !problem.isEmpty()) {
        launch.text = QStringLiteral("%1: cannot open the skin %2: %3\n")
                          .arg(program, common::shown(skin), problem);
        launch.refusedSkin = path;
        launch.refusal = problem;
    } else {
        launch.skin = path;
    }
    return launch;
}

// On standard error, of the console the program was started from when it has
// no other (platform::useParentConsole()).
void printError(const QString &text)
{
    if (text.isEmpty())
        return;
    platform::useParentConsole();
    // The reason is not looked at: when standard error itself fails, there is nowhere left to tell
    // it.
    QString reason;
    platform::writeText(platform::standardError(), text, reason);
}

} // namespace

Launch parseLaunch(const QStringList &arguments, const QString &program, const QString &about,
                   LaunchOptions options)
{
    QStringList skins;
    QString unknown;
    std::optional<QString> importFile;
    bool help = false, version = false, optionsEnd = false, importMissing = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" counts as a skin, and so does whatever follows "--": "-- -h" names a skin
        // "-h" and does not ask for help.
        if (optionsEnd || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            skins << argument;
        else if (options.importFile && argument == kImportOption) {
            // The next argument is taken whatever it looks like, so "--import --help" names a file
            // "--help". Of several --import options the last file counts.
            if (++i < arguments.size())
                importFile = arguments[i];
            else
                importMissing = true;
        } else if (options.importFile && argument.startsWith(kImportOption + QLatin1Char('=')))
            importFile = argument.mid(kImportOption.size() + 1);
        else if (argument == QLatin1String("--"))
            optionsEnd = true;
        else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")
                 || argument == QLatin1String("-?"))
            help = true;
        else if (argument == QLatin1String("-v") || argument == QLatin1String("--version"))
            version = true;
        else if (unknown.isEmpty())
            unknown = argument;
    }
    // The order of these checks decides what is answered when several apply: help, version, the
    // first unknown option, --import without a file, then too many skins. "--bogus -h" thus shows
    // the help.
    if (help)
        return {Launch::Action::Help, {}, {}, helpText(program, about, options)};
    if (version)
        return {Launch::Action::Version, {}, {},
                QStringLiteral("%1 %2\n").arg(program, QStringLiteral(TRELVANE_VERSION))};
    if (!unknown.isEmpty())
        return {Launch::Action::UsageError, {}, {},
                usageError(program, QStringLiteral("unknown option %1").arg(unknown), options)};
    if (importMissing)
        return {Launch::Action::UsageError, {}, {},
                usageError(program, QStringLiteral("%1 names no file").arg(kImportOption), options)};
    if (skins.size() > 1)
        return {Launch::Action::UsageError, {}, {},
                usageError(program,
                           QStringLiteral("one skin at a time (%1 were named)").arg(skins.size()),
                           options)};
    // Without a skin the default Launch stands: action Open and an empty path.
    Launch launch = skins.isEmpty() ? Launch{} : openSkin(program, skins.first());
    // A file that cannot be read is said, and the window starts without it.
    if (importFile) {
        const QString file = common::typed(*importFile);
        // Appended, since openSkin() may have left a line about the skin; both are then printed.
        if (const QString problem = fileProblem(file); !problem.isEmpty())
            launch.text += QStringLiteral("%1: cannot open the import file %2: %3\n")
                               .arg(program, *importFile, problem);
        else
            launch.importFile = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    }
    return launch;
}

std::optional<int> answerHelpOrVersion(int argc, char *argv[], const QString &program,
                                       const QString &about, LaunchOptions options)
{
    // Taken from argv by hand, because QCoreApplication::arguments() needs an application object,
    // which does not exist yet.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Launch asked = parseLaunch(arguments, program, about, options);
    // The toolkit's own options, such as -platform, are still in argv here and parse as unknown,
    // so a usage error is not reported yet; launchOfApplication() does that after they are taken
    // out.
    if (asked.action != Launch::Action::Help && asked.action != Launch::Action::Version)
        return std::nullopt;
    platform::useParentConsole();
    // Straight to the system, which says why an answer cannot be written.
    QString reason;
    switch (platform::writeText(platform::standardOutput(), asked.text, reason)) {
    case platform::Written::All:
        return 0;
    case platform::Written::Closed:
        platform::endByStop(platform::closedOutputStop());
    case platform::Written::Failed:
        break;
    }
    // The answer could not be written, so the reason goes to standard error and the program ends
    // with status 1.
    printError(QStringLiteral("%1: cannot write to standard output: %2\n").arg(program, reason));
    return 1;
}

Launch launchOfApplication(const QString &program, const QString &about, LaunchOptions options)
{
    // Needs the application object, whose arguments() no longer hold the options the toolkit took.
    const Launch launch = parseLaunch(QCoreApplication::arguments(), program, about, options);
    printError(launch.text);
    return launch;
}

} // namespace common
