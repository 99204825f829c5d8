// The converter's window in each language it speaks: its menus, a box it
// shows, the indicator counting one problem and two, and the converter's own
// words for a problem, as the user reads them.

#include "common/widgets/foldertree.h"
#include "converter/window/converterwindow.h"
#include "converter/window/windowwords.h"
#include "support/fixtures.h"
#include "support/foldertreeclicks.h"
#include "support/menutexts.h"
#include "support/translation.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using converter::ConverterWindow;

// What the window is expected to say in one language. The sets below fill the fields by position,
// and most are plain strings, so a swapped pair would still compile.
struct Words
{
    const char *name;
    QString language; // empty: English, as the texts are written
    QStringList menus;
    QStringList fileMenu;
    QStringList helpMenu;
    QString askForImportFile;
    QString saved;
    QString oneProblem;
    QString twoProblems;
    QString problemLine;
    QString notInSkin;
    QString notSaved; // %1: the skin file; the system's reason follows
};

// GoogleTest prints a failing test's parameter through this; without it the output would be the
// raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const Words &words)
{
    return out << words.name;
}


const Words kEnglish{"English",
                     {},
                     {"&File", "Missing Bitmaps", "&Help"},
                     {"&Open Skin\u2026", "Open Skin &Folder\u2026", "Open &Import File\u2026",
                      "Open Import Fol&der", "Recent Skins", "&Save", "&Quit"},
                     {"&Manual", "&About Trelvane"},
                     "Please select an import file!",
                     "Skin saved!",
                     "1 warning",
                     "2 warnings",
                     "line 2: R2,gone.bmp: gone.bmp is not in the skin",
                     "a.bmp is not in the skin",
                     "The skin was not saved: cannot write the skin file %1: "};

// The %1 of the last text stands in the middle of the German sentence but at the end of the
// English one, so the path is filled into a whole sentence, not appended to a lead-in.
const Words kGerman{"German",
                    "de",
                    {"&Datei", "Fehlende Bitmaps", "&Hilfe"},
                    {"Skin \u00f6&ffnen\u2026", "Skin-&Ordner \u00f6ffnen\u2026",
                     "&Importdatei \u00f6ffnen\u2026", "Import-Ordner &anzeigen",
                     "Zuletzt ge\u00f6ffnete Skins", "&Speichern", "&Beenden"},
                    {"Hand&buch", "\u00dc&ber Trelvane"},
                    "Bitte eine Importdatei ausw\u00e4hlen!",
                    "Skin gespeichert!",
                    "1 Warnung",
                    "2 Warnungen",
                    "Zeile 2: R2,gone.bmp: gone.bmp ist nicht im Skin",
                    "a.bmp ist nicht im Skin",
                    "Der Skin wurde nicht gespeichert: die Skin-Datei %1 kann nicht geschrieben werden: "};

class ConverterWindowLanguageTest : public testing::TestWithParam<Words>
{
protected:
    void SetUp() override
    {
        program = dir.path() + "/bin";
        skins = dir.path() + "/skins";
        // One file the skin lacks, and two.
        writeFile(program + "/one.imp", "R2,main.bmp\r\nR2,gone.bmp\r\n");
        writeFile(program + "/one.skin", "A1\r\nA2\r\nA3\r\nA4\r\n");
        writeFile(program + "/two.imp", "R2,main.bmp\r\nR2,gone.bmp\r\nR2,lost.bmp\r\n");
        writeFile(program + "/two.skin", "B1\r\nB2\r\nB3\r\nB4\r\n");
        writePatternBmp(skins + "/Alpha/main.bmp", 8, 8, 1);
        window = std::make_unique<ConverterWindow>(
            program, skins + "/", converter::UserPlaces{dir.path() + "/imports", dir.path() + "/t.ini"});
        // The texts go to told, so a test can compare them and has no box to close.
        window->setNotify([this](const QString &text) { told << text; });
        window->show();
    }

    // The order matters: the folder click converts with the import file selected at that moment. A
    // failed assertion leaves only this helper, and the calling test goes on.
    void convert(const QString &importFile)
    {
        auto *files = window->findChild<QListWidget *>("File1");
        const auto items = files->findItems(importFile, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        files->setCurrentItem(items.first());
        clickFolder(skins + "/Alpha");
    }

    void clickFolder(const QString &path)
    {
        ASSERT_TRUE(clickEntry(*window->findChild<common::FolderTree *>("Dir1"), path));
    }

    // Null while the window has no such button, so tests assert on it before reading its texts.
    QToolButton *indicator() const { return window->findChild<QToolButton *>("Diagnostics"); }

    // Constructed before SetUp builds the window, whose texts are to be in this language, and
    // destroyed after it, as members go in reverse order. GoogleTest sets the parameter before the
    // fixture is made, so it can be read here.
    InstalledLanguage language{GetParam().language};
    QTemporaryDir dir;
    QString program, skins;
    QStringList told;
    std::unique_ptr<ConverterWindow> window;
};

TEST_P(ConverterWindowLanguageTest, MenusSpeakTheLanguage)
{
    const Words &words = GetParam();
    EXPECT_EQ(menuTexts(window->findChild<QMenuBar *>("MenuBar")), words.menus);
    EXPECT_EQ(menuTexts(window->findChild<QMenu *>("FileMenu")), words.fileMenu);
    EXPECT_EQ(menuTexts(window->findChild<QMenu *>("HelpMenu")), words.helpMenu);
}

TEST_P(ConverterWindowLanguageTest, BoxesSpeakTheLanguageTheConvertersOwnTextsToo)
{
    const Words &words = GetParam();
    // No import file is selected yet, so this click brings the request for one.
    clickFolder(skins + "/Alpha");
    convert("one.imp");
    window->findChild<QLineEdit *>("DestPath")->setText(dir.path() + "/out");
    QTest::mouseClick(window->findChild<QPushButton *>("BtnSave"), Qt::LeftButton);
    EXPECT_EQ(told, QStringList({words.askForImportFile, words.saved}));
}

TEST_P(ConverterWindowLanguageTest, TheIndicatorCountsInTheLanguagesPluralForms)
{
    const Words &words = GetParam();
    convert("one.imp");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), words.oneProblem);
    // Sections count from 0, so this is the tooltip's second line.
    EXPECT_EQ(indicator()->toolTip().section('\n', 1, 1), words.problemLine);
    // Converted again in the same window, the count has to start afresh: 2, not 1 + 2 = 3.
    convert("two.imp");
    EXPECT_EQ(indicator()->text(), words.twoProblems);
}

// The save stops at the skin file, which cannot be made in a file: the lead-in
// and the converter's words are the language's, the system's reason follows.
TEST_P(ConverterWindowLanguageTest, ASaveFailureIsToldInTheLanguage)
{
    convert("one.imp");
    const QString destination = dir.path() + "/file";
    writeFile(destination, "x");
    window->findChild<QLineEdit *>("DestPath")->setText(destination);
    window->findChild<QLineEdit *>("SkinName")->setText("Alpha");
    QTest::mouseClick(window->findChild<QPushButton *>("BtnSave"), Qt::LeftButton);
    ASSERT_NE(indicator(), nullptr);
    // The name typed into SkinName gives the file, Alpha.skin, and its path is told in the
    // system's notation.
    const QString says = GetParam().notSaved.arg(QDir::toNativeSeparators(destination + "/Alpha.skin"));
    const QStringList lines = indicator()->toolTip().split('\n');
    // Only the start is compared, as the rest is worded by the system, and the line may stand
    // anywhere in the tooltip.
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const QString &l) { return l.startsWith(says); });
    ASSERT_NE(line, lines.end()) << indicator()->toolTip().toStdString();
    EXPECT_GT(line->size(), says.size()) << "the system's reason is missing";
}

TEST_P(ConverterWindowLanguageTest, TheConvertersMessagesAreTheLanguages)
{
    // No conversion is needed: the message is made from a text's identifier and its arguments, and
    // windowText words it in the installed language.
    EXPECT_EQ(converter::windowText(converter::message(converter::Text::NotInSkin, {QString("a.bmp")})),
              GetParam().notInSkin);
}

// The name becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores, and it must differ from set to set.
INSTANTIATE_TEST_SUITE_P(Languages, ConverterWindowLanguageTest, testing::Values(kEnglish, kGerman),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
