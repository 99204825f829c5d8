// Times the import reader, one whole conversion of the demo skin, and the floor
// under that conversion: decoding the bitmaps the import file loads and encoding
// the two bitmaps it saves.

#include "converter/conversion.h"
#include "converter/fieldreader.h"
#include "common/skinsource.h"
#include "picture/picture.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const QString kBin = QStringLiteral(TRELVANE_BIN_DIR);
const QString kImportFile = kBin + QStringLiteral("/winamp.imp");
const QString kSkin = kBin + QStringLiteral("/skins/Ironbark");

QByteArray megabyteOfCommands()
{
    QByteArray text;
    for (int i = 0; text.size() < (1 << 20); ++i) {
        text += "; part " + QByteArray::number(i) + ", from the main window\r\n";
        text += "R2,main.bmp\r\nW0,275,348\r\n";
        text += "Z0," + QByteArray::number(i % 200) + ",0,23,18, 100 , 64\r\n";
        text += "R2,\"name, with comma.bmp\"\r\n\r\n";
    }
    return text;
}

void ImportReaderOneMegabyte(benchmark::State &state)
{
    const QByteArray text = megabyteOfCommands();
    for (auto _ : state) {
        converter::FieldReader reader(text);
        qsizetype fields = 0;
        while (!reader.atEnd()) {
            auto field = reader.readTextField();
            benchmark::DoNotOptimize(field);
            ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(ImportReaderOneMegabyte)->Unit(benchmark::kMillisecond);

void ConvertDemoSkin(benchmark::State &state)
{
    QTemporaryDir out;
    converter::SkinConversion conversion;
    conversion.setImportFile(kImportFile);
    conversion.setDestination(out.path());
    for (auto _ : state) {
        const auto result = conversion.convert(kSkin, QStringLiteral("Ironbark"));
        if (!result.saved()) {
            state.SkipWithError("conversion failed: is the build complete?");
            return;
        }
    }
}
BENCHMARK(ConvertDemoSkin)->Unit(benchmark::kMillisecond);

// The bitmaps the import file loads, in its own order.
std::vector<QString> loadedNames()
{
    std::vector<QString> names;
    converter::FieldReader reader;
    if (!reader.open(kImportFile))
        return names;
    while (!reader.atEnd()) {
        const auto field = reader.readTextField();
        if (field && field->startsWith('R'))
            if (const auto name = reader.readTextField())
                names.push_back(QString::fromLatin1(*name));
    }
    return names;
}

void ConversionFloor(benchmark::State &state)
{
    const std::vector<QString> names = loadedNames();
    QTemporaryDir out;
    // The two saved bitmaps, as one conversion leaves them.
    converter::SkinConversion conversion;
    conversion.setImportFile(kImportFile);
    conversion.setDestination(out.path());
    if (names.empty() || !conversion.convert(kSkin, QStringLiteral("floor")).saved()) {
        state.SkipWithError("demo data missing: is the build complete?");
        return;
    }
    const QImage a = picture::Picture::load(out.path() + "/floor_a.bmp")->image();
    const QImage b = picture::Picture::load(out.path() + "/floor_b.bmp")->image();
    const common::FolderSkinSource skin(kSkin);
    for (auto _ : state) {
        for (const QString &name : names) {
            auto decoded = picture::Picture::fromData(skin.read(name).value_or(QByteArray()));
            benchmark::DoNotOptimize(decoded);
        }
        picture::savePicture(a, out.path() + "/a.bmp");
        picture::savePicture(b, out.path() + "/b.bmp");
    }
}
BENCHMARK(ConversionFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
