/*
 * Checks which application is found as the desktop's default for BMP pictures, and which folders
 * the environment gives for that search. The first test writes a small tree of lists and menu
 * entries for each case and hands its folders to viewer::defaultApplication, in place of the
 * machine's own. The second changes the process's environment, reads it through
 * viewer::DesktopFolders::fromEnvironment and puts the old values back, since other tests in the
 * program share it.
 */
#include "viewer/desktopeditor.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

// Menu entries, as applications install them.
const QByteArray kMtPaint = "[Desktop Entry]\nType=Application\nName=mtPaint\nName[de]=mtPaint (de)\n"
                            "Exec=mtpaint %f\nMimeType=image/bmp;image/png;\n"
                            "[Desktop Action New]\nName=New picture\n";
// The spaces around '=' are no part of the value: the cases expect the name without a leading
// space.
const QByteArray kGimp = "[Desktop Entry]\nName = GNU Image Manipulation Program\nExec=gimp %U\n";
// The value holds a '=' of its own, so only the first one on the line may split it.
const QByteArray kDisplay = "[Desktop Entry]\nName=ImageMagick (color depth=q16)\n";
// It has a name, so that Hidden=true alone keeps it from being the answer.
const QByteArray kHidden = "[Desktop Entry]\nName=mtPaint, hidden by the user\nHidden=true\n";

// The user's folders are config/ and data/, the system's etc/ and usr/.
TEST(DefaultApplication, FollowsTheDesktopsRulesForDefaultApplications)
{
    // In the hidden-copy case the list names mtpaint.desktop, whose copy in data/ is hidden; the
    // search must not go on to the copy in usr/, so the cache's mtpaint.desktop drops out too and
    // gimp.desktop is next. In the last case the id kde-paint.desktop stands for
    // kde/paint.desktop, the dash marking the folder.
    const struct
    {
        const char *name;
        // Paths below the case's root; a folder that no path names is not made, so the lookup has
        // to cope with missing ones.
        Files files;
        // In order of preference, in lower case as in the lists' file names: {"gnome", "xfce"}
        // without a gnome-mimeapps.list comes to xfce-mimeapps.list.
        QStringList desktops;
        QString expected; // the name found; empty for none
    } cases[] = {
        {"nothing anywhere", {}, {}, ""},
        {"an entry that declares the type, as the system's cache lists it",
         {{"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=gimp.desktop;\nimage/bmp=mtpaint.desktop;\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {}, "mtPaint"},
        {"the user's default before the system's",
         {{"etc/mimeapps.list", "[Default Applications]\nimage/bmp=gimp.desktop\n"},
          {"config/mimeapps.list", "[Default Applications]\nimage/bmp=mtpaint.desktop;\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {}, "mtPaint"},
        {"a default before any association",
         {{"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/bmp=mtpaint.desktop;\n"},
          {"usr/applications/mimeapps.list", "[Default Applications]\nimage/bmp=gimp.desktop\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {}, "GNU Image Manipulation Program"},
        {"the desktop's own list before the plain one",
         {{"config/mimeapps.list", "[Default Applications]\nimage/bmp=mtpaint.desktop\n"},
          {"config/xfce-mimeapps.list", "[Default Applications]\nimage/bmp=gimp.desktop\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {"gnome", "xfce"}, "GNU Image Manipulation Program"},
        {"another desktop's list does not count",
         {{"config/mimeapps.list", "[Default Applications]\nimage/bmp=mtpaint.desktop\n"},
          {"config/kde-mimeapps.list", "[Default Applications]\nimage/bmp=gimp.desktop\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {"xfce"}, "mtPaint"},
        {"a default that is not installed gives way to the next",
         {{"config/mimeapps.list", "[Default Applications]\nimage/bmp=gone.desktop;mtpaint.desktop;\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}},
         {}, "mtPaint"},
        {"the user's hidden copy hides the system's entry",
         {{"config/mimeapps.list", "[Default Applications]\nimage/bmp=mtpaint.desktop\n"},
          {"data/applications/mtpaint.desktop", kHidden},
          {"usr/applications/mtpaint.desktop", kMtPaint},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/bmp=mtpaint.desktop;gimp.desktop;\n"},
          {"usr/applications/gimp.desktop", kGimp}},
         {}, "GNU Image Manipulation Program"},
        {"an association the user removed",
         {{"config/mimeapps.list", "[Removed Associations]\nimage/bmp=mtpaint.desktop;\n"},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/bmp=mtpaint.desktop;gimp.desktop;\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {}, "GNU Image Manipulation Program"},
        {"an association the user added comes before the cache's",
         {{"config/mimeapps.list", "[Added Associations]\nimage/bmp=gimp.desktop;\n"},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/bmp=mtpaint.desktop;\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}, {"usr/applications/gimp.desktop", kGimp}},
         {}, "GNU Image Manipulation Program"},
        {"an alias of the type, when the type has none",
         {{"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/x-ms-bmp=display-im6.q16.desktop;\n"},
          {"usr/applications/display-im6.q16.desktop", kDisplay}},
         {}, "ImageMagick (color depth=q16)"},
        {"the type itself before its alias",
         {{"usr/applications/mimeinfo.cache",
           "[MIME Cache]\nimage/x-ms-bmp=display-im6.q16.desktop;\nimage/bmp=mtpaint.desktop;\n"},
          {"usr/applications/display-im6.q16.desktop", kDisplay}, {"usr/applications/mtpaint.desktop", kMtPaint}},
         {}, "mtPaint"},
        {"a default of another type does not count",
         {{"config/mimeapps.list", "[Default Applications]\nimage/png=mtpaint.desktop\n"},
          {"usr/applications/mtpaint.desktop", kMtPaint}},
         {}, ""},
        {"an entry in a folder of its own",
         {{"config/mimeapps.list", "[Default Applications]\nimage/bmp=kde-paint.desktop\n"},
          {"usr/applications/kde/paint.desktop", "[Desktop Entry]\nName=KolourPaint\n"}},
         {}, "KolourPaint"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, removed at the end of the pass, so that no earlier case's
        // files decide a later one.
        QTemporaryDir root;
        for (const auto &[path, bytes] : c.files)
            writeFile(root.filePath(path), bytes);
        viewer::DesktopFolders folders;
        // The order gives the precedence: config/ comes before etc/, even where a case writes the
        // file in etc/ first.
        folders.config = QStringList{root.filePath("config"), root.filePath("etc")};
        folders.data = QStringList{root.filePath("data"), root.filePath("usr")};
        folders.desktops = c.desktops;
        // The type comes first, then its aliases: an entry for image/x-ms-bmp counts only when
        // image/bmp has none.
        const auto found =
            viewer::defaultApplication({"image/bmp", "image/x-bmp", "image/x-ms-bmp"}, folders);
        EXPECT_EQ(found ? found->name : QString(), c.expected);
    }
}

#ifndef Q_OS_WIN
// The home folder comes from HOME here.
TEST(DesktopFolders, ComeFromTheEnvironmentOrTheRulesDefaults)
{
    const QByteArray names[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                "XDG_CURRENT_DESKTOP", "HOME"};
    // qgetenv gives the same empty value for an unset variable as for an empty one, so the loop at
    // the end unsets both.
    std::vector<std::pair<QByteArray, QByteArray>> saved;
    for (const QByteArray &name : names)
        saved.emplace_back(name, qgetenv(name.constData()));

    // Cleared first, so that the values of the session running the tests cannot hide the defaults.
    for (const QByteArray &name : names)
        qunsetenv(name.constData());
    qputenv("HOME", "/home/skinner");
    const viewer::DesktopFolders defaults = viewer::DesktopFolders::fromEnvironment();
    EXPECT_EQ(defaults.config, QStringList({"/home/skinner/.config", "/etc/xdg"}));
    EXPECT_EQ(defaults.data, QStringList({"/home/skinner/.local/share", "/usr/local/share", "/usr/share"}));
    EXPECT_EQ(defaults.desktops, QStringList());

    qputenv("XDG_CONFIG_HOME", "/c");
    qputenv("XDG_CONFIG_DIRS", "/c1:/c2");
    qputenv("XDG_DATA_HOME", "/d");
    // The empty part between the two colons must be dropped: "/d1::/d2" gives two folders, not
    // three.
    qputenv("XDG_DATA_DIRS", "/d1::/d2");
    // Split at the colon and put in lower case: GNOME is expected as gnome.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const viewer::DesktopFolders set = viewer::DesktopFolders::fromEnvironment();
    EXPECT_EQ(set.config, QStringList({"/c", "/c1", "/c2"}));
    EXPECT_EQ(set.data, QStringList({"/d", "/d1", "/d2"}));
    EXPECT_EQ(set.desktops, QStringList({"ubuntu", "gnome"}));

    // Reached after a failed check too, since EXPECT_EQ, unlike ASSERT_EQ, does not leave the
    // test.
    for (const auto &[name, value] : saved) {
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}
#endif

} // namespace
