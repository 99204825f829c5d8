// trelvane-cli: converts skins from the command line exactly as the converter
// window does, for scripted and batch work.

#include "common/archivesource.h"
#include "converter/conversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kUsageError = 2;

// Standard error, with a progress line that other text clears first.
class Terminal
{
public:
    explicit Terminal(bool progress)
        : mProgress(progress)
    {
    }

    void say(const QString &text)
    {
        clearProgress();
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }

    void progress(qsizetype at, qsizetype count, const QString &skin)
    {
        if (!mProgress)
            return;
        std::fprintf(stderr, "\r\033[K[%lld/%lld] %s", static_cast<long long>(at),
                     static_cast<long long>(count), skin.toLocal8Bit().constData());
        std::fflush(stderr);
        mShown = true;
    }

    void clearProgress()
    {
        if (mShown)
            std::fputs("\r\033[K", stderr);
        mShown = false;
    }

private:
    bool mProgress;
    bool mShown = false;
};

QString whyNotSaved(const converter::ConversionResult &result, const QString &importFile)
{
    using converter::SaveStatus;
    if (result.import != converter::ImportResult::Ran)
        return converter::importFailureReason(result.import, importFile);
    switch (result.save.status) {
    case SaveStatus::TemplateUnreadable:
        return QStringLiteral("template missing or unreadable: %1").arg(result.save.file);
    case SaveStatus::SkinFileUnwritable:
        return QStringLiteral("cannot write the skin file %1 (is the destination writable?)")
            .arg(result.save.file);
    case SaveStatus::BitmapAUnwritable:
    case SaveStatus::BitmapBUnwritable:
        return QStringLiteral("cannot write the bitmap %1").arg(result.save.file);
    case SaveStatus::Saved:
        break;
    }
    return {};
}

int usageError(const QCommandLineParser &parser, const QString &message)
{
    std::fprintf(stderr, "trelvane-cli: %s\n\n%s", message.toLocal8Bit().constData(),
                 parser.helpText().toLocal8Bit().constData());
    return kUsageError;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Standard error carries the converter's own messages; Qt's remarks on broken
    // pictures would only bury them (QT_LOGGING_RULES can bring them back).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QCoreApplication::setApplicationName(QStringLiteral("trelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Converts Winamp skins into Quoril Pro skins by running an import file "
                       "against each skin folder."));
    const QCommandLineOption importOption(QStringLiteral("import"),
                                          QStringLiteral("The import file to run."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption destOption(QStringLiteral("dest"),
                                        QStringLiteral("Folder to save the skins in (default: "
                                                       "the current folder)."),
                                        QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption nameOption(QStringLiteral("name"),
                                        QStringLiteral("Name of the saved skin (default: the "
                                                       "skin folder's name); one folder only."),
                                        QStringLiteral("NAME"));
    parser.addOption(importOption);
    parser.addOption(destOption);
    parser.addOption(nameOption);
    parser.addPositionalArgument(QStringLiteral("SKIN_FOLDER"),
                                 QStringLiteral("Winamp skin folders (or .wsz/.zip skin "
                                                "archives) to convert."),
                                 QStringLiteral("SKIN_FOLDER..."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();

    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();

    const QStringList skins = parser.positionalArguments();
    if (!parser.isSet(importOption))
        return usageError(parser, QStringLiteral("--import FILE is required"));
    if (skins.isEmpty())
        return usageError(parser, QStringLiteral("no skin folder given"));
    if (parser.isSet(nameOption) && skins.size() > 1)
        return usageError(parser, QStringLiteral("--name works with one skin folder only"));

    const QString importFile = parser.value(importOption);
    Terminal terminal(skins.size() > 1 && isatty(STDERR_FILENO));
    converter::SkinConversion conversion;
    conversion.setImportFile(importFile);
    conversion.setDestination(parser.value(destOption));
    conversion.setNotify([&terminal](const QString &text) { terminal.say(text); });

    int failures = 0;
    for (qsizetype i = 0; i < skins.size(); ++i) {
        const QString &skin = skins[i];
        terminal.progress(i + 1, skins.size(), skin);
        if (!QFileInfo(skin).isDir() && !common::isSkinArchive(skin)) {
            terminal.say(QStringLiteral("trelvane-cli: %1: not a skin folder or archive").arg(skin));
            ++failures;
            continue;
        }
        const QString name = parser.isSet(nameOption) ? parser.value(nameOption)
                                                      : converter::defaultSkinName(skin);
        const auto result = conversion.convert(skin, name);
        if (!result.saved()) {
            terminal.say(QStringLiteral("trelvane-cli: %1: not saved: %2")
                             .arg(skin, whyNotSaved(result, importFile)));
            ++failures;
        }
    }
    terminal.clearProgress();
    return failures == 0 ? 0 : 1;
}
