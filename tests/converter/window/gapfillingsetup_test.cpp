#include "converter/window/gapfillingsetup.h"

#include "support/archives.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(GapFillingSetupTest, ReadsTheEnvironment)
{
    // Base and base.wsz hold the same two bitmaps, as folder and as archive. The others are there
    // to be refused: an archive with unreadable contents, a plain text file, and a Digits folder
    // that has bitmaps but no main.bmp.
    QTemporaryDir dir;
    const QString skin = dir.path() + "/Base";
    writePatternBmp(skin + "/main.bmp", 4, 4, 1);
    writePatternBmp(skin + "/numbers.bmp", 4, 4, 1);
    writeZip(dir.path() + "/base.wsz", {{"main.bmp", readFile(skin + "/main.bmp")},
                                        {"numbers.bmp", readFile(skin + "/numbers.bmp")}});
    writeFile(dir.path() + "/broken.wsz", "not an archive at all");
    writeFile(dir.path() + "/notes.txt", "text");
    writePatternBmp(dir.path() + "/Digits/numbers.bmp", 4, 4, 1);

    const struct
    {
        const char *name;
        // A list of pairs lets a row set no variable, one or both, and keeps an unset variable
        // apart from one set to empty text.
        std::vector<std::pair<const char *, QString>> environment;
        bool substitutes;
        QString fallback;
        QString problem; // the one problem said, if any
        // Defaults to false, so a row names it just when the end of the message cannot be spelled
        // out in advance.
        bool reasonFollows = false; // the problem is only its start
    } cases[] = {
        {"nothing set", {}, false, {}, {}},
        {"stand-ins on", {{"TRELVANE_SUBSTITUTE", "1"}}, true, {}, {}},
        {"stand-ins off", {{"TRELVANE_SUBSTITUTE", "0"}}, false, {}, {}},
        {"stand-ins asked in words", {{"TRELVANE_SUBSTITUTE", "yes"}}, false, {},
         "TRELVANE_SUBSTITUTE=yes: only 1 turns stand-ins on, so they stay off"},
        {"empty fallback", {{"TRELVANE_FALLBACK", ""}}, false, {}, {}},
        {"fallback folder", {{"TRELVANE_FALLBACK", skin}}, false, skin, {}},
        {"fallback archive, with stand-ins",
         {{"TRELVANE_FALLBACK", dir.path() + "/base.wsz"}, {"TRELVANE_SUBSTITUTE", "1"}}, true,
         dir.path() + "/base.wsz", {}},
        {"missing fallback", {{"TRELVANE_FALLBACK", dir.path() + "/gone"}}, false, {},
         "TRELVANE_FALLBACK: cannot use the fallback skin " + dir.path()
             + "/gone: no such file or folder; no file is taken from it"},
        {"fallback neither folder nor archive", {{"TRELVANE_FALLBACK", dir.path() + "/notes.txt"}},
         false, {},
         "TRELVANE_FALLBACK: cannot use the fallback skin " + dir.path()
             + "/notes.txt: it is neither a folder nor a skin archive (.wsz, .zip, .tar, .tar.gz, "
               ".tgz); no file is taken from it"},
        // A fallback must be a skin, as the command line's --fallback.
        {"fallback folder without main.bmp", {{"TRELVANE_FALLBACK", dir.path() + "/Digits"}}, false, {},
         "TRELVANE_FALLBACK: cannot use the fallback skin " + dir.path()
             + "/Digits: it holds no main.bmp, so it is no skin; no file is taken from it"},
        // The unpacker's own reason follows.
        {"fallback archive that cannot be read", {{"TRELVANE_FALLBACK", dir.path() + "/broken.wsz"}},
         false, {}, "TRELVANE_FALLBACK: cannot use the fallback skin " + dir.path() + "/broken.wsz: ",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto &[name, value] : c.environment)
            environment.insert(name, value);
        const converter::GapFillingSetup setup = converter::gapFillingFrom(environment);
        // Both settings are checked for refused values too: a fallback that cannot be used must
        // come back empty, not as the path that was given.
        EXPECT_EQ(setup.filling.substitutes, c.substitutes);
        EXPECT_EQ(setup.filling.fallback, c.fallback);
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(setup.problems.isEmpty()) << setup.problems.join(" | ").toStdString();
            continue;
        }
        // Stops the test here if the count is wrong, since first() needs a list that is not empty.
        ASSERT_EQ(setup.problems.size(), 1);
        const QString said = setup.problems.first();
        if (!c.reasonFollows) {
            EXPECT_EQ(said, c.problem);
            continue;
        }
        const QString meaning = "; no file is taken from it";
        EXPECT_TRUE(said.startsWith(c.problem)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(meaning)) << said.toStdString();
        // The start and the end could both match with nothing between them. The total must be
        // longer than the two together, so at least one character of reason is there.
        EXPECT_GT(said.size(), c.problem.size() + meaning.size()) << said.toStdString();
    }
}

// A relative fallback is the one the program was started beside, wherever the
// window goes later.
TEST(GapFillingSetupTest, RelativeFallbackIsMadeAbsolute)
{
    QTemporaryDir dir;
    // main.bmp alone is enough for the folder to count as a skin.
    writePatternBmp(dir.path() + "/Base/main.bmp", 4, 4, 1);
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the checks; otherwise later tests would start in a temporary folder that is about to
    // be removed.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QProcessEnvironment environment;
    environment.insert("TRELVANE_FALLBACK", "Base");
    // Must run while the current folder is still the temporary one, as that is what the relative
    // Base is resolved against.
    const auto setup = converter::gapFillingFrom(environment);
    QDir::setCurrent(before);
    // By now the current folder has changed back, so a path kept relative would show up as a plain
    // Base and fail.
    EXPECT_EQ(setup.filling.fallback, QDir(dir.path()).absoluteFilePath("Base"));
    EXPECT_TRUE(setup.problems.isEmpty());
}

} // namespace
