// One start of a window program, until its window is on screen:
//
//     window_start bare|labelled|trelvane|orlenda
//
// Builds the application and the window as trelvane's and orlenda's main() do,
// shows it, waits until it is exposed, prints the milliseconds from entering
// main() to that moment on standard output and leaves at once. Timed from
// outside (hyperfine), a run is a whole process start until the window is shown:
// loading the libraries, the platform plugin, fonts and style, and the window.

#include "bench/windows.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const auto start = std::chrono::steady_clock::now();
    const auto which = argc == 2 ? bench::windowNamed(argv[1]) : std::nullopt;
    if (!which) {
        std::fprintf(stderr, "usage: window_start bare|labelled|trelvane|orlenda\n");
        return 2;
    }
    QApplication app(argc, argv);
    bench::prepareApplication(*which);
    const std::unique_ptr<QWidget> window = bench::makeWindow(*which);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "window_start: the window was never exposed\n");
        return 1;
    }
    const std::chrono::duration<double, std::milli> shown =
        std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", shown.count());
    std::fflush(stdout);
    // Closing the window and tearing the application down is no part of a start.
    std::_Exit(0);
}
