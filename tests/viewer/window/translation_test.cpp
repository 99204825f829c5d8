// The viewer's window in each language it speaks: its title, its menus and the
// label that names no skin yet.

#include "support/menutexts.h"
#include "support/translation.h"
#include "viewer/window/viewerwindow.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs one test per language, each driven by a table of expected texts. The fixture puts the
// language in place, points the viewer's state folder at a temporary one and only then builds a
// window, whose controls the test finds by object name and compares with the table. No editor is
// ever started, so the launcher is a stub.
struct Words
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    QString language; // empty: English, as the texts are written
    QString title;
    // Menu texts are compared in order with their & mnemonics, so a moved entry or shortcut letter
    // fails too.
    QStringList menus;
    QStringList fileMenu;
    QStringList helpMenu;
    QString noSkin;
    QString noEditorCaption;
};

// GoogleTest prints the parameter through this in failure messages.
std::ostream &operator<<(std::ostream &out, const Words &words)
{
    return out << words.name;
}


class NoLauncher final : public viewer::Launcher
{
public:
    QString start(const viewer::EditRequest &) override { return QStringLiteral("no editor here"); }
};

const Words kEnglish{"English",
                     {},
                     "Orlenda V1.0",
                     {"&File", "&Help"},
                     {"&Open Skin\u2026", "Open Skin &Folder\u2026", "Recent Skins", "&Reload",
                      "Open in &Editor", "&Quit"},
                     {"&Manual", "&About Orlenda"},
                     "NONE",
                     "Selected Skin  (No image editor is set for BMP files)"};

const Words kGerman{"German",
                    "de",
                    "Orlenda V1.0",
                    {"&Datei", "&Hilfe"},
                    {"Skin \u00f6&ffnen\u2026", "Skin-&Ordner \u00f6ffnen\u2026",
                     "Zuletzt ge\u00f6ffnete Skins", "&Neu laden", "Im &Editor \u00f6ffnen",
                     "&Beenden"},
                    {"Hand&buch", "\u00dc&ber Orlenda"},
                    "KEINER",
                    "Gew\u00e4hlter Skin  (Kein Bildeditor f\u00fcr BMP-Dateien)"};

class ViewerWindowLanguageTest : public testing::TestWithParam<Words>
{
protected:
    // The environment comes first because a starting window counts the kept edits and names them
    // in Label2, which would then not read NONE.
    void SetUp() override
    {
        // Kept edits are looked for in a folder of the test's own.
#ifdef Q_OS_WIN
        qputenv("LOCALAPPDATA", QDir::toNativeSeparators(state.path()).toLocal8Bit());
#else
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
#endif
        window = std::make_unique<viewer::ViewerWindow>(std::make_unique<NoLauncher>(),
                                                        state.filePath("orlenda.ini"));
        // An empty name means no editor is set, which fixes the caption on every machine.
        window->setEditorName([] { return QString(); });
    }

    // Declared before the window, so the language is set up before it and outlives it.
    InstalledLanguage language{GetParam().language};
    QTemporaryDir state;
    std::unique_ptr<viewer::ViewerWindow> window;
};

TEST_P(ViewerWindowLanguageTest, TheWindowSpeaksTheLanguage)
{
    const Words &words = GetParam();
    EXPECT_EQ(window->windowTitle(), words.title);
    EXPECT_EQ(menuTexts(window->findChild<QMenuBar *>("MenuBar")), words.menus);
    EXPECT_EQ(menuTexts(window->findChild<QMenu *>("FileMenu")), words.fileMenu);
    EXPECT_EQ(menuTexts(window->findChild<QMenu *>("HelpMenu")), words.helpMenu);
    EXPECT_EQ(window->findChild<QLabel *>("Label2")->text(), words.noSkin);
    // The tooltip holds the whole caption, while the title may be shortened to fit the frame.
    EXPECT_EQ(window->findChild<QGroupBox *>("Frame1")->toolTip(), words.noEditorCaption);
}

// For example, the German case ends in TheWindowSpeaksTheLanguage/German.
INSTANTIATE_TEST_SUITE_P(Languages, ViewerWindowLanguageTest, testing::Values(kEnglish, kGerman),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
