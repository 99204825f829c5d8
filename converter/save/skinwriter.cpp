#include "converter/save/skinwriter.h"

#include "common/archivesource.h"
#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/import/codepage.h"
#include "converter/save/report.h"
#include "picture/picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <tuple>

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
        name.chop(common::skinArchiveEnding(path).size());
    return name;
}

QString defaultSkinName(const QString &folder)
{
    const QString path = common::withoutTrailingSeparators(folder);
    const QString last = common::lastComponent(path);
    // "." and ".." stand for a folder that has a name of its own.
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return skinNameOf(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return skinNameOf(path);
}

namespace {

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + withControlsEscaped(name) + QLatin1Char('"');
}

// Why the skin file or Windows cannot hold the name; empty when they can.
QString nameNotAllowed(const QString &name)
{
    const QString shown = quotedName(name);
    if (name.contains(QLatin1Char(',')))
        return QStringLiteral("the skin name %1 has a comma, which would split the skin "
                              "file's line naming its bitmaps")
            .arg(shown);
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        return QStringLiteral("the skin name %1 has a line end, which would break the skin "
                              "file's lines")
            .arg(shown);
    for (const QChar c : name) {
        if (c.category() != QChar::Other_Control)
            continue;
        // Windows forbids U+0000 to U+001F in file names; DEL and the C1
        // controls it takes, but the skin file's text line holds none of them.
        if (c.unicode() < 0x20)
            return QStringLiteral("the skin name %1 has a control character, which Windows "
                                  "does not allow in file names")
                .arg(shown);
        return QStringLiteral("the skin name %1 has a control character, which the skin "
                              "file's line naming its bitmaps cannot hold")
            .arg(shown);
    }
    // No control character is left to escape in the name the sentence quotes.
    if (const QString problem = common::windowsNameProblem(name); !problem.isEmpty())
        return QStringLiteral("the skin name %1 cannot be used: %2").arg(shown, problem);
    return {};
}

} // namespace

std::optional<SkinNameProblem> skinNameProblem(const QString &name)
{
    if (const QString why = nameNotAllowed(name); !why.isEmpty())
        return SkinNameProblem{SaveStatus::NameNotAllowed, why};
    if (!toWindows1252(name))
        return SkinNameProblem{
            SaveStatus::NameNotWindows1252,
            QStringLiteral("the skin name %1 has letters that Windows-1252 cannot write").arg(name)};
    return std::nullopt;
}

QString destinationProblem(const QString &destination, bool windowsNames)
{
    if (!windowsNames)
        return {};
    if (const QString problem = common::windowsFolderProblem(destination); !problem.isEmpty())
        return QStringLiteral("the destination %1 cannot be used: %2")
            .arg(common::shown(destination), problem);
    return {};
}

SaveStatus unwritableStatus(qsizetype fileIndex)
{
    if (fileIndex < 0)
        return SaveStatus::FolderUnusable;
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

constexpr qsizetype kPieceBytes = 64 * 1024;
// The line of the template that the bitmap names replace.
constexpr qint64 kBitmapLine = 4;

// Writes the bitmap; why not, when it cannot, and in `shortage` whether its file
// could not be made for a shortage.
std::optional<QString> writeBitmap(OutputFiles &output, const picture::Canvas &bitmap,
                                   const QString &path, bool &shortage)
{
    const QByteArray bytes = picture::encodePicture(bitmap.image());
    if (bytes.isEmpty())
        return QStringLiteral("the bitmap is empty");
    QString reason;
    const auto file = output.create(path, reason, shortage);
    if (!file)
        return reason;
    if (file->device().write(bytes) != bytes.size() || !file->commit())
        return file->errorString();
    return std::nullopt;
}

// The files of a save: the template read, and the skin file and the two bitmaps
// written in the destination.
struct SkinFiles
{
    QString destination; // with a trailing separator
    QString templateFile;
    QString skinFile;
    QString nameA, nameB;
    QString pathA() const { return destination + nameA; }
    QString pathB() const { return destination + nameB; }
};

SkinFiles skinFiles(const QString &destination, const QString &skinName, const QString &importFile)
{
    SkinFiles files;
    files.destination = common::ensureTrailingSeparator(destination);
    files.templateFile = templateFor(importFile);
    files.skinFile = files.destination + skinName + QStringLiteral(".skin");
    files.nameA = skinName + QStringLiteral("_a.bmp");
    files.nameB = skinName + QStringLiteral("_b.bmp");
    return files;
}

// The next line of the template, into `line` without its line end (CR LF or a
// bare LF). The template ends where reading gives nothing more, not at the size
// the system tells of it: a size that cannot be had (an I/O error) or that the
// file does not keep (files of /proc report none) would make it look empty.
enum class TemplateLine { Read, End, Unreadable };
TemplateLine readTemplateLine(QFile &in, QByteArray &line)
{
    line = in.readLine();
    if (line.isEmpty())
        return in.error() == QFileDevice::NoError ? TemplateLine::End : TemplateLine::Unreadable;
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    return TemplateLine::Read;
}

bool writePiece(OutputFile &out, QByteArray &piece)
{
    const bool written = out.device().write(piece) == piece.size();
    piece.clear();
    return written;
}

// Copies the template into the skin file, the fourth line naming the bitmaps and
// every other line the template's own, each ended by CR LF. Lines go a piece at
// a time, so a template of any length takes little memory. Gives why the copy
// stopped, if it did.
std::optional<SaveResult> copyTemplate(QFile &in, OutputFile &out, const QByteArray &bitmapNames,
                                       const SkinFiles &files)
{
    QByteArray piece;
    QByteArray line;
    for (qint64 number = 1;; ++number) {
        const TemplateLine read = readTemplateLine(in, line);
        if (read == TemplateLine::End)
            break;
        if (read == TemplateLine::Unreadable)
            return SaveResult{SaveStatus::TemplateUnreadable, files.templateFile, in.errorString()};
        piece += number == kBitmapLine ? bitmapNames : line;
        piece += "\r\n";
        if (piece.size() >= kPieceBytes && !writePiece(out, piece))
            return SaveResult{SaveStatus::SkinFileUnwritable, files.skinFile, out.errorString()};
    }
    if (!writePiece(out, piece) || !out.commit())
        return SaveResult{SaveStatus::SkinFileUnwritable, files.skinFile, out.errorString()};
    return std::nullopt;
}

// Writes the skin file from the template; why not, when it cannot.
std::optional<SaveResult> writeSkinFile(OutputFiles &output, const SkinFiles &files,
                                        const QByteArray &bitmapNames)
{
    QFile in;
    QString reason;
    if (const platform::FileOpen opened = platform::openRegularFile(in, files.templateFile, reason);
        opened != platform::FileOpen::Opened) {
        SaveResult failed{SaveStatus::TemplateUnreadable, files.templateFile, reason};
        failed.shortage = opened == platform::FileOpen::ShortOfResources;
        return failed;
    }
    bool shortage = false;
    const auto out = output.create(files.skinFile, reason, shortage);
    if (!out) {
        SaveResult failed{SaveStatus::SkinFileUnwritable, files.skinFile, reason};
        failed.shortage = shortage;
        return failed;
    }
    return copyTemplate(in, *out, bitmapNames, files);
}

} // namespace

std::optional<Diagnostic> templateShortWarning(const QString &templateFile)
{
    QFile in;
    QString reason;
    if (platform::openRegularFile(in, templateFile, reason) != platform::FileOpen::Opened)
        return std::nullopt;
    // Lines counted as the copy reads them.
    qsizetype lines = 0;
    QByteArray line;
    for (; lines < kBitmapLine; ++lines) {
        const TemplateLine read = readTemplateLine(in, line);
        if (read == TemplateLine::End)
            break;
        if (read == TemplateLine::Unreadable)
            return std::nullopt;
    }
    if (lines >= kBitmapLine)
        return std::nullopt;
    return Diagnostic{0, 0, QString(), Code::TemplateShort,
                      countedMessage(Text::TemplateShort, int(lines),
                                     {common::shown(templateFile), qint64(kBitmapLine)})};
}

Message saveFailureMessage(const SaveResult &save)
{
    const QString file = common::shown(save.file);
    switch (save.status) {
    case SaveStatus::TemplateUnreadable:
        return messageWithReason(Text::TemplateUnusable, Text::TemplateUnusableBecause, file, save.reason);
    case SaveStatus::SkinFileUnwritable:
        return messageWithReason(Text::SkinFileUnwritable, Text::SkinFileUnwritableBecause, file, save.reason);
    case SaveStatus::BitmapAUnwritable:
    case SaveStatus::BitmapBUnwritable:
        return messageWithReason(Text::BitmapUnwritable, Text::BitmapUnwritableBecause, file, save.reason);
    case SaveStatus::NameNotWindows1252:
    case SaveStatus::NameNotAllowed:
    case SaveStatus::DestinationRefused:
        return message(Text::Plain, {save.reason});
    case SaveStatus::FolderUnusable:
        return message(Text::FilesUnplaceable, {file, save.reason});
    case SaveStatus::Saved:
        break;
    }
    return {};
}

SaveResult SkinWriter::save(const picture::Canvas &bitmapA, const picture::Canvas &bitmapB) const
{
    const SkinFiles files = skinFiles(mDestination, mSkinName, mImportFile);
    if (const auto problem = skinNameProblem(mSkinName))
        return {problem->status, files.skinFile, problem->reason};
    // The name is Windows-1252, and so are the endings.
    const QByteArray bitmapNames = *toWindows1252(files.nameA + QLatin1Char(',') + files.nameB);
    if (const QString problem = destinationProblem(mDestination, mWindowsNames); !problem.isEmpty())
        return {SaveStatus::DestinationRefused, mDestination, problem};

    StagedFiles staged;
    OutputFiles &output = mOutput ? *mOutput : staged;
    if (auto failed = writeSkinFile(output, files, bitmapNames))
        return *failed;
    bool shortage = false;
    for (const auto &[bitmap, path, status] :
         {std::tuple{&bitmapA, files.pathA(), SaveStatus::BitmapAUnwritable},
          std::tuple{&bitmapB, files.pathB(), SaveStatus::BitmapBUnwritable}}) {
        if (const auto failed = writeBitmap(output, *bitmap, path, shortage)) {
            SaveResult stopped{status, path, *failed};
            stopped.shortage = shortage;
            return stopped;
        }
    }
    if (mOutput)
        return {SaveStatus::Saved, files.skinFile, {}};

    const Placement placement = placeSets(mDestination, {&staged}, mLockWait);
    SaveResult result{SaveStatus::Saved, files.skinFile, {}};
    if (const auto &failure = placement.failures.front()) {
        result = {unwritableStatus(failure->index), failure->file, failure->reason};
        result.shortage = placement.shortage;
    }
    result.recovered = placement.recovered;
    result.folderUnsynced = placement.folderUnsynced;
    // Files that writers which died left in the folder go once the skin is in
    // place, as a batch's do: the placing left nothing there to set right.
    if (result.saved())
        settleFolder(mDestination);
    if (mNotify && result.saved())
        mNotify(kSkinSaved);
    return result;
}

} // namespace converter
