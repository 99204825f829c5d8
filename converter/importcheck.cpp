#include "converter/importcheck.h"

#include "common/memorysource.h"
#include "common/paths.h"
#include "common/platform/platform.h"
#include "converter/import/fieldreader.h"
#include "converter/import/importer.h"
#include "converter/save/skinwriter.h"

#include <QFile>

namespace converter {

namespace {

// Keeps what a run reports about the import file itself; what depends on the
// skin's files (missing, unreadable, clipped, no source yet) is left out.
class FileFindings final : public ImportObserver
{
public:
    explicit FileFindings(std::vector<Diagnostic> &out)
        : mOut(out)
    {
    }

    bool wantsDone() const override { return false; }
    bool wantsRecords() const override { return false; }
    void diagnose(const Diagnostic &d) override
    {
        switch (d.code) {
        case Code::Done:
        case Code::Clipped:
        case Code::FileMissing:
        case Code::NotAPicture:
        case Code::NoSource:
        case Code::StaleSource:
        case Code::FallbackUsed:
        case Code::SubstituteUsed:
        case Code::NothingLoaded:
        case Code::AmbiguousFile:
        case Code::SeveralSkins:
        case Code::FileUnreadable:
            return;
        case Code::InvalidBitmapNumber: {
            // No message box is shown by a check; a run would show it.
            Diagnostic said = d;
            said.message = message(Text::BitmapNumbersRefused, {kInvalidBitmapNumber});
            mOut.push_back(said);
            return;
        }
        case Code::NoBitmap:
        case Code::NotANumber:
        case Code::SizeOutOfRange:
        case Code::TooManyPixels:
        case Code::PastEndOfFile:
        case Code::CommentSwallowsLine:
        case Code::NotACommand:
        case Code::Utf8Bom:
        case Code::TemplateMissing:
        case Code::TemplateShort:
        case Code::UnclosedQuote:
        case Code::OutsideSkin: // by the name alone: every skin would refuse it
        case Code::Count:
            break;
        }
        mOut.push_back(d);
    }

private:
    std::vector<Diagnostic> &mOut;
};

} // namespace

ImportCheck checkImportFile(const QString &importFile)
{
    ImportCheck check;
    const FieldReader::FileText file = FieldReader::readFile(importFile);
    const ImportOutcome opened = importOutcomeOf(file);
    check.readable = opened.ran();
    check.reason = opened.reason;
    if (!check.readable)
        return check;

    // The real runner over a skin that holds nothing: what it says of the text is
    // what any skin would hear.
    Bitmaps bitmaps = startingBitmaps();
    SkinImporter importer(bitmaps);
    FileFindings findings(check.diagnostics);
    importer.setObserver(&findings);
    importer.run(file.text, common::MemorySkinSource());

    const QString templateFile = templateFor(importFile);
    QFile skinTemplate;
    QString reason;
    if (platform::openRegularFile(skinTemplate, templateFile, reason) != platform::FileOpen::Opened)
        check.diagnostics.push_back(
            {0, 0, QString(), Code::TemplateMissing,
             message(Text::TemplateUnreadable, {common::shown(templateFile), reason})});
    else if (auto shortTemplate = templateShortWarning(templateFile))
        check.diagnostics.push_back(std::move(*shortTemplate));
    return check;
}

} // namespace converter
