// Where the windows find their translations, and which the system's language
// picks: the one beside the program first, then the installed one; none for
// English or for a language without one.

#include "common/desktop/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The German translation the build made beside the programs.
const QString kBuilt = QStringLiteral(TRELVANE_TRANSLATIONS) + "/trelvane_de.qm";

// The translators installed by a case go with it.
void removeInstalledTranslations()
{
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>())
        delete translator;
}

QString open()
{
    return QCoreApplication::translate("common::RecentSkinsMenu", "Recent Skins");
}

class LanguageTest : public testing::Test
{
protected:
    void TearDown() override { removeInstalledTranslations(); }

    QTemporaryDir dir;
    // As the package lays it out: the programs in lib/trelvane.
    const QString program = dir.path() + "/lib/trelvane";
};

TEST_F(LanguageTest, TranslationsLieBesideTheProgramThenWhereTheyAreInstalled)
{
    const QStringList places = common::translationPlaces(program);
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.first(), program + "/translations");
#ifdef Q_OS_WIN
    EXPECT_EQ(places.size(), 1);
#else
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places.at(1), dir.path() + "/share/trelvane/translations");
#endif
}

TEST_F(LanguageTest, TheSystemsLanguagePicksTheTranslation)
{
    const struct
    {
        const char *locale;
        bool installed;
        const char *words;
    } cases[] = {
        {"de_DE", true, "Zuletzt ge\u00f6ffnete Skins"},
        {"de_AT", true, "Zuletzt ge\u00f6ffnete Skins"},
        {"en_GB", false, "Recent Skins"},
        {"en_US", false, "Recent Skins"},
        {"C", false, "Recent Skins"},
        {"fr_FR", false, "Recent Skins"},
    };
    for (const QString &place : common::translationPlaces(program)) {
        SCOPED_TRACE(place.toStdString());
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(place));
        ASSERT_TRUE(QFile::copy(kBuilt, place + "/trelvane_de.qm"));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.locale);
            EXPECT_EQ(common::installTranslations(program, QLocale(QString::fromLatin1(c.locale))),
                      c.installed);
            EXPECT_EQ(open(), QString::fromUtf8(c.words));
            removeInstalledTranslations();
        }
    }
}

TEST_F(LanguageTest, WithoutTheFilesEveryLanguageStaysEnglish)
{
    EXPECT_FALSE(common::installTranslations(program, QLocale(QStringLiteral("de_DE"))));
    EXPECT_EQ(open(), "Recent Skins");
}

} // namespace
