#include "viewer/keptedits.h"
#include "support/archives.h"
#include "support/fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// What is left of the unpack folder: everything in it, as paths below it.
QStringList everythingBelow(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    const auto walk = [&](const auto &self, const QString &path) -> void {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
        for (const QFileInfo &entry : entries) {
            found << dir.relativeFilePath(entry.filePath());
            if (entry.isDir() && !entry.isSymLink())
                self(self, entry.filePath());
        }
    };
    walk(walk, folder);
    return found;
}

// The name of the record beside a copy, in its folder.
QString recordName()
{
    return QFileInfo(viewer::recordOf("a1/main.bmp")).fileName();
}

TEST(RemoveCopies, LeavesOnlyTheKeptCopiesAndTheFoldersOnTheirWay)
{
    const QString record = recordName();
    const struct
    {
        const char *name;
        QStringList kept; // below the unpack folder; "/elsewhere" is outside it
        QStringList left; // what stays below it
        bool folderStays;
    } cases[] = {
        {"nothing kept: the folder goes", {}, {}, false},
        {"one copy kept, with its record", {"a1/main.bmp"}, {"a1", "a1/" + record, "a1/main.bmp"}, true},
        {"two copies, one deeper", {"a1/main.bmp", "c3/deep/text.bmp"},
         {"a1", "a1/" + record, "a1/main.bmp", "c3", "c3/deep", "c3/deep/text.bmp"}, true},
        {"a kept file outside the folder keeps nothing", {"/elsewhere/main.bmp"}, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir outside;
        const QString folder = outside.path() + "/unpacked";
        for (const QString &file : {QString("a1/main.bmp"), QString("a1/main.bmp~"), "a1/" + record,
                                    QString("b2/titlebar.bmp"), "b2/" + record, QString("c3/deep/text.bmp"),
                                    QString("c3/other.bmp"), QString(".hidden")})
            writeFile(folder + "/" + file, "bytes");
        // A link to a folder outside is removed, not followed.
        writeFile(outside.path() + "/target/precious.bmp", "precious");
        ASSERT_TRUE(QFile::link(outside.path() + "/target", folder + "/b2/link"));
        QStringList kept;
        for (const QString &file : c.kept)
            kept << (file.startsWith('/') ? outside.path() + file : folder + "/" + file);

        EXPECT_EQ(viewer::removeCopies(folder, kept), QStringList());
        EXPECT_EQ(QFileInfo::exists(folder), c.folderStays);
        EXPECT_EQ(everythingBelow(folder), c.left);
        EXPECT_EQ(readFile(outside.path() + "/target/precious.bmp"), "precious");
    }
}

// A copy holds an edit when its bytes are not those its record names, or when
// no sound record of it is there; a write-back's record names the bytes it
// wrote.
TEST(CopyRecord, TellsACopyThatHoldsAnEditFromOneThatHoldsNone)
{
    const QByteArray handed = patternBmpBytes(4, 3, 1);
    const QByteArray edited = patternBmpBytes(5, 3, 2);
    const struct
    {
        const char *name;
        QByteArray copy;                  // what the copy holds
        std::optional<QByteArray> record; // the bytes recorded; none for no record
        QByteArray recordBytes;           // written over the record instead, when not empty
        bool edit;
    } cases[] = {
        {"as handed out", handed, handed, {}, false},
        {"changed", edited, handed, {}, true},
        {"written back: the record names what was written", edited, edited, {}, false},
        {"no record", handed, std::nullopt, {}, true},
        {"a record that is no record", handed, handed, "not a record", true},
        {"a record cut short", handed, handed, R"({"archive":"/s/Chrome.wsz","entry":"main.bmp"})", true},
        // Sound, but of another copy.
        {"a record of another copy", handed, handed,
         R"({"archive":"/s/Chrome.wsz","entry":"main.bmp","copy":"text.bmp","sha256":")"
             + viewer::digestOf(handed) + R"("})",
         true},
        {"a record of an unsound digest", handed, handed,
         R"({"archive":"/s/Chrome.wsz","entry":"main.bmp","copy":"main.bmp","sha256":")"
             + viewer::digestOf(handed).toUpper() + R"("})",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString copy = folder.path() + "/main.bmp";
        writeFile(copy, c.copy);
        if (c.record) {
            QString reason;
            ASSERT_TRUE(viewer::writeRecord(copy, "/s/Chrome.wsz", "Chrome/main.bmp", *c.record, reason))
                << reason.toStdString();
        }
        if (!c.recordBytes.isEmpty())
            writeFile(viewer::recordOf(copy), c.recordBytes);
        EXPECT_EQ(viewer::holdsEdit(copy), c.edit);
        const std::optional<viewer::CopyRecord> read = viewer::readRecord(folder.path());
        if (c.recordBytes.isEmpty()) {
            ASSERT_EQ(read.has_value(), c.record.has_value());
        }
        if (read && c.recordBytes.isEmpty()) {
            EXPECT_EQ(read->archive, "/s/Chrome.wsz");
            EXPECT_EQ(read->entry, "Chrome/main.bmp");
            EXPECT_EQ(read->copy, "main.bmp");
            EXPECT_EQ(read->digest, viewer::digestOf(*c.record));
        }
        // The record is the only file of ours beside the copy.
        EXPECT_EQ(folderFiles(folder.path()),
                  c.record ? QStringList({recordName(), "main.bmp"}) : QStringList("main.bmp"));
    }
    EXPECT_EQ(viewer::digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Where the viewer keeps the copies it hands out, named by the environment:
// the test's own folder, while this lives.
class KeptEditsIn
{
public:
    explicit KeptEditsIn(const QString &folder)
        : mName(kVariable)
        , mOld(qgetenv(kVariable))
        , mWasSet(qEnvironmentVariableIsSet(kVariable))
    {
        qputenv(kVariable, QFile::encodeName(QDir::toNativeSeparators(folder)));
    }
    ~KeptEditsIn()
    {
        if (mWasSet)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }
    KeptEditsIn(const KeptEditsIn &) = delete;
    KeptEditsIn &operator=(const KeptEditsIn &) = delete;

private:
#ifdef Q_OS_WIN
    static constexpr const char *kVariable = "LOCALAPPDATA";
#else
    static constexpr const char *kVariable = "XDG_STATE_HOME";
#endif
    const char *mName;
    QByteArray mOld;
    bool mWasSet;
};

// Sets the time each file in the folders of copies below the folder of kept
// edits was last written.
void setWrittenAgo(const QString &folder, qint64 seconds)
{
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-seconds);
    for (const QString &path : everythingBelow(folder)) {
        QFile file(folder + "/" + path);
        if (QFileInfo(file).isDir() || path.count('/') < 2)
            continue;
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
        ASSERT_TRUE(file.setFileTime(then, QFileDevice::FileModificationTime)) << path.toStdString();
    }
}

constexpr qint64 kHour = 60 * 60;
constexpr qint64 kDayAndAnHour = viewer::kUnchangedCopySeconds + kHour;
constexpr qint64 kDayLessAnHour = viewer::kUnchangedCopySeconds - kHour;

// A window's folder, made as a window makes it, holding copies as a double
// click leaves them: each in a folder of its own with its record.
class WindowFolder
{
public:
    // Made as a window makes it; in use while `held` lives, else as a window
    // that is gone leaves it.
    WindowFolder()
    {
        viewer::UnpackFolder folder;
        mPath = folder.path();
    }
    explicit WindowFolder(viewer::UnpackFolder &held)
        : mPath(held.path())
    {
    }
    // A folder of a window of an earlier version, with no file of ours in it.
    explicit WindowFolder(const QString &path)
        : mPath(path)
    {
        QDir().mkpath(path);
    }

    const QString &path() const { return mPath; }

    // A copy as handed out, in a folder of its own, recorded as holding
    // `handed`; its bytes are then `bytes`.
    QString addCopy(const QString &folder, const QString &name, const QByteArray &handed,
                    const QByteArray &bytes) const
    {
        const QString copy = mPath + "/" + folder + "/" + name;
        writeFile(copy, bytes);
        QString reason;
        EXPECT_TRUE(viewer::writeRecord(copy, "/skins/Chrome.wsz", name, handed, reason)) << reason.toStdString();
        return copy;
    }

private:
    QString mPath;
};

// At a start, copies that hold nothing of the user's are not told: they go,
// with their folders, once they have not changed for more than a day, and stay
// until then, for an editor left open. Those that hold edits are told and
// stay, as does everything not provably ours and unchanged; a window's folder
// left empty goes; a window still in use is left alone.
TEST(TidyKeptEdits, ToldAreOnlyTheEditsAndGoneOnlyCopiesUnchangedForADay)
{
    const QByteArray handed = patternBmpBytes(4, 3, 1);
    const QByteArray edited = patternBmpBytes(5, 3, 2);
    const QString record = recordName();
    using Make = std::function<void(const WindowFolder &)>;
    const struct
    {
        const char *name;
        Make make;        // what the window's folder holds
        qint64 age;       // seconds since all of it was last written
        QStringList told; // below the window's folder
        QStringList left; // below the window's folder; empty: the folder is gone
    } cases[] = {
        {"unchanged for more than a day: gone, with its folders",
         [&](const WindowFolder &w) { w.addCopy("c1", "main.bmp", handed, handed); }, kDayAndAnHour, {}, {}},
        {"unchanged for less than a day: stays, untold",
         [&](const WindowFolder &w) { w.addCopy("c1", "main.bmp", handed, handed); }, kDayLessAnHour, {},
         {"c1", "c1/" + record, "c1/main.bmp"}},
        {"changed: told, and stays",
         [&](const WindowFolder &w) { w.addCopy("c1", "main.bmp", handed, edited); }, kDayAndAnHour,
         {"c1/main.bmp"}, {"c1", "c1/" + record, "c1/main.bmp"}},
        {"one of two changed: that one told, the other gone",
         [&](const WindowFolder &w) {
             w.addCopy("c1", "main.bmp", handed, handed);
             w.addCopy("c2", "text.bmp", handed, edited);
         },
         kDayAndAnHour, {"c2/text.bmp"}, {"c2", "c2/" + record, "c2/text.bmp"}},
        {"no record: told, and stays",
         [&](const WindowFolder &w) { writeFile(w.path() + "/c1/MAIN.BMP", handed); }, kDayAndAnHour,
         {"c1/MAIN.BMP"}, {"c1", "c1/MAIN.BMP"}},
        {"a damaged record: told, and stays",
         [&](const WindowFolder &w) {
             writeFile(viewer::recordOf(w.addCopy("c1", "main.bmp", handed, handed)), "{\"copy\":");
         },
         kDayAndAnHour, {"c1/main.bmp"}, {"c1", "c1/" + record, "c1/main.bmp"}},
        {"another bitmap beside an unchanged copy (saved as): told, all stays",
         [&](const WindowFolder &w) {
             writeFile(w.addCopy("c1", "main.bmp", handed, handed) + "-new.bmp", edited);
         },
         kDayAndAnHour, {"c1/main.bmp-new.bmp"}, {"c1", "c1/" + record, "c1/main.bmp", "c1/main.bmp-new.bmp"}},
        {"a file not ours beside an unchanged copy: untold, all stays",
         [&](const WindowFolder &w) { writeFile(w.addCopy("c1", "main.bmp", handed, handed) + "~", handed); },
         kDayAndAnHour, {}, {"c1", "c1/" + record, "c1/main.bmp", "c1/main.bmp~"}},
        {"a file not ours in the window's folder: untold, stays",
         [&](const WindowFolder &w) { writeFile(w.path() + "/notes.bmp", edited); }, kDayAndAnHour, {},
         {"notes.bmp"}},
        {"the copy removed by the user: its record goes",
         [&](const WindowFolder &w) { QFile::remove(w.addCopy("c1", "main.bmp", handed, handed)); },
         kDayAndAnHour, {}, {}},
        {"nothing but an empty folder: gone", [&](const WindowFolder &w) { QDir().mkpath(w.path() + "/c1"); },
         kDayLessAnHour, {}, {}},
        {"nothing at all: gone", [](const WindowFolder &) {}, kDayLessAnHour, {}, {}},
    };
    for (const bool lockFile : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lockFile ? "" : ", made by an earlier version"));
            QTemporaryDir state;
            const KeptEditsIn environment(state.path());
            const QString kept = viewer::keptEditsFolder();
            const WindowFolder window = lockFile ? WindowFolder() : WindowFolder(kept + "/old123");
            ASSERT_FALSE(window.path().isEmpty());
            c.make(window);
            setWrittenAgo(kept, c.age);
            QStringList told;
            for (const QString &file : c.told)
                told << window.path() + "/" + file;
            EXPECT_EQ(viewer::tidyKeptEdits(kept), told);
            EXPECT_EQ(QFileInfo::exists(window.path()), !c.left.isEmpty());
            EXPECT_EQ(everythingBelow(window.path()), c.left);
            EXPECT_TRUE(QFileInfo(kept).isDir());
            // What stays is told the same at the next start.
            EXPECT_EQ(viewer::tidyKeptEdits(kept), told);
        }
    }
}

// A window that is still open (here or in another viewer) holds its folder:
// a start neither tells nor removes anything of it; once it is closed, what it
// kept is looked at as any other.
TEST(TidyKeptEdits, AWindowInUseIsLeftAlone)
{
    const QByteArray handed = patternBmpBytes(4, 3, 1);
    QTemporaryDir state;
    const KeptEditsIn environment(state.path());
    const QString kept = viewer::keptEditsFolder();
    viewer::UnpackFolder open;
    const WindowFolder window(open);
    ASSERT_FALSE(window.path().isEmpty());
    const QString copy = window.addCopy("c1", "main.bmp", handed, patternBmpBytes(5, 3, 2));
    const QString unchanged = window.addCopy("c2", "text.bmp", handed, handed);
    QDir().mkpath(window.path() + "/c3");
    setWrittenAgo(kept, kDayAndAnHour);
    const QStringList before = everythingBelow(kept);

    EXPECT_EQ(viewer::tidyKeptEdits(kept), QStringList());
    EXPECT_EQ(everythingBelow(kept), before);

    EXPECT_EQ(open.close({copy, unchanged}), QStringList());
    const QString c1 = QFileInfo(window.path()).fileName() + "/c1";
    const QString c2 = QFileInfo(window.path()).fileName() + "/c2";
    EXPECT_EQ(everythingBelow(kept), QStringList({QFileInfo(window.path()).fileName(), c1, c1 + "/" + recordName(),
                                                  c1 + "/main.bmp", c2, c2 + "/" + recordName(),
                                                  c2 + "/text.bmp"}));
    setWrittenAgo(kept, kDayAndAnHour);
    EXPECT_EQ(viewer::tidyKeptEdits(kept), QStringList(copy));
    EXPECT_EQ(everythingBelow(kept),
              QStringList({QFileInfo(window.path()).fileName(), c1, c1 + "/" + recordName(), c1 + "/main.bmp"}));
}

// A window's folder is made below the folder of kept edits when first asked
// for, and is the same until it is closed; closing it empties it but for the
// copies kept and their records, and removes it, file of ours and all, when
// nothing is kept.
TEST(UnpackFolder, IsMadeWhenAskedForAndGoesButForTheCopiesKept)
{
    QTemporaryDir state;
    const KeptEditsIn environment(state.path());
    const QString kept = viewer::keptEditsFolder();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "a copy kept" : "nothing kept");
        viewer::UnpackFolder folder;
        EXPECT_FALSE(folder.isMade());
        EXPECT_EQ(folder.close({}), QStringList());
        const QString path = folder.path();
        ASSERT_TRUE(folder.isMade());
        EXPECT_EQ(QFileInfo(path).path(), kept);
        EXPECT_EQ(folder.path(), path);
        // Its file of ours, which tells that it is in use, is hidden.
        const QStringList ours = QDir(path).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(ours.size(), 1);
        EXPECT_TRUE(ours[0].startsWith('.')) << ours[0].toStdString();

        const QString copy = WindowFolder(folder).addCopy("c1", "main.bmp", "handed", "handed");
        const QString other = WindowFolder(folder).addCopy("c2", "text.bmp", "handed", "handed");
        EXPECT_EQ(folder.close(keep ? QStringList(copy) : QStringList()), QStringList());
        EXPECT_FALSE(folder.isMade());
        EXPECT_FALSE(QFileInfo::exists(other));
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(everythingBelow(kept), keep ? QStringList({name, name + "/c1", name + "/c1/" + recordName(),
                                                             name + "/c1/main.bmp"})
                                              : QStringList());
        // The next one is another.
        EXPECT_NE(folder.path(), path);
        EXPECT_EQ(folder.close({}), QStringList());
        QDir(path).removeRecursively();
    }
}

} // namespace
