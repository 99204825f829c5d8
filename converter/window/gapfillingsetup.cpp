#include "converter/window/gapfillingsetup.h"

#include "common/archivesource.h"

#include <QDir>
#include <QFileInfo>

namespace converter {

namespace {

const QString kFallbackVariable = QStringLiteral("TRELVANE_FALLBACK");
const QString kSubstituteVariable = QStringLiteral("TRELVANE_SUBSTITUTE");

} // namespace

QString fallbackProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file or folder");
    if (info.isDir())
        return info.isReadable() && info.isExecutable() && QDir(path).isReadable()
                   ? QString()
                   : QStringLiteral("the folder cannot be read");
    if (!common::isSkinArchive(path))
        return QStringLiteral("it is neither a folder nor a .wsz or .zip archive");
    const common::ArchiveSkinSource archive(path);
    return archive.readable() ? QString() : archive.error();
}

GapFillingSetup gapFillingFrom(const QProcessEnvironment &environment)
{
    GapFillingSetup setup;
    const QString substitute = environment.value(kSubstituteVariable);
    if (substitute == QLatin1String("1"))
        setup.filling.substitutes = true;
    else if (!substitute.isEmpty() && substitute != QLatin1String("0"))
        setup.problems << QStringLiteral("%1=%2: only 1 turns stand-ins on, so they stay off")
                              .arg(kSubstituteVariable, substitute);

    const QString fallback = environment.value(kFallbackVariable);
    if (fallback.isEmpty())
        return setup;
    const QString problem = fallbackProblem(fallback);
    if (problem.isEmpty())
        setup.filling.fallback = QFileInfo(fallback).absoluteFilePath();
    else
        setup.problems << QStringLiteral("%1: cannot open the fallback skin %2: %3; no file is "
                                         "taken from it")
                              .arg(kFallbackVariable, fallback, problem);
    return setup;
}

} // namespace converter
