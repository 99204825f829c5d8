#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace common {

// The desktop's file dialogs pick either files or folders, never both at once:
// a packed skin is picked among files shown through a filter of the archive
// endings the skin reader opens, a skin folder by a folder dialog of its own.
enum class SkinPick { Archive, Folder };

// How a window asks the user for a skin, starting in that folder: the path
// picked, in the programs' notation ('/'), or empty when the user picks none.
using ChooseSkin = std::function<QString(SkinPick pick, const QString &startFolder)>;

// The desktop's dialogs, over that window.
ChooseSkin skinDialogs(QWidget *parent);

// The dialog's filter of packed skins: "Skin archives (*.wsz *.zip ...)", each
// ending in lower and upper case, then all files.
QString skinArchiveFilter();

} // namespace common
