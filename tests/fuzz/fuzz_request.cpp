// Feeds arbitrary bytes to the helper's request and reply readers. Whatever is
// accepted must survive a write-read round trip unchanged; nothing may crash.

#include "PrivilegedWire.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QString error;
    if (const auto request = PrivilegedRequest::fromJson(bytes, &error)) {
        for (const PrivilegedOp &op : request->ops)
            (void)op.description();
        const auto again = PrivilegedRequest::fromJson(request->toJson());
        if (!again || !(*again == *request))
            std::abort();
    } else if (error.isEmpty()) {
        std::abort(); // a rejection always says why
    }

    if (const auto response = PrivilegedResponse::fromJson(bytes)) {
        const auto again = PrivilegedResponse::fromJson(response->toJson());
        if (!again || !(*again == *response))
            std::abort();
    }
    return 0;
}
