/*
 * Turns wordings into window text through countedWords; windowText has render call windowWords for
 * the wordings of a message, in the context kMessageContext.
 */
#include "converter/window/windowwords.h"

#include "common/desktop/language.h"

namespace converter {

QString windowWords(const char *context, const Wording &wording, int count)
{
    return common::countedWords(context, wording.source, wording.singular, count);
}

QString windowText(const Message &message)
{
    return render(message, [](const Wording &wording, int count) {
        return windowWords(kMessageContext, wording, count);
    });
}

} // namespace converter
