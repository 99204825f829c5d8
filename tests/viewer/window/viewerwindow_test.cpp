#include "viewer/window/viewerwindow.h"
#include "common/widgets/foldertree.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/foldertreeclicks.h"
#include "support/windowsprograms.h"
#include "support/windowicon.h"

#include "common/archivesource.h"
#include "common/desktop/skinpicker.h"
#include "common/paths.h"
#include "common/launch/launch.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>

#include <iterator>
#include <string>
#else
#include <csignal>
#include <cstring>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using viewer::kSlotCount;

// The places and starting sizes the window is designed with.
const QRect kPlaces[kSlotCount] = {
    {538, 127, 10, 9},   {144, 95, 275, 116}, {146, 3, 344, 87},   {424, 150, 136, 36},
    {484, 191, 58, 24},  {425, 133, 99, 13},  {425, 96, 155, 18},  {591, 2, 68, 433},
    {428, 195, 42, 9},   {160, 217, 307, 10}, {495, 3, 92, 85},    {663, 2, 67, 433},
    {22, 315, 280, 190}, {147, 233, 155, 74}, {311, 232, 275, 315}, {425, 118, 99, 13},
};

// Paint's command line for the file, on Windows; elsewhere the desktop opens
// the file and there is none.
QString paintOn(const QString &file)
{
#ifdef Q_OS_WIN
    return viewer::paintCommandLine(viewer::paintProgram(), file);
#else
    Q_UNUSED(file);
    return {};
#endif
}

// Paint's command line for the slot that shows no bitmap, on Windows.
QString paintOnFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    return viewer::paintFolderCommandLine(viewer::paintProgram(), folder);
#else
    Q_UNUSED(folder);
    return {};
#endif
}

class RecordingLauncher final : public viewer::Launcher
{
public:
    // `failure`: what start() says, as a launcher that could not start the editor.
    RecordingLauncher(std::vector<viewer::EditRequest> &started, const QString &failure)
        : mStarted(started)
        , mFailure(failure)
    {
    }
    QString start(const viewer::EditRequest &request) override
    {
        mStarted.push_back(request);
        return mFailure;
    }

private:
    std::vector<viewer::EditRequest> &mStarted;
    const QString &mFailure;
};

// Where the viewer keeps the copies it hands out, named by the environment:
// a folder of the test's own.
void keepEditsIn(const QString &folder)
{
#ifdef Q_OS_WIN
    qputenv("LOCALAPPDATA", QDir::toNativeSeparators(folder).toLocal8Bit());
#else
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder));
#endif
}

class ViewerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        keepEditsIn(state.path());
        openWindow();
    }

    // A new window in place of the one before.
    void openWindow()
    {
        window.reset();
        window = std::make_unique<viewer::ViewerWindow>(std::make_unique<RecordingLauncher>(started, launchFailure),
                                                        state.filePath("orlenda.ini"));
        window->setAsk([this](const QString &question) {
            asked << question;
            return answer;
        });
        window->setTell([this](const QString &text) { told << text; });
        window->setEditorName([this] { return editor; });
    }

    template <typename T>
    T *control(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLabel *img(int i) const { return control<QLabel>(QStringLiteral("Img%1").arg(i)); }
    // The designed window, under the menu bar, as the user sees it.
    QWidget *area() const { return control<QWidget>("DrawingArea"); }

    // Shows the window with its tree (Dir1) opened on the folder, selected; null,
    // the test failed, when it cannot be.
    common::FolderTree *shownTreeOn(const QString &folder)
    {
        window->show();
        auto *dir1 = control<common::FolderTree>("Dir1");
        if (!QTest::qWaitForWindowExposed(window.get()) || !dir1) {
            ADD_FAILURE() << "the window is not shown with its tree";
            return nullptr;
        }
        dir1->setCurrentFolder(folder);
        EXPECT_EQ(dir1->selectedPath(), folder);
        return dir1->selectedPath() == folder ? dir1 : nullptr;
    }

    // A skin folder holding each bitmap at its slot's starting size, each with
    // its own pattern; `name` turns the table's name into the one on disk.
    QString makeSkin(const QString &folder, std::function<QString(const QString &)> name = {},
                     const QStringList &lacking = {}) const
    {
        const QString path = root.path() + "/" + folder;
        for (int i = 1; i < kSlotCount; ++i) {
            const QString bmp = window->loader().BmpFile(i);
            if (lacking.contains(bmp))
                continue;
            writePatternBmp(path + "/" + (name ? name(bmp) : bmp), kPlaces[i].width(),
                            kPlaces[i].height(), i);
        }
        return path;
    }

    // Paint is there to be started, whether the system has it or not (it is
    // optional on newer Windows).
    PaintOnThePath paint;
    QTemporaryDir root;
    QTemporaryDir state; // the user's folder of lasting state
    std::vector<viewer::EditRequest> started;
    QString launchFailure;
    QStringList asked, told;
    bool answer = false;
    // The editor the desktop would open, as the window asks for it.
    QString editor = "MS Paint";
    std::unique_ptr<viewer::ViewerWindow> window;
};

TEST_F(ViewerWindowTest, StartsAsDesigned)
{
    EXPECT_EQ(window->windowTitle(), "Orlenda V1.0");
    EXPECT_EQ(window->objectName(), "ViewerWindow");
    // The designed window is the drawing area, at its size under the menu bar;
    // the window holds the two and cannot be resized.
    QWidget *drawing = area();
    auto *menuBar = control<QMenuBar>("MenuBar");
    ASSERT_TRUE(drawing && menuBar);
    EXPECT_EQ(drawing->parentWidget(), window.get());
    EXPECT_EQ(drawing->size(), QSize(739, 551));
    EXPECT_GT(menuBar->height(), 0);
    EXPECT_EQ(menuBar->geometry(), QRect(0, 0, 739, menuBar->height()));
    EXPECT_EQ(drawing->pos(), QPoint(0, menuBar->height()));
    EXPECT_EQ(window->geometry(), QRect(17, 36, 739, 551 + menuBar->height()));
    EXPECT_EQ(window->minimumSize(), window->size());
    EXPECT_EQ(window->maximumSize(), window->size());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    expectIconAtEverySize(window->windowIcon());

    auto *dir1 = control<common::FolderTree>("Dir1");
    auto *frame1 = control<QGroupBox>("Frame1");
    auto *label2 = control<QLabel>("Label2");
    ASSERT_TRUE(dir1 && frame1 && label2);
    EXPECT_EQ(dir1->parentWidget(), drawing);
    EXPECT_EQ(frame1->parentWidget(), drawing);
    EXPECT_EQ(dir1->geometry(), QRect(2, 3, 136, 306));
    EXPECT_EQ(frame1->geometry(), QRect(4, 511, 302, 36));
    EXPECT_EQ(frame1->title(), "Selected Skin  (Double-click image to edit in MS Paint)");
    EXPECT_EQ(label2->parentWidget(), frame1);
    EXPECT_EQ(label2->text(), "NONE");
    EXPECT_EQ(label2->pos(), QPoint(10, 17));
    EXPECT_EQ(label2->width(), 277);
    EXPECT_FALSE(dir1->selectedPath().isEmpty());

    for (int i = 0; i < kSlotCount; ++i) {
        QLabel *slot = img(i);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->parentWidget(), drawing) << "slot " << i;
        EXPECT_EQ(slot->geometry(), kPlaces[i]) << "slot " << i;
        EXPECT_TRUE(slot->pixmap().isNull()) << "slot " << i;
        EXPECT_TRUE(slot->toolTip().isEmpty()) << "slot " << i;
        // Reached with Tab and with a click.
        EXPECT_EQ(slot->focusPolicy(), Qt::StrongFocus) << "slot " << i;
    }
    EXPECT_EQ(frame1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(label2->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(dir1->focusPolicy(), Qt::NoFocus);

    // The desktop colour where nothing is shown, the scroll-bar colour in the frame.
    const QImage shot = area()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(700, 520)), viewer::kDesktopColour);
    EXPECT_EQ(QColor(shot.pixel(kPlaces[1].center())), viewer::kDesktopColour);
    EXPECT_EQ(QColor(shot.pixel(4 + 299, 511 + 2)), viewer::kScrollBarColour);
    // The whole caption is readable inside the frame.
    EXPECT_LE(QFontMetrics(frame1->font()).horizontalAdvance(frame1->title()), frame1->width());
}

// The caption names the editor a double click opens, readable in the frame: the
// desktop's font made smaller as far as 7 points; for a long name, in fewer
// words; a name too long even then cut at its end. The tooltip holds it whole.
TEST_F(ViewerWindowTest, TheCaptionNamesTheEditor)
{
    enum Fit { Whole, Any, Cut }; // Any: which of the three, is up to the font
    const struct
    {
        QString editor;
        Fit fit;
    } cases[] = {
        {"mtPaint", Whole},
        {"MS Paint", Whole},
        {"mtPaint graphic editor", Any},
        {"ImageMagick (color depth=q16)", Any},
        {"GNU Image Manipulation Program, the edition with every plug-in there is", Cut},
    };
    auto *frame1 = control<QGroupBox>("Frame1");
    ASSERT_NE(frame1, nullptr);
    const QString whole = "Selected Skin  (Double-click image to edit in %1)";
    const QString shorter = "Selected Skin  (Double-click opens %1)";
    const QString start = shorter.left(shorter.indexOf("%1"));
    const auto readable = [&] {
        EXPECT_LE(QFontMetrics(frame1->font()).horizontalAdvance(frame1->title()), frame1->width() - 8);
        EXPECT_GE(frame1->font().pointSizeF(), 7);
    };
    // In fewer words at the smallest size, cut after the name's first letter.
    const auto cut = [&](const QString &title, const QString &name) {
        return frame1->font().pointSizeF() == 7 && title.startsWith(start + name.left(1))
               && title.endsWith(QStringLiteral("\u2026)")) && name.startsWith(title.mid(start.size()).chopped(2))
               && frame1->toolTip() == shorter.arg(name);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editor.toStdString());
        editor = c.editor;
        window->setEditorName([this] { return editor; });
        const QString title = frame1->title();
        readable();
        if (c.fit == Whole) {
            EXPECT_EQ(title, whole.arg(c.editor));
            EXPECT_EQ(frame1->toolTip(), title);
        } else if (c.fit == Any) {
            EXPECT_TRUE(title == whole.arg(c.editor) || title == shorter.arg(c.editor) || cut(title, c.editor))
                << title.toStdString();
        } else {
            EXPECT_TRUE(cut(title, c.editor)) << title.toStdString();
        }
    }
    editor.clear();
    window->setEditorName([this] { return editor; });
    EXPECT_EQ(frame1->title(), "Selected Skin  (No image editor is set for BMP files)");
    readable();
}

TEST_F(ViewerWindowTest, FolderClickFillsTheSlotsAtTheirPlaces)
{
    const QString skin = makeSkin("Ironbark");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Click the skin's entry in the tree as the user would.
    auto *dir1 = control<common::FolderTree>("Dir1");
    ASSERT_NE(dir1, nullptr);
    dir1->setCurrentFolder(skin);
    ASSERT_TRUE(clickEntry(*dir1, skin));

    EXPECT_EQ(control<QLabel>("Label2")->toolTip(), QDir::toNativeSeparators(skin + "/"));
    EXPECT_EQ(window->loader().SkinPath(), skin + "/");
    const QImage shot = area()->grab().toImage();
    for (int i = 1; i < kSlotCount; ++i) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        const QRect place = kPlaces[i];
        for (const QPoint at : {QPoint(0, 0), QPoint(place.width() - 1, place.height() - 1),
                                QPoint(place.width() / 2, place.height() / 2)})
            EXPECT_EQ(shot.pixel(place.topLeft() + at), patternPixel(at.x(), at.y(), i));
        EXPECT_EQ(img(i)->toolTip(), window->loader().BmpFile(i));
        // What assistive technology calls it.
        EXPECT_EQ(img(i)->accessibleName(), window->loader().BmpFile(i));
    }
    EXPECT_TRUE(img(0)->pixmap().isNull());
    EXPECT_EQ(img(0)->accessibleName(), "no bitmap");
    EXPECT_EQ(dir1->accessibleName(), "Skin folders");
}

// Moving through the tree with the keyboard shows each skin passed, as a click
// does: a folder that is no skin leaves the skin on show but becomes the skin
// path.
TEST_F(ViewerWindowTest, KeyboardMovesShowEachSkinAsAClickDoes)
{
    const QString skins = root.path() + "/Skins";
    const QString alpha = makeSkin("Skins/Alpha");
    const QString beta = skins + "/Beta.wsz";
    writeZip(beta, {{"main.bmp", patternBmpBytes(30, 20, 5)}});
    const QString empty = skins + "/Empty";
    writeFile(empty + "/readme.txt", "no bitmaps here");
    auto *dir1 = shownTreeOn(skins);
    ASSERT_NE(dir1, nullptr);
    QLabel *label2 = control<QLabel>("Label2");
    const auto key = [dir1](Qt::Key key) { return [dir1, key] { QTest::keyClick(dir1, key); }; };

    const struct
    {
        const char *name;
        std::function<void()> press;
        QString skinPath, label; // the label's whole text
        QSize main;              // the size slot 1 shows
    } steps[] = {
        {"down to a skin folder", key(Qt::Key_Down), alpha + "/", alpha + "/", kPlaces[1].size()},
        {"down to a folder that is no skin", key(Qt::Key_Down), empty + "/", alpha + "/", kPlaces[1].size()},
        {"down to a packed skin", key(Qt::Key_Down), beta + "/", beta, QSize(30, 20)},
        {"up again", key(Qt::Key_Up), empty + "/", beta, QSize(30, 20)},
        {"left, to the folder above", key(Qt::Key_Left), skins + "/", beta, QSize(30, 20)},
        {"the first letter of a name", [&] { QTest::keyClicks(dir1, "a"); }, alpha + "/", alpha + "/",
         kPlaces[1].size()},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.press();
        EXPECT_EQ(window->loader().SkinPath(), step.skinPath);
        // The label names the skin as the user types its path on this system.
        EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(step.label));
        EXPECT_EQ(img(1)->size(), step.main);
    }
    EXPECT_EQ(img(1)->pixmap().toImage().pixel(2, 3), patternPixel(2, 3, 1));
}

// The tree lists every kind of archive the reader opens, tar skins too, and
// moving onto one shows it.
TEST_F(ViewerWindowTest, TarSkinsAreListedAndShownAsZipsAre)
{
    const QString skins = root.path() + "/Skins";
    const QString alpha = makeSkin("Skins/Alpha");
    const struct
    {
        const char *name;
        bool tar, gzip;
        QSize main;
    } archives[] = {
        {"Beta.tar", true, false, {30, 20}},
        {"Delta.TAR.GZ", true, true, {31, 21}},
        {"Gamma.tgz", true, true, {32, 22}},
        {"Zeta.wsz", false, false, {33, 23}},
    };
    for (const auto &a : archives) {
        const ArchiveEntries entries = {{"main.bmp", patternBmpBytes(a.main.width(), a.main.height(), 5)}};
        if (a.tar)
            writeTar(skins + "/" + a.name, entries, a.gzip);
        else
            writeZip(skins + "/" + a.name, entries);
    }
    writeFile(skins + "/notes.gz", "no archive a skin comes in");
    auto *dir1 = shownTreeOn(skins);
    ASSERT_NE(dir1, nullptr);
    const QModelIndex folder = dir1->indexOf(skins);
    QStringList listed;
    for (int row = 0; row < dir1->model()->rowCount(folder); ++row)
        listed << dir1->model()->index(row, 0, folder).data().toString();
    EXPECT_EQ(listed, QStringList({"Alpha", "Beta.tar", "Delta.TAR.GZ", "Gamma.tgz", "Zeta.wsz"}));

    QTest::keyClick(dir1, Qt::Key_Down);
    EXPECT_EQ(window->loader().SkinPath(), alpha + "/");
    for (const auto &a : archives) {
        SCOPED_TRACE(a.name);
        QTest::keyClick(dir1, Qt::Key_Down);
        EXPECT_EQ(window->loader().SkinPath(), skins + "/" + a.name + "/");
        EXPECT_EQ(img(1)->size(), a.main);
        EXPECT_EQ(img(1)->pixmap().toImage().pixel(2, 3), patternPixel(2, 3, 5));
    }
}

TEST_F(ViewerWindowTest, SlotsTakeThePictureSizeAndReturnToTheirStartWhenCleared)
{
    const QString first = root.path() + "/Big";
    writePatternBmp(first + "/main.bmp", 300, 130, 1);
    writePatternBmp(first + "/pltext.bmp", 20, 10, 13);
    const QString second = root.path() + "/Small";
    writePatternBmp(second + "/main.bmp", 30, 20, 2);

    window->showSkin(first);
    EXPECT_EQ(img(1)->geometry(), QRect(kPlaces[1].topLeft(), QSize(300, 130)));
    EXPECT_EQ(img(13)->geometry(), QRect(kPlaces[13].topLeft(), QSize(20, 10)));
    const QImage shot = area()->grab().toImage();
    EXPECT_EQ(shot.pixel(kPlaces[1].topLeft() + QPoint(299, 129)), patternPixel(299, 129, 1));

    window->showSkin(second);
    EXPECT_EQ(img(1)->geometry(), QRect(kPlaces[1].topLeft(), QSize(30, 20)));
    EXPECT_EQ(img(13)->geometry(), kPlaces[13]);
    EXPECT_TRUE(img(13)->pixmap().isNull());
    EXPECT_EQ(img(13)->toolTip(), "pltext.bmp");
    // Named for assistive technology as missing, and shown again by its name.
    EXPECT_EQ(img(13)->accessibleName(), "pltext.bmp, missing");
    EXPECT_EQ(img(1)->accessibleName(), "main.bmp");
    window->showSkin(first);
    EXPECT_EQ(img(13)->accessibleName(), "pltext.bmp");
}

TEST_F(ViewerWindowTest, LabelShowsThePathWholeOrWithoutItsMiddleOnOneLine)
{
    QLabel *label2 = control<QLabel>("Label2");
    const int oneLine = label2->height();
    const QString deep = root.path() + "/home/someone/.wine/drive_c/Program Files/Winamp/Skins";
    const QString packed = deep + "/base-2.91.wsz";
    ASSERT_TRUE(QDir().mkpath(deep));
    writeZip(packed, {{"main.bmp", patternBmpBytes(4, 4, 1)}});
    const QString folder = deep + "/Chrome";
    writePatternBmp(folder + "/main.bmp", 4, 4, 2);
    const QString shortOne = "/tmp/s";
    struct Case
    {
        const char *name;
        QString clicked, whole; // what was clicked, and the path the label names
    };
    // The label names it as the user reads paths on this system.
    const QChar separator = QDir::separator();
    const Case cases[] = {
        {"a packed skin, without a trailing separator", packed, packed},
        {"a folder, with its trailing separator", folder, folder + "/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->showSkin(c.clicked);
        const QString whole = QDir::toNativeSeparators(c.whole);
        EXPECT_EQ(label2->toolTip(), whole);
        const QString shown = label2->text();
        EXPECT_LE(label2->fontMetrics().horizontalAdvance(shown), 277);
        // The first folder, then "…", then as much of the end as fits.
        const QString first = whole.section(separator, 0, 1);
        EXPECT_TRUE(shown.startsWith(first + separator + QChar(0x2026) + separator)) << shown.toStdString();
        EXPECT_TRUE(whole.endsWith(shown.mid(first.size() + 2))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QFileInfo(c.clicked).fileName()
                                   + (c.whole == c.clicked ? QString() : QString(separator))));
        EXPECT_EQ(label2->geometry(), QRect(10, 17, 277, oneLine));
    }
}

TEST_F(ViewerWindowTest, NeverShowsAnotherSkinsBitmapUnderThisSkinsName)
{
    const QString first = makeSkin("First");
    const QString second = makeSkin("Second");
    const QByteArray eqmain = readFile(second + "/eqmain.bmp");
    writeFile(second + "/eqmain.bmp", eqmain.left(eqmain.size() - 10));
    writeFile(second + "/volume.bmp", "a text file, not a bitmap\r\n");

    window->showSkin(first);
    window->showSkin(second);
    EXPECT_EQ(control<QLabel>("Label2")->toolTip(), QDir::toNativeSeparators(second + "/"));
    EXPECT_TRUE(img(14)->pixmap().isNull());
    EXPECT_EQ(img(14)->toolTip(), "eqmain.bmp could not be read: the picture is cut short or damaged");
    EXPECT_EQ(img(14)->geometry(), kPlaces[14]);
    EXPECT_TRUE(img(7)->pixmap().isNull());
    EXPECT_EQ(img(7)->toolTip(), "volume.bmp could not be read: it is not a picture");
    EXPECT_EQ(img(1)->toolTip(), "main.bmp");
}

TEST_F(ViewerWindowTest, AnArchiveThatCannotBeReadLeavesTheSkinAndSaysSoForAMoment)
{
    const QString skin = makeSkin("Shown");
    const QString broken = root.path() + "/broken.wsz";
    writeFile(broken, "not an archive");
    window->showSkin(skin);
    const QImage before = area()->grab().toImage();
    window->showSkin(broken);
    QLabel *label2 = control<QLabel>("Label2");
    const QString notice = "broken.wsz could not be read: it is not a zip archive, or it is cut short or damaged";
    EXPECT_EQ(label2->toolTip(), notice);
    EXPECT_TRUE(notice.startsWith(label2->text().left(20)));
    // The slots are as they were; the label names the skin on show again.
    const QImage after = area()->grab().toImage();
    EXPECT_EQ(after.copy(0, 0, 739, 500), before.copy(0, 0, 739, 500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label2->toolTip() == QDir::toNativeSeparators(skin + "/"); }, 10000));
}

TEST_F(ViewerWindowTest, OpensOnASkinNamedOnTheCommandLine)
{
    const QString packed = root.path() + "/Skins/base-2.91.wsz";
    ASSERT_TRUE(QDir().mkpath(root.path() + "/Skins"));
    writeZip(packed, {{"Base\\MAIN.BMP", patternBmpBytes(30, 20, 5)}});
    window->openSkin(packed);
    window->show();
    auto *dir1 = control<common::FolderTree>("Dir1");
    EXPECT_EQ(dir1->selectedPath(), packed);
    EXPECT_TRUE(shownEntry(*dir1, packed).isValid());
    EXPECT_EQ(control<QLabel>("Label2")->toolTip(), QDir::toNativeSeparators(packed));
    EXPECT_EQ(window->loader().SkinPath(), packed + "/");
    EXPECT_EQ(img(1)->size(), QSize(30, 20));
}

// `orlenda SKIN` on one skin of many: the tree shows it with the skins beside it,
// before it as well as after it.
TEST_F(ViewerWindowTest, OpensOnASkinWithTheSkinsBesideItInSight)
{
    const QString skins = root.path() + "/Skins";
    ASSERT_TRUE(QDir().mkpath(skins));
    QStringList packed;
    for (int i = 0; i < 24; ++i) {
        packed << skins + QStringLiteral("/base-%1.wsz").arg(i, 2, 10, QLatin1Char('0'));
        writeZip(packed.last(), {{"main.bmp", patternBmpBytes(30, 20, i)}});
    }
    window->openSkin(packed[15]);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *dir1 = control<common::FolderTree>("Dir1");
    ASSERT_NE(dir1, nullptr);
    EXPECT_EQ(dir1->selectedPath(), packed[15]);
    for (int i = 11; i <= 19; ++i) {
        const QRect rect = dir1->visualRect(dir1->indexOf(packed[i]));
        EXPECT_TRUE(rect.top() >= 0 && rect.bottom() < dir1->viewport()->height()) << i;
    }
    EXPECT_EQ(control<QLabel>("Label2")->toolTip(), QDir::toNativeSeparators(packed[15]));
}

// A skin named on the command line that cannot be shown: the label names it and
// says why below it, the frame grown upwards to hold the lines, until a skin is
// shown; the window stays usable.
TEST_F(ViewerWindowTest, ASkinNamedAtStartThatCannotBeShownSaysWhyInTheWindow)
{
    const QString good = makeSkin("Good");
    const QString missing = root.path() + "/Missing.wsz";
    const QString broken = root.path() + "/broken.wsz";
    writeFile(broken, "not an archive");
    const QString noMain = root.path() + "/Readme only";
    writeFile(noMain + "/readme.txt", "no bitmaps here");
    const QString packedNoMain = root.path() + "/nomain.wsz";
    writeZip(packedNoMain, {{"text.bmp", patternBmpBytes(4, 4, 1)}});
    const QString noSkin = "it holds no main.bmp, so it is no skin";
    const struct
    {
        const char *name;
        QString path, label, why;
        bool inTree; // whether the tree lists it, and so opens on it
    } cases[] = {
        {"not there", missing, missing, "no such file or folder", false},
        {"an archive that cannot be read", broken, broken, "Unrecognized archive format", true},
        {"a folder without main.bmp", noMain, noMain + "/", noSkin, true},
        {"an archive without main.bmp", packedNoMain, packedNoMain, noSkin, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        auto *dir1 = control<common::FolderTree>("Dir1");
        auto *frame1 = control<QGroupBox>("Frame1");
        auto *label2 = control<QLabel>("Label2");
        ASSERT_TRUE(dir1 && frame1 && label2);
        const QString opened = dir1->selectedPath();
        // As orlenda's main() hands the command line to the window.
        const common::Launch launch = common::parseLaunch({"orlenda", c.path}, "orlenda", viewer::kLaunchAbout);
        if (!launch.skin.isEmpty())
            window->openSkin(launch.skin);
        else
            window->refuseSkin(launch.refusedSkin, launch.refusal);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        // The label names the skin as the user types its path on this system.
        const QString label = QDir::toNativeSeparators(c.label);
        EXPECT_EQ(label2->toolTip(), label + " cannot be shown: " + c.why);
        const QStringList lines = label2->text().split('\n');
        ASSERT_EQ(lines.size(), 2) << label2->text().toStdString();
        EXPECT_TRUE(lines[0].endsWith(label.section(QDir::separator(), -2))) << lines[0].toStdString();
        EXPECT_EQ(lines[1], "cannot be shown: " + c.why);
        // Every line is in sight: the label as high as its wrapped text, inside the
        // frame, whose bottom stays at the window's.
        EXPECT_GE(label2->height(), label2->heightForWidth(277));
        EXPECT_EQ(label2->width(), 277);
        EXPECT_LE(label2->geometry().bottom(), frame1->height());
        EXPECT_GT(frame1->height(), 36);
        EXPECT_EQ(frame1->geometry().bottom(), QRect(4, 511, 302, 36).bottom());
        EXPECT_EQ(frame1->x(), 4);
        EXPECT_EQ(frame1->width(), 302);
        EXPECT_EQ(dir1->selectedPath(), c.inTree ? c.path : opened);
        EXPECT_EQ(window->loader().SkinPath(), c.inTree && launch.skin == c.path ? c.path + "/" : QString());
        for (int i = 0; i < kSlotCount; ++i)
            EXPECT_TRUE(img(i)->pixmap().isNull()) << "slot " << i;

        // A click on a skin shows it, and the frame and label as designed.
        ASSERT_TRUE(clickEntry(*dir1, good));
        EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(good + "/"));
        EXPECT_EQ(label2->text().count('\n'), 0);
        EXPECT_EQ(frame1->geometry(), QRect(4, 511, 302, 36));
        EXPECT_EQ(label2->geometry(), QRect(10, 17, 277, 13));
        EXPECT_FALSE(img(1)->pixmap().isNull());
    }
}

TEST(Orlenda, SaysWhatItDoesAndRefusesWhatIsNoSkin)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *output; // a line it prints
    };
    const Case cases[] = {
        {{"--help"}, 0, "SKIN, a skin folder or a .wsz or .zip archive, is shown at once."},
        {{"--version"}, 0, "orlenda 1.0"},
        {{"--bogus"}, 2, "orlenda: unknown option --bogus"},
        {{"a", "b"}, 2, "orlenda: one skin at a time"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess orlenda;
        orlenda.start(ORLENDA_PROGRAM, c.arguments);
        ASSERT_TRUE(orlenda.waitForFinished(20000));
        EXPECT_EQ(orlenda.exitCode(), c.exitCode);
        const QString output = QString::fromLocal8Bit(orlenda.readAllStandardOutput() + orlenda.readAllStandardError());
        EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
    }
}

// What the editor saves comes back: into the slot, and into a packed skin's
// archive when the user says yes.
class ViewerEditTest : public ViewerWindowTest
{
protected:
    // Saves as editors do: a new file renamed over the old one.
    static void saveAsEditor(const QString &file, const QByteArray &bytes)
    {
        writeFile(file + ".new", bytes);
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(file + ".new", file));
    }
    QString editSlot(int slot)
    {
        started.clear();
        QTest::mouseDClick(img(slot), Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(started.size(), 1u);
        return started.empty() ? QString() : started[0].file;
    }
};

TEST_F(ViewerEditTest, AnEditedFolderBitmapShowsInItsSlot)
{
    const QString skin = makeSkin("Edited");
    window->showSkin(skin);
    const QString file = editSlot(1);
    ASSERT_EQ(file, skin + "/main.bmp");
    saveAsEditor(file, patternBmpBytes(40, 30, 9));
    EXPECT_TRUE(QTest::qWaitFor([&] { return img(1)->size() == QSize(40, 30); }));
    EXPECT_EQ(img(1)->pixmap().toImage().pixel(39, 29), patternPixel(39, 29, 9));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(told.isEmpty());
}

// Each save asks once. Other files coming and going beside the copy are no
// save: the next question is the one for the next bitmap saved.
TEST_F(ViewerEditTest, APackedSkinAsksOnceAndWritesTheOneEntryBack)
{
    const QString packed = root.path() + "/base-2.91.wsz";
    const ArchiveEntries entries = {
        {"Base\\readme.txt", "hello\r\n"},
        {"Base\\main.bmp", patternBmpBytes(20, 10, 1)},
        {"Base\\text.bmp", patternBmpBytes(10, 5, 2)},
    };
    writeZip(packed, entries);
    const QByteArray newMain = patternBmpBytes(25, 12, 7);
    const QByteArray newText = patternBmpBytes(12, 6, 8);
    const QString mainQuestion = "base-2.91.wsz: write the changed main.bmp back into the archive?";
    const QString textQuestion = "base-2.91.wsz: write the changed text.bmp back into the archive?";
    QString unpacked;

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        writeZip(packed, entries);
        asked.clear();
        told.clear();
        answer = yes;
        window->showSkin(packed);
        const QString mainCopy = editSlot(1);
        ASSERT_FALSE(mainCopy.isEmpty());
        saveAsEditor(mainCopy, newMain);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
        const QString beside = QFileInfo(mainCopy).path() + "/notes.txt";
        writeFile(beside, "another program at work");
        QFile::remove(beside);
        const QString textCopy = editSlot(6);
        ASSERT_FALSE(textCopy.isEmpty());
        saveAsEditor(textCopy, newText);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.contains(textQuestion); }));

        EXPECT_EQ(asked, QStringList({mainQuestion, textQuestion}));
        EXPECT_EQ(img(1)->size(), QSize(25, 12));
        EXPECT_EQ(img(6)->size(), QSize(12, 6));
        const common::ArchiveSkinSource source(packed);
        EXPECT_EQ(source.entries(), QStringList({"Base/readme.txt", "Base/main.bmp", "Base/text.bmp"}));
        EXPECT_EQ(source.read("readme.txt"), entries[0].second);
        EXPECT_EQ(source.read("main.bmp"), yes ? newMain : entries[1].second);
        EXPECT_EQ(source.read("text.bmp"), yes ? newText : entries[2].second);
        EXPECT_EQ(told, yes ? QStringList()
                            : QStringList({"The changed main.bmp is kept in " + QDir::toNativeSeparators(mainCopy),
                                           "The changed text.bmp is kept in " + QDir::toNativeSeparators(textCopy)}));
        unpacked = QFileInfo(QFileInfo(mainCopy).path()).path();
    }
    // The copies the No kept outlast the window; the test clears them.
    window.reset();
    EXPECT_TRUE(QDir(unpacked).removeRecursively());
}

// An archive the writer cannot put back as it was is left alone; the user learns
// why and where the changed copy is kept, and the copy stays.
TEST_F(ViewerEditTest, AnArchiveThatCannotBeRewrittenIsLeftAndTheCopyKept)
{
    const QString packed = root.path() + "/wide.wsz";
    const QByteArray bytes = zipBytes({{.name = "main.bmp", .data = patternBmpBytes(20, 10, 1)}}, {.zip64End = true});
    writeFile(packed, bytes);
    answer = true;
    window->showSkin(packed);
    const QString copy = editSlot(1);
    ASSERT_FALSE(copy.isEmpty());
    saveAsEditor(copy, patternBmpBytes(21, 11, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList(QDir::toNativeSeparators(packed)
                                + " was not changed: it is a Zip64 archive, which is not rewritten."
                                  " The changed main.bmp is kept in "
                                + QDir::toNativeSeparators(copy)));
    EXPECT_EQ(readFile(packed), bytes);
    EXPECT_EQ(readFile(copy), patternBmpBytes(21, 11, 3));
    // The kept copy outlasts the window; the test clears it.
    window.reset();
    EXPECT_TRUE(QDir(QFileInfo(QFileInfo(copy).path()).path()).removeRecursively());
}

// A close says where a changed copy not written back is kept. At the end of the
// session (or a stop request) the copy is kept the same, and the close that
// follows says nothing: nobody is there to read it.
TEST_F(ViewerEditTest, ClosingWithAChangedCopyNotWrittenBackSaysWhereItIsKept)
{
    const QString packed = root.path() + "/rei_1.wsz";
    writeZip(packed, {{"main.bmp", patternBmpBytes(20, 10, 1)}});
    for (const bool quietly : {false, true}) {
        SCOPED_TRACE(quietly ? "the session ended" : "closed");
        openWindow();
        asked.clear();
        window->showSkin(packed);
        const QString copy = editSlot(1);
        saveAsEditor(copy, patternBmpBytes(21, 11, 3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
        told.clear();
        if (quietly)
            window->endQuietly();
        window->close();
        EXPECT_EQ(told, quietly ? QStringList()
                                : QStringList("Changed bitmaps not written back into their archives are kept in:\n"
                                              + QDir::toNativeSeparators(copy)));
        window.reset();
        EXPECT_EQ(readFile(copy), patternBmpBytes(21, 11, 3));
        // The kept copy's own folder lies in the window's unpack folder.
        EXPECT_TRUE(QDir(QFileInfo(QFileInfo(copy).path()).path()).removeRecursively());
    }
}

// Everything below the folder, as paths relative to it.
QStringList everythingBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// Sets the time each file below the folder was last written to that long ago.
void setWrittenAgo(const QString &folder, qint64 seconds)
{
    const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(-seconds);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << file.fileName().toStdString();
        ASSERT_TRUE(file.setFileTime(then, QFileDevice::FileModificationTime)) << file.fileName().toStdString();
    }
}

constexpr qint64 kDayAndAnHour = viewer::kUnchangedCopySeconds + 60 * 60;

// The copies handed to the editor outlast the window, for an editor that may
// still have them open; those changed and not written back are named first.
// The next start tells only those that hold edits; those that hold none go
// once they have not changed for a day.
TEST_F(ViewerEditTest, TheCopiesHandedOutOutlastTheWindow)
{
    const QString packed = root.path() + "/rei_1.wsz";
    const QByteArray edited = patternBmpBytes(21, 11, 3);
    for (const bool declined : {true, false}) {
        SCOPED_TRACE(declined ? "one change declined" : "every change written back");
        openWindow();
        asked.clear();
        told.clear();
        writeZip(packed, {{"main.bmp", patternBmpBytes(20, 10, 1)},
                          {"titlebar.bmp", patternBmpBytes(12, 8, 2)},
                          {"text.bmp", patternBmpBytes(10, 5, 4)}});
        window->showSkin(packed);
        const QString untouched = editSlot(2); // titlebar.bmp, never saved
        answer = true;
        const QString writtenBack = editSlot(6);
        saveAsEditor(writtenBack, patternBmpBytes(11, 6, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }));
        answer = !declined;
        const QString changed = editSlot(1);
        saveAsEditor(changed, edited);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 2; }));
        // One unpack folder for the window, with its file in use, a folder in
        // it for each double click, each copy with its record.
        const QString unpacked = QFileInfo(QFileInfo(untouched).path()).path();
        for (const QString &copy : {untouched, writtenBack, changed})
            ASSERT_EQ(QFileInfo(QFileInfo(copy).path()).path(), unpacked) << copy.toStdString();
        ASSERT_EQ(everythingBelow(unpacked).size(), 10);

        told.clear();
        window->close();
        window.reset();
        // The editor may still have any of them open: all stay.
        QStringList others = {untouched, writtenBack};
        if (!declined)
            others << changed;
        others.sort();
        for (QString &copy : others)
            copy = QDir::toNativeSeparators(copy);
        const QString open = "Copies the editor may still have open are kept in:\n" + others.join('\n');
        EXPECT_EQ(told, QStringList(declined ? "Changed bitmaps not written back into their archives are kept in:\n"
                                                   + QDir::toNativeSeparators(changed) + "\n\n" + open
                                             : open));
        EXPECT_EQ(everythingBelow(unpacked).size(), 9);
        EXPECT_EQ(readFile(changed), edited);
        // The next start says how many edits wait, and where: the one declined.
        const QString waiting = "Kept edits are waiting in " + QDir::toNativeSeparators(QFileInfo(unpacked).path())
                                + " (1 bitmap)";
        openWindow();
        EXPECT_EQ(control<QLabel>("Label2")->toolTip(), declined ? waiting : "NONE");
        EXPECT_EQ(everythingBelow(unpacked).size(), 9);
        // A day on, the copies that hold no edit are gone.
        setWrittenAgo(unpacked, kDayAndAnHour);
        openWindow();
        EXPECT_EQ(control<QLabel>("Label2")->toolTip(), declined ? waiting : "NONE");
        const QString folder = QFileInfo(QFileInfo(changed).path()).fileName();
        EXPECT_EQ(everythingBelow(unpacked),
                  declined ? QStringList({folder, folder + "/" + QFileInfo(viewer::recordOf(changed)).fileName(),
                                          folder + "/main.bmp"})
                           : QStringList());
        EXPECT_EQ(QFileInfo::exists(unpacked), declined);
        if (declined) {
            EXPECT_EQ(readFile(changed), edited);
        }
        QDir(unpacked).removeRecursively();
        openWindow();
        EXPECT_EQ(control<QLabel>("Label2")->toolTip(), "NONE");
    }
}

// The start counts the bitmaps kept that hold edits: those an earlier version
// kept with no record of what they were count as such, never those that hold
// nothing of the user's.
TEST_F(ViewerWindowTest, TheStartSaysHowManyKeptEditsWait)
{
    const QString kept = viewer::keptEditsFolder();
    const QString shown = QDir::toNativeSeparators(kept);
    const struct
    {
        const char *name;
        QStringList edits; // bitmaps with no record, below the folder of kept edits
        bool unchanged;    // and an unchanged copy beside them
        QString count;     // how the start counts them; empty when it says nothing
    } cases[] = {
        {"none", {}, false, ""},
        {"only an unchanged copy", {}, true, ""},
        {"one", {"w1/c1/main.bmp"}, true, " (1 bitmap)"},
        {"two in two windows' folders", {"w1/c1/main.bmp", "w2/c1/EQMAIN.BMP"}, false, " (2 bitmaps)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(kept).removeRecursively();
        for (const QString &edit : c.edits)
            writeFile(kept + "/" + edit, patternBmpBytes(4, 3, 1));
        if (c.unchanged) {
            const QString copy = kept + "/w3/c1/text.bmp";
            writeFile(copy, patternBmpBytes(4, 3, 2));
            QString reason;
            ASSERT_TRUE(viewer::writeRecord(copy, root.path() + "/Chrome.wsz", "text.bmp", patternBmpBytes(4, 3, 2),
                                            reason));
        }
        openWindow();
        auto *label2 = control<QLabel>("Label2");
        ASSERT_NE(label2, nullptr);
        if (c.count.isEmpty()) {
            EXPECT_EQ(label2->toolTip(), "NONE");
            EXPECT_EQ(label2->text(), "NONE");
        } else {
            EXPECT_EQ(label2->toolTip(), "Kept edits are waiting in " + shown + c.count);
            // The line keeps the count when the path loses its middle.
            EXPECT_TRUE(label2->text().endsWith(c.count)) << label2->text().toStdString();
        }
    }
    QDir(kept).removeRecursively();
}

// Without an editor, a double click says so and how to set one, hands nothing
// over and unpacks nothing; once the desktop has one, the next double click
// opens it, and the caption names it.
TEST_F(ViewerEditTest, WithoutAnEditorADoubleClickSaysHowToSetOne)
{
    const QString packed = root.path() + "/rei_1.wsz";
    writeZip(packed, {{"main.bmp", patternBmpBytes(20, 10, 1)}});
    editor.clear();
    window->setEditorName([this] { return editor; });
    window->showSkin(packed);
    auto *frame1 = control<QGroupBox>("Frame1");
    ASSERT_NE(frame1, nullptr);
    const QStringList before = QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QTest::mouseDClick(img(1), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(told.size(), 1);
#ifdef Q_OS_WIN
    EXPECT_TRUE(told[0].startsWith("Paint is not installed and no program is set to open .bmp files"))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Windows' settings for default apps")) << told[0].toStdString();
#else
    EXPECT_TRUE(told[0].startsWith("No application is set to open BMP pictures")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("xdg-mime default mtpaint.desktop image/bmp")) << told[0].toStdString();
#endif
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    editor = "mtPaint";
    const QString copy = editSlot(1);
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(copy.isEmpty());
    EXPECT_EQ(frame1->title(), "Selected Skin  (Double-click image to edit in mtPaint)");
}

TEST_F(ViewerWindowTest, DoubleClickHandsTheSlotsFileToTheLauncher)
{
    const auto upper = [](const QString &name) { return name.toUpper(); };
    const QString skin = makeSkin("Upper", upper, {"pltext.bmp"});
    const QString notASkin = root.path() + "/Empty";
    writeFile(notASkin + "/readme.txt", "no bitmaps here");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    struct Step
    {
        const char *name;
        QString clicked; // folder clicked before the double click; empty for none
        int slot;
        QString commandLine;
        QString file;
        // What the label says instead where the desktop's editor, which opens
        // no file that is not there, is not started; empty where it is.
        QString missing;
    };
    // Paint is given a file that is not there, and says so itself.
#ifdef Q_OS_WIN
    const auto unlessPaint = [](const char *) { return QString(); };
#else
    const auto unlessPaint = [](const char *why) { return QString(why); };
#endif
    const bool inWorkingFolder = QFileInfo::exists(QDir::currentPath() + "/main.bmp");
    const Step steps[] = {
        // Paint is given the name alone, and finds it in the working folder the
        // two share.
        {"before any folder", "", 1, paintOn("main.bmp"),
         QDir::currentPath() + "/main.bmp", inWorkingFolder ? "" : unlessPaint("this skin has no main.bmp")},
        {"slot 0 before any folder", "", 0, paintOnFolder(""), "", unlessPaint("this slot shows no bitmap")},
        {"a shown bitmap", skin, 1, paintOn(skin + "/MAIN.BMP"), skin + "/MAIN.BMP", ""},
        {"the last slot", skin, 15, paintOn(skin + "/NUMS_EX.BMP"), skin + "/NUMS_EX.BMP", ""},
        {"an empty slot", skin, 13, paintOn(skin + "/pltext.bmp"), skin + "/pltext.bmp",
         unlessPaint("this skin has no pltext.bmp")},
        {"slot 0", skin, 0, paintOnFolder(skin + "/"), "", unlessPaint("this slot shows no bitmap")},
        {"a folder without main.bmp", notASkin, 1, paintOn(notASkin + "/main.bmp"),
         notASkin + "/main.bmp", unlessPaint("this skin has no main.bmp")},
    };
    auto *label2 = control<QLabel>("Label2");
    ASSERT_NE(label2, nullptr);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.clicked.isEmpty())
            window->showSkin(step.clicked);
        started.clear();
        QTest::mouseDClick(img(step.slot), Qt::LeftButton, {}, QPoint(2, 2));
        if (!step.missing.isEmpty()) {
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(label2->text(), step.missing);
            continue;
        }
        ASSERT_EQ(started.size(), 1u);
        // Windows' file names ignore case: there the file is found as it is asked for.
#ifdef Q_OS_WIN
        const Qt::CaseSensitivity nameCase = Qt::CaseInsensitive;
#else
        const Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
#endif
        EXPECT_EQ(started[0].commandLine.compare(step.commandLine, nameCase), 0)
            << started[0].commandLine.toStdString();
        EXPECT_EQ(started[0].file.compare(step.file, nameCase), 0) << started[0].file.toStdString();
    }
    // The folder without main.bmp left the skin on show.
    EXPECT_FALSE(img(1)->pixmap().isNull());
    window->showSkin(skin);
    EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(skin + "/"));
    EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
}

// An editor that cannot be started is told, in the launcher's words, once per
// double click; the skin stays on show.
TEST_F(ViewerWindowTest, AnEditorThatCannotBeStartedIsTold)
{
    const QString skin = makeSkin("Shown");
    window->showSkin(skin);
    launchFailure = "Paint could not be started with \"mspaint.exe\": The system cannot find the file";
    QTest::mouseDClick(img(1), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(told, QStringList{launchFailure});
    QTest::mouseDClick(img(2), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(told, QStringList({launchFailure, launchFailure}));
    EXPECT_EQ(started.size(), 2u);
    EXPECT_FALSE(img(1)->pixmap().isNull());
}


// Shows the window active, as the user has it: the keyboard goes to it.
bool shownActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Tab goes from the tree through the slots in the order of the bitmap table, the
// slot that shows no bitmap last, and back to the tree; Shift+Tab the other way.
// The focused slot shows a mark inside its edge, at its place and size.
TEST_F(ViewerWindowTest, TabReachesEverySlotInTheOrderOfTheBitmapTable)
{
    const QString skin = makeSkin("Tabbed");
    window->showSkin(skin);
    ASSERT_TRUE(shownActive(*window));
    auto *dir1 = control<common::FolderTree>("Dir1");
    ASSERT_NE(dir1, nullptr);
    dir1->setFocus();
    ASSERT_TRUE(dir1->hasFocus());

    QStringList order = {"Dir1"};
    for (int i = 1; i < kSlotCount; ++i)
        order << QStringLiteral("Img%1").arg(i);
    order << "Img0" << "Dir1";
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    for (qsizetype step = 1; step < order.size(); ++step) {
        const QString from = focused();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), order[step]) << "Tab from " << from.toStdString();
    }
    for (qsizetype step = order.size() - 2; step >= 0; --step) {
        const QString from = focused();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), order[step]) << "Shift+Tab from " << from.toStdString();
    }

    // The mark: on the slot's edge while it has the focus, and gone after; the
    // bitmap inside and the slot's place stay.
    for (const int i : {1, 15, 0}) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        QLabel *slot = img(i);
        const QRect place = slot->geometry();
        dir1->setFocus();
        const QImage plain = slot->grab().toImage();
        slot->setFocus();
        ASSERT_TRUE(slot->hasFocus());
        const QImage marked = slot->grab().toImage();
        EXPECT_EQ(slot->geometry(), place);
        ASSERT_EQ(marked.size(), plain.size());
        const QPoint edge(0, 0), corner(marked.width() - 1, marked.height() - 1);
        for (const QPoint at : {edge, corner})
            EXPECT_TRUE(marked.pixel(at) == qRgb(255, 255, 255) || marked.pixel(at) == qRgb(0, 0, 0));
        EXPECT_NE(marked, plain);
        if (i != 0) {
            const QPoint inside(marked.width() / 2, marked.height() / 2);
            EXPECT_EQ(marked.pixel(inside), patternPixel(inside.x(), inside.y(), i));
            EXPECT_EQ(plain.pixel(edge), patternPixel(0, 0, i));
        }
        dir1->setFocus();
        EXPECT_EQ(slot->grab().toImage(), plain);
    }
}

// Enter and the keypad's Enter on a focused slot hand the editor what a double
// click on it hands, or say what the double click says; on the tree Enter
// opens the folder, as a click, and no editor.
TEST_F(ViewerWindowTest, EnterOnASlotDoesWhatADoubleClickDoes)
{
    const QString skin = makeSkin("Entered", {}, {"pltext.bmp"});
    window->showSkin(skin);
    ASSERT_TRUE(shownActive(*window));
    auto *label2 = control<QLabel>("Label2");
    ASSERT_NE(label2, nullptr);
    struct Outcome
    {
        std::vector<viewer::EditRequest> started;
        QString label;
        QStringList told;
    };
    const auto outcome = [&](const std::function<void()> &act) {
        started.clear();
        told.clear();
        window->showSkin(skin);
        act();
        return Outcome{started, label2->text(), told};
    };
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier},
    };
    // A bitmap shown, the last one, one the skin lacks, and the slot of no bitmap.
    for (const int i : {1, 15, 13, 0}) {
        QLabel *slot = img(i);
        const Outcome clicked = outcome([&] { QTest::mouseDClick(slot, Qt::LeftButton, {}, QPoint(2, 2)); });
        if (i == 1 || i == 15) {
            ASSERT_EQ(clicked.started.size(), 1u) << "slot " << i;
        }
        for (const auto &key : keys) {
            SCOPED_TRACE(testing::Message() << "slot " << i << ", " << key.name);
            const Outcome entered = outcome([&] {
                slot->setFocus();
                ASSERT_TRUE(slot->hasFocus());
                QTest::keyClick(slot, key.key, key.modifiers);
            });
            ASSERT_EQ(entered.started.size(), clicked.started.size());
            for (size_t n = 0; n < entered.started.size(); ++n) {
                EXPECT_EQ(entered.started[n].file, clicked.started[n].file);
                EXPECT_EQ(entered.started[n].commandLine, clicked.started[n].commandLine);
            }
            EXPECT_EQ(entered.label, clicked.label);
            EXPECT_EQ(entered.told, clicked.told);
        }
    }

    // On the tree, Enter is the tree's: the folder selected is shown, no editor
    // is started.
    auto *dir1 = control<common::FolderTree>("Dir1");
    ASSERT_NE(dir1, nullptr);
    const QString other = makeSkin("Other");
    dir1->setCurrentFolder(other);
    ASSERT_TRUE(shownEntry(*dir1, other).isValid());
    dir1->setFocus();
    started.clear();
    QTest::keyClick(dir1, Qt::Key_Return);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(window->loader().SkinPath(), other + "/");
}

// F5 reads the skin on show again as it now is: a bitmap changed on disk shows
// changed, one gone leaves its slot; a skin gone is refused in the label with
// its reason, and shows again once it is back. The tree stays where it is.
TEST_F(ViewerWindowTest, ReloadReadsTheSkinOnShowAgain)
{
    const QString skin = makeSkin("Reloaded");
    const QString other = makeSkin("Clicked");
    ASSERT_TRUE(shownActive(*window));
    auto *dir1 = control<common::FolderTree>("Dir1");
    auto *label2 = control<QLabel>("Label2");
    ASSERT_TRUE(dir1 && label2);
    const auto reload = [&] { QTest::keyClick(window.get(), Qt::Key_F5); };

    // Before any skin is shown: the folder selected in the tree.
    dir1->setCurrentFolder(other);
    reload();
    EXPECT_EQ(window->loader().SkinPath(), other + "/");
    EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(other + "/"));

    window->showSkin(skin);
    dir1->setCurrentFolder(root.path());
    writePatternBmp(skin + "/main.bmp", 40, 30, 7);
    ASSERT_TRUE(QFile::remove(skin + "/pltext.bmp"));
    EXPECT_EQ(img(1)->size(), kPlaces[1].size());
    reload();
    EXPECT_EQ(img(1)->size(), QSize(40, 30));
    EXPECT_EQ(img(1)->grab().toImage().pixel(5, 5), patternPixel(5, 5, 7));
    EXPECT_TRUE(img(13)->pixmap().isNull());
    EXPECT_EQ(img(13)->accessibleName(), "pltext.bmp, missing");
    EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(skin + "/"));

    ASSERT_TRUE(QFile::rename(skin + "/main.bmp", skin + "/main.old"));
    reload();
    EXPECT_TRUE(label2->text().contains("cannot be shown: it holds no main.bmp")) << label2->text().toStdString();
    EXPECT_TRUE(label2->text().startsWith(QDir::toNativeSeparators(skin.left(3)))) << label2->text().toStdString();
    ASSERT_TRUE(QFile::rename(skin + "/main.old", skin + "/main.bmp"));
    reload();
    EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(skin + "/"));
    EXPECT_EQ(img(1)->size(), QSize(40, 30));
    EXPECT_EQ(dir1->selectedPath(), root.path());
    EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
}


// The menu entry of that name in that menu of the window; null, the test
// failed, when there is none.
QAction *menuEntry(QWidget &window, const char *menu, const char *name)
{
    auto *found = window.findChild<QMenu *>(QLatin1String(menu));
    if (!found) {
        ADD_FAILURE() << "no menu " << menu;
        return nullptr;
    }
    for (QAction *action : found->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    ADD_FAILURE() << "no entry " << name << " in " << menu;
    return nullptr;
}

// Each entry of the menu bar, reached by its shortcut and from its menu, does
// what it says: Open Skin and Open Skin Folder ask the dialog for their kind
// and show what it picks (a skin it picks not, nothing), Reload reads the
// skin again, Open in Editor hands the focused slot to the editor, Manual opens
// the viewer's manual, About names the program, its version and licence, and
// Quit closes the window as its close button does.
TEST_F(ViewerWindowTest, TheMenuEntriesAndTheirShortcutsDoWhatTheySay)
{
    const QString folderSkin = makeSkin("Picked");
    const QString packed = root.path() + "/Packed.wsz";
    writeZip(packed, {{"main.bmp", patternBmpBytes(30, 20, 5)}});
    std::vector<std::pair<common::SkinPick, QString>> asked;
    QString pick;
    window->setChooseSkin([&](common::SkinPick kind, const QString &start) {
        asked.emplace_back(kind, start);
        return pick;
    });
    std::vector<QUrl> opened;
    window->setOpenUrl([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    auto *label2 = control<QLabel>("Label2");
    ASSERT_NE(label2, nullptr);

    enum Way { ByShortcut, FromMenu };
    struct Case
    {
        const char *name;
        const char *menu;
        const char *entry;
        QString text;
        QKeySequence shortcut;
        std::function<void()> before;
        std::function<void()> check;
    };
    const auto shows = [&](const QString &skinPath, const QString &labelTip) {
        EXPECT_EQ(window->loader().SkinPath(), skinPath);
        EXPECT_EQ(label2->toolTip(), labelTip);
    };
    const Case cases[] = {
        {"Open Skin", "FileMenu", "OpenSkin", "&Open Skin\u2026", QKeySequence(Qt::CTRL | Qt::Key_O),
         [&] { pick = packed; },
         [&] {
             ASSERT_EQ(asked.size(), 1u);
             EXPECT_EQ(asked[0].first, common::SkinPick::Archive);
             shows(packed + "/", QDir::toNativeSeparators(packed));
             EXPECT_EQ(img(1)->size(), QSize(30, 20));
         }},
        {"Open Skin Folder", "FileMenu", "OpenSkinFolder", "Open Skin &Folder\u2026",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [&] { pick = folderSkin; },
         [&] {
             ASSERT_EQ(asked.size(), 1u);
             EXPECT_EQ(asked[0].first, common::SkinPick::Folder);
             // It starts beside the skin on show.
             EXPECT_EQ(asked[0].second, root.path());
             shows(folderSkin + "/", QDir::toNativeSeparators(folderSkin + "/"));
         }},
        {"Open Skin, none picked", "FileMenu", "OpenSkin", "&Open Skin\u2026", QKeySequence(Qt::CTRL | Qt::Key_O),
         [&] { pick.clear(); },
         [&] {
             EXPECT_EQ(asked.size(), 1u);
             shows(folderSkin + "/", QDir::toNativeSeparators(folderSkin + "/"));
         }},
        {"Reload", "FileMenu", "Reload", "&Reload", QKeySequence(Qt::Key_F5),
         [&] { writePatternBmp(folderSkin + "/main.bmp", 50, 40, 3); },
         [&] {
             EXPECT_EQ(img(1)->size(), QSize(50, 40));
             EXPECT_TRUE(asked.empty());
         }},
        {"Open in Editor", "FileMenu", "OpenInEditor", "Open in &Editor", QKeySequence(Qt::Key_Enter),
         [&] { img(2)->setFocus(); },
         [&] {
             ASSERT_EQ(started.size(), 1u);
             EXPECT_EQ(started[0].file, folderSkin + "/" + window->loader().BmpFile(2));
         }},
        {"Manual", "HelpMenu", "Manual", "&Manual", QKeySequence(Qt::Key_F1), {},
         [&] {
             // Looked for beside the program, then with the package's documents:
             // opened where found, else told where it was looked for.
             const bool found = !opened.empty();
             if (found) {
                 ASSERT_EQ(opened.size(), 1u);
                 EXPECT_TRUE(opened[0].toLocalFile().endsWith("/orlenda.html")) << opened[0].toString().toStdString();
                 EXPECT_TRUE(told.isEmpty());
             } else {
                 ASSERT_EQ(told.size(), 1);
                 EXPECT_TRUE(told[0].startsWith("The manual was not found")) << told[0].toStdString();
                 EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators("manual/orlenda.html")));
             }
         }},
        {"About", "HelpMenu", "About", "&About Orlenda", QKeySequence(), {},
         [&] {
             auto *about = window->findChild<QMessageBox *>("About");
             ASSERT_NE(about, nullptr);
             EXPECT_EQ(about->windowTitle(), "About Orlenda");
             EXPECT_TRUE(about->text().startsWith("Orlenda 1.0\n")) << about->text().toStdString();
             EXPECT_TRUE(about->text().contains("Released under the MIT")) << about->text().toStdString();
             about->close();
         }},
        {"Quit", "FileMenu", "Quit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), {},
         [&] { EXPECT_FALSE(window->isVisible()); }},
    };
    for (const Way way : {ByShortcut, FromMenu}) {
        window->showSkin(folderSkin);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (way == ByShortcut ? ", by its shortcut" : ", from its menu"));
            ASSERT_TRUE(shownActive(*window));
            QAction *entry = menuEntry(*window, c.menu, c.entry);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->text(), c.text);
            EXPECT_EQ(entry->shortcut(), c.shortcut);
            asked.clear();
            opened.clear();
            started.clear();
            told.clear();
            if (c.before)
                c.before();
            if (way == FromMenu || c.shortcut.isEmpty())
                entry->trigger();
            else
                QTest::keyClick(QApplication::focusWidget(), c.shortcut[0].key(), c.shortcut[0].keyboardModifiers());
            c.check();
        }
    }
}

// Open in Editor is there while a slot has the focus, whether it shows a bitmap
// or not (Enter says then why nothing opens, as a double click does); with the
// focus elsewhere it is not, and Enter is that control's.
TEST_F(ViewerWindowTest, OpenInEditorIsThereWhileASlotHasTheFocus)
{
    window->showSkin(makeSkin("Focused", {}, {"pltext.bmp"}));
    ASSERT_TRUE(shownActive(*window));
    QAction *entry = menuEntry(*window, "FileMenu", "OpenInEditor");
    auto *dir1 = control<common::FolderTree>("Dir1");
    ASSERT_TRUE(entry && dir1);
    EXPECT_EQ(entry->shortcuts(), QList<QKeySequence>({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)}));
    const struct
    {
        const char *name;
        QWidget *focus;
        bool there;
    } steps[] = {
        {"the tree", dir1, false},     {"a bitmap", img(1), true},  {"a missing bitmap", img(13), true},
        {"the slot of no bitmap", img(0), true}, {"the tree again", dir1, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.focus->setFocus();
        ASSERT_TRUE(step.focus->hasFocus());
        EXPECT_EQ(entry->isEnabled(), step.there);
    }

    // The menu bar takes the focus while it is worked with the keyboard: the
    // slot that had it stays the one opened.
    img(2)->setFocus();
    auto *menuBar = control<QMenuBar>("MenuBar");
    ASSERT_NE(menuBar, nullptr);
    menuBar->setFocus(Qt::MenuBarFocusReason);
    ASSERT_TRUE(menuBar->hasFocus());
    EXPECT_TRUE(entry->isEnabled());
    started.clear();
    entry->trigger();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(QFileInfo(started[0].file).fileName(), window->loader().BmpFile(2));
}

// Every skin opened (from the dialog, dropped, named at the start) or clicked
// and shown goes first into Recent Skins, which opens it again, and which a
// later window lists too; one that shows nothing does not, nor a skin passed
// with the keyboard.
TEST_F(ViewerWindowTest, RecentSkinsListTheSkinsShownNewestFirst)
{
    const QString first = makeSkin("First");
    const QString second = makeSkin("Second");
    const QString notASkin = root.path() + "/Empty";
    writeFile(notASkin + "/readme.txt", "no bitmaps here");
    window->openSkin(first);
    window->openSkin(notASkin);
    window->showSkin(second); // as a keyboard move shows it
    auto *dir1 = shownTreeOn(second);
    ASSERT_NE(dir1, nullptr);
    ASSERT_TRUE(clickEntry(*dir1, second));

    const auto listed = [this] {
        QStringList paths;
        auto *recent = window->findChild<QMenu *>("RecentSkins");
        EXPECT_NE(recent, nullptr);
        if (!recent)
            return paths;
        for (QAction *action : recent->actions())
            if (action->data().isValid())
                paths << action->data().toString();
        return paths;
    };
    EXPECT_EQ(listed(), QStringList({second, first}));

    // Chosen from the menu, it is shown and comes first.
    auto *recent = window->findChild<QMenu *>("RecentSkins");
    ASSERT_NE(recent, nullptr);
    QAction *firstEntry = nullptr;
    for (QAction *action : recent->actions())
        if (action->data().toString() == first)
            firstEntry = action;
    ASSERT_NE(firstEntry, nullptr);
    firstEntry->trigger();
    EXPECT_EQ(window->loader().SkinPath(), first + "/");
    EXPECT_EQ(listed(), QStringList({first, second}));

    openWindow();
    EXPECT_EQ(listed(), QStringList({first, second}));
}

// A skin folder or archive dropped on the window is opened as Open Skin opens
// it; anything else, or several things at once, is refused with its reason and
// leaves the skin on show.
TEST_F(ViewerWindowTest, ADroppedSkinIsOpenedAndAnythingElseRefused)
{
    const QString folder = makeSkin("Dropped");
    const QString packed = root.path() + "/Dropped.wsz";
    writeZip(packed, {{"main.bmp", patternBmpBytes(30, 20, 5)}});
    const QString text = root.path() + "/notes.txt";
    writeFile(text, "no skin");
    ASSERT_TRUE(shownActive(*window));
    auto *label2 = control<QLabel>("Label2");
    ASSERT_NE(label2, nullptr);
    const struct
    {
        const char *name;
        QList<QUrl> urls;
        bool accepted;
        QString skinPath; // what is on show after
        QString refusal;  // the start of what is told
    } cases[] = {
        {"a skin folder", {QUrl::fromLocalFile(folder)}, true, folder + "/", {}},
        {"a skin archive", {QUrl::fromLocalFile(packed)}, true, packed + "/", {}},
        {"a text file", {QUrl::fromLocalFile(text)}, false, packed + "/",
         QDir::toNativeSeparators(text) + " is not a skin (a folder, or an archive ending in .wsz"},
        {"two skins", {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(packed)}, false, packed + "/",
         "2 things were dropped; drop one, a skin, at a time."},
        {"a web address", {QUrl("https://example.org/skin.wsz")}, false, packed + "/",
         "https://example.org/skin.wsz is not a file on this computer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        QMimeData data;
        data.setUrls(c.urls);
        const QPoint at = area()->mapTo(window.get(), QPoint(700, 400));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        EXPECT_EQ(window->loader().SkinPath(), c.skinPath);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(told.isEmpty()) << told.join(" | ").toStdString();
            EXPECT_EQ(window->findChild<QMenu *>("RecentSkins")->actions().first()->data().toString(),
                      common::withoutTrailingSeparators(c.skinPath));
        } else {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].startsWith(c.refusal)) << told[0].toStdString();
        }
    }
    // What is not a skin shows in the label as nothing else either.
    EXPECT_EQ(label2->toolTip(), QDir::toNativeSeparators(packed));
}

} // namespace

namespace {

// Two stored entries: archives of entries of equal sizes are of equal size.
QByteArray storedSkin(const QByteArray &main, const QByteArray &readme)
{
    return zipBytes({{.name = "main.bmp", .data = main, .deflated = false},
                     {.name = "readme.txt", .data = readme, .deflated = false}});
}

// Writes the bytes into the file where it is, as a sync client may, and puts
// its modification time back.
void writeInPlaceKeepingTime(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    ASSERT_EQ(QFileInfo(path).lastModified(), modified);
}

} // namespace

// The archive is read when the user says yes. One changed since the copy was
// handed out (before the editor saved, or after) gets the edit only when the
// entry the copy came from is still byte for byte the one unpacked, and then as
// the archive now is; otherwise it stays as it now is, and the copy is kept.
TEST_F(ViewerEditTest, AnArchiveChangedSinceTheHandOverGetsTheEditOnlyWhileItsEntryIsTheSame)
{
    const QString packed = root.path() + "/Chrome.wsz";
    const QByteArray main = patternBmpBytes(20, 10, 1);
    const QByteArray edited = patternBmpBytes(21, 11, 3);
    const QByteArray first = storedSkin(main, "version 1");
    enum class Change { None, Replaced, InPlaceTimePutBack };
    struct Case
    {
        const char *name;
        Change change;
        QByteArray now; // what the archive holds after the change
        bool beforeSave;
        bool written;
    };
    const QByteArray sameEntry = storedSkin(main, "version 2");
    const QByteArray otherEntry = storedSkin(patternBmpBytes(20, 10, 2), "version 1");
    ASSERT_EQ(otherEntry.size(), first.size());
    const Case cases[] = {
        {"unchanged", Change::None, first, false, true},
        {"replaced before the save, the entry the same", Change::Replaced, sameEntry, true, true},
        {"replaced after the save, the entry the same", Change::Replaced, sameEntry, false, true},
        {"replaced before the save, the entry changed", Change::Replaced, otherEntry, true, false},
        {"replaced after the save, the entry changed", Change::Replaced, otherEntry, false, false},
        {"changed in place with its time put back", Change::InPlaceTimePutBack, otherEntry, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        asked.clear();
        told.clear();
        writeFile(packed, first);
        // A whole second, which a time put back keeps exactly.
        {
            QFile file(packed);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60), QFileDevice::FileModificationTime));
        }
        window->showSkin(packed);
        const QString copy = editSlot(1);
        ASSERT_FALSE(copy.isEmpty());
        const auto change = [&] {
            if (c.change == Change::Replaced)
                saveAsEditor(packed, c.now);
            else if (c.change == Change::InPlaceTimePutBack)
                writeInPlaceKeepingTime(packed, c.now);
        };
        window->setAsk([&](const QString &question) {
            asked << question;
            if (!c.beforeSave)
                change();
            return true;
        });
        if (c.beforeSave)
            change();
        saveAsEditor(copy, edited);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
        EXPECT_EQ(asked, QStringList("Chrome.wsz: write the changed main.bmp back into the archive?"));
        const common::ArchiveSkinSource source(packed);
        // The archive's other entries are those it holds now.
        EXPECT_EQ(source.read("readme.txt"), QByteArray(c.now == sameEntry ? "version 2" : "version 1"));
        if (c.written) {
            EXPECT_EQ(source.read("main.bmp"), edited);
            EXPECT_EQ(told, QStringList());
        } else {
            EXPECT_EQ(readFile(packed), c.now);
            EXPECT_EQ(told, QStringList("Chrome.wsz changed since main.bmp was opened: your edit is kept in "
                                        + QDir::toNativeSeparators(copy)));
        }
        EXPECT_EQ(readFile(copy), edited);
    }
}

// A second double click on a bitmap whose copy is out hands the same copy over
// again; each save asks once, and a second Yes goes into the archive the first
// one wrote.
TEST_F(ViewerEditTest, ABitmapHasOneCopyAtATime)
{
    const QString packed = root.path() + "/Chrome.wsz";
    writeZip(packed, {{"main.bmp", patternBmpBytes(20, 10, 1)}, {"text.bmp", patternBmpBytes(10, 5, 2)}});
    answer = true;
    window->showSkin(packed);
    const QString copy = editSlot(1);
    ASSERT_FALSE(copy.isEmpty());
    const QString unpacked = QFileInfo(QFileInfo(copy).path()).path();
    EXPECT_EQ(editSlot(1), copy);
    EXPECT_EQ(started[0].commandLine, paintOn(copy));
    // Another bitmap has a copy of its own.
    EXPECT_NE(editSlot(6), copy);
    // Each copy in a folder of its own, with its record; the window's file in
    // use beside them.
    EXPECT_EQ(everythingBelow(unpacked).size(), 7);

    const QString question = "Chrome.wsz: write the changed main.bmp back into the archive?";
    for (const int tag : {3, 4}) {
        SCOPED_TRACE(tag);
        saveAsEditor(copy, patternBmpBytes(21, 11, tag));
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == tag - 2; }));
        EXPECT_EQ(asked.last(), question);
        EXPECT_EQ(common::ArchiveSkinSource(packed).read("main.bmp"), patternBmpBytes(21, 11, tag));
        EXPECT_EQ(told, QStringList());
        EXPECT_EQ(editSlot(1), copy);
    }
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(common::ArchiveSkinSource(packed).read("text.bmp"), patternBmpBytes(10, 5, 2));
}

// A skin reached through a symbolic link is written where the link leads, and
// the link stays; the archive keeps its permissions. A hard-linked archive is
// written only under the name it was opened by, and the question says so. A
// read-only archive, or one of a kind that is not written into, is not offered
// the edit: it is left as it is, and the copy kept.
TEST_F(ViewerEditTest, LinksAreFollowedAndArchivesThatCannotBeWrittenAreLeftAlone)
{
    const QByteArray old = patternBmpBytes(20, 10, 1);
    const QByteArray edited = patternBmpBytes(21, 11, 3);
    enum class Kind { Plain, SymbolicLink, HardLink, ReadOnly, Tar };
    struct Case
    {
        const char *name;
        Kind kind;
        QString opened; // the skin clicked, below the test's folder
        QString question; // empty for none
        QString told;     // before the copy's path
    };
    const Case cases[] = {
        {"a plain archive", Kind::Plain, "Chrome.wsz", "Chrome.wsz: write the changed main.bmp back into the archive?", ""},
#ifndef Q_OS_WIN
        {"a symbolic link", Kind::SymbolicLink, "Linked.wsz", "Linked.wsz: write the changed main.bmp back into the archive?", ""},
#endif
        {"a hard link", Kind::HardLink, "Chrome.wsz",
         "Chrome.wsz: write the changed main.bmp back into the archive?\n"
         "Chrome.wsz has another name (a hard link), which keeps the skin as it was.",
         ""},
        {"a read-only archive", Kind::ReadOnly, "Chrome.wsz", "",
         "Chrome.wsz cannot take the changed main.bmp: it is read-only. Your edit is kept in "},
        {"a tar archive", Kind::Tar, "Chrome.tgz", "",
         "Chrome.tgz cannot take the changed main.bmp: edits are not written into an archive of its kind."
         " Your edit is kept in "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder(root.path() + "/XXXXXX");
        const QString real = folder.path() + (c.kind == Kind::Tar ? "/Chrome.tgz" : "/Chrome.wsz");
        const QString other = folder.path() + "/Other.wsz";
        const QString opened = folder.path() + "/" + c.opened;
        openWindow();
        asked.clear();
        told.clear();
        answer = true;
        if (c.kind == Kind::Tar)
            writeTar(real, {{"main.bmp", old}}, true);
        else
            writeZip(real, {{"main.bmp", old}});
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        ASSERT_TRUE(QFile::setPermissions(real, permissions));
        if (c.kind == Kind::SymbolicLink) {
            ASSERT_TRUE(QFile::link(real, opened));
        }
        if (c.kind == Kind::HardLink) {
            std::error_code failed;
            std::filesystem::create_hard_link(real.toStdWString(), other.toStdWString(), failed);
            ASSERT_FALSE(failed) << failed.message();
        }
        if (c.kind == Kind::ReadOnly) {
            ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QByteArray before = readFile(real);
        const QFile::Permissions had = QFileInfo(real).permissions();

        window->showSkin(opened);
        const QString copy = editSlot(1);
        ASSERT_FALSE(copy.isEmpty());
        saveAsEditor(copy, edited);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty() || !told.isEmpty(); }));
        EXPECT_EQ(asked, c.question.isEmpty() ? QStringList() : QStringList(c.question));
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList(c.told + QDir::toNativeSeparators(copy)));
        if (c.question.isEmpty()) {
            EXPECT_EQ(readFile(real), before);
            EXPECT_EQ(readFile(copy), edited);
        } else {
            EXPECT_EQ(common::ArchiveSkinSource(real).read("main.bmp"), edited);
            EXPECT_EQ(QFileInfo(real).permissions(), had);
        }
        if (c.kind == Kind::SymbolicLink) {
            EXPECT_EQ(QFileInfo(opened).symLinkTarget(), real);
        }
        if (c.kind == Kind::HardLink) {
            EXPECT_EQ(readFile(other), before);
        }
        QFile::setPermissions(real, permissions);
    }
}

namespace {

// The viewer of the stop tests (stopchild.cpp) on a packed skin that holds
// main.bmp only, with the bitmap of one slot handed out, or none (a bitmap the
// skin lacks); its folder of kept edits and temporary folder are the test's.
class StoppedViewer
{
public:
    // Starts it and waits until it is ready for stop requests.
    void start(int slot)
    {
        const QString packed = root.path() + "/Chrome.wsz";
        writeZip(packed, {{"main.bmp", mainBytes()}});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
        environment.insert("LOCALAPPDATA", QDir::toNativeSeparators(state.path()));
        environment.insert("TMP", QDir::toNativeSeparators(temporary.path()));
        environment.insert("TEMP", QDir::toNativeSeparators(temporary.path()));
        // A window of the system's, which the end of the session is told to.
        environment.insert("QT_QPA_PLATFORM", "windows");
        startsWithoutConsole(process);
        kept = state.path() + "/Orlenda/edits";
#else
        environment.insert("XDG_STATE_HOME", state.path());
        environment.insert("TMPDIR", temporary.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        kept = state.path() + "/orlenda/edits";
#endif
        process.setProcessEnvironment(environment);
        process.start(ORLENDA_STOP_CHILD, {packed, QString::number(slot)});
        ASSERT_TRUE(process.waitForStarted(20000));
        QByteArray line;
        while (!line.endsWith('\n') && process.waitForReadyRead(20000))
            line += process.readAllStandardOutput();
        ASSERT_TRUE(line.endsWith('\n')) << "not ready: " << process.readAllStandardError().toStdString();
        copy = QString::fromLocal8Bit(line.trimmed());

        // The window's folder, and in it the file that tells it is in use.
        const QStringList windows = QDir(kept).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(windows.size(), 1);
        const QStringList inUse = QDir(kept + "/" + windows[0]).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(inUse.size(), 1);
        before = everythingBelow(kept);
        ASSERT_TRUE(before.contains(windows[0] + "/" + inUse[0]));
        if (copy.isEmpty()) {
            ASSERT_EQ(before.size(), 2) << before.join(' ').toStdString();
            return;
        }
        ASSERT_TRUE(copy.startsWith(kept + "/" + windows[0] + "/")) << copy.toStdString();
        ASSERT_EQ(before.size(), 5) << before.join(' ').toStdString();
        left = before;
        left.removeAll(windows[0] + "/" + inUse[0]);
    }

    static QByteArray mainBytes() { return patternBmpBytes(20, 10, 1); }

    QTemporaryDir root, state, temporary;
    QProcess process;
    QString kept; // the folder of kept edits, as the viewer names it
    QString copy; // the copy handed out; empty when none was
    // Below `kept` when it was ready: its window's folder, the file there that
    // tells it is in use, and the copy's folder with the copy and its record.
    QStringList before;
    // What the viewer's own end leaves of that: the copy handed out, its record
    // and their folders; nothing when none was handed out. A process that ends
    // without a word leaves it all.
    QStringList left;
};

} // namespace

#ifndef Q_OS_WIN
// A polite kill (SIGTERM) or a closed session (SIGHUP) ends the viewer by its
// own handler, as a close does: the copy out stays in the folder of kept edits
// with its record, and the rest of the window's folder goes, the file there
// that tells it is in use too, which an end by the signal alone would leave;
// nothing is left in the temporary folder, and the viewer ends by the signal.
TEST(Orlenda, AStopRequestKeepsTheCopiesOut)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        for (const int slot : {1, 2}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (slot == 1 ? ", a copy out" : ", none out"));
            StoppedViewer viewer;
            ASSERT_NO_FATAL_FAILURE(viewer.start(slot));
            ASSERT_EQ(viewer.copy.isEmpty(), slot != 1);
            ASSERT_EQ(::kill(pid_t(viewer.process.processId()), signal), 0);
            ASSERT_TRUE(viewer.process.waitForFinished(20000));
            EXPECT_EQ(viewer.process.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(everythingBelow(viewer.kept), viewer.left);
            if (!viewer.copy.isEmpty()) {
                EXPECT_EQ(readFile(viewer.copy), StoppedViewer::mainBytes());
            }
            EXPECT_EQ(everythingBelow(viewer.temporary.path()), QStringList());
        }
    }
}
#else
// The top-level window of the process with that title; none when it has none.
HWND topLevelWindow(qint64 process, const QString &title)
{
    struct Search
    {
        DWORD process;
        std::wstring title;
        HWND found;
    } search{DWORD(process), title.toStdWString(), nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t text[64] = {};
            GetWindowTextW(window, text, int(std::size(text)));
            if (owner != search->process || search->title != text)
                return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The end of the desktop session, as Windows tells the viewer's window: on
// WM_QUERYENDSESSION the viewer keeps the copy out, with its record, and
// removes the rest of its folder, the file there that tells it is in use too,
// before it answers that the session may end; on WM_ENDSESSION it ends.
TEST(Orlenda, TheEndOfTheSessionKeepsTheCopiesOut)
{
    for (const int slot : {1, 2}) {
        SCOPED_TRACE(slot == 1 ? "a copy out" : "none out");
        StoppedViewer viewer;
        ASSERT_NO_FATAL_FAILURE(viewer.start(slot));
        ASSERT_EQ(viewer.copy.isEmpty(), slot != 1);
        HWND window = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (window = topLevelWindow(viewer.process.processId(), "Orlenda V1.0")) != nullptr; },
            20000));
        DWORD_PTR answer = 0;
        ASSERT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 20000,
                                      &answer),
                  0);
        EXPECT_EQ(answer, DWORD_PTR(TRUE));
        EXPECT_EQ(everythingBelow(viewer.kept), viewer.left);
        // The window closes as the session ends, and says nothing.
        ASSERT_NE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 20000,
                                      &answer),
                  0);
        ASSERT_TRUE(viewer.process.waitForFinished(20000));
        EXPECT_EQ(everythingBelow(viewer.kept), viewer.left);
        if (!viewer.copy.isEmpty()) {
            EXPECT_EQ(readFile(viewer.copy), StoppedViewer::mainBytes());
        }
    }
}
#endif
