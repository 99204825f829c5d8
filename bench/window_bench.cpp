// Times each window from construction until it is on screen (exposed), against a
// bare Qt window of the same size, inside one running application. The costs paid
// once per process (fonts, style, platform plugin) fall on the first window
// only and stay out of these numbers; bench/window_start times a whole start.
//
// Run with QT_QPA_PLATFORM=offscreen, or on an X display (xvfb-run).

#include "bench/benchwindows.h"
#include "converter/window/canvasview.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>


namespace {

void showWindow(benchmark::State &state, bench::Window which)
{
    bench::prepareApplication(which);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> window = bench::makeWindow(which);
        window->show();
        const bool exposed = QTest::qWaitForWindowExposed(window.get());
        const auto end = std::chrono::steady_clock::now();
        if (!exposed) {
            state.SkipWithError("the window was never exposed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Closing, and whatever the window's models still do in the background,
        // is no part of the start-up.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void ShowBareWindow(benchmark::State &state)
{
    showWindow(state, bench::Window::Bare);
}
void ShowLabelledWindow(benchmark::State &state)
{
    showWindow(state, bench::Window::Labelled);
}
void ShowTrelvaneWindow(benchmark::State &state)
{
    showWindow(state, bench::Window::Trelvane);
}
void ShowOrlendaWindow(benchmark::State &state)
{
    showWindow(state, bench::Window::Orlenda);
}
// The peak resident size since the last reset (Linux: VmHWM, reset through
// clear_refs), so that each run of a benchmark counts its own peak.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Repaints a bitmap far larger than its window, as an import file that makes an
// 8192 x 8192 bitmap leaves it. A repaint draws the exposed part straight from the
// bitmap; a copy of the bitmap per repaint (scaled, converted) would show in the
// time and as a peak of another 256 MiB.
void RepaintBigBitmap(benchmark::State &state)
{
    const picture::Canvas canvas({8192, 8192}, Qt::red);
    QWidget window;
    window.resize(727, 430);
    auto *view = new converter::CanvasView(canvas, &window);
    view->move(166, 77);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was never exposed");
        return;
    }
    resetPeak();
    const long before = peakKiB();
    for (auto _ : state)
        view->repaint();
    state.counters["canvas_MiB"] = double(canvas.image().sizeInBytes()) / (1 << 20);
    state.counters["peak_growth_MiB"] = double(peakKiB() - before) / 1024;
}

BENCHMARK(RepaintBigBitmap)->Unit(benchmark::kMicrosecond);
BENCHMARK(ShowBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShowLabelledWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShowTrelvaneWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShowOrlendaWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    // One window with text before any is timed, so that the costs of the first
    // (the font database, style, backing store) fall on none of the benchmarks,
    // whichever runs first.
    {
        const std::unique_ptr<QWidget> first = bench::makeWindow(bench::Window::Labelled);
        first->show();
        if (!QTest::qWaitForWindowExposed(first.get())) {
            std::fprintf(stderr, "window_bench: no window is ever exposed on this platform\n");
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
