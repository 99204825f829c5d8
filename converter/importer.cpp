#include "converter/importer.h"

#include "common/paths.h"
#include "common/skinsource.h"
#include "converter/codepage.h"
#include "converter/fieldreader.h"

#include <array>
#include <cmath>

namespace converter {

std::optional<int> bitmapIndex(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    double whole = std::round(number);
    if (std::fabs(number - std::trunc(number)) == 0.5)
        whole = 2.0 * std::round(number / 2.0);
    if (whole < -32768.0 || whole > 32767.0)
        return std::nullopt;
    return static_cast<int>(whole);
}

SkinImporter::SkinImporter(Bitmaps &bitmaps)
    : mBitmaps(bitmaps)
{
}

void SkinImporter::tell(const QString &text) const
{
    if (mNotify)
        mNotify(text);
}

picture::Canvas *SkinImporter::bitmap(double number) const
{
    const auto index = bitmapIndex(number);
    if (!index || *index < 0 || *index >= int(mBitmaps.size()))
        return nullptr;
    return &mBitmaps[std::size_t(*index)];
}

ImportResult SkinImporter::ImportSkin(QString &Path)
{
    common::ensureTrailingSeparatorInPlace(Path);
    FieldReader reader;
    switch (reader.open(mImportFile)) {
    case FieldReader::OpenResult::Opened:
        break;
    case FieldReader::OpenResult::TooLarge:
        return ImportResult::ImportFileTooLarge;
    case FieldReader::OpenResult::Unreadable:
        return ImportResult::ImportFileUnreadable;
    }
    const auto skin = common::openSkin(Path);

    while (!reader.atEnd()) {
        const auto field = reader.readTextField();
        if (!field)
            break;
        if (trim(*field).isEmpty())
            continue;
        const char letter = field->front();
        const double number = leadingNumber(QByteArrayView(*field).sliced(1));

        switch (letter) {
        case 'R': {
            const auto name = reader.readTextField();
            // The number is checked as written, before it is rounded.
            if (number > 2) {
                tell(kInvalidBitmapNumber);
                break;
            }
            picture::Canvas *target = bitmap(number);
            if (!name || !target)
                break;
            if (const auto bytes = skin->read(fromWindows1252(*name)))
                if (const auto loaded = picture::Picture::fromData(*bytes))
                    target->setPicture(*loaded);
            break;
        }
        case 'W': {
            const auto width = reader.readNumberField();
            const auto height = reader.readNumberField();
            picture::Canvas *target = bitmap(number);
            if (!target)
                break;
            if (width)
                target->setWidth(*width);
            if (height)
                target->setHeight(*height);
            break;
        }
        case 'Z': {
            std::array<std::optional<double>, 6> v;
            for (auto &value : v)
                value = reader.readNumberField();
            picture::Canvas *target = bitmap(number);
            for (const auto &value : v)
                if (!value)
                    target = nullptr;
            if (!target)
                break;
            // Always from the picture last loaded into the source bitmap, whatever
            // has been painted on it since.
            const picture::Picture source = mBitmaps[2].picture();
            target->paint(source, *v[4], *v[5], *v[2], *v[3], *v[0], *v[1]);
            break;
        }
        case ';':
            reader.readLine();
            break;
        default:
            break;
        }
    }
    reader.close();
    return ImportResult::Ran;
}

} // namespace converter
