#include "viewer/window/viewerwindow.h"
#include "common/widgets/foldertree.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

const QString kPaint = QStringLiteral("c:\\progra~1\\access~1\\mspaint.exe ");

class RecordingLauncher final : public viewer::Launcher
{
public:
    explicit RecordingLauncher(std::vector<viewer::EditRequest> &started)
        : mStarted(started)
    {
    }
    void start(const viewer::EditRequest &request) override { mStarted.push_back(request); }

private:
    std::vector<viewer::EditRequest> &mStarted;
};

class ViewerWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<viewer::ViewerWindow>(std::make_unique<RecordingLauncher>(started));
    }

    template <typename T>
    T *control(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLabel *img(int i) const { return control<QLabel>(QStringLiteral("Img%1").arg(i)); }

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

    QTemporaryDir root;
    std::vector<viewer::EditRequest> started;
    std::unique_ptr<viewer::ViewerWindow> window;
};

TEST_F(ViewerWindowTest, StartsAsDesigned)
{
    EXPECT_EQ(window->windowTitle(), "Orlenda V1.0");
    EXPECT_EQ(window->geometry(), QRect(17, 36, 739, 551));
    EXPECT_EQ(window->minimumSize(), QSize(739, 551));
    EXPECT_EQ(window->maximumSize(), QSize(739, 551));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());

    auto *dir1 = control<common::FolderTree>("Dir1");
    auto *frame1 = control<QGroupBox>("Frame1");
    auto *label2 = control<QLabel>("Label2");
    ASSERT_TRUE(dir1 && frame1 && label2);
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
        EXPECT_EQ(slot->geometry(), kPlaces[i]) << "slot " << i;
        EXPECT_TRUE(slot->pixmap().isNull()) << "slot " << i;
        EXPECT_TRUE(slot->toolTip().isEmpty()) << "slot " << i;
        EXPECT_EQ(slot->focusPolicy(), Qt::NoFocus) << "slot " << i;
    }
    EXPECT_EQ(frame1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(label2->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(dir1->focusPolicy(), Qt::NoFocus);

    // The desktop colour where nothing is shown, the scroll-bar colour in the frame.
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(700, 520)), viewer::kDesktopColour);
    EXPECT_EQ(QColor(shot.pixel(kPlaces[1].center())), viewer::kDesktopColour);
    EXPECT_EQ(QColor(shot.pixel(4 + 299, 511 + 2)), viewer::kScrollBarColour);
    // The whole caption is readable inside the frame.
    EXPECT_LE(QFontMetrics(frame1->font()).horizontalAdvance(frame1->title()), frame1->width());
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
    // The entry's row may run past the tree's right edge: click its visible part.
    QRect entry;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entry = dir1->visualRect(dir1->indexOf(skin)).intersected(dir1->viewport()->rect());
        return !entry.isEmpty();
    }));
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, entry.center());

    EXPECT_EQ(control<QLabel>("Label2")->text(), skin + "/");
    EXPECT_EQ(window->loader().SkinPath(), skin + "/");
    const QImage shot = window->grab().toImage();
    for (int i = 1; i < kSlotCount; ++i) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        const QRect place = kPlaces[i];
        for (const QPoint at : {QPoint(0, 0), QPoint(place.width() - 1, place.height() - 1),
                                QPoint(place.width() / 2, place.height() / 2)})
            EXPECT_EQ(shot.pixel(place.topLeft() + at), patternPixel(at.x(), at.y(), i));
        EXPECT_EQ(img(i)->toolTip(), window->loader().BmpFile(i));
    }
    EXPECT_TRUE(img(0)->pixmap().isNull());
}

TEST_F(ViewerWindowTest, SlotsTakeThePictureSizeAndReturnToTheirStartWhenCleared)
{
    const QString first = root.path() + "/Big";
    writePatternBmp(first + "/main.bmp", 300, 130, 1);
    writePatternBmp(first + "/pltext.bmp", 20, 10, 13);
    const QString second = root.path() + "/Small";
    writePatternBmp(second + "/main.bmp", 30, 20, 2);

    window->Dir1_Click(first);
    EXPECT_EQ(img(1)->geometry(), QRect(kPlaces[1].topLeft(), QSize(300, 130)));
    EXPECT_EQ(img(13)->geometry(), QRect(kPlaces[13].topLeft(), QSize(20, 10)));
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixel(kPlaces[1].topLeft() + QPoint(299, 129)), patternPixel(299, 129, 1));

    window->Dir1_Click(second);
    EXPECT_EQ(img(1)->geometry(), QRect(kPlaces[1].topLeft(), QSize(30, 20)));
    EXPECT_EQ(img(13)->geometry(), kPlaces[13]);
    EXPECT_TRUE(img(13)->pixmap().isNull());
    EXPECT_EQ(img(13)->toolTip(), "pltext.bmp");
}

TEST_F(ViewerWindowTest, LabelKeepsItsWidthAndGrowsDownwardsForALongPath)
{
    QLabel *label2 = control<QLabel>("Label2");
    const int oneLine = label2->height();
    const QString skin = root.path() + "/a skin folder with a rather long name/and a long skin name";
    writePatternBmp(skin + "/main.bmp", 4, 4, 1);

    window->Dir1_Click(skin);
    EXPECT_EQ(label2->text(), skin + "/");
    EXPECT_EQ(label2->width(), 277);
    EXPECT_EQ(label2->pos(), QPoint(10, 17));
    EXPECT_GT(label2->height(), oneLine);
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
    };
    const Step steps[] = {
        {"before any folder", "", 1, kPaint + "\"main.bmp\"", QDir::currentPath() + "/main.bmp"},
        {"a shown bitmap", skin, 1, kPaint + "\"" + skin + "/main.bmp\"", skin + "/MAIN.BMP"},
        {"the last slot", skin, 15, kPaint + "\"" + skin + "/nums_ex.bmp\"", skin + "/NUMS_EX.BMP"},
        {"an empty slot", skin, 13, kPaint + "\"" + skin + "/pltext.bmp\"", skin + "/pltext.bmp"},
        {"slot 0", skin, 0, kPaint + "\"" + skin + "/\"", ""},
        {"a folder without main.bmp", notASkin, 1, kPaint + "\"" + notASkin + "/main.bmp\"",
         notASkin + "/main.bmp"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.clicked.isEmpty())
            window->Dir1_Click(step.clicked);
        started.clear();
        QTest::mouseDClick(img(step.slot), Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].commandLine, step.commandLine);
        EXPECT_EQ(started[0].file, step.file);
    }
    // The folder without main.bmp left the skin on show.
    EXPECT_FALSE(img(1)->pixmap().isNull());
    EXPECT_EQ(control<QLabel>("Label2")->text(), skin + "/");
}

} // namespace
