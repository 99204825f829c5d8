// Any bytes as an import file, run against a small skin with every bitmap the
// commands may name, on the three bitmaps a converter window starts with.

#include "converter/importer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *gDir = nullptr;
QString gSkin;
QString gImportFile;

void makeSkin()
{
    gDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/fuzz-import-XXXXXX"));
    gSkin = gDir->path() + QStringLiteral("/skin");
    QDir().mkpath(gSkin);
    const struct
    {
        const char *name;
        int width, height;
    } bitmaps[] = {{"main.bmp", 275, 116}, {"titlebar.bmp", 344, 87}, {"cbuttons.bmp", 136, 36},
                   {"Numbers.BMP", 99, 13}, {"a", 1, 1}};
    int tag = 0;
    for (const auto &b : bitmaps) {
        QImage image(b.width, b.height, QImage::Format_RGB32);
        image.fill(QColor(40 * tag, 255 - 30 * tag, 7 * tag));
        image.save(gSkin + QLatin1Char('/') + QLatin1String(b.name), "BMP");
        ++tag;
    }
    QFile broken(gSkin + QStringLiteral("/text.bmp"));
    if (broken.open(QIODevice::WriteOnly))
        broken.write("BM not really a bitmap");
    gImportFile = gDir->path() + QStringLiteral("/fuzz.imp");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeSkin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QFile file(gImportFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    converter::Bitmaps bitmaps = converter::startingBitmaps();
    converter::SkinImporter importer(bitmaps);
    importer.setImportFile(gImportFile);
    int messages = 0;
    importer.setNotify([&messages](const QString &) { ++messages; });
    QString path = gSkin;
    importer.ImportSkin(path);
    for (const auto &canvas : bitmaps)
        if (canvas.image().size() != canvas.size() || canvas.width() < 1 || canvas.height() < 1)
            std::abort();
    return 0;
}
