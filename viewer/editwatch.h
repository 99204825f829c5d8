#pragma once

#include "viewer/launcher.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace viewer {

// A bitmap handed to the image editor.
struct HandedOver
{
    QString skin;  // the skin path it belongs to, with a trailing separator
    int slot = 0;
    QString name;  // its name in the bitmap table
    QString file;  // the file the editor opened (a packed skin's: the unpacked copy)
    bool packed = false;
    // A packed skin's copy: what it came from, or what was last written back
    // from it.
    std::optional<PackedOrigin> origin;
};

// Follows the files handed to the editor until the viewer closes, and tells once
// per save that one changed on disk. Editors save by writing the file or by
// renaming a new one over it; the file's folder is watched too, so both are seen.
// Changes are gathered for a moment, so that one save is told once.
class EditWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 300;

    explicit EditWatch(QObject *parent = nullptr);

    void follow(const HandedOver &edit);

    // Watches nothing in the folder any more, so that it can be removed: on
    // Windows a watched file or folder is held open, and stays.
    void stopFollowingIn(const QString &folder);

    // The unpacked copy of the skin's bitmap still followed, while it is there:
    // a bitmap has one copy at a time. Empty when there is none.
    QString copyOf(const QString &skin, const QString &name) const;

    // Unpacked copies changed since they were last written back, by file.
    QStringList unsavedCopies() const;
    // Every unpacked copy handed to the editor, by file.
    QStringList handedCopies() const;
    // The copy went back into its archive, which now holds what `origin` says.
    void setWrittenBack(const QString &file, const PackedOrigin &origin);

signals:
    void changed(const viewer::HandedOver &edit);

private:
    struct Stamp
    {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &file);
    void look(const QString &path);
    void settle();

    QFileSystemWatcher mWatcher;
    QHash<QString, HandedOver> mEdits;
    QHash<QString, Stamp> mStamps;
    QSet<QString> mUnsaved;
    QSet<QString> mPending;
    QTimer mSettle;
};

} // namespace viewer
