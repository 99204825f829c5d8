// One start of a window program, until its window is on screen:
//
//     window_start bare|labelled|trelvane|orlenda [--filled]
//
// Builds the application and the window as trelvane's and orlenda's main() do,
// shows it, waits until it is exposed, prints the milliseconds from entering
// main() to that moment on standard output and leaves at once. Timed from
// outside (hyperfine), a run is a whole process start until the window is shown:
// loading the libraries, the platform plugin, fonts and style, and the window.
//
// With --filled (trelvane and orlenda), the start lasts until the window's
// folder tree shows the folder it opens on, which it reads right after the first
// frame: the window shown and of use.

#include "bench/benchwindows.h"
#include "common/widgets/foldertree.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <cstring>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Notes when the tree's rows are drawn with the folder it opens on selected.
class FilledWatch : public QObject
{
public:
    explicit FilledWatch(common::FolderTree *tree)
        : mTree(tree)
    {
        tree->viewport()->installEventFilter(this);
    }

    bool filled() const { return mFilled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && mTree->currentIndex().isValid())
            mFilled = true;
        return QObject::eventFilter(watched, event);
    }

private:
    common::FolderTree *mTree;
    bool mFilled = false;
};

} // namespace

int main(int argc, char **argv)
{
    const auto start = std::chrono::steady_clock::now();
    const bool untilFilled = argc == 3 && std::strcmp(argv[2], "--filled") == 0;
    const auto which = argc == 2 || untilFilled ? bench::windowNamed(argv[1]) : std::nullopt;
    if (!which) {
        std::fprintf(stderr, "usage: window_start bare|labelled|trelvane|orlenda [--filled]\n");
        return 2;
    }
    QApplication app(argc, argv);
    bench::prepareApplication(*which);
    const std::unique_ptr<QWidget> window = bench::makeWindow(*which);
    std::unique_ptr<FilledWatch> filled;
    if (untilFilled) {
        auto *tree = window->findChild<common::FolderTree *>();
        if (!tree) {
            std::fprintf(stderr, "window_start: the %s window has no folder tree\n", argv[1]);
            return 2;
        }
        filled = std::make_unique<FilledWatch>(tree);
    }
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "window_start: the window was never exposed\n");
        return 1;
    }
    if (filled) {
        // Each pass waits for what comes next, without sleeping a set time.
        bool gaveUp = false;
        QTimer::singleShot(5000, [&gaveUp] { gaveUp = true; });
        while (!filled->filled() && !gaveUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!filled->filled()) {
            std::fprintf(stderr, "window_start: the folder tree never showed its folder\n");
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> shown =
        std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", shown.count());
    std::fflush(stdout);
    // Closing the window and tearing the application down is no part of a start.
    std::_Exit(0);
}
