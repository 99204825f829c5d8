// Times the import reader, one whole conversion of the demo skin, and the floor
// under that conversion: decoding the bitmaps the import file loads and encoding
// the two bitmaps it saves. The FloorPart benchmarks split the floor into its
// steps, to show where a conversion's time goes.

#include "converter/session.h"
#include "converter/import/fieldreader.h"
#include "common/platform/platform.h"
#include "common/skinsource.h"
#include "picture/picture.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <sched.h>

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

// One skin converted on fresh bitmaps, as a new window or a batch starts them,
// and saved under that name.
bool convertOnce(const QString &destination, const QString &name)
{
    converter::ConverterSession session;
    session.setImportFile(kImportFile);
    return session.ImportSkin(kSkin).ran()
           && session.save(destination, name).saved();
}

void ConvertDemoSkin(benchmark::State &state)
{
    QTemporaryDir out;
    for (auto _ : state) {
        if (!convertOnce(out.path(), QStringLiteral("Ironbark"))) {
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
    if (reader.open(kImportFile) != converter::FieldReader::OpenResult::Opened)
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
    if (names.empty() || !convertOnce(out.path(), QStringLiteral("floor"))) {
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

// The cores this process may run on, as trelvane-cli counts them for its jobs.
int usableCores()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

// The floor on all cores: as many threads, each doing the floor's work for a
// skin after another. The time reported is the wall time of one round, in which
// every thread did one skin.
BENCHMARK(ConversionFloor)
    ->Name("ConversionFloorAllCores")
    ->Unit(benchmark::kMillisecond)
    ->Threads(usableCores())
    ->UseRealTime();

// The two bitmaps one conversion saves, kept in a temporary folder.
struct SavedBitmaps
{
    QTemporaryDir out;
    QImage a, b;
    bool ok = false;

    SavedBitmaps()
    {
        if (!convertOnce(out.path(), QStringLiteral("part")))
            return;
        a = picture::Picture::load(out.path() + "/part_a.bmp")->image();
        b = picture::Picture::load(out.path() + "/part_b.bmp")->image();
        ok = true;
    }
};

// Finding and reading the files the import file loads, without decoding them.
void FloorPartReadFiles(benchmark::State &state)
{
    const std::vector<QString> names = loadedNames();
    const common::FolderSkinSource skin(kSkin);
    for (auto _ : state)
        for (const QString &name : names) {
            auto bytes = skin.read(name);
            benchmark::DoNotOptimize(bytes);
        }
}
BENCHMARK(FloorPartReadFiles)->Unit(benchmark::kMillisecond);

// Decoding them from memory.
void FloorPartDecode(benchmark::State &state)
{
    const std::vector<QString> names = loadedNames();
    const common::FolderSkinSource skin(kSkin);
    std::vector<QByteArray> files;
    for (const QString &name : names)
        files.push_back(skin.read(name).value_or(QByteArray()));
    for (auto _ : state)
        for (const QByteArray &bytes : files) {
            auto decoded = picture::Picture::fromData(bytes);
            benchmark::DoNotOptimize(decoded);
        }
}
BENCHMARK(FloorPartDecode)->Unit(benchmark::kMillisecond);

// Encoding the two saved bitmaps into memory: the BMP writer alone.
void FloorPartEncode(benchmark::State &state)
{
    const SavedBitmaps saved;
    if (!saved.ok) {
        state.SkipWithError("demo data missing: is the build complete?");
        return;
    }
    for (auto _ : state)
        for (const QImage *image : {&saved.a, &saved.b}) {
            const QByteArray bytes = picture::encodePicture(*image);
            benchmark::DoNotOptimize(bytes.constData());
        }
}
BENCHMARK(FloorPartEncode)->Unit(benchmark::kMillisecond);

// Saving them as the converter does: each written beside its final name, synced
// to disk and moved into place.
void FloorPartSave(benchmark::State &state)
{
    const SavedBitmaps saved;
    if (!saved.ok) {
        state.SkipWithError("demo data missing: is the build complete?");
        return;
    }
    for (auto _ : state) {
        picture::savePicture(saved.a, saved.out.path() + "/a.bmp");
        picture::savePicture(saved.b, saved.out.path() + "/b.bmp");
    }
}
BENCHMARK(FloorPartSave)->Unit(benchmark::kMillisecond);

// The same save without the sync to disk: written beside the final name and
// moved into place, which still never leaves a half-written file behind a name.
void FloorPartSaveUnsynced(benchmark::State &state)
{
    const SavedBitmaps saved;
    if (!saved.ok) {
        state.SkipWithError("demo data missing: is the build complete?");
        return;
    }
    for (auto _ : state)
        for (const auto &[image, name] : {std::pair{&saved.a, "a"}, std::pair{&saved.b, "b"}}) {
            const QString path = saved.out.path() + "/" + name + ".bmp";
            QFile file(path + ".part");
            const QByteArray bytes = picture::encodePicture(*image);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                state.SkipWithError("cannot write in the temporary folder");
                return;
            }
            file.close();
            QString reason;
            if (!platform::replaceFile(path + ".part", path, reason)) {
                state.SkipWithError(qPrintable("cannot rename in the temporary folder: " + reason));
                return;
            }
        }
}
BENCHMARK(FloorPartSaveUnsynced)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
