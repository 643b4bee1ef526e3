// Feeds arbitrary bytes to the helper's request and reply readers. Whatever is
// accepted must survive a write-read round trip unchanged and hold only clean
// texts (no control character reaches a tool or the file system); nothing may
// crash.

#include "PrivilegedWire.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool clean(const PrivilegedOp &op)
{
    for (const QString *text : {&op.path(), &op.from(), &op.to(), &op.domain(), &op.plist(), &op.id()}) {
        if (!PrivilegedOp::isCleanText(*text))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QString error;
    if (const auto request = PrivilegedRequest::fromJson(bytes, &error)) {
        for (const PrivilegedOp &op : request->ops) {
            (void)op.description();
            if (!clean(op))
                std::abort();
        }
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
