#pragma once

#include <clocale>

#include <langinfo.h>
#include <strings.h>

// Names are UTF-8 on a Mac, and Qt reads and writes them so whatever the
// locale, but C libraries go by the locale's character set. A process
// started in an ASCII locale (LC_ALL=C, or a LANG the machine lacks) takes a
// UTF-8 one for its characters. Call once the application object is made:
// making it applies the environment's locale.
namespace Utf8Locale {

inline bool isUtf8()
{
    const char *set = nl_langinfo(CODESET);
    return set && (::strcasecmp(set, "UTF-8") == 0 || ::strcasecmp(set, "utf8") == 0);
}

// False when no UTF-8 locale is to be had; the rest of the locale stays.
inline bool ensure()
{
    if (isUtf8())
        return true;
    for (const char *name : {"C.UTF-8", "C.utf8", "UTF-8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && isUtf8())
            return true;
    return false;
}

} // namespace Utf8Locale
