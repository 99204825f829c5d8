// Times the viewer's LoadBMPs on the demo skin against its floor: reading and
// decoding the fifteen bitmaps alone, with nothing looked up and nothing shown.

#include "picture/picture.h"
#include "viewer/skinloader.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const QString kSkin = QStringLiteral(TRELVANE_BIN_DIR "/skins/Ironbark/");

// Keeps what a window would be handed, so that nothing is optimised away and a
// run that shows fewer than fifteen pictures is caught.
class CountingDisplay final : public viewer::SkinDisplay
{
public:
    void showPicture(int, const picture::Picture &picture) override
    {
        benchmark::DoNotOptimize(picture.image().constBits());
        ++shown;
    }
    void clearSlot(int) override {}
    void setSlotToolTip(int, const QString &) override {}
    void setLabel(const QString &) override {}
    void showNotice(const QString &) override {}

    int shown = 0;
};

void LoadBMPsDemoSkin(benchmark::State &state)
{
    CountingDisplay display;
    const viewer::SkinLoader loader(display);
    for (auto _ : state) {
        display.shown = 0;
        loader.LoadBMPs(kSkin);
        if (display.shown != 15) {
            state.SkipWithError("the demo skin did not show fifteen bitmaps: is the build complete?");
            return;
        }
    }
}
BENCHMARK(LoadBMPsDemoSkin)->Unit(benchmark::kMillisecond);

void DecodeFifteenBitmaps(benchmark::State &state)
{
    const viewer::BmpFileTable table = viewer::winampBmpFiles();
    std::vector<QString> paths;
    for (int i = 1; i < viewer::kSlotCount; ++i)
        paths.push_back(kSkin + table[i]);
    for (auto _ : state) {
        for (const QString &path : paths) {
            const auto decoded = picture::Picture::load(path);
            if (!decoded) {
                state.SkipWithError("a demo bitmap is missing: is the build complete?");
                return;
            }
            benchmark::DoNotOptimize(decoded->image().constBits());
        }
    }
}
BENCHMARK(DecodeFifteenBitmaps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
