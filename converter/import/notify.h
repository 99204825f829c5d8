#pragma once

#include <QString>

#include <functional>

namespace converter {

// Everything the converter tells the user goes through one callback: the window
// shows a message box, the command line prints the text, tests record it.
using Notify = std::function<void(const QString &text)>;

inline const QString kInvalidBitmapNumber = QStringLiteral("Invalid bitmap number (Must be 0 to 2)!");
inline const QString kSkinSaved = QStringLiteral("Skin saved!");

} // namespace converter
