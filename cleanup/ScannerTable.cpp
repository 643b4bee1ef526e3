/*
 * Maps each listed cleanup category to the scanner function that produces its findings, so callers
 * can pick a scanner by value.
 */
#include "CleanupScanner.h"

namespace CleanupScanner {

ScanFunction scannerFor(CleanupCategory category)
{
    using C = CleanupCategory;
    namespace S = Scanners;
    switch (category) {
    case C::caches: return S::caches;
    case C::temporary: return S::temporary;
    case C::trash: return S::trash;
    case C::logs: return S::logs;
    case C::installers: return S::installers;
    case C::macosInstallers: return S::macosInstallers;
    case C::abortedDownloads: return S::abortedDownloads;
    case C::mailDownloads: return S::mailDownloads;
    case C::deviceFirmware: return S::deviceFirmware;
    case C::developer: return S::developer;
    case C::devPackages: return S::devPackages;
    case C::browserCaches: return S::browserCaches;
    case C::aiTools: return S::aiTools;
    case C::aiModels: return S::aiModels;
    case C::deviceBackups: return S::deviceBackups;
    case C::largeFiles: return S::largeFiles;
    case C::orphans: return S::orphans;
    case C::privacy: return S::privacy;
    }
    // Reached only for a value outside the cases above. Without a default label the compiler can
    // warn about a new category that has no case; the empty result must be tested before it is
    // called.
    return {};
}

} // namespace CleanupScanner
