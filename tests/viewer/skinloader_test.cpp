#include "viewer/skinloader.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/notafile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using viewer::kSlotCount;

// Records what the loader puts on screen, as the window would show it.
class RecordingDisplay final : public viewer::SkinDisplay
{
public:
    struct Slot
    {
        QImage picture;
        QString toolTip;
    };

    void showPicture(int slot, const picture::Picture &picture) override
    {
        states.at(slot).picture = picture.image();
    }
    void clearSlot(int slot) override { states.at(slot).picture = QImage(); }
    void setSlotToolTip(int slot, const QString &text) override { states.at(slot).toolTip = text; }
    void setLabel(const QString &text) override { label = text; }
    void showNotice(const QString &text) override { notices << text; }

    std::array<Slot, kSlotCount> states;
    QString label;
    QStringList notices;
};

// The picture a skin holds for a slot: its own size and pattern, so that a slot
// showing the wrong skin's or the wrong slot's bitmap is told apart.
QSize pictureSize(int slot) { return QSize(slot + 3, 2 * slot + 1); }
int pictureTag(char skin, int slot) { return (skin - 'A') * 16 + slot; }

// The skins of the tests, each a folder named by a letter.
//   A: all fifteen bitmaps            M: only main.bmp
//   B: all but pltext.bmp             N: all but main.bmp
//   C: text.bmp truncated             D: main.bmp truncated
//   U: names in upper and mixed case  F: main.bmp is a folder
//   E: eqmain.bmp truncated, volume.bmp a text file
//   Q: main.bmp a FIFO, text.bmp a link to a device (not on Windows)
struct SkinFolders
{
    QTemporaryDir root;
#ifndef Q_OS_WIN
    mutable std::vector<std::unique_ptr<WatchedFifo>> fifos;
#endif

    // Whether a reader waited on a FIFO of the skins rather than refuse it.
    bool fifoWaitedOn() const
    {
#ifndef Q_OS_WIN
        for (const auto &fifo : fifos)
            if (fifo->waitedOn())
                return true;
#endif
        return false;
    }

    QString folder(char skin) const { return root.path() + QLatin1Char('/') + QLatin1Char(skin); }

    void make(char skin) const
    {
        const viewer::BmpFileTable names = viewer::winampBmpFiles();
        QDir().mkpath(folder(skin));
        for (int i = 1; i < kSlotCount; ++i) {
            QString name = names[i];
            if ((skin == 'M' && i != 1) || (skin == 'B' && name == "pltext.bmp")
                || (skin == 'N' && name == "main.bmp"))
                continue;
            if (skin == 'U')
                name = i % 2 ? name.toUpper() : name.left(1).toUpper() + name.mid(1);
            const QString path = folder(skin) + QLatin1Char('/') + name;
            if (skin == 'F' && name == "main.bmp") {
                QDir().mkpath(path);
                continue;
            }
#ifndef Q_OS_WIN
            if (skin == 'Q' && name == "main.bmp") {
                fifos.push_back(std::make_unique<WatchedFifo>(path));
                ASSERT_TRUE(fifos.back()->made());
                continue;
            }
            if (skin == 'Q' && name == "text.bmp") {
                ASSERT_TRUE(makeNotAFile(path, NotAFile::Device));
                continue;
            }
#endif
            writePatternBmp(path, pictureSize(i).width(), pictureSize(i).height(),
                            pictureTag(skin, i));
            if (skin == 'E' && name == "volume.bmp")
                writeFile(path, "not a bitmap\r\n");
            if ((skin == 'C' && name == "text.bmp") || (skin == 'D' && name == "main.bmp")
                || (skin == 'E' && name == "eqmain.bmp")) {
                const QByteArray whole = readFile(path);
                writeFile(path, whole.left(whole.size() - 8));
            }
        }
    }
};

struct LoaderCase
{
    const char *name;
    const char *clicks;   // the skins clicked, in order
    const char *shown;    // per slot 0..15: the skin whose bitmap it shows, '-' for none
    // per slot: 'T' for its bitmap's name, '-' for none yet; for a file that could
    // not be read, 'X' when it is cut short, 'P' when it is no picture, 'R' when
    // it is no regular file
    const char *toolTips;
    char label;           // the skin named as selected, '-' for never set
};

const LoaderCase kLoaderCases[] = {
    {"AllFifteen", "A", "-AAAAAAAAAAAAAAA", "-TTTTTTTTTTTTTTT", 'A'},
    {"OnlyMainAfterASkin", "AM", "-M--------------", "-TTTTTTTTTTTTTTT", 'M'},
    {"OnlyMainAtStart", "M", "-M--------------", "-T--------------", 'M'},
    {"NoMainAtStart", "N", "----------------", "----------------", '-'},
    {"NoMainAfterASkin", "AN", "-AAAAAAAAAAAAAAA", "-TTTTTTTTTTTTTTT", 'A'},
    {"MainIsAFolder", "AF", "-AAAAAAAAAAAAAAA", "-TTTTTTTTTTTTTTT", 'A'},
    {"SecondSkinLacksPltext", "AB", "-BBBBBBBBBBBB-BB", "-TTTTTTTTTTTTTTT", 'B'},
    // A file that is there but cannot be read never leaves the previous skin's
    // bitmap on show under this skin's name.
    {"UnreadableTextClearsItsSlot", "AC", "-CCCCC-CCCCCCCCC", "-TTTTTXTTTTTTTTT", 'C'},
    {"UnreadableTextAtStart", "C", "-CCCCC-CCCCCCCCC", "-TTTTTXTTTTTTTTT", 'C'},
    {"UnreadableMainStillASkin", "AD", "--DDDDDDDDDDDDDD", "-XTTTTTTTTTTTTTT", 'D'},
    {"TruncatedAndTextAfterASkin", "AE", "-EEEEEE-EEEEEE-E", "-TTTTTTPTTTTTTXT", 'E'},
    {"UpperCaseNames", "U", "-UUUUUUUUUUUUUUU", "-TTTTTTTTTTTTTTT", 'U'},
    {"SameFolderTwice", "AA", "-AAAAAAAAAAAAAAA", "-TTTTTTTTTTTTTTT", 'A'},
#ifndef Q_OS_WIN
    // Refused at once, with the reason, the slots of the previous skin cleared.
    {"FifoAndDeviceAfterASkin", "AQ", "--QQQQ-QQQQQQQQQ", "-RTTTTRTTTTTTTTT", 'Q'},
#endif
};

void PrintTo(const LoaderCase &c, std::ostream *out)
{
    *out << c.name;
}

class LoaderTest : public testing::TestWithParam<LoaderCase>
{
};

TEST_P(LoaderTest, SlotsToolTipsLabelAndSkinPath)
{
    const LoaderCase &c = GetParam();
    SkinFolders skins;
    for (const char *skin = c.clicks; *skin; ++skin)
        skins.make(*skin);

    RecordingDisplay display;
    viewer::SkinLoader loader(display);
    for (const char *skin = c.clicks; *skin; ++skin)
        loader.selectFolder(skins.folder(*skin));

    const QString last = skins.folder(c.clicks[std::strlen(c.clicks) - 1]);
    EXPECT_EQ(loader.SkinPath(), last + "/");
    EXPECT_EQ(display.label, c.label == '-' ? QString() : skins.folder(c.label) + "/");
    for (int i = 0; i < kSlotCount; ++i) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        const QImage &shown = display.states[i].picture;
        if (c.shown[i] == '-') {
            EXPECT_TRUE(shown.isNull());
        } else {
            ASSERT_EQ(shown.size(), pictureSize(i));
            const int tag = pictureTag(c.shown[i], i);
            EXPECT_EQ(shown.pixel(0, 0), patternPixel(0, 0, tag));
            EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() - 1),
                      patternPixel(shown.width() - 1, shown.height() - 1, tag));
        }
        const QString name = loader.BmpFile(i);
        const QString toolTip = c.toolTips[i] == 'T'   ? name
                                : c.toolTips[i] == 'X' ? name + " could not be read: the picture is cut short or damaged"
                                : c.toolTips[i] == 'P' ? name + " could not be read: it is not a picture"
                                : c.toolTips[i] == 'R' ? name + " could not be read: not a regular file"
                                                       : QString();
        EXPECT_EQ(display.states[i].toolTip, toolTip);
    }
    EXPECT_FALSE(skins.fifoWaitedOn());
}

INSTANTIATE_TEST_SUITE_P(Folders, LoaderTest, testing::ValuesIn(kLoaderCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LoadBMPs, TheSelectedFolderEndsWithOneSeparator)
{
    SkinFolders skins;
    skins.make('A');
    skins.make('N');
    RecordingDisplay display;
    viewer::SkinLoader loader(display);

    const QString a = skins.folder('A');
    const QString n = skins.folder('N');
    const std::pair<QString, QString> paths[] = {{a, a + "/"}, {a + "/", a + "/"}, {n, n + "/"}};
    for (const auto &[given, expected] : paths) {
        loader.selectFolder(given);
        EXPECT_EQ(loader.SkinPath(), expected);
    }
    // The label names the last folder that is a skin, with its separator.
    EXPECT_EQ(display.label, a + "/");
}

TEST(LoadBMPs, ReadsNothingFromAMissingFolder)
{
    RecordingDisplay display;
    viewer::SkinLoader loader(display);
    loader.selectFolder("/nonexistent/skin/folder");
    EXPECT_EQ(loader.SkinPath(), "/nonexistent/skin/folder/");
    EXPECT_TRUE(display.label.isEmpty());
}

TEST(LoadBMPs, PackedSkinShowsExactlyAsItsFolder)
{
    SkinFolders skins;
    skins.make('A');
    skins.make('B');
    // A packed copy of skin B, inside a subfolder, with Windows separators and
    // upper-case names.
    ArchiveEntries entries;
    for (const QString &name : QDir(skins.folder('B')).entryList(QDir::Files))
        entries.push_back({"B\\" + name.toUpper(), readFile(skins.folder('B') + "/" + name)});
    const QString archive = skins.root.path() + "/B.wsz";
    writeZip(archive, entries);

    RecordingDisplay fromFolder, fromArchive;
    viewer::SkinLoader folderLoader(fromFolder), archiveLoader(fromArchive);
    for (auto *loader : {&folderLoader, &archiveLoader})
        loader->selectFolder(skins.folder('A'));
    folderLoader.selectFolder(skins.folder('B'));
    archiveLoader.selectFolder(archive);

    EXPECT_EQ(archiveLoader.SkinPath(), archive + "/");
    // The label names the archive as a file, without a trailing separator.
    EXPECT_EQ(fromArchive.label, archive);
    for (int i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(fromArchive.states[i].picture, fromFolder.states[i].picture) << "slot " << i;
        EXPECT_EQ(fromArchive.states[i].toolTip, fromFolder.states[i].toolTip) << "slot " << i;
    }
    EXPECT_TRUE(fromArchive.states[13].picture.isNull()); // B lacks pltext.bmp
    EXPECT_EQ(fromArchive.states[13].toolTip, "pltext.bmp");
}

// Of the entries of one bitmap's name in an archive's folder, in any case, the
// viewer shows the later, as unpacking on Windows leaves it; each is another
// picture, so that the one shown is told apart.
TEST(LoadBMPs, PackedCaseTwinsShowTheLaterEntry)
{
    QTemporaryDir dir;
    const QByteArray early = patternBmpBytes(5, 3, 1);
    const QByteArray late = patternBmpBytes(6, 4, 2);
    const QByteArray text = patternBmpBytes(7, 2, 3);
    struct Case
    {
        const char *name;
        ArchiveEntries entries;
    };
    const Case cases[] = {
        {"lower case first", {{"main.bmp", early}, {"text.bmp", text}, {"main.BMP", late}}},
        {"upper case first", {{"main.BMP", early}, {"text.bmp", text}, {"main.bmp", late}}},
        {"in a folder of two cases", {{"Skin\\MAIN.BMP", early}, {"Skin\\text.bmp", text}, {"skin\\Main.bmp", late}}},
    };
    const QString archive = dir.path() + "/twins.wsz";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(archive, c.entries);
        RecordingDisplay display;
        EXPECT_EQ(viewer::SkinLoader(display).selectFolder(archive), "");
        EXPECT_EQ(display.states[1].picture, patternImage(6, 4, 2).convertToFormat(display.states[1].picture.format()));
        EXPECT_EQ(display.states[1].toolTip, "main.bmp");
        EXPECT_EQ(display.states[6].picture, patternImage(7, 2, 3).convertToFormat(display.states[6].picture.format()));
    }
}

TEST(LoadBMPs, AnArchiveThatCannotBeReadLeavesTheDisplayAndSaysSo)
{
    SkinFolders skins;
    skins.make('A');
    const QString good = skins.root.path() + "/good.wsz";
    writeZip(good, {{"main.bmp", readFile(skins.folder('A') + "/main.bmp")},
                    {"text.bmp", readFile(skins.folder('A') + "/text.bmp")}});
    const QByteArray whole = readFile(good);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut.wsz", whole.left(whole.size() / 2)},
        {"text.wsz", "not an archive\r\n"},
        {"empty.wsz", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = skins.root.path() + "/" + c.name;
        writeFile(archive, c.bytes);
        RecordingDisplay display;
        viewer::SkinLoader loader(display);
        EXPECT_EQ(loader.selectFolder(skins.folder('A')), ""); // shown
        const auto before = display.states;
        EXPECT_EQ(loader.selectFolder(archive), "it is not a zip archive, or it is cut short or damaged");
        EXPECT_EQ(display.label, skins.folder('A') + "/");
        for (int i = 0; i < kSlotCount; ++i) {
            EXPECT_EQ(display.states[i].picture, before[i].picture) << "slot " << i;
            EXPECT_EQ(display.states[i].toolTip, before[i].toolTip) << "slot " << i;
        }
        EXPECT_EQ(display.notices,
                  QStringList(QString(c.name) + " could not be read: it is not a zip archive, or "
                                                "it is cut short or damaged"));
    }
    // An archive that is read but holds no main.bmp is no skin, as a folder is not.
    const QString noMain = skins.root.path() + "/nomain.wsz";
    writeZip(noMain, {{"text.bmp", readFile(skins.folder('A') + "/text.bmp")}});
    RecordingDisplay display;
    EXPECT_EQ(viewer::SkinLoader(display).selectFolder(noMain), "it holds no main.bmp, so it is no skin");
    EXPECT_TRUE(display.notices.isEmpty());
    EXPECT_TRUE(display.label.isEmpty());
}

TEST(BmpFile, NamesTheFifteenWinampBitmapsAtOneToFifteen)
{
    RecordingDisplay display;
    const viewer::SkinLoader loader(display);
    const QStringList expected = {
        "",           "main.bmp",    "titlebar.bmp", "cbuttons.bmp", "monoster.bmp", "numbers.bmp",
        "text.bmp",   "volume.bmp",  "playpaus.bmp", "posbar.bmp",   "shufrep.bmp",  "balance.bmp",
        "pledit.bmp", "pltext.bmp",  "eqmain.bmp",   "nums_ex.bmp",
    };
    ASSERT_EQ(expected.size(), viewer::kBmpFileCount);
    for (int i = 0; i < viewer::kBmpFileCount; ++i)
        EXPECT_EQ(loader.BmpFile(i), expected[i]) << "index " << i;
    EXPECT_EQ(loader.BmpFile(-1), QString());
    EXPECT_EQ(loader.BmpFile(viewer::kBmpFileCount), QString());
}

} // namespace
