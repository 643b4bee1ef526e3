#pragma once

#include "VersionNumber.h"

#include <QString>

#include <optional>

// The facts about this Mac that the choice of an update depends on. Choice
// functions take them as a value so that both kinds of Mac can be judged on
// any machine; `current()` reads them from SystemInfo.
struct MacFacts
{
    bool isAppleSilicon = true;
    VersionNumber macOSVersion{{15, 1, 0}, QStringLiteral("15.1.0")};
    std::optional<QString> codename;

    static MacFacts current();
    // "Apple-Chip, macOS 15.1.0": the machine description of German notes.
    QString description() const;
    QString processorName() const;
};
