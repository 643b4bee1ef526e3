#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// A version text read leniently into comparable numeric parts: the leading
// numbers of the text count, anything after them is kept only in `raw`.
// Ordering and equality look at `parts` alone; a missing part counts as 0, so
// 1.2 == 1.2.0.
struct VersionNumber
{
    QList<qint64> parts; // never empty, major first
    QString raw;         // the trimmed text, including what parsing ignored

    // None when the text is missing, blank or does not start with a number.
    static std::optional<VersionNumber> parse(const QString &text);
    static std::optional<VersionNumber> parse(const std::optional<QString> &text);

    QString description() const { return raw; }

    friend std::weak_ordering operator<=>(const VersionNumber &a, const VersionNumber &b);
    friend bool operator==(const VersionNumber &a, const VersionNumber &b)
    {
        return (a <=> b) == std::weak_ordering::equivalent;
    }
};
