#pragma once

#include "converter/import/diagnostics.h"
#include "converter/import/fieldreader.h"
#include "converter/import/importer.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace common {
struct FileOrigin;
struct NameChoice;
}

namespace picture {
class Canvas;
class Picture;
struct PaintPlan;
}

namespace converter {

// A number field of a command as read: its text, if the file held one, and its
// value, if the text is a number.
struct NumberField
{
    std::optional<QByteArrayView> text;
    std::optional<double> value;
};

// Tells an import observer what the commands of one run did: where each command
// stands and how it is written, a coded diagnostic with its values for what
// is worth a word, and the records of where the pixels came from. The runner
// makes one only for a run that someone observes, and calls it as each command
// goes; the words are made later, by whoever shows them.
class RunTeller
{
public:
    RunTeller(ImportObserver &observer, const FieldReader &reader, bool utf8);

    // The command under way: its command field, then each further field read.
    void begin(QByteArrayView commandField);
    void addField(QByteArrayView field);
    // The line of the command under way.
    int line() const { return mLine; }
    // A field's bytes as text, in the file's encoding.
    QString decode(QByteArrayView bytes) const;

    // About the run as a whole.
    void severalSkins(const QStringList &folders);
    void utf8Bom();
    // The field's quote is never closed; told at the line it opened on.
    void unclosedQuote(QByteArrayView field);

    // What a command could not do, or did, in a way worth a word.
    void say(Code code, const Message &message);
    void notACommand(QByteArrayView command);
    void bitmapNumberAbove2(double number);
    void noBitmap(double number);
    void ambiguous(const QString &asked, const common::NameChoice &choice);
    // A number field that is not there or is no number; nothing said of one
    // that is a number.
    void numberProblem(const NumberField &number, Text field);
    void sizeProblem(const picture::Canvas &target, int bitmap, QSize asked,
                     const NumberField &number, Text field);

    // What the commands did, for the records and the trace.
    void loaded(const picture::Canvas &target, int bitmap, const QString &file,
                const common::FileOrigin &origin);
    void resized(int bitmap, QSize before, QSize after);
    void resizeDone(int bitmap, QSize size);
    // What a Z did: nothing painted and why (a null plan), or what was clipped,
    // painted and copied from.
    void painted(const picture::Canvas &target, int bitmap, const picture::Picture &source,
                 const picture::PaintPlan *plan, const SkinImporter::SourceOrigin &origin);
    // A comment; `swallowed`, the next line it threw away, which began at `at`.
    void comment(std::optional<QByteArrayView> swallowed, qsizetype at);

private:
    struct Field
    {
        QByteArrayView text;
        bool quoted = false;
        bool unclosed = false; // its quote never closed
    };

    int lineAt(qsizetype offset);
    // Reports the command as done unless something else was said of it; the
    // message is made only for an observer that wants done records.
    template <typename MakeMessage>
    void finish(MakeMessage make)
    {
        if (!mSaid && mTracing)
            say(Code::Done, make());
    }
    QString commandText() const;
    CommandPlace place() const { return {mLine, commandText()}; }
    void staleSource(const SkinImporter::SourceOrigin &origin);
    void clipping(const picture::Canvas &target, int bitmap, const picture::Picture &source,
                  const picture::PaintPlan &plan, const Message &sourceName);

    ImportObserver &mObserver;
    const FieldReader &mReader;
    const bool mUtf8;
    const bool mTracing;   // done records wanted
    const bool mRecording; // paint, picture and resize records wanted

    // Where the lines counted so far end.
    qsizetype mCounted = 0;
    int mCountedLine = 1;
    qsizetype mLineStart = 0;
    // The command under way.
    int mLine = 0;
    int mColumn = 0;
    std::array<Field, 7> mFields;
    std::size_t mFieldCount = 0;
    mutable QString mCommandText; // made when first asked for
    mutable bool mCommandTextMade = false;
    bool mSaid = false;
};

} // namespace converter
