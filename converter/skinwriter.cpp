/*
 * Saves a converted skin as a text file copied from a template, with its fourth line replaced, and
 * two bitmaps beside it. The save builds its paths from the destination, skin name and import
 * file, then checks the name and opens the template before it asks for an output file. It writes
 * the skin file, bitmap A and bitmap B in that order and returns at the first failure with a
 * status, a file and a reason. The caller's output is used when one is set, otherwise a local one.
 */
#include "converter/skinwriter.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "converter/codepage.h"
#include "picture/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace converter {

QString templateFor(const QString &importFile)
{
    const QString name = common::lastComponent(importFile);
    // Only the name's length is cut, so the folder keeps its separator and can be joined to the
    // new name directly.
    const QString folder = importFile.left(importFile.size() - name.size());
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? QString() : name.left(dot + 1)) + QStringLiteral("skin");
}

QString skinNameOf(const QString &path)
{
    QString name = common::lastComponent(path);
    // Both endings are four characters long, so "Blue.wsz" gives "Blue"; an ending of another
    // length would need its own count.
    if (!name.isEmpty() && common::isSkinArchive(path))
        name.chop(4); // ".wsz" or ".zip"
    return name;
}

QString defaultSkinName(const QString &folder)
{
    // Trailing separators go first, since the last component of "skins/Blue/" would otherwise be
    // empty.
    const QString path = common::withoutTrailingSeparators(folder);
    const QString last = common::lastComponent(path);
    // "." and ".." stand for a folder that has a name of its own.
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return skinNameOf(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return skinNameOf(path);
}

// The index follows the order in which save() writes its files; every value other than 0 and 1
// counts as bitmap B.
SaveStatus unwritableStatus(qsizetype fileIndex)
{
    switch (fileIndex) {
    case 0:
        return SaveStatus::SkinFileUnwritable;
    case 1:
        return SaveStatus::BitmapAUnwritable;
    default:
        return SaveStatus::BitmapBUnwritable;
    }
}

namespace {

// A threshold, not a limit: a piece is written once it reaches this size, so it may exceed it by
// part of its last line.
constexpr qsizetype kPieceBytes = 64 * 1024;

std::optional<QString> writeBitmap(OutputFiles &output, const picture::Canvas &bitmap,
                                   const QString &path)
{
    // Encoding comes before the file is created, so an empty bitmap fails without an output being
    // made for it.
    const QByteArray bytes = picture::encodePicture(bitmap.image());
    if (bytes.isEmpty())
        return QStringLiteral("the bitmap is empty");
    QString reason;
    const auto file = output.create(path, reason);
    if (!file)
        return reason;
    // A short write counts as a failure, and the file is then not committed.
    if (file->device().write(bytes) != bytes.size() || !file->commit())
        return file->errorString();
    return std::nullopt;
}

QString because(const QString &reason)
{
    // Without a reason the colon is dropped too, so the message does not end in a dangling one.
    return reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
}

} // namespace

QString saveFailureText(const SaveResult &save)
{
    switch (save.status) {
    case SaveStatus::TemplateUnreadable:
        return QStringLiteral("template missing or unreadable: %1").arg(save.file)
               + because(save.reason);
    case SaveStatus::SkinFileUnwritable:
        return QStringLiteral("cannot write the skin file %1").arg(save.file) + because(save.reason);
    case SaveStatus::BitmapAUnwritable:
    case SaveStatus::BitmapBUnwritable:
        return QStringLiteral("cannot write the bitmap %1").arg(save.file) + because(save.reason);
    case SaveStatus::NameNotWindows1252:
        // The reason is already a whole sentence that names the skin, so no file is added.
        return save.reason;
    case SaveStatus::Saved:
        break;
    }
    return {};
}

SaveResult SkinWriter::save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const
{
    const QString destination = common::ensureTrailingSeparator(mDestination);
    const QString templateFile = templateFor(mImportFile);
    const QString skinFile = destination + mSkinName + QStringLiteral(".skin");
    const QString nameA = mSkinName + QStringLiteral("_a.bmp");
    const QString nameB = mSkinName + QStringLiteral("_b.bmp");

    // The added endings and the comma are plain ASCII, so a failed conversion is down to the skin
    // name.
    const auto bitmapNames = toWindows1252(nameA + QLatin1Char(',') + nameB);
    if (!bitmapNames)
        return {SaveStatus::NameNotWindows1252, skinFile,
                QStringLiteral("the skin name %1 has letters that Windows-1252 cannot write")
                    .arg(mSkinName)};

    QFile in(templateFile);
    if (!in.open(QIODevice::ReadOnly))
        return {SaveStatus::TemplateUnreadable, templateFile, in.errorString()};

    DirectFiles direct;
    // The caller keeps ownership of its output, which must outlive this call.
    OutputFiles &output = mOutput ? *mOutput : direct;
    QString reason;
    const auto out = output.create(skinFile, reason);
    if (!out)
        return {SaveStatus::SkinFileUnwritable, skinFile, reason};

    // The fourth line names the bitmaps; every other line is the template's own.
    // Lines are copied a piece at a time, so a template of any length takes little
    // memory; a line end is CR LF or a bare LF, and is written as CR LF.
    QByteArray piece;
    const auto writePiece = [&] {
        // An empty piece writes 0 of 0 bytes and passes, so the final call also works when nothing
        // is left over.
        const bool written = out->device().write(piece) == piece.size();
        piece.clear();
        return written;
    };
    for (qint64 number = 1; !in.atEnd(); ++number) {
        QByteArray line = in.readLine();
        // A blank line still carries its line end here, so an empty result is not a blank line;
        // the error state tells whether reading failed.
        if (line.isEmpty() && in.error() != QFileDevice::NoError)
            return {SaveStatus::TemplateUnreadable, templateFile, in.errorString()};
        if (line.endsWith('\n'))
            line.chop(line.endsWith("\r\n") ? 2 : 1);
        if (number == 4)
            line = *bitmapNames;
        piece += line;
        piece += "\r\n";
        if (piece.size() >= kPieceBytes && !writePiece())
            return {SaveStatus::SkinFileUnwritable, skinFile, out->errorString()};
    }
    // Writes the remainder that stayed below the threshold; the commit must come after it.
    if (!writePiece() || !out->commit())
        return {SaveStatus::SkinFileUnwritable, skinFile, out->errorString()};

    if (const auto failed = writeBitmap(output, bitmapA, destination + nameA))
        return {SaveStatus::BitmapAUnwritable, destination + nameA, *failed};
    if (const auto failed = writeBitmap(output, bitmapB, destination + nameB))
        return {SaveStatus::BitmapBUnwritable, destination + nameB, *failed};

    // An output that does not place files on commit has nothing in place yet, so the message would
    // come too early.
    if (mNotify && output.placesOnCommit())
        mNotify(kSkinSaved);
    return {SaveStatus::Saved, skinFile, {}};
}

} // namespace converter
