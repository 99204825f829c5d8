#pragma once

#include <QFileSystemWatcher>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace converter {

// The names of the files of one folder that match a pattern, such as the import
// files beside the converter. Once an entry is selected one always stays
// selected: the converter reads the selection whenever the user converts or
// saves, and a list emptied by a stray Ctrl+click would lose the import file.
// The list follows its folder: files added or removed there show at once, and
// the selected file stays selected while it is there. A name too long for the
// list shows whole as its tooltip.
class FileList : public QListWidget
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    QString path() const { return mPath; }
    void setPath(const QString &path);

    // One or more wildcard patterns separated by ';'. Skins and import files come
    // from Windows, so the patterns ignore case.
    QString pattern() const { return mPattern; }
    void setPattern(const QString &pattern);

    // The selected entry's index; -1 while nothing is selected.
    int listIndex() const;
    void setListIndex(int index);

    // The selected entry's name, without its folder; empty while nothing is selected.
    QString fileName() const;

protected:
    bool viewportEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    QStringList listing() const;
    void refresh();
    void follow();
    bool isCut(const QModelIndex &index) const;

    QFileSystemWatcher mWatcher;
    QTimer mFollow;
    QString mPath;
    QString mPattern = QStringLiteral("*.*");
};

} // namespace converter
