#pragma once

#include "converter/cli/options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cli {

// A list of names as it was read, in UTF-8. A byte-order mark at its start
// says how it is written: UTF-8, or, where the system names files in UTF-16
// (Windows), UTF-16 in either byte order. Without one, there, a list is taken
// for UTF-8 when its bytes are valid UTF-8, else for the ANSI code page (unless
// that is UTF-8). Elsewhere the names are the bytes as they are, a UTF-8 mark
// left out.
QByteArray listInUtf8(const QByteArray &list);

// The skins a list in UTF-8 (listInUtf8()) names, one a line (a Windows line
// end allowed) or, with `nul`, separated by NUL bytes; empty entries are
// skipped. A name that is no valid UTF-8 is shown from its bytes
// (SkinArgument::nameNotUtf8).
std::vector<SkinArgument> skinsListed(const QByteArray &list, bool nul);

// Adds the skins of the --skins-from list, when one is given, to those of the
// command line, and checks that --name goes with what they come to. Gives the
// exit status to end with when the list cannot be read or holds a NUL byte
// without -0 (1, said on standard error), when it names no skin and neither does
// the command line (0, said), or when --name is given with several skins (2,
// the usage printed). A list that names no skin is said either way.
std::optional<int> addListedSkins(Options &options);

} // namespace cli
