#pragma once

#include "converter/import/bitmaps.h"
#include "converter/import/diagnostics.h"
#include "converter/import/fieldreader.h"
#include "converter/import/notify.h"
#include "converter/sources/fillingsource.h"
#include "converter/text/message.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace common {
class SkinSource;
}

namespace converter {

enum class ImportResult {
    Ran,              // the import file ran to its end
    ImportFileUnreadable,
    ImportFileTooLarge, // over FieldReader::kMaxFileBytes
    SkinUnreadable,     // a skin archive that cannot be read: nothing of it is run
};

// How a run went; a run that did not start says why.
struct ImportOutcome
{
    ImportResult result = ImportResult::Ran;
    QString reason; // the system's or the unpacker's words, where they have any
    // Ran, but on what is no skin (see holdsNoSkin()): it converted nothing.
    bool noSkin = false;
    // Ran, but files the skin holds could not be read (unreadableMessage()):
    // what it built is not the skin, and is not saved. Nothing when every file
    // was read.
    Message unreadable = {};
    bool ran() const { return result == ImportResult::Ran; }
    bool converted() const { return ran() && !noSkin && unreadable.isEmpty(); }
};

// What an import file read for a run means for it: Ran for a file read whole,
// which is free to run, else why it cannot run.
ImportOutcome importOutcomeOf(const FieldReader::FileText &file);

// Why the import file of that outcome could not run ("cannot read the import
// file FILE: no such file or folder", "the import file FILE is too large (over
// 16 MiB)"); nothing for an outcome that ran or stopped at the skin.
Message importFailureMessage(const ImportOutcome &outcome, const QString &importFile);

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

    // Runs the import file against the skin at that path (a folder or an
    // archive), its gaps filled as set; nothing runs when either cannot be read.
    ImportOutcome ImportSkin(const QString &path);

    // Runs an import file already read against a skin.
    void run(const QByteArray &text, const common::SkinSource &skin);

    // Forgets where bitmap 2's picture came from, for bitmaps set back to their
    // start.
    void forgetSource() { mSource = {}; }

    // The files the last run's R commands looked for in the skin, and those of
    // them it loaded; counted whether or not anyone observes the run.
    struct Loads
    {
        int named = 0;
        int loaded = 0;
        QStringList files; // each file named, once (case ignored), in the order first named
        QStringList gaps;  // those of them missing or no readable picture, the way files is
        // What is said of each R whose file the skin holds but that could not be
        // read, in the order run: "main.bmp cannot be read: Too many open files".
        std::vector<Message> unreadable;
        // Whether any of them could not be read for a shortage of the system's
        // (common::ReadFailure::shortage): read later, they may be.
        bool shortage = false;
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

// Whether what a run was made on is no skin at all: it holds none of the
// fifteen bitmaps of a Winamp skin and none of the files the run named (nor,
// with substitutes, a stand-in of one), whatever a fallback skin filled. Such a
// run converted nothing, and nothing of it is saved. `own` is the skin's own
// files, without what fills its gaps.
bool holdsNoSkin(const SkinImporter::Loads &loads, const common::SkinSource &own,
                 const GapFilling &filling);

// Why a run that could not read files its skin holds is not saved: the first
// of them, and how many more there were ("main.bmp cannot be read: Too many
// open files (and 2 more errors)"); nothing when there were none.
Message unreadableMessage(const std::vector<Message> &unreadable);

// Why a run on what holds no skin is not saved: "none of the 14 files
// winamp.imp names is in notskin" (the import file by its name alone, the skin
// as given).
Message noSkinMessage(qsizetype named, const QString &importFile, const QString &skin);

} // namespace converter
