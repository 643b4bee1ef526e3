#include "SparkleFeed.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// One pass over the XML with the state the items need; names compared as written.
class AppcastParser
{
public:
    std::optional<QList<SparkleItem>> run(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        // Prefixes stay part of the names ("sparkle:version"), declared or not.
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: start(reader); break;
            case QXmlStreamReader::Characters:
                // CDATA sections are not part of an item's text.
                if (!reader.isCDATA())
                    m_text += reader.text();
                break;
            case QXmlStreamReader::EndElement: end(reader.qualifiedName()); break;
            default: break;
            }
        }
        if (reader.hasError())
            return std::nullopt;
        return m_items;
    }

private:
    void start(const QXmlStreamReader &reader)
    {
        m_text.clear();
        const auto name = reader.qualifiedName();
        if (name == u"item") {
            m_current = SparkleItem{};
        } else if (name == u"sparkle:deltas") {
            m_inDeltas = true;
        } else if (name == u"enclosure" && !m_inDeltas && m_current) {
            enclosure(reader.attributes());
        } else if (name == u"sparkle:informationalUpdate" && m_current) {
            m_current->isInformational = true;
        }
    }

    static std::optional<QString> attribute(const QXmlStreamAttributes &attrs, QStringView name)
    {
        for (const auto &a : attrs)
            if (a.qualifiedName() == name)
                return a.value().toString();
        return std::nullopt;
    }

    void enclosure(const QXmlStreamAttributes &attrs)
    {
        SparkleItem &item = *m_current;
        const auto url = attribute(attrs, u"url");
        item.downloadURL = url ? SparkleFeed::urlFrom(*url) : std::nullopt;
        item.length = std::nullopt;
        if (const auto length = attribute(attrs, u"length")) {
            static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
            bool ok = false;
            const qint64 value = length->toLongLong(&ok);
            if (digits.match(*length).hasMatch() && ok)
                item.length = value;
        }
        item.edSignature = attribute(attrs, u"sparkle:edSignature");
        item.installationType = attribute(attrs, u"sparkle:installationType");
        item.os = attribute(attrs, u"sparkle:os");
        if (!item.version)
            item.version = attribute(attrs, u"sparkle:version");
        if (!item.shortVersion)
            item.shortVersion = attribute(attrs, u"sparkle:shortVersionString");
    }

    void end(QStringView name)
    {
        if (m_current) {
            SparkleItem &item = *m_current;
            const QString value = m_text.trimmed();
            if (name == u"item") {
                m_items.append(item);
                m_current.reset();
            } else if (name == u"sparkle:deltas") {
                m_inDeltas = false;
            } else if (name == u"title") {
                item.title = value;
            } else if (name == u"sparkle:version") {
                item.version = value;
            } else if (name == u"sparkle:shortVersionString") {
                item.shortVersion = value;
            } else if (name == u"sparkle:channel") {
                item.channel = value;
            } else if (name == u"sparkle:minimumSystemVersion") {
                item.minimumSystemVersion = value;
            } else if (name == u"sparkle:maximumSystemVersion") {
                item.maximumSystemVersion = value;
            } else if (name == u"sparkle:hardwareRequirements") {
                item.hardwareRequirements = value;
            } else if (name == u"sparkle:releaseNotesLink" || name == u"sparkle:fullReleaseNotesLink") {
                if (!item.releaseNotesURL)
                    item.releaseNotesURL = SparkleFeed::urlFrom(value);
            } else if (name == u"link") {
                item.infoURL = SparkleFeed::urlFrom(value);
            }
        }
        m_text.clear();
    }

    QList<SparkleItem> m_items;
    std::optional<SparkleItem> m_current;
    QString m_text;
    bool m_inDeltas = false;
};

bool fits(const SparkleItem &item, const MacFacts &mac)
{
    static const QStringList releaseChannels = {QString(), "stable", "release", "default", "production"};
    static const QStringList macOSNames = {QString(), "osx", "macos"};
    if (!releaseChannels.contains(item.channel.value_or(QString()).toLower()))
        return false;
    if (item.hardwareRequirements && item.hardwareRequirements->toLower().contains(u"arm64") && !mac.isAppleSilicon)
        return false;
    if (item.os && !macOSNames.contains(item.os->toLower()))
        return false;
    if (const auto minimum = VersionNumber::parse(item.minimumSystemVersion); minimum && mac.macOSVersion < *minimum)
        return false;
    if (const auto maximum = VersionNumber::parse(item.maximumSystemVersion); maximum && *maximum < mac.macOSVersion)
        return false;
    return item.downloadURL || item.isInformational;
}

std::optional<VersionNumber> key(const SparkleItem &item)
{
    if (auto v = VersionNumber::parse(item.version))
        return v;
    return VersionNumber::parse(item.shortVersion);
}

} // namespace

namespace SparkleFeed {

std::optional<QUrl> urlFrom(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QList<SparkleItem>> parse(const QByteArray &xml)
{
    return AppcastParser().run(xml);
}

std::optional<SparkleItem> newest(const QList<SparkleItem> &items, const MacFacts &mac)
{
    std::optional<SparkleItem> best;
    std::optional<VersionNumber> bestKey;
    for (const SparkleItem &item : items) {
        if (!fits(item, mac))
            continue;
        const auto itemKey = key(item);
        if (!best || (!bestKey && itemKey) || (bestKey && itemKey && *bestKey < *itemKey)) {
            best = item;
            bestKey = itemKey;
        }
    }
    return best;
}

QString userAgent(const InstalledApp &app)
{
    return app.executableName.value_or(app.name) + u'/' + app.version.value_or(QStringLiteral("1.0"))
        + QStringLiteral(" Sparkle/2");
}

} // namespace SparkleFeed
