#include "converter/skinwriter.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "converter/codepage.h"
#include "converter/fieldreader.h"

#include <QSaveFile>

namespace converter {

QString templateFor(const QString &importFile)
{
    const QString name = common::lastComponent(importFile);
    const QString folder = importFile.left(importFile.size() - name.size());
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? QString() : name.left(dot + 1)) + QStringLiteral("skin");
}

QString skinNameOf(const QString &path)
{
    QString name = common::lastComponent(path);
    if (!name.isEmpty() && common::isSkinArchive(path))
        name.chop(4); // ".wsz" or ".zip"
    return name;
}

QString defaultSkinName(const QString &folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(common::separator()))
        path.chop(1);
    return skinNameOf(path);
}

SaveResult SkinWriter::save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const
{
    const QString destination = common::ensureTrailingSeparator(mDestination);
    const QString templateFile = templateFor(mImportFile);
    const QString skinFile = destination + mSkinName + QStringLiteral(".skin");
    const QString nameA = mSkinName + QStringLiteral("_a.bmp");
    const QString nameB = mSkinName + QStringLiteral("_b.bmp");

    FieldReader lines;
    if (!lines.open(templateFile))
        return {SaveStatus::TemplateUnreadable, templateFile};

    QSaveFile out(skinFile);
    if (!out.open(QIODevice::WriteOnly))
        return {SaveStatus::SkinFileUnwritable, skinFile};

    // The fourth line names the bitmaps; every other line is the template's own.
    QByteArray text;
    for (qint64 number = 1; !lines.atEnd(); ++number) {
        const auto line = lines.readLine();
        if (!line)
            break;
        if (number == 4)
            text += toWindows1252(nameA + QLatin1Char(',') + nameB);
        else
            text.append(*line);
        text += "\r\n";
    }
    lines.close();
    if (out.write(text) != text.size() || !out.commit())
        return {SaveStatus::SkinFileUnwritable, skinFile};

    if (!picture::savePicture(bitmapA.image(), destination + nameA))
        return {SaveStatus::BitmapAUnwritable, destination + nameA};
    if (!picture::savePicture(bitmapB.image(), destination + nameB))
        return {SaveStatus::BitmapBUnwritable, destination + nameB};

    if (mNotify)
        mNotify(kSkinSaved);
    return {SaveStatus::Saved, skinFile};
}

} // namespace converter
