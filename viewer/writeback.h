#pragma once

#include "viewer/editwatch.h"

#include <QString>

namespace viewer {

// What came of writing an edited copy back into its packed skin.
struct WriteBack
{
    bool written = false;
    QString archive; // the packed skin, without a trailing separator
    QString error;   // why it was not written, in the system's words where it has some
};

// Puts the bytes of the copy the editor saved in place of the entry it was
// unpacked from: the one the skin's bitmap is read from. The archive is left as
// it was when the copy cannot be read, the archive holds no such entry any
// more, or the archive cannot be rewritten.
WriteBack writeBack(const HandedOver &edit);

} // namespace viewer
