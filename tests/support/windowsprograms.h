#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// A type of file of the tests' own, known by its ending (".trelvane-test"),
// with programs chosen for some of its verbs ("edit", "open") in the user's
// part of Windows' registry, where Windows keeps the user's choices; taken out
// of the registry again with the object. On other systems it chooses nothing.
class ChosenFileType
{
public:
    // Each verb with its command as the registry holds it ("\"C:\\...\\cmd.exe\"
    // /c copy \"%1\" copied.txt").
    ChosenFileType(const QString &ending, const QList<QPair<QString, QString>> &commands);
    ~ChosenFileType();
    ChosenFileType(const ChosenFileType &) = delete;
    ChosenFileType &operator=(const ChosenFileType &) = delete;

private:
    QString mEnding;
    QString mType;
};

// The command that copies the file it is given to `copy`, in the system's
// command interpreter: a program the tests can see started.
QString copyCommand(const QString &copy);

// Paint, as the system's search path finds it first, for as long as the object
// lives: a file of that name in a folder of its own put at the head of PATH.
class PaintOnThePath
{
public:
    PaintOnThePath();
    ~PaintOnThePath();
    PaintOnThePath(const PaintOnThePath &) = delete;
    PaintOnThePath &operator=(const PaintOnThePath &) = delete;

    QString paint() const;

private:
    QTemporaryDir mFolder;
    QByteArray mPath;
};
