// Filling a skin's gaps from its own stand-ins and from a fallback skin gives the
// same conversion as the skin with the file present, and says so.

#include "common/memorysource.h"
#include "converter/session.h"
#include "converter/text/wording.h"
#include "converter/sources/fillingsource.h"
#include "converter/session.h"
#include "support/archives.h"
#include "support/fixtures.h"
#include "support/refusedopens.h"
#include "support/systemreasons.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

using converter::Code;
using converter::Diagnostic;
using converter::ConverterSession;
using converter::DiagnosticList;
using converter::GapFilling;

namespace {

const QByteArray kImport = "W1,275,60\r\nR2,main.bmp\r\nZ0,0,0,275,116,0,0\r\n"
                           "R2,numbers.bmp\r\nZ1,0,0,99,13,0,0\r\n"
                           "R2,balance.bmp\r\nZ1,0,0,40,20,100,20\r\n";

// Gives each test its own temporary folder with a complete skin, an import file and its template.
// Tests build skins with gaps from these files and compare their conversions with that of the
// complete one.
class Filling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        full = dir.path() + "/Full";
        // The last argument varies the pixels, so a picture taken from the wrong file shows up in
        // the converted output.
        writeFile(full + "/main.bmp", patternBmpBytes(275, 116, 1));
        writeFile(full + "/numbers.bmp", patternBmpBytes(99, 13, 2));
        writeFile(full + "/balance.bmp", patternBmpBytes(68, 40, 3));
        writeFile(dir.path() + "/x.imp", kImport);
        // Only x.imp is handed to the session; the template is found by having the same base name
        // in the same folder.
        writeFile(dir.path() + "/x.skin", "template\r\n\r\n\r\nNAMES\r\n");
    }

    // The three saved files of a conversion, in order.
    std::vector<QByteArray> convert(const QString &skin, const GapFilling &filling,
                                    DiagnosticList *list = nullptr)
    {
        // A new folder for each call keeps files of an earlier conversion from being read back as
        // this one's result.
        const QString out = dir.path() + "/out" + QString::number(++outputs);
        QDir().mkpath(out);
        converter::ConverterSession session;
        session.setImportFile(dir.path() + "/x.imp");
        session.setGapFilling(filling);
        session.setObserver(list);
        // These are EXPECT checks because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(session.ImportSkin(skin).ran());
        EXPECT_TRUE(session.save(out, "S").saved());
        return {readFile(out + "/S.skin"), readFile(out + "/S_a.bmp"), readFile(out + "/S_b.bmp")};
    }

    // Leaves out the codes that do not concern filling, so that the tests can address the
    // remaining notes by index, in the order they were reported.
    std::vector<Diagnostic> notes(const DiagnosticList &list)
    {
        std::vector<Diagnostic> got;
        for (const auto &d : list.items())
            if (d.code != Code::Done && d.code != Code::Clipped)
                got.push_back(d);
        return got;
    }

    QTemporaryDir dir;
    QString full;
    // Counts up before use, so the first conversion of a test writes to out1.
    int outputs = 0;
};

TEST_F(Filling, FallbackFolderOrArchiveGivesTheSkinAsIfTheFilesWereThere)
{
    const auto expected = convert(full, {});
    // The gapped skin lacks numbers.bmp and holds a balance.bmp that is no picture.
    const QString gapped = dir.path() + "/Gapped";
    writeFile(gapped + "/main.bmp", readFile(full + "/main.bmp"));
    // The capital B still matches the balance.bmp the import file asks for. The file exists but
    // cannot be used, which gives the second note a different reason from the first.
    writeFile(gapped + "/Balance.bmp", "not a picture");
    const QString archive = dir.path() + "/Full.wsz";
    // The entries have a folder, backslashes and mixed case, and must still be found by bare file
    // name. main.bmp is left out because the skin has its own.
    writeZip(archive, {{"Full\\NUMBERS.BMP", readFile(full + "/numbers.bmp")},
                       {"Full\\balance.bmp", readFile(full + "/balance.bmp")}});
    // Shows that the gaps change the output; without this, the equal results below would prove
    // nothing.
    ASSERT_NE(convert(gapped, {}), expected);

    for (const QString &fallback : {full, archive}) {
        SCOPED_TRACE(fallback.toStdString());
        DiagnosticList list;
        // With substitutes off, the fallback can only help with files of the same name.
        EXPECT_EQ(convert(gapped, {false, fallback}, &list), expected);
        const auto got = notes(list);
        // Stops the test here on a wrong count, as the indexing below would run past the end.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].code, Code::FallbackUsed);
        EXPECT_EQ(got[0].line, 4);
        EXPECT_EQ(converter::english(got[0].message), "numbers.bmp taken from the fallback skin (the skin lacks it)");
        EXPECT_EQ(got[1].code, Code::FallbackUsed);
        EXPECT_EQ(got[1].line, 6);
        EXPECT_EQ(converter::english(got[1].message),
                  "balance.bmp taken from the fallback skin (the skin's own is not a readable "
                  "picture: not a bitmap nor any other known picture format)");
    }
}

TEST_F(Filling, SubstitutesComeFromTheSkinItselfBeforeTheFallback)
{
    const QString stand = dir.path() + "/Stand";
    writeFile(stand + "/main.bmp", readFile(full + "/main.bmp"));
    // numbers.bmp is replaced by nums_ex.bmp and balance.bmp by volume.bmp, so both gaps can be
    // filled without the fallback.
    writeFile(stand + "/NUMS_EX.BMP", readFile(full + "/numbers.bmp"));
    writeFile(stand + "/volume.bmp", readFile(full + "/balance.bmp"));
    // The fallback's own numbers.bmp would give other pixels.
    const QString other = dir.path() + "/Other";
    writeFile(other + "/numbers.bmp", patternBmpBytes(99, 13, 77));
    DiagnosticList list;
    // Had the fallback been asked first, its numbers.bmp, made with 77 instead of 2, would have
    // made the two conversions differ.
    EXPECT_EQ(convert(stand, {true, other}, &list), convert(full, {}));
    const auto got = notes(list);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, Code::SubstituteUsed);
    EXPECT_EQ(converter::english(got[0].message), "numbers.bmp taken from the skin's nums_ex.bmp (the skin lacks it)");
    EXPECT_EQ(got[1].code, Code::SubstituteUsed);
    EXPECT_EQ(converter::english(got[1].message), "balance.bmp taken from the skin's volume.bmp (the skin lacks it)");
}

TEST_F(Filling, WithoutOptionsTheGapStaysAndNothingIsTaken)
{
    common::MemorySkinSource skin({{"main.bmp", patternBmpBytes(5, 5, 1)},
                                   {"nums_ex.bmp", patternBmpBytes(6, 6, 2)}});
    ConverterSession session;
    DiagnosticList list;
    session.setObserver(&list);
    session.run("R2,numbers.bmp\r\n", skin);
    // The skin does hold nums_ex.bmp, but substitutes are off unless asked for, so the missing
    // file is all that gets reported.
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].code, Code::FileMissing);

    // Wrapped with nothing asked, the source hands out exactly the skin's files.
    converter::FillingSkinSource plain(std::make_unique<common::MemorySkinSource>(skin));
    EXPECT_FALSE(plain.read("numbers.bmp"));
    EXPECT_FALSE(plain.contains("balance.bmp"));
    EXPECT_EQ(plain.read("Main.BMP"), patternBmpBytes(5, 5, 1));
    EXPECT_EQ(plain.originOf("main.bmp").kind, common::FileOrigin::Kind::Skin);
}

TEST_F(Filling, NoUsableStandInLeavesTheSkinsOwnFailure)
{
    common::MemorySkinSource broken({{"numbers.bmp", "junk"}, {"nums_ex.bmp", "junk too"}});
    converter::FillingSkinSource filled(std::make_unique<common::MemorySkinSource>(broken));
    filled.setSubstitutes(true);
    filled.setFallback(std::make_unique<common::MemorySkinSource>());
    EXPECT_EQ(filled.read("numbers.bmp"), QByteArray("junk"));
    EXPECT_EQ(filled.originOf("numbers.bmp").kind, common::FileOrigin::Kind::Skin);
    EXPECT_FALSE(filled.read("balance.bmp"));
}

// A fallback archive that could not be opened for want of descriptors may hold
// what the skin lacks: a gap it would fill is a read that failed for that, said
// so, not a file to do without; one that cannot be opened for another reason
// fills nothing, as one that holds nothing.
TEST_F(Filling, AFallbackShortOfDescriptorsFillsNoGapAndSaysWhy)
{
    const QString archive = dir.path() + "/Full.wsz";
    writeZip(archive, {{"numbers.bmp", readFile(full + "/numbers.bmp")}});
    // Both failures stop the archive from opening, but only the first is a shortage. That one flag
    // decides each expectation below.
    for (const SystemFailure failure : {SystemFailure::TooManyOpenFiles, SystemFailure::Denied}) {
        SCOPED_TRACE(int(failure));
        const bool isShort = failure == SystemFailure::TooManyOpenFiles;
        converter::FillingSkinSource filled(std::make_unique<common::MemorySkinSource>(
            std::map<QString, QByteArray>{{"main.bmp", readFile(full + "/main.bmp")}}));
        {
            RefusedOpens opens;
            opens.refuse("Full.wsz", systemCode(failure));
            // The refusal is set up only around this opening, so the reads further down show what
            // the source kept from it.
            filled.setFallback(common::openSkin(archive));
        }
        // The skin's own file does not need the fallback and must be read whatever happened to it.
        EXPECT_EQ(filled.read("main.bmp"), readFile(full + "/main.bmp"));
        // The archive really holds this file. After a shortage the read counts as unreadable and
        // carries the system's reason; after a denial the file simply counts as missing.
        const common::FileRead gap = filled.read("numbers.bmp");
        ASSERT_FALSE(gap);
        EXPECT_EQ(gap.unreadable(), isShort);
        EXPECT_EQ(gap.failure().shortage, isShort);
        // The shortage can also be asked of the source as a whole, not just of the single failed
        // read.
        EXPECT_EQ(filled.metShortage(), isShort);
        if (isShort) {
            EXPECT_EQ(gap.error(), systemReason(failure));
            EXPECT_EQ(converter::english(converter::readFailureReason(gap.failure())),
                      systemReason(failure) + " (in the fallback skin)");
        } else
            EXPECT_EQ(gap.failure().kind, common::ReadFailure::Kind::Missing);
    }
}

// Where a file comes from when the skin's own will not do: the skin's stand-ins
// first, then the fallback's file of that name, then the fallback's stand-ins.
struct StandInCase
{
    const char *name;
    std::map<QString, QByteArray> skin, fallback;
    bool substitutes;
    QString asked;
    QByteArray expected; // empty for no file
    common::FileOrigin::Kind kind;
    // The expected English message, empty when the skin's own file was used or no file was found.
    QString origin;
};

void PrintTo(const StandInCase &c, std::ostream *out)
{
    *out << c.name;
}

class StandIns : public ::testing::TestWithParam<StandInCase>
{
};

TEST_P(StandIns, AreTriedInOrderAndSayWhereTheFileCameFrom)
{
    const StandInCase &c = GetParam();
    converter::FillingSkinSource filled(std::make_unique<common::MemorySkinSource>(c.skin));
    filled.setSubstitutes(c.substitutes);
    filled.setFallback(std::make_unique<common::MemorySkinSource>(c.fallback));
    const common::FileRead got = filled.read(c.asked);
    EXPECT_EQ(got.value_or({}), c.expected);
    // A failed read becomes empty bytes in the check above. This one makes sure that the empty
    // result was a failure and not an empty file.
    EXPECT_EQ(bool(got), !c.expected.isEmpty());
    EXPECT_EQ(filled.originOf(c.asked).kind, c.kind);
    // The message repeats the name as it was asked for, so "Numbers.BMP" keeps its capitals.
    EXPECT_EQ(converter::english(converter::originMessage(c.asked, filled.originOf(c.asked))), c.origin);
}

// The three differ in size as well as in pattern, so equal bytes show which file was taken.
const QByteArray kA = patternBmpBytes(3, 2, 1);
const QByteArray kB = patternBmpBytes(2, 3, 2);
const QByteArray kC = patternBmpBytes(4, 4, 3);
const QString kNotAPicture = "not a bitmap nor any other known picture format";
using Kind = common::FileOrigin::Kind;

// Each case removes or spoils the earlier choices to reach a later one. In the last, the skin's
// numbers.bmp and nums_ex.bmp and the fallback's numbers.bmp are all junk, so the fallback's
// nums_ex.bmp is taken, and the message gives the reason for the skin's own file. When nothing is
// found, the origin stays Skin.
INSTANTIATE_TEST_SUITE_P(
    Table, StandIns,
    ::testing::Values(
        StandInCase{"SkinsOwnPictureWins", {{"numbers.bmp", kA}},
                    {{"numbers.bmp", kB}, {"nums_ex.bmp", kC}}, true, "numbers.bmp", kA,
                    Kind::Skin, ""},
        StandInCase{"SkinsStandInBeforeTheFallback", {{"nums_ex.bmp", kC}},
                    {{"numbers.bmp", kA}}, true, "numbers.bmp", kC, Kind::Substitute,
                    "numbers.bmp taken from the skin's nums_ex.bmp (the skin lacks it)"},
        StandInCase{"FallbacksOwnBeforeItsStandIn", {},
                    {{"nums_ex.bmp", kB}, {"numbers.bmp", kA}}, true, "Numbers.BMP", kA,
                    Kind::Fallback, "Numbers.BMP taken from the fallback skin (the skin lacks it)"},
        StandInCase{"FallbacksStandIn", {}, {{"volume.bmp", kB}}, true, "balance.bmp", kB,
                    Kind::Fallback,
                    "balance.bmp taken from the fallback skin's volume.bmp (the skin lacks it)"},
        StandInCase{"FallbacksStandInOnlyWithSubstitutes", {}, {{"nums_ex.bmp", kB}}, false,
                    "numbers.bmp", {}, Kind::Skin, ""},
        StandInCase{"UnreadableStandInsAreSkipped",
                    {{"numbers.bmp", "junk"}, {"nums_ex.bmp", "junk too"}},
                    {{"numbers.bmp", "junk"}, {"nums_ex.bmp", kB}}, true, "numbers.bmp", kB,
                    Kind::Fallback,
                    "numbers.bmp taken from the fallback skin's nums_ex.bmp (the skin's own is "
                    "not a readable picture: "
                        + kNotAPicture + ")"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
