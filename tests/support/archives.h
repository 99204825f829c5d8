#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Packs the entries, in this order, into a zip archive at the path (names are
// stored as given, '\' included).
using ArchiveEntries = std::vector<std::pair<QString, QByteArray>>;
void writeZip(const QString &path, const ArchiveEntries &entries);
// Every entry of a zip archive, folders and all, in the order stored.
ArchiveEntries readZip(const QString &path);
// The same as a tar archive, gzip-compressed when asked.
void writeTar(const QString &path, const ArchiveEntries &entries, bool gzip);

// The bytes of a BMP file holding a pattern picture.
QByteArray patternBmpBytes(int width, int height, int tag);
