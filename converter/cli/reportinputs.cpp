#include "converter/cli/reportinputs.h"

#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/save/skinwriter.h"

#include <QFileInfo>

#include <utility>
#include <vector>

namespace cli {
namespace {

// The identity of what the path names now; nothing when there is nothing.
std::optional<platform::FileIdentity> identityOf(const QString &path)
{
    platform::FileIdentity identity;
    QString reason;
    if (!platform::fileIdentity(path, identity, reason))
        return std::nullopt;
    return identity;
}

// The report and the folder it lies in, as the system knows them.
struct ReportIdentity
{
    platform::FileIdentity file;
    std::optional<platform::FileIdentity> folder;
};

// Whether the report is that input, or a file in it when the input is a folder.
// Gives how the message names the report's place: "the skin X", "a file of the
// skin X"; nothing when the report is neither.
std::optional<QString> placeIn(const ReportIdentity &report, const QString &input,
                               const QString &what)
{
    const auto identity = identityOf(input);
    if (!identity)
        return std::nullopt;
    if (platform::sameFile(*identity, report.file))
        return QStringLiteral("the ") + what;
    if (report.folder && platform::sameFile(*identity, *report.folder) && QFileInfo(input).isDir())
        return QStringLiteral("a file of the ") + what;
    return std::nullopt;
}

} // namespace

std::optional<QString> reportOverwritesInput(const Options &options)
{
    if (!options.reportFile || *options.reportFile == QLatin1String("-"))
        return std::nullopt;
    const QString &reportFile = *options.reportFile;
    // A report that does not exist yet is no input.
    const auto file = identityOf(reportFile);
    if (!file)
        return std::nullopt;
    const ReportIdentity report{*file, identityOf(QFileInfo(reportFile).absolutePath())};

    std::vector<std::pair<QString, QString>> inputs = {
        {options.importFile, QStringLiteral("import file")},
        {converter::templateFor(options.importFile), QStringLiteral("import file's template")},
    };
    if (options.skinList && *options.skinList != QLatin1String("-"))
        inputs.emplace_back(*options.skinList, QStringLiteral("skin list"));
    if (options.fallbackGiven && !options.batch.filling.fallback.isEmpty())
        inputs.emplace_back(options.batch.filling.fallback, QStringLiteral("fallback skin"));
    // A name that is no valid UTF-8 is shown only: no path to compare.
    for (const SkinArgument &skin : options.skins)
        if (!skin.nameNotUtf8)
            inputs.emplace_back(skin.path, QStringLiteral("skin ") + common::shown(skin.path));
    for (const auto &[input, what] : inputs) {
        if (const auto place = placeIn(report, input, what))
            return QStringLiteral("--report %1 is %2, an input of the run")
                .arg(common::shown(reportFile), *place);
    }
    return std::nullopt;
}

} // namespace cli
