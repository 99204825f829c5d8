#include "converter/skinwriter.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "converter/codepage.h"

#include <QFile>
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
    return skinNameOf(common::withoutTrailingSeparators(folder));
}

SaveResult SkinWriter::save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const
{
    const QString destination = common::ensureTrailingSeparator(mDestination);
    const QString templateFile = templateFor(mImportFile);
    const QString skinFile = destination + mSkinName + QStringLiteral(".skin");
    const QString nameA = mSkinName + QStringLiteral("_a.bmp");
    const QString nameB = mSkinName + QStringLiteral("_b.bmp");

    QFile in(templateFile);
    if (!in.open(QIODevice::ReadOnly))
        return {SaveStatus::TemplateUnreadable, templateFile};

    QSaveFile out(skinFile);
    if (!out.open(QIODevice::WriteOnly))
        return {SaveStatus::SkinFileUnwritable, skinFile};

    // The fourth line names the bitmaps; every other line is the template's own.
    // Lines are copied one at a time, so a template of any length takes little
    // memory; a line end is CR LF or a bare LF, and is written as CR LF.
    for (qint64 number = 1; !in.atEnd(); ++number) {
        QByteArray line = in.readLine();
        if (line.isEmpty() && in.error() != QFileDevice::NoError)
            return {SaveStatus::TemplateUnreadable, templateFile};
        if (line.endsWith('\n'))
            line.chop(line.endsWith("\r\n") ? 2 : 1);
        if (number == 4)
            line = toWindows1252(nameA + QLatin1Char(',') + nameB);
        line += "\r\n";
        if (out.write(line) != line.size())
            return {SaveStatus::SkinFileUnwritable, skinFile};
    }
    if (!out.commit())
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
