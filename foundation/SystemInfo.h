#pragma once

#include "VersionNumber.h"

#include <QSet>
#include <QString>

#include <optional>

// Facts about the Mac itself that the update parts need. isAppleSilicon and
// macOSVersion are read once per process; the rest is worked out per call.
namespace SystemInfo {

bool isAppleSilicon();
VersionNumber macOSVersion();
// "Apple-Chip" or "Intel-Prozessor", localized.
QString processorName();
QString processorName(bool appleSilicon);
// Codename as the cask catalogue writes it ("sequoia", "tahoe" …), if any.
std::optional<QString> macOSCodename();
std::optional<QString> codename(const VersionNumber &version);

// The processor architectures an executable holds, arm64e counted as arm64 and
// x86_64h as x86_64. Empty when the file is no readable Mach-O file.
QSet<QString> architectures(const QString &executable);

// None when `executable` can run on this Mac, else a German sentence why not.
// `previous` is the executable it replaces, if any.
std::optional<QString> runProblem(const QString &executable, const std::optional<QString> &previous = std::nullopt);
// The same decision for a Mac of the given kind (tests, previews).
std::optional<QString> runProblem(const QString &executable, const std::optional<QString> &previous,
                                  bool appleSilicon);

// The macOS version that a SystemVersion.plist (XML or binary) names, as
// major.minor.patch; none when the file is unreadable or holds no version.
std::optional<VersionNumber> readSystemVersion(const QString &plistPath);

} // namespace SystemInfo
