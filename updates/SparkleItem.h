#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <optional>

// One item of an appcast feed, fields as the feed wrote them (element texts
// trimmed, attributes as delivered; nothing validated).
struct SparkleItem
{
    std::optional<QString> title;
    std::optional<QString> version;
    std::optional<QString> shortVersion;
    std::optional<QString> channel;
    std::optional<QString> minimumSystemVersion;
    std::optional<QString> maximumSystemVersion;
    std::optional<QUrl> downloadURL;
    std::optional<qint64> length;
    std::optional<QString> edSignature;
    std::optional<QString> installationType;
    std::optional<QString> os;
    std::optional<QString> hardwareRequirements;
    std::optional<QUrl> releaseNotesURL;
    std::optional<QUrl> infoURL;
    bool isInformational = false;

    bool operator==(const SparkleItem &) const = default;
};
