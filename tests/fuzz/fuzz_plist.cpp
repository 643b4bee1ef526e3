// Feeds arbitrary bytes to the property-list readers (binary and XML). Nothing
// may crash, hang or grow without bound; whatever is accepted must survive our
// own writers: the binary form reads back to the same bytes when written
// again, and XML that we write is XML that we read.

#include "PlistCoding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const auto &decoded : {PlistCoding::readBinary(bytes), PlistCoding::readXml(bytes)}) {
        if (!decoded)
            continue;
        const QByteArray binary = PlistCoding::writeBinary(*decoded);
        const auto again = PlistCoding::readBinary(binary);
        if (!again || PlistCoding::writeBinary(*again) != binary)
            std::abort();
        const QByteArray xml = PlistCoding::writeXml(*decoded);
        if (!xml.isEmpty() && !PlistCoding::readXml(xml))
            std::abort();
    }
    return 0;
}
