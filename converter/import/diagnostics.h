#pragma once

#include "converter/text/message.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace converter {

// What one command of an import file did, or what the run noticed about the file
// or the skin. The codes are stable words for scripts; the messages are put in
// words for people where they are shown (wording.h).
enum class Code {
    Done,                // the command did all it says
    Clipped,             // a Z rectangle reached past the source picture or the target
    FileMissing,         // R: the skin holds no file of that name
    NotAPicture,         // R: the file is there but is no readable picture
    NoBitmap,            // the number names no bitmap
    InvalidBitmapNumber, // R above 2: the message box was shown
    NotANumber,          // a field that should hold a number does not
    SizeOutOfRange,      // a side outside 1..16384
    TooManyPixels,       // a size whose pixels pass the budget of one bitmap
    PastEndOfFile,       // the command's fields ran past the end of the file
    NoSource,            // Z before any picture was loaded into bitmap 2
    StaleSource,         // Z after a failed R of bitmap 2 copies the earlier picture
    CommentSwallowsLine, // a comment without a comma threw the next line away
    NotACommand,         // a field that is no command was skipped
    FallbackUsed,        // a file the skin lacks was taken from the fallback skin
    SubstituteUsed,      // a file the skin lacks was taken from a stand-in of its own
    Utf8Bom,             // a UTF-8 byte-order mark was skipped; names read as UTF-8
    NothingLoaded,       // not one of the files the R commands name could be loaded
    TemplateMissing,     // no readable template beside the import file
    TemplateShort,       // a template of fewer than four lines: no bitmap line in the skin file
    UnclosedQuote,       // a double quote never closed: its field ran to the end of the file
    AmbiguousFile,       // R: the name stands for several files of the skin; one was used
    SeveralSkins,        // the archive holds more than one skin; one was used
    FileUnreadable,      // R: the skin holds the file, but it cannot be read
    OutsideSkin,         // R: the name leads out of the skin's folder; nothing is read
    // Not a code: how many there are, for whoever goes through them all. New
    // codes go above it.
    Count,
};

// Errors are things that keep what the run built from being saved (a file of the
// skin that cannot be read would leave wrong pixels over good ones); warnings are
// things that did not work; notes are things that worked in a way the user may
// not expect; done is the plain outcome, listed only by a trace.
enum class Severity { Done, Note, Warning, Error };

Severity severityOf(Code code);
// "done", "clipped", "file-missing", ...
QString codeName(Code code);
// "done", "note", "warning", "error"
QString severityName(Severity severity);

struct Diagnostic
{
    int line = 0;      // counting from 1, of the command field
    int column = 0;    // counting from 1, in bytes of the line
    QString command;   // its fields joined with commas, as written
    Code code = Code::Done;
    Message message; // what is said of it, as a kind of text and its values
    Severity severity() const { return severityOf(code); }
};

// Whether any of them is a warning.
bool hasWarning(const std::vector<Diagnostic> &diagnostics);

// How many errors, warnings and notes a run had: what the window's indicator and
// the command line's line after each skin say of it.
struct DiagnosticCounts
{
    int errors = 0;
    int warnings = 0;
    int notes = 0;
    void add(const Diagnostic &diagnostic);
    bool any() const { return errors > 0 || warnings > 0 || notes > 0; }
    // "1 error, 3 warnings, 2 notes", "1 note"; nothing for none of any.
    Message message() const;
};

// Where the command that changed a bitmap stands.
struct CommandPlace
{
    int line = 0;
    QString command;
};

// A Z that painted: the part of the target actually painted, after clipping, and
// the source pixel its top left came from.
struct PaintRecord
{
    int bitmap = 0;
    QRect painted;
    QPoint sourcePoint;
    QString sourceFile; // the file bitmap 2's picture was loaded from; empty when not known
    CommandPlace place;
};

// An R that assigned a picture: the bitmap now shows it whole, at its size.
struct PictureRecord
{
    int bitmap = 0;
    QSize size;
    QString file;
    CommandPlace place;
};

// A W step that changed a bitmap's size: area it gained shows the background.
struct ResizeRecord
{
    int bitmap = 0;
    QSize size;
    CommandPlace place;
};

// Told what a run does, command by command. A run without an observer builds
// none of this. Only diagnose() must be given; the rest is for those that track
// where each pixel came from.
class ImportObserver
{
public:
    virtual ~ImportObserver() = default;
    virtual void diagnose(const Diagnostic &diagnostic) = 0;
    // Whether it wants the plain "done" records too (a trace does); the run
    // spends nothing on them for those that do not.
    virtual bool wantsDone() const { return true; }
    // Whether it wants the records below; a run spends nothing on them for
    // those that only count or keep diagnostics.
    virtual bool wantsRecords() const { return true; }
    virtual void painted(const PaintRecord &) {}
    virtual void pictureAssigned(const PictureRecord &) {}
    virtual void resized(const ResizeRecord &) {}
};

// Keeps every diagnostic of a run, in order.
class DiagnosticList final : public ImportObserver
{
public:
    explicit DiagnosticList(bool withDone = true)
        : mWithDone(withDone)
    {
    }
    bool wantsDone() const override { return mWithDone; }
    bool wantsRecords() const override { return false; }
    void diagnose(const Diagnostic &diagnostic) override { mItems.push_back(diagnostic); }
    const std::vector<Diagnostic> &items() const { return mItems; }
    bool hasWarning() const { return converter::hasWarning(mItems); }
    void clear() { mItems.clear(); }

private:
    bool mWithDone;
    std::vector<Diagnostic> mItems;
};

} // namespace converter
