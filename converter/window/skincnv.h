#pragma once

#include "converter/importer.h"
#include "converter/notify.h"
#include "converter/session.h"

#include <QString>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
class FolderTree;
}

namespace converter {

class CanvasView;
class FileList;

inline const QString kSelectImportFile = QStringLiteral("Please select an import file!");
inline const QString kWindowCaption = QStringLiteral("Quoril Pro Skin Converter  V1.0");
inline const QString kMessageTitle = QStringLiteral("Trelvane");

// The converter's window: the user picks an import file and a Winamp skin
// folder, sees the two bitmaps the import file builds from the skin, and saves
// them as a Quoril Pro skin. Everything it does is the converter library's work;
// the window only gathers what the user chose and shows the bitmaps.
class SkinCnv : public QWidget
{
    Q_OBJECT

public:
    // The import files and their templates lie in the program's own folder; the
    // folder tree opens on the skins folder.
    SkinCnv(const QString &programFolder, const QString &skinsFolder, QWidget *parent = nullptr);

    // Everything the converter tells the user; by default a message box.
    void setNotify(Notify notify) { mNotify = std::move(notify); }

    // The text after the last separator: the name a skin folder proposes.
    static QString GetName(const QString &F);

public slots:
    void Form_Load();
    void Dir1_Click(const QString &path);
    void BtnSave_Click();

private:
    void buildControls();
    void tell(const QString &text) const;
    void showMessage(const QString &text);
    QString importFile() const;
    void showBitmaps();

    QString mProgramFolder;
    QString mSkinsFolder;
    Notify mNotify;
    ConverterSession mSession;

    QGroupBox *mFrame1 = nullptr;
    QGroupBox *mFrame2 = nullptr;
    QGroupBox *mFrame3 = nullptr;
    common::FolderTree *mDir1 = nullptr;
    FileList *mFile1 = nullptr;
    QLineEdit *mDestPath = nullptr;
    QLineEdit *mSkinName = nullptr;
    QPushButton *mBtnSave = nullptr;
    QLabel *mLabel1 = nullptr;
    QLabel *mLabel2 = nullptr;
    std::array<CanvasView *, 3> mPic{};
};

} // namespace converter
