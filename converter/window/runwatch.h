#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace converter {

// Follows what a run reads from disk, the import file, its template and the
// skin (a folder's files, or an archive), and says when the run should be made
// again: one of them was saved from an editor or written by a script.
//
// Files are written a piece at a time and replaced in bursts (an editor that
// moves the old file aside, then writes the new one), so a change counts once
// the files have been quiet for a moment, and only when every changed file is
// whole: an empty file, a missing import file, or a picture or archive that
// cannot be read whole is taken to be still being written, and the watch waits
// for its next change.
class RunWatch : public QObject
{
    Q_OBJECT

public:
    // How long the files must be quiet before a change counts.
    static constexpr int kSettleMs = 250;

    explicit RunWatch(QObject *parent = nullptr);

    // Follows that import file and skin from now on, taking what they hold now
    // as what the run read; an empty import file or skin follows nothing.
    void follow(const QString &importFile, const QString &skin);
    void stop() { follow({}, {}); }

    QString importFile() const { return mImportFile; }
    QString skin() const { return mSkin; }

signals:
    // Something the run reads changed, and every changed file is whole.
    void changed();
    // Something the run reads changed, but that file seems still to be written:
    // why, for people ("/skins/Alpha/main.bmp is empty").
    void waiting(const QString &why);

private:
    enum class Kind { ImportFile, Template, SkinFile, SkinArchive };
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0; // milliseconds since the epoch
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    QHash<QString, Kind> followedFiles() const;
    static Stamp stampOf(const QString &path);
    static QString unsettled(const QString &path, Kind kind);
    void watchAll(const QHash<QString, Kind> &files);
    void touched(const QString &path);
    void settle();

    QString mImportFile;
    QString mSkin;
    QHash<QString, Stamp> mStamps; // as the run read them
    QSet<QString> mTouched;        // files the system said were changed
    QFileSystemWatcher mWatcher;
    QTimer mSettle;
};

} // namespace converter
