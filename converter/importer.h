#pragma once

#include "converter/bitmaps.h"
#include "converter/notify.h"

#include <QString>

#include <optional>

namespace converter {

enum class ImportResult {
    Ran,              // the import file ran to its end
    ImportFileUnreadable,
    ImportFileTooLarge, // over FieldReader::kMaxFileBytes
};

// Turns a bitmap number into an index: halves go to the even neighbour; numbers
// outside -32768..32767 give no index.
std::optional<int> bitmapIndex(double number);

// Runs an import file against a skin. Each command that fails is abandoned alone
// and the run goes on; the bitmaps keep what earlier runs left in them.
class SkinImporter
{
public:
    explicit SkinImporter(Bitmaps &bitmaps);

    void setImportFile(const QString &path) { mImportFile = path; }
    QString importFile() const { return mImportFile; }
    void setNotify(Notify notify) { mNotify = std::move(notify); }

    // Puts a trailing separator on the caller's path, then runs the import file
    // against the skin there.
    ImportResult ImportSkin(QString &Path);

private:
    void tell(const QString &text) const;
    picture::Canvas *bitmap(double number) const;

    Bitmaps &mBitmaps;
    QString mImportFile;
    Notify mNotify;
};

} // namespace converter
