#pragma once

#include "viewer/editwatch.h"

#include <QString>

#include <optional>

namespace viewer {

// Whether an edited copy may be offered to go back into its packed skin.
struct WriteBackOffer
{
    // Why it may not, for the user; empty when it may: the archive is marked
    // read-only, or is of a kind the writer does not write into (a tar archive).
    QString refusal;
    // The archive's names (hard links) but the one the skin was opened by: a
    // write-back gives that name a new file, and the others keep the old one.
    quint64 otherNames = 0;
};
WriteBackOffer writeBackOffer(const HandedOver &edit);

// What came of writing an edited copy back into its packed skin.
struct WriteBack
{
    bool written = false;
    QString archive; // the packed skin, without a trailing separator
    QString error;   // why it was not written, in the system's words where it has some
    // Not written because the archive changed since the copy was unpacked, and
    // the entry the copy came from changed with it (or is gone).
    bool changedSince = false;
    // What the archive holds once written.
    std::optional<PackedOrigin> origin;
};

// Puts the bytes of the copy the editor saved in place of the entry it was
// unpacked from: the one the skin's bitmap is read from. The archive as it was
// when the copy was unpacked gets it; one changed since gets it only when the
// entry is still byte for byte the one unpacked (another of its entries
// changed), kept as it now is otherwise. The archive is left as it was when
// the copy cannot be read, the archive holds no such entry any more, or the
// archive cannot be rewritten.
WriteBack writeBack(const HandedOver &edit);

} // namespace viewer
