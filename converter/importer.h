#pragma once

#include "converter/bitmaps.h"
#include "converter/diagnostics.h"
#include "converter/fillingsource.h"
#include "converter/notify.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace common {
class SkinSource;
}

namespace converter {

enum class ImportResult {
    Ran,              // the import file ran to its end
    ImportFileUnreadable,
    ImportFileTooLarge, // over FieldReader::kMaxFileBytes
};

// What the window tells when a run could not start: "Cannot read the import file
// NAME!", "The import file NAME is too large!". Empty for a run that ran.
QString importFailureMessage(ImportResult result, const QString &name);
// The same as the command line words it, after "not saved: ".
QString importFailureReason(ImportResult result, const QString &importFile);

// Turns a bitmap number into an index: halves go to the even neighbour; numbers
// outside -32768..32767 give no index.
std::optional<int> bitmapIndex(double number);

// Runs an import file against a skin. Each command that fails is abandoned alone
// and the run goes on; the bitmaps keep what earlier runs left in them, and so
// does what the importer knows of where bitmap 2's picture came from.
class SkinImporter
{
public:
    explicit SkinImporter(Bitmaps &bitmaps);

    void setImportFile(const QString &path) { mImportFile = path; }
    QString importFile() const { return mImportFile; }
    void setNotify(Notify notify) { mNotify = std::move(notify); }
    // Told what each command did; none by default, and then no time goes into it.
    void setObserver(ImportObserver *observer) { mObserver = observer; }
    // How ImportSkin fills the skin's gaps; nothing by default.
    void setGapFilling(GapFilling filling) { mGapFilling = std::move(filling); }

    // Puts a trailing separator on the caller's path, then runs the import file
    // against the skin there.
    ImportResult ImportSkin(QString &Path);

    // Runs an import file already read against a skin.
    void run(const QByteArray &text, const common::SkinSource &skin);

    // The files the last run's R commands looked for in the skin, and those of
    // them it loaded; counted whether or not anyone observes the run.
    struct Loads
    {
        int named = 0;
        int loaded = 0;
    };
    Loads lastLoads() const { return mLoads; }

    // Where bitmap 2's current picture came from, as far as this importer knows.
    struct SourceOrigin
    {
        QString file;      // empty when no run of this importer loaded it
        int line = 0;      // of the R that loaded it; 0 for an earlier run
        int failedLine = 0; // of an R of bitmap 2 that failed since, or 0
    };

private:
    Bitmaps &mBitmaps;
    QString mImportFile;
    Notify mNotify;
    ImportObserver *mObserver = nullptr;
    GapFilling mGapFilling;
    SourceOrigin mSource;
    Loads mLoads;
};

} // namespace converter
