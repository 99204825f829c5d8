#pragma once

// A language the windows speak, installed for as long as it lives: the
// translation the build made (TRELVANE_TRANSLATIONS, the folder beside the
// programs), or none for the English the texts are written in.

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <gtest/gtest.h>

class InstalledLanguage
{
public:
    // `language` as the file names it (de), or empty for English.
    explicit InstalledLanguage(const QString &language)
    {
        if (language.isEmpty())
            return;
        const QString folder = QStringLiteral(TRELVANE_TRANSLATIONS);
        mLoaded = mTranslator.load(QStringLiteral("trelvane_") + language, folder)
                  && QCoreApplication::installTranslator(&mTranslator);
        EXPECT_TRUE(mLoaded) << "no translation trelvane_" << language.toStdString() << " in "
                             << folder.toStdString();
    }
    ~InstalledLanguage()
    {
        if (mLoaded)
            QCoreApplication::removeTranslator(&mTranslator);
    }
    InstalledLanguage(const InstalledLanguage &) = delete;
    InstalledLanguage &operator=(const InstalledLanguage &) = delete;

private:
    QTranslator mTranslator;
    bool mLoaded = false;
};
