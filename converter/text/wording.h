#pragma once

#include "converter/text/message.h"

#include <QString>

#include <functional>

namespace converter {

// The English of a text: its source, and the form its count takes at one where
// the text counts (empty where it does not). Translators see the source; a text
// that counts holds %n.
struct Wording
{
    const char *source = "";
    const char *singular = nullptr;
};

// The context translations of messages are filed under.
inline constexpr char kMessageContext[] = "Message";

Wording wordingOf(Text text);

// Makes the words of a text from its wording and count: the English form for
// the count, or a translation of it. What it returns may still hold %n, which is
// then the count.
using Translate = std::function<QString(const Wording &wording, int count)>;

// The English form of a wording for a count: the singular at one, the source
// otherwise.
QString englishForm(const Wording &wording, int count);

// A message in words, each text of it (its own and those of its values) made by
// `translate`.
QString render(const Message &message, const Translate &translate);

// A message in the English of the command line and the report, which scripts
// may read: it never changes with the system's language.
QString english(const Message &message);

} // namespace converter
