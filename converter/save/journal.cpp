#include "converter/save/journal.h"

#include "converter/save/outputfiles.h"
#include "converter/save/report.h"
#include "converter/save/skinwriter.h"

#include <QCryptographicHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace converter {

namespace {

const QByteArray kHeaderStart = "trelvane journal ";
const QByteArray kVersion = "1";
const QByteArray kSet = "set";
const QByteArray kEnd = "end ";
const QByteArray kRollback = "rollback ";
constexpr qsizetype kChecksumLength = 64;
constexpr qsizetype kSetFiles = 3;
const std::array<QString, kSetFiles> kEndings = {QStringLiteral(".skin"), QStringLiteral("_a.bmp"),
                                                 QStringLiteral("_b.bmp")};

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isChecksum(QByteArrayView text)
{
    return text.size() <= kChecksumLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + withControlsEscaped(name) + QLatin1Char('"');
}

QString quotedList(const QStringList &names)
{
    QStringList quotedNames;
    for (const QString &name : names)
        quotedNames << quoted(name);
    return quotedNames.join(QStringLiteral(", "));
}

// The run a temporary name of our own was made by: the process id it holds.
QStringView runOf(const QString &temporary)
{
    const qsizetype start = temporary.indexOf(QLatin1Char('-')) + 1;
    return QStringView(temporary).mid(start, temporary.indexOf(QLatin1Char('-'), start) - start);
}

// Why a name is no bare name of the journal's own folder, as the names of
// every system read it; empty when it is one.
QString outsideProblem(const QString &name)
{
    const bool outside = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
                         || name.contains(QLatin1Char(':')) || name == QLatin1String(".")
                         || name == QLatin1String("..");
    return outside ? QStringLiteral("names %1, which is no file of its own folder").arg(quoted(name))
                   : QString();
}

// Why the final names of a set are not those of one skin; empty when they are.
// A set cut short is held to the names it has.
QString skinProblem(const JournalSet &set)
{
    QStringList named;
    for (const JournalFile &file : set)
        named << file.final;
    const QString &first = named.front();
    const QString skin = first.left(first.size() - kEndings[0].size());
    bool oneSkin = first.endsWith(kEndings[0]) && !skinNameProblem(skin);
    for (qsizetype i = 1; i < named.size(); ++i)
        oneSkin = oneSkin && named[i] == skin + kEndings[size_t(i)];
    return oneSkin ? QString()
                   : QStringLiteral("names %1 as a skin's files, which are not the three files of "
                                    "one skin")
                         .arg(quotedList(named));
}

// Why the names of the sets are not what a placement writes; empty when they
// are. The last set may be short of files (a journal cut short).
QString namesProblem(const std::vector<JournalSet> &sets)
{
    for (const JournalSet &set : sets)
        for (const JournalFile &file : set)
            for (const QString *name : {&file.temporary, &file.final, &file.aside})
                if (const QString problem = outsideProblem(*name); !problem.isEmpty())
                    return problem;
    QSet<QString> skins, temporaries;
    QString run; // a temporary name of the run that the journal is of
    for (const JournalSet &set : sets) {
        if (set.empty())
            continue;
        if (const QString problem = skinProblem(set); !problem.isEmpty())
            return problem;
        const QString skin = set.front().final.toCaseFolded();
        if (skins.contains(skin))
            return QStringLiteral("names %1 twice").arg(quoted(set.front().final));
        skins.insert(skin);
        for (const JournalFile &file : set) {
            // No aside: the file had no previous one.
            for (const QString *name : {&file.temporary, &file.aside}) {
                if (name == &file.aside && name->isEmpty())
                    continue;
                if (!isTemporaryName(*name))
                    return QStringLiteral("names %1 as a temporary file, which is no name trelvane "
                                          "gives one")
                        .arg(quoted(*name));
                if (run.isEmpty())
                    run = *name;
                if (runOf(*name) != runOf(run))
                    return QStringLiteral("names temporary files of more than one run: %1 and %2")
                        .arg(quoted(run), quoted(*name));
                if (temporaries.contains(name->toCaseFolded()))
                    return QStringLiteral("names %1 twice").arg(quoted(*name));
                temporaries.insert(name->toCaseFolded());
            }
        }
    }
    return {};
}

// A line of a set's file, when it is one: three names between tabs, as UTF-8.
std::optional<JournalFile> fileLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 3)
        return std::nullopt;
    JournalFile file;
    QString *names[] = {&file.temporary, &file.final, &file.aside};
    for (int i = 0; i < 3; ++i) {
        *names[i] = QString::fromUtf8(fields[i]);
        if (names[i]->toUtf8() != fields[i])
            return std::nullopt;
    }
    return file;
}

// Whether the rest of a line that a crash cut short could have been written
// next, after the lines read whole: a start of "set", of the end line, or of a
// file's line where the set has room for one.
bool couldFollow(const QByteArray &rest, const std::vector<JournalSet> &sets)
{
    if (kSet.startsWith(rest) || kEnd.startsWith(rest))
        return true;
    if (rest.startsWith(kEnd))
        return isChecksum(rest.mid(kEnd.size()));
    return !sets.empty() && qsizetype(sets.back().size()) < kSetFiles && rest.count('\t') < 3;
}

// A journal not to be used, and why.
JournalReading notUsed(JournalReading::State state, const QString &problem)
{
    JournalReading reading;
    reading.state = state;
    reading.problem = problem;
    return reading;
}

JournalReading damaged(const QString &problem)
{
    return notUsed(JournalReading::State::Damaged, problem);
}

JournalReading notALine(qsizetype index)
{
    return damaged(QStringLiteral("its line %1 is not one of a journal").arg(index + 1));
}

// What the first line says when it is not this version's header: a journal cut
// short before its first line ended, a newer one, or no journal.
JournalReading headerProblem(const QList<QByteArray> &lines, const QByteArray &rest)
{
    const QByteArray header = kHeaderStart + kVersion;
    if (lines.isEmpty()) {
        if (!header.startsWith(rest))
            return damaged(QStringLiteral("its first line is not that of a journal"));
        return notUsed(JournalReading::State::CutShort, {});
    }
    const QByteArray version = lines.front().mid(kHeaderStart.size());
    if (lines.front().startsWith(kHeaderStart) && isDigits(version) && !version.startsWith('0'))
        return notUsed(JournalReading::State::Newer, QString::fromLatin1(version));
    return damaged(QStringLiteral("its first line is not that of a journal"));
}

// The sets, each whole before the next one or the end line; `end` becomes the
// index of the end line, if any. A problem when a line is out of place.
std::optional<JournalReading> readSets(const QList<QByteArray> &lines, std::vector<JournalSet> &sets,
                                       qsizetype &end)
{
    for (qsizetype i = 1; i < lines.size() && end < 0; ++i) {
        const QByteArray &line = lines[i];
        const bool setWhole = !sets.empty() && qsizetype(sets.back().size()) == kSetFiles;
        if (line == kSet || line.startsWith(kEnd)) {
            if (!sets.empty() && !setWhole)
                return notALine(i);
            if (line == kSet)
                sets.emplace_back();
            else
                end = i;
        } else if (const auto file = fileLine(line); file && !sets.empty() && !setWhole) {
            sets.back().push_back(*file);
        } else {
            return notALine(i);
        }
    }
    return std::nullopt;
}

// The end line's checksum of all before it, then the lines that mark sets
// being put back, each of a set the journal holds; a problem when one is not
// so.
std::optional<JournalReading> readEnd(const QByteArray &text, const QList<QByteArray> &lines, qsizetype end,
                                      JournalReading &reading)
{
    qsizetype body = 0; // the bytes before the end line
    for (qsizetype i = 0; i < end; ++i)
        body += lines[i].size() + 1;
    if (lines[end].mid(kEnd.size()) != checksum(QByteArrayView(text).first(body)))
        return damaged(QStringLiteral("its checksum does not match what it holds"));
    for (qsizetype i = end + 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype space = line.lastIndexOf(' ');
        const QByteArray mark = line.left(space);
        bool number = false;
        const qsizetype set = mark.mid(kRollback.size()).toLongLong(&number);
        if (!mark.startsWith(kRollback) || !isDigits(mark.mid(kRollback.size())) || !number
            || line.mid(space + 1) != checksum(mark) || set >= qsizetype(reading.sets.size()))
            return notALine(i);
        reading.puttingBack.insert(set);
    }
    return std::nullopt;
}

} // namespace

QByteArray journalText(const std::vector<JournalSet> &sets)
{
    QByteArray text = kHeaderStart + kVersion + '\n';
    for (const JournalSet &set : sets) {
        text += kSet + '\n';
        for (const JournalFile &file : set)
            text += file.temporary.toUtf8() + '\t' + file.final.toUtf8() + '\t' + file.aside.toUtf8()
                    + '\n';
    }
    return text + kEnd + checksum(text) + '\n';
}

QByteArray rollbackLine(qsizetype set)
{
    const QByteArray mark = kRollback + QByteArray::number(set);
    return mark + ' ' + checksum(mark) + '\n';
}

JournalReading readJournal(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // What follows the last line end: nothing, or a line a crash cut short.
    const QByteArray rest = lines.takeLast();
    if (lines.isEmpty() || lines.front() != kHeaderStart + kVersion)
        return headerProblem(lines, rest);
    JournalReading reading;
    qsizetype end = -1; // the index of the end line
    if (std::optional<JournalReading> problem = readSets(lines, reading.sets, end))
        return *problem;
    if (end < 0) {
        if (!couldFollow(rest, reading.sets))
            return notALine(lines.size());
        reading.state = JournalReading::State::CutShort;
    } else {
        if (std::optional<JournalReading> problem = readEnd(text, lines, end, reading))
            return *problem;
        if (!rest.isEmpty())
            return damaged(QStringLiteral("its last line is cut short"));
    }
    if (const QString problem = namesProblem(reading.sets); !problem.isEmpty())
        return notUsed(JournalReading::State::Refused, problem);
    return reading;
}

} // namespace converter
