// What an R reads, and what it refuses to: a name that leads out of the skin's
// folder loads nothing, from a folder, an archive or a fallback alike; a file
// that is there but cannot be read is an error, not a gap any filling may fill.

#include "converter/import/importer.h"
#include "converter/text/wording.h"

#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using converter::Bitmaps;
using converter::Code;
using converter::Diagnostic;
using converter::DiagnosticList;
using converter::GapFilling;
using converter::SkinImporter;

namespace {

class ReadRefusals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        importFile = root + "/app/test.imp";
        writeFile(root + "/app/test.skin", "1\r\n2\r\n3\r\n4\r\n");
    }

    struct Ran
    {
        converter::ImportOutcome outcome;
        std::vector<Diagnostic> said; // but the plain "done" records
        QSize source;                 // bitmap 2's size after the run
        QRgb sourcePixel = 0;         // and its pixel at 1,2
        SkinImporter::Loads loads;
    };
    Ran run(const QByteArray &text, const QString &skin, const GapFilling &filling = {})
    {
        writeFile(importFile, text);
        Bitmaps bitmaps = converter::startingBitmaps();
        SkinImporter importer(bitmaps);
        DiagnosticList list(false);
        importer.setImportFile(importFile);
        importer.setObserver(&list);
        importer.setGapFilling(filling);
        Ran ran;
        ran.outcome = importer.ImportSkin(skin);
        ran.said = list.items();
        ran.source = bitmaps[2].size();
        ran.sourcePixel = bitmaps[2].image().pixel(1, 2);
        ran.loads = importer.lastLoads();
        return ran;
    }

    QTemporaryDir dir;
    QString root;
    QString importFile;
};

// A name climbing above the skin's folder by "..", after either separator,
// loads nothing, though a file lies there: bitmap 2 keeps the picture loaded
// before, the run goes on, and a warning of its own says why. One that climbs
// and comes back down inside stays in the skin and loads. The same from a
// folder, from an archive (which may even hold an entry of that name) and from
// a fallback that fills the skin's gaps, beside which the file lies too.
TEST_F(ReadRefusals, ANameThatLeadsOutOfTheSkinLoadsNothing)
{
    const QByteArray other = patternBmpBytes(3, 5, 5);
    const QByteArray main = patternBmpBytes(6, 4, 1);
    writeFile(root + "/outside.bmp", patternBmpBytes(7, 7, 9));
    writeFile(root + "/skins/outside.bmp", patternBmpBytes(7, 7, 9));
    writeFile(root + "/skins/Folder/other.bmp", other);
    writeFile(root + "/skins/Folder/main.bmp", main);
    QDir().mkpath(root + "/skins/Folder/sub");
    writeZip(root + "/skins/Packed.wsz", {{"other.bmp", other},
                                          {"main.bmp", main},
                                          {"sub/keep.txt", "x"},
                                          {"../outside.bmp", patternBmpBytes(7, 7, 9)}});
    writeFile(root + "/skins/Gapped/other.bmp", other);
    QDir().mkpath(root + "/skins/Gapped/sub");
    writeFile(root + "/skins/Fallback/main.bmp", main);
    QDir().mkpath(root + "/skins/Fallback/sub");
    struct Skin
    {
        const char *name;
        QString path;
        GapFilling filling;
    };
    const Skin skins[] = {
        {"a folder", root + "/skins/Folder", {}},
        {"an archive", root + "/skins/Packed.wsz", {}},
        {"a fallback", root + "/skins/Gapped", {false, root + "/skins/Fallback"}},
    };
    struct Name
    {
        const char *name;
        bool loads;
    };
    const Name names[] = {
        {"../outside.bmp", false},
        {"sub/../../outside.bmp", false},
        {"..\\outside.bmp", false},
        {"sub\\..\\..\\outside.bmp", false},
        {"./../outside.bmp", false},
        {"/../outside.bmp", false},
        {"sub/../main.bmp", true},
        {"./main.bmp", true},
        {"sub\\.\\..\\main.bmp", true},
    };
    for (const Skin &skin : skins) {
        for (const Name &name : names) {
            SCOPED_TRACE(std::string(skin.name) + ", " + name.name);
            const QString asked = QString::fromUtf8(name.name);
            const Ran ran = run("R2,other.bmp\r\nR2," + QByteArray(name.name) + "\r\n", skin.path, skin.filling);
            EXPECT_TRUE(ran.outcome.converted());
            EXPECT_EQ(ran.source, name.loads ? QSize(6, 4) : QSize(3, 5));
            EXPECT_EQ(ran.sourcePixel, patternPixel(1, 2, name.loads ? 1 : 5));
            std::vector<Diagnostic> problems;
            for (const Diagnostic &d : ran.said)
                if (d.line == 2 && d.code != Code::FallbackUsed)
                    problems.push_back(d);
            if (name.loads) {
                EXPECT_TRUE(problems.empty()) << converter::english(problems.front().message).toStdString();
                continue;
            }
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].code, Code::OutsideSkin);
            EXPECT_EQ(problems[0].severity(), converter::Severity::Warning);
            EXPECT_EQ(converter::english(problems[0].message), asked + " leads out of the skin's folder: nothing is loaded from "
                                                "outside it");
            // Named, but no gap that a filling would fill.
            EXPECT_TRUE(ran.loads.files.contains(asked));
            EXPECT_FALSE(ran.loads.gaps.contains(asked));
        }
    }
}

// A file the skin holds that cannot be read is an error of the run, not a gap:
// neither a substitute nor a fallback fills it, and a stand-in that cannot be
// read fills nothing either, saying where it lay. The run goes on, bitmap 2
// keeping its picture, and says why it is not to be saved.
TEST_F(ReadRefusals, AFileThereButUnreadableIsAnErrorNoFillingCovers)
{
    const QByteArray other = patternBmpBytes(3, 5, 5);
    const QByteArray main = patternBmpBytes(6, 4, 1);
    const QByteArray numbers = patternBmpBytes(8, 2, 2);
    const QString full = root + "/skins/Full";
    writeFile(full + "/main.bmp", main);
    writeFile(full + "/numbers.bmp", numbers);
    writeFile(full + "/nums_ex.bmp", numbers);
    const auto locked = [](const char *name, const QByteArray &data) {
        return ZipEntry{.name = name, .data = data, .flags = 0x0001};
    };
    const QString ownLocked = root + "/skins/OwnLocked.wsz";
    writeFile(ownLocked, zipBytes({{.name = "other.bmp", .data = other}, locked("main.bmp", main),
                                   locked("numbers.bmp", numbers)}));
    const QString standInLocked = root + "/skins/StandInLocked.wsz";
    writeFile(standInLocked, zipBytes({{.name = "other.bmp", .data = other}, locked("nums_ex.bmp", numbers)}));
    const QString lacking = root + "/skins/Lacking";
    writeFile(lacking + "/other.bmp", other);
    const QString fallbackLocked = root + "/skins/FallbackLocked.wsz";
    writeFile(fallbackLocked, zipBytes({locked("main.bmp", main)}));

    struct Case
    {
        const char *name;
        QString skin;
        GapFilling filling;
        QByteArray asked;
        QString said;
    };
    const Case cases[] = {
        {"the skin's own, alone", ownLocked, {}, "main.bmp", "main.bmp cannot be read: it is encrypted"},
        {"the skin's own, a fallback holding it", ownLocked, {true, full}, "main.bmp",
         "main.bmp cannot be read: it is encrypted"},
        {"the skin's own, a stand-in beside it", ownLocked, {true, full}, "numbers.bmp",
         "numbers.bmp cannot be read: it is encrypted"},
        {"the skin's stand-in", standInLocked, {true, {}}, "numbers.bmp",
         "numbers.bmp cannot be read: it is encrypted (in the skin's nums_ex.bmp)"},
        {"the skin's stand-in, before a fallback holding the file", standInLocked, {true, full}, "numbers.bmp",
         "numbers.bmp cannot be read: it is encrypted (in the skin's nums_ex.bmp)"},
        {"the fallback's", lacking, {false, fallbackLocked}, "main.bmp",
         "main.bmp cannot be read: it is encrypted (in the fallback skin)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run("R2,other.bmp\r\nR2," + c.asked + "\r\n", c.skin, c.filling);
        ASSERT_TRUE(ran.outcome.ran());
        EXPECT_FALSE(ran.outcome.converted());
        EXPECT_EQ(converter::english(ran.outcome.unreadable), c.said);
        EXPECT_EQ(ran.source, QSize(3, 5));
        EXPECT_EQ(ran.sourcePixel, patternPixel(1, 2, 5));
        std::vector<Diagnostic> second;
        for (const Diagnostic &d : ran.said)
            if (d.line == 2)
                second.push_back(d);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0].code, Code::FileUnreadable);
        EXPECT_EQ(second[0].severity(), converter::Severity::Error);
        EXPECT_EQ(converter::english(second[0].message), c.said);
        EXPECT_FALSE(ran.loads.gaps.contains(QString::fromUtf8(c.asked)));
    }

    // Each file that cannot be read is told; the reason not to save names the
    // first and counts the others.
    const Ran both = run("R2,main.bmp\r\nR2,other.bmp\r\nR2,numbers.bmp\r\n", ownLocked);
    EXPECT_EQ(converter::english(both.outcome.unreadable), "main.bmp cannot be read: it is encrypted (and 1 more error)");
    QStringList unreadable;
    for (const converter::Message &m : both.loads.unreadable)
        unreadable << converter::english(m);
    EXPECT_EQ(unreadable, QStringList({"main.bmp cannot be read: it is encrypted",
                                                  "numbers.bmp cannot be read: it is encrypted"}));
    converter::DiagnosticCounts counts;
    for (const Diagnostic &d : both.said)
        counts.add(d);
    EXPECT_EQ(converter::english(counts.message()), "2 errors");
    // A skin whose every file reads converts.
    EXPECT_TRUE(run("R2,main.bmp\r\n", full).outcome.converted());
}

// Counted with the others, errors come first: what the window's indicator and
// the command line's line after a skin say.
TEST(DiagnosticCounts, ErrorsWarningsAndNotesInThatOrder)
{
    const auto counted = [](int errors, int warnings, int notes) {
        converter::DiagnosticCounts counts;
        const std::pair<Code, int> each[] = {
            {Code::FileUnreadable, errors}, {Code::FileMissing, warnings}, {Code::Clipped, notes}};
        for (const auto &[code, n] : each)
            for (int i = 0; i < n; ++i)
                counts.add({1, 1, QString(), code, {}});
        return counts;
    };
    EXPECT_EQ(converter::english(counted(1, 0, 0).message()), "1 error");
    EXPECT_EQ(converter::english(counted(2, 3, 1).message()), "2 errors, 3 warnings, 1 note");
    EXPECT_EQ(converter::english(counted(0, 1, 2).message()), "1 warning, 2 notes");
    EXPECT_EQ(converter::english(counted(1, 0, 2).message()), "1 error, 2 notes");
    EXPECT_TRUE(counted(1, 0, 0).any());
    EXPECT_FALSE(counted(0, 0, 0).any());
    EXPECT_EQ(counted(2, 3, 1).errors, 2);
    EXPECT_EQ(counted(2, 3, 1).warnings, 3);
}

} // namespace
