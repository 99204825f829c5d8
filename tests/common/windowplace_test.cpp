#include "common/launch/windowplace.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using common::WindowPlace;

const QPoint kDesigned(17, 36);
const QPoint kStep(30, 24);

std::unique_ptr<WindowPlace> copyOf(const QString &folder, const QString &program = QStringLiteral("orlenda"))
{
    return std::make_unique<WindowPlace>(folder, program, kDesigned, kStep);
}

// Copies take the places in turn, the designed one first, then each down and to
// the right of the last; a place given up is the next copy's; another
// program's copies have places of their own. Once they are all gone the folder
// holds nothing of theirs.
TEST(WindowPlace, CopiesComeUpApartAndTakeBackThePlacesLeft)
{
    QTemporaryDir dir;
    auto first = copyOf(dir.path());
    EXPECT_EQ(first->place(), kDesigned);
    {
        const auto second = copyOf(dir.path());
        EXPECT_EQ(second->place(), kDesigned + kStep);
        const auto third = copyOf(dir.path());
        EXPECT_EQ(third->place(), kDesigned + 2 * kStep);
        EXPECT_EQ(copyOf(dir.path(), QStringLiteral("trelvane"))->place(), kDesigned);

        first.reset();
        const auto fourth = copyOf(dir.path());
        EXPECT_EQ(fourth->place(), kDesigned);
        const auto fifth = copyOf(dir.path());
        EXPECT_EQ(fifth->place(), kDesigned + 3 * kStep);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
}

// With every place held, a further copy comes up at the designed place, as it
// does where there is no folder to meet in.
TEST(WindowPlace, WithEveryPlaceHeldOrNoneToBeHadTheDesignedPlace)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<WindowPlace>> copies;
    for (int k = 0; k < WindowPlace::kPlaces; ++k) {
        copies.push_back(copyOf(dir.path()));
        EXPECT_EQ(copies.back()->place(), kDesigned + k * kStep) << k;
    }
    EXPECT_EQ(copyOf(dir.path())->place(), kDesigned);
    EXPECT_EQ(copyOf(dir.path() + "/missing")->place(), kDesigned);
    EXPECT_FALSE(QDir(dir.path() + "/missing").exists());
}

} // namespace
