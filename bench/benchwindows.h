#pragma once

// The windows whose start-up the window benchmarks time, built as the programs'
// main() builds them, and a bare Qt window of the same size to compare them with.

#include "common/paths.h"
#include "converter/window/converterwindow.h"
#include "viewer/window/viewerwindow.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <optional>
#include <string_view>

namespace bench {

// Bare: an empty window. Labelled: the same with one line of text, the least a
// window that shows any text pays for (the font database, one font, shaping).
enum class Window { Bare, Labelled, Trelvane, Orlenda };

inline std::optional<Window> windowNamed(std::string_view name)
{
    if (name == "bare")
        return Window::Bare;
    if (name == "labelled")
        return Window::Labelled;
    if (name == "trelvane")
        return Window::Trelvane;
    if (name == "orlenda")
        return Window::Orlenda;
    return std::nullopt;
}

// The program folder of the real programs: the import files and the demo skins
// lie there. The benchmarks find the same skins beside themselves (the build
// links them in), so the viewer, which looks beside the running program, opens
// the folder it opens in the product.
inline QString programFolder()
{
    return QStringLiteral(TRELVANE_BIN_DIR);
}

// What trelvane's and orlenda's main() do before show(), apart from making the
// application object. The application-wide settings trelvane makes are made once
// per process, so they are left to the caller (see prepareApplication).
inline std::unique_ptr<QWidget> makeWindow(Window window)
{
    switch (window) {
    case Window::Bare: {
        // The size of the larger of the two windows: showing a window costs in
        // proportion to its area, and the bare window is the floor under both.
        auto bare = std::make_unique<QWidget>();
        bare->setWindowTitle(QStringLiteral("bare"));
        bare->resize(739, 551);
        return bare;
    }
    case Window::Labelled: {
        auto labelled = std::make_unique<QWidget>();
        labelled->setWindowTitle(QStringLiteral("labelled"));
        labelled->resize(739, 551);
        auto *label = new QLabel(QStringLiteral("Selected Skin"), labelled.get());
        label->move(10, 10);
        return labelled;
    }
    case Window::Trelvane:
        return std::make_unique<converter::ConverterWindow>(
            programFolder(), common::defaultSkinsFolder(programFolder()));
    case Window::Orlenda:
        return std::make_unique<viewer::ViewerWindow>(std::make_unique<viewer::DesktopLauncher>(),
                                                      viewer::viewerSettingsFile());
    }
    return nullptr;
}

inline void prepareApplication(Window window)
{
    if (window == Window::Trelvane) {
        QApplication::setApplicationName(QStringLiteral("Trelvane"));
    }
}

} // namespace bench
