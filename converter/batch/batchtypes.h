#pragma once

#include "converter/import/diagnostics.h"
#include "converter/save/skinwriter.h"
#include "converter/text/message.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace converter {

// What a batch is given and what becomes of each skin: the types its plan,
// its group placement and the batch itself share.

struct ConvertedSkin;
using ConvertedSkins = std::vector<std::unique_ptr<ConvertedSkin>>;

struct BatchSkin
{
    QString path;      // a skin folder or archive, as the user named it
    QString givenName; // the name it is saved under, when `named`
    // The name was given as bytes that are no valid UTF-8, which Qt cannot hold
    // as a path: `path` only shows it (common::shownIfNotUtf8()), and the skin
    // is not tried.
    bool nameNotUtf8 = false;
    // Without a name given, the skin is saved under its folder's name
    // (defaultSkinName()), made each time it is asked for: a long batch holds
    // no second string for each skin.
    bool named = true;
    // The name it is saved under.
    QString name() const { return named ? givenName : defaultSkinName(path); }
};

// What became of one skin of a batch.
struct SkinOutcome
{
    enum class Kind {
        Converted, // run and saved, or stopped as import and save say
        NotASkin,  // neither a folder nor a skin archive: not tried
        Missing,   // the path names nothing: not tried
        NameNotUtf8, // its name is no valid UTF-8 (BatchSkin::nameNotUtf8): not tried
        NameTaken, // an earlier skin of the batch saves under the same name
        ArchiveUnreadable, // a skin archive that cannot be read: not run
        HadWarnings, // strict: run, but its warnings keep it from being saved
        NothingInSkin, // run, but on no skin (holdsNoSkin()): not saved
        FileUnreadable, // run, but files the skin holds could not be read: not saved
    };
    Kind kind = Kind::Converted;
    SaveResult save;
    qsizetype takenBy = -1; // NameTaken: the index of the earlier skin
    QString archiveError;   // ArchiveUnreadable: why, in the unpacker's words
    QString lookFailure;    // NotASkin: why the system could not tell what it is, if so
    Message unreadable;     // FileUnreadable: why, as unreadableMessage() has it
    QStringList messages;   // everything the converter told, in order
    // The run's diagnostics, when the batch keeps them; a run that loaded not one
    // of the files it looked for ends with a NothingLoaded warning.
    std::vector<Diagnostic> diagnostics;
    bool nothingLoaded = false; // told whether or not diagnostics are kept
    DiagnosticCounts counts;    // of the run's warnings and notes, kept or not
    qsizetype filesNamed = 0;   // the files the import file names, each once
    // A file the run lacked (missing, or no readable picture) that gap filling
    // it was not asked for would fill: from the skin's own stand-in, or, when
    // there is none, from a fallback skin (`standIn` empty).
    struct Fillable
    {
        QString file;
        QString standIn;
    };
    std::vector<Fillable> fillable;
    QStringList files;          // the files placed (or that would be, in a dry run)
    // What it was converted from or saved into could not all be opened for a
    // shortage of the system's (platform.h): a file of the skin, its archive,
    // a folder of it listed, a file its save makes, or the destination when its
    // files were placed. What it came to may then not be what the skin makes:
    // converted again with more to spare, it may come out otherwise.
    bool shortage = false;
    bool saved() const
    {
        return kind == Kind::Converted && save.saved();
    }
    // Whether the import file ran on the skin, so that its diagnostics tell of it.
    bool ran() const
    {
        return kind == Kind::Converted || kind == Kind::HadWarnings || kind == Kind::FileUnreadable;
    }
};

// Two names clash when they differ only in case: the skins are made for Windows,
// whose file names ignore case.
QString clashKey(const QString &skinName);

} // namespace converter
