// Any bytes as a bitmap file: a picture or a failed load, never a crash.

#include "picture/picture.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto picture = picture::Picture::fromData(bytes);
    if (picture && (picture->isNull() || picture->image().format() != QImage::Format_RGB32))
        std::abort();
    return 0;
}
