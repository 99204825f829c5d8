/*
 * Lets tests decide which program the system finds, through registry entries for a file type or a
 * file put first on PATH. Both objects change state outside themselves and undo it in their
 * destructors.
 */
#include "support/windowsprograms.h"

#include "common/platform/platform.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#ifdef Q_OS_WIN
namespace {

// The user's part first, where Windows keeps their choices; then the view of
// both parts, where Windows writes into the user's keys made just before, and
// Wine, whose view holds the machine's part alone, into that.
const QStringList kClasses = {QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes"),
                              QStringLiteral("HKEY_CLASSES_ROOT")};

} // namespace
#endif

ChosenFileType::ChosenFileType(const QString &ending, const QList<QPair<QString, QString>> &commands)
    : mEnding(ending)
    , mType(QStringLiteral("Trelvane.Test") + QString(ending).remove(QLatin1Char('.')))
{
#ifdef Q_OS_WIN
    for (const QString &root : kClasses) {
        QSettings classes(root, QSettings::NativeFormat);
        // "Default" stands for the key's unnamed value, which links the ending to the type that
        // holds the verbs.
        classes.setValue(mEnding + QStringLiteral("/Default"), mType);
        for (const auto &[verb, command] : commands)
            classes.setValue(QStringLiteral("%1/shell/%2/command/Default").arg(mType, verb), command);
        classes.sync();
    }
#else
    Q_UNUSED(commands);
#endif
}

ChosenFileType::~ChosenFileType()
{
#ifdef Q_OS_WIN
    for (const QString &root : kClasses) {
        QSettings classes(root, QSettings::NativeFormat);
        // Removing a key takes everything below it along, so the verbs need not be remembered.
        classes.remove(mEnding);
        classes.remove(mType);
        classes.sync();
    }
#endif
}

QString copyCommand(const QString &copy)
{
    // One arg() call fills all places in a single pass, so the "%1" put in for %2 survives for the
    // started file's name: copy "%1" "C:\t\a.txt". Chained calls would replace it.
    return QStringLiteral("\"%1\\cmd.exe\" /c copy \"%2\" \"%3\"")
        .arg(platform::systemFolder(), QStringLiteral("%1"), QDir::toNativeSeparators(copy));
}

PaintOnThePath::PaintOnThePath()
    : mPath(qgetenv("PATH"))
{
    QFile file(paint());
    if (file.open(QIODevice::WriteOnly))
        file.write("MZ");
    qputenv("PATH", QDir::toNativeSeparators(mFolder.path()).toLocal8Bit() + QDir::listSeparator().toLatin1() + mPath);
}

PaintOnThePath::~PaintOnThePath()
{
    // Puts back the whole value saved at construction, so other changes made to PATH meanwhile are
    // lost.
    qputenv("PATH", mPath);
}

QString PaintOnThePath::paint() const
{
    return mFolder.path() + QStringLiteral("/mspaint.exe");
}
