#pragma once

#include "converter/text/message.h"
#include "converter/text/wording.h"

#include <QString>

namespace converter {

// The words of a wording as a window shows them: its translation in the
// context, where one is installed, else its English for the count; %n is the
// count in either.
QString windowWords(const char *context, const Wording &wording, int count = -1);

// A message of the converter as a window shows it: each of its texts
// translated where a translation is installed, else the English of the command
// line.
QString windowText(const Message &message);

} // namespace converter
