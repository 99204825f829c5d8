/*
 * Turns the program's arguments into a Launch: a skin to open, a text to show, or neither. The
 * arguments are all read before anything is decided, so their order does not change whether help,
 * the version or an error wins. A skin is checked only once those are ruled out.
 */
#include "converter/window/launch.h"

#include "common/skinsource.h"

#include <QDir>
#include <QFileInfo>

namespace converter {

namespace {

const QString kUsage = QStringLiteral("Usage: trelvane [SKIN]\n");

QString helpText()
{
    return kUsage
           + QStringLiteral(
               "Opens the skin converter's window, which turns Winamp skins into Quoril Pro\n"
               "skins with an import file.\n"
               "\n"
               "SKIN, a skin folder or a .wsz or .zip archive, is selected in the skin tree\n"
               "and clicked as soon as an import file is selected; until then the window\n"
               "asks for one.\n"
               "\n"
               "Options:\n"
               "  -h, --help     Shows this help and exits.\n"
               "  -v, --version  Shows the version and exits.\n"
               "\n"
               "trelvane-cli converts skins from the command line.\n");
}

QString usageError(const QString &what)
{
    // Both values go in at one pass, so a %2 inside what the user typed stays as typed.
    return QStringLiteral("trelvane: %1\n%2Try 'trelvane --help' for more.\n").arg(what, kUsage);
}

// The skin as the window's tree names it: absolute, without "." or ".." parts
// or a trailing separator, so that the name proposed is the folder's own.
Launch openSkin(const QString &argument)
{
    Launch launch;
    const QFileInfo info(argument);
    // From the folder /music, the argument skins/../Blue/ becomes /music/Blue.
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    // The argument is tested and quoted as typed. On a problem the skin stays empty and only the
    // text is set, with the action left at its default.
    if (const QString problem = common::skinProblem(argument); !problem.isEmpty())
        launch.text = QStringLiteral("trelvane: cannot open the skin %1: %2\n").arg(argument, problem);
    else
        launch.skin = path;
    return launch;
}

} // namespace

Launch parseLaunch(const QStringList &arguments)
{
    QStringList skins;
    QString unknown;
    bool help = false, version = false, optionsEnd = false;
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone - counts as a skin, and so does everything after --, which lets a folder named
        // -old be opened.
        if (optionsEnd || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            skins << argument;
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
    // Help wins over the version, and both win over errors: -x -h shows the help.
    if (help)
        return {Launch::Action::Help, {}, helpText()};
    if (version)
        return {Launch::Action::Version, {},
                QStringLiteral("trelvane %1\n").arg(QStringLiteral(TRELVANE_VERSION))};
    if (!unknown.isEmpty())
        return {Launch::Action::UsageError, {},
                usageError(QStringLiteral("unknown option %1").arg(unknown))};
    if (skins.size() > 1)
        return {Launch::Action::UsageError, {},
                usageError(QStringLiteral("one skin at a time (%1 were named)").arg(skins.size()))};
    return skins.isEmpty() ? Launch{} : openSkin(skins.first());
}

} // namespace converter
