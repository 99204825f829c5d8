#pragma once

#include <QString>

#include <functional>

namespace converter {

// Everything the converter tells the user goes through one callback: the window
// shows a message box, the command line prints the text, tests record it.
using Notify = std::function<void(const QString &text)>;

// What the converter tells, as the command line prints it; the windows look
// the text up among the translations of this context.
inline constexpr char kNotifyContext[] = "converter::Notify";
inline const QString kInvalidBitmapNumber =
    QStringLiteral(QT_TRANSLATE_NOOP("converter::Notify", "Invalid bitmap number (Must be 0 to 2)!"));
inline const QString kSkinSaved = QStringLiteral(QT_TRANSLATE_NOOP("converter::Notify", "Skin saved!"));

} // namespace converter
