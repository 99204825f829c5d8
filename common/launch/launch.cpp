#include "common/launch/launch.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "common/skinsource.h"
#include "trelvane/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace common {

namespace {

QString usage(const QString &program)
{
    return QStringLiteral("Usage: %1 [SKIN]\n").arg(program);
}

QString helpText(const QString &program, const QString &about)
{
    return usage(program) + about
           + QStringLiteral("\n"
                            "Options:\n"
                            "  -h, --help     Shows this help and exits.\n"
                            "  -v, --version  Shows the version and exits.\n");
}

QString usageError(const QString &program, const QString &what)
{
    return QStringLiteral("%1: %2\n%3Try '%1 --help' for more.\n")
        .arg(program, what, usage(program));
}

// The skin as the window's tree names it: absolute, without "." or ".." parts
// or a trailing separator, so that the name proposed is the folder's own.
Launch openSkin(const QString &program, const QString &argument)
{
    Launch launch;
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

void print(const QString &text, FILE *stream)
{
    if (text.isEmpty())
        return;
    platform::useParentConsole();
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

Launch parseLaunch(const QStringList &arguments, const QString &program, const QString &about)
{
    QStringList skins;
    QString unknown;
    bool help = false, version = false, optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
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
    if (help)
        return {Launch::Action::Help, {}, helpText(program, about)};
    if (version)
        return {Launch::Action::Version, {},
                QStringLiteral("%1 %2\n").arg(program, QStringLiteral(TRELVANE_VERSION))};
    if (!unknown.isEmpty())
        return {Launch::Action::UsageError, {},
                usageError(program, QStringLiteral("unknown option %1").arg(unknown))};
    if (skins.size() > 1)
        return {Launch::Action::UsageError, {},
                usageError(program, QStringLiteral("one skin at a time (%1 were named)").arg(skins.size()))};
    return skins.isEmpty() ? Launch{} : openSkin(program, skins.first());
}

std::optional<int> answerHelpOrVersion(int argc, char *argv[], const QString &program,
                                       const QString &about)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Launch asked = parseLaunch(arguments, program, about);
    if (asked.action != Launch::Action::Help && asked.action != Launch::Action::Version)
        return std::nullopt;
    platform::useParentConsole();
    // Straight to the system, which says why an answer cannot be written.
    QString reason;
    switch (platform::writeOut(platform::standardOutput(), asked.text.toLocal8Bit(), reason)) {
    case platform::Written::All:
        return 0;
    case platform::Written::Closed:
        platform::endByStop(platform::closedOutputStop());
    case platform::Written::Failed:
        break;
    }
    print(QStringLiteral("%1: cannot write to standard output: %2\n").arg(program, reason), stderr);
    return 1;
}

Launch launchOfApplication(const QString &program, const QString &about)
{
    const Launch launch = parseLaunch(QCoreApplication::arguments(), program, about);
    print(launch.text, stderr);
    return launch;
}

} // namespace common
