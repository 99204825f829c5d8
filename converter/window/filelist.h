#pragma once

#include <QListWidget>
#include <QString>

namespace converter {

// The names of the files of one folder that match a pattern, such as the import
// files beside the converter. Once an entry is selected one always stays
// selected: the converter reads the selection whenever the user converts or
// saves, and a list emptied by a stray Ctrl+click would lose the import file.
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
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    void refresh();

    QString mPath;
    QString mPattern = QStringLiteral("*.*");
};

} // namespace converter
