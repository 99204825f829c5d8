#pragma once

#include "converter/import/diagnostics.h"
#include "converter/window/pixelorigins.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace converter {

// What the window has to say beside its message boxes: the problems of the last
// import run or why it converted nothing (a skin archive that cannot be read),
// problems that stand for every run (a fallback skin that cannot be opened), and
// a save that did not complete. It is the window's import observer,
// and passes on what each command did to the pixels to the pixel origins.
class WindowDiagnostics final : public ImportObserver
{
public:
    explicit WindowDiagnostics(PixelOrigins &origins);

    // Warnings about how the window was set up, shown with every run's.
    void setStandingProblems(const QStringList &problems) { mStanding = problems; }
    // How the runs fill a skin's gaps, said last whenever there is anything else
    // to say; empty when they do not.
    void setFillingHint(const QString &hint) { mFillingHint = hint; }

    // A run of that import file on that skin starts: the last run's problems go.
    void beginRun(const QString &importFile, const QString &skin);
    // The run is over; when it ran, what the bitmaps still hold of earlier runs is
    // counted, a warning for each bitmap that holds any.
    void endRun(bool ran);

    // Why the last run is not made again yet, though what it read has changed
    // (a file that is being written); empty while there is none. A run clears it.
    void setWaiting(const QString &text) { mWaiting = text; }
    // What a run made on its own said, which a click's run says in a box.
    void addMessage(const QString &text) { mMessages << text; }
    // The bitmaps were set back to their start: nothing of an earlier run is left.
    void clearLeftovers() { mLeftovers.clear(); }

    // Why the last run converted nothing of its skin; the next run clears it.
    void setRunFailure(const QString &text) { mRunFailure = text; }
    // Why the last save did not complete; empty once a save completed.
    void setSaveFailure(const QString &text) { mSaveFailure = text; }
    // The skin file the last save wrote, the bitmaps beside it; empty after a
    // save that did not complete. The next run clears it.
    void setSaved(const QString &skinFile) { mSaved = skinFile; }
    // While a save waits for the destination's lock, which another run holds:
    // what it waits for; empty otherwise.
    void setSaveWaiting(const QString &text) { mSaveWaiting = text; }
    // What the last save found and set right in the destination (left by an
    // interrupted run), or could not make last: counted with the notes.
    void setSaveNotes(const QStringList &notes) { mSaveNotes = notes; }

    void diagnose(const Diagnostic &diagnostic) override;
    bool wantsDone() const override { return false; }
    void painted(const PaintRecord &record) override { mOrigins.painted(record); }
    void pictureAssigned(const PictureRecord &record) override
    {
        mOrigins.pictureAssigned(record);
    }
    void resized(const ResizeRecord &record) override { mOrigins.resized(record); }

    int errors() const { return mCounts.errors; }
    int warnings() const
    {
        return mCounts.warnings + int(mStanding.size() + mLeftovers.size() + mMessages.size());
    }
    int notes() const { return mCounts.notes + int(mSaveNotes.size()); }
    bool runFailed() const { return !mRunFailure.isEmpty(); }
    bool saveFailed() const { return !mSaveFailure.isEmpty(); }
    bool saved() const { return !mSaved.isEmpty(); }
    // Whether there is anything to say but where the last save went.
    bool hasProblems() const
    {
        return runFailed() || saveFailed() || waiting() || errors() > 0 || warnings() > 0
               || notes() > 0;
    }
    bool waiting() const { return !mWaiting.isEmpty() || !mSaveWaiting.isEmpty(); }
    bool isEmpty() const
    {
        return !hasProblems() && !saved();
    }

    // "Not saved, 3 warnings, 2 notes", "Saved, 1 warning", "1 error, 1 note",
    // "Not converted", "Waiting"; empty when
    // there is nothing to say.
    QString summary() const;
    // Everything there is to say, at most `limit` problems of the run, and how
    // many more there are; empty when there is nothing to say. What the bitmaps
    // hold of earlier runs is left out on request: a pixel's own explanation
    // says it.
    enum class Leftovers { Listed, Left };
    QString listText(int limit, Leftovers leftovers = Leftovers::Listed) const;

    // "117 pixels of bitmap 1 come from an earlier run (60.wsz)"
    static QString leftoverLine(int bitmap, const std::vector<PixelOrigins::Leftover> &runs);

    // "line 12: Z0,0,0,...: rows 14 to 17 lie below titlebar.bmp (344×14)"; one
    // at no line is its text alone.
    static QString lineOf(const Diagnostic &diagnostic);

private:
    PixelOrigins &mOrigins;
    QStringList mStanding;
    QString mFillingHint;
    QString mRunFailure;
    QString mSaveFailure;
    QString mSaved;
    QStringList mSaveNotes;
    QString mWaiting;
    QString mSaveWaiting;
    QStringList mLeftovers;
    QStringList mMessages;
    QString mRun; // "a.imp on Alpha", empty before the first run
    std::vector<Diagnostic> mKept; // the first of the run's problems
    DiagnosticCounts mCounts;
};

} // namespace converter
