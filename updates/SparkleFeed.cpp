#include "SparkleFeed.h"

#include "FeedLimits.h"
#include "XmlPrescan.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

// One pass over the XML with the state the items need; names compared as written.
// The body goes to the XML reader in pieces, so that the reader never holds
// more than a piece of it decoded; each piece is looked at first
// (XmlPrescan: no declarations of its own, no tag past maxAttributes, an
// encoding the reader knows), so the reader hands out no more characters than
// it reads, and what is kept of them is bounded by FeedLimits.
class AppcastParser
{
public:
    std::optional<QList<SparkleItem>> run(const QByteArray &xml, QString *failure)
    {
        constexpr qsizetype piece = 64 * 1024;
        QXmlStreamReader reader;
        // Prefixes stay part of the names ("sparkle:version"), declared or not.
        reader.setNamespaceProcessing(false);
        XmlPrescan prescan(FeedLimits::maxAttributes);
        bool unreadable = false;
        qsizetype fed = 0;
        qsizetype waiting = 0; // bytes fed since the reader last handed out a token
        QString pending;        // text looked at, not yet handed to the reader
        qsizetype pendingAt = 0; // where it begins among all the text looked at
        while (!m_refusal) {
            const auto token = reader.readNext();
            if (reader.hasError()) {
                if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || fed >= xml.size())
                    break;
                // The reader holds a token until it ends: one that never
                // ends would take the whole body, decoded.
                if (waiting > FeedLimits::maxPiece) {
                    m_refusal = FeedLimits::pieceTooLarge();
                    break;
                }
                const auto text = prescan.next(QByteArrayView(xml).sliced(fed, std::min(piece, xml.size() - fed)));
                if (!text) {
                    if (prescan.problem() == XmlPrescan::Problem::tooManyAttributes)
                        m_refusal = FeedLimits::tooManyAttributes();
                    else if (prescan.problem() == XmlPrescan::Problem::declarations)
                        m_refusal = FeedLimits::declarations();
                    else if (prescan.problem() == XmlPrescan::Problem::encoding)
                        m_refusal = QCoreApplication::translate("SparkleFeed", "Der Update-Feed der App ist in "
                                                                               "einer Zeichenkodierung geschrieben, "
                                                                               "die nicht gelesen werden kann.");
                    else
                        unreadable = true;
                    break;
                }
                fed += piece;
                waiting += piece;
                pending += *text;
                // A comment, CDATA section or instruction still open is held
                // back from its "<" on: the reader would scan it again from
                // its start at every piece, so it gets it whole.
                qsizetype ready = pending.size();
                if (prescan.insideSection() && fed < xml.size()) // its start may be out already
                    ready = std::max<qsizetype>(0, prescan.sectionStart() - pendingAt);
                pendingAt += ready;
                if (ready == pending.size()) {
                    reader.addData(pending);
                    pending.clear();
                } else {
                    reader.addData(pending.first(ready));
                    pending.remove(0, ready);
                }
                continue;
            }
            waiting = 0;
            if (token == QXmlStreamReader::EndDocument)
                break;
            // An entity nothing declares (an external document type may name
            // one, which is never fetched) would vanish from the text.
            if (token == QXmlStreamReader::EntityReference) {
                unreadable = true;
                break;
            }
            switch (token) {
            case QXmlStreamReader::StartElement: start(reader); break;
            case QXmlStreamReader::Characters:
                // CDATA sections are not part of an item's text; only the
                // text of a value that is kept is collected at all.
                if (!reader.isCDATA() && m_current && !m_kept.empty() && m_kept.back()) {
                    if (m_text.size() + reader.text().size() > FeedLimits::maxField)
                        m_refusal = FeedLimits::fieldTooLong();
                    else
                        m_text += reader.text();
                }
                break;
            case QXmlStreamReader::EndElement: end(reader.qualifiedName()); break;
            default: break;
            }
        }
        if (m_refusal) {
            if (failure)
                *failure = *m_refusal;
            return std::nullopt;
        }
        if (unreadable || reader.hasError() || !reader.atEnd()) {
            if (failure)
                *failure = QCoreApplication::translate("SparkleFeed", "Der Update-Feed der App ist kein lesbarer Appcast.");
            return std::nullopt;
        }
        return m_items;
    }

private:
    static bool isKept(QStringView name)
    {
        static const QStringList kept = {"title", "sparkle:version", "sparkle:shortVersionString", "sparkle:channel",
                                         "sparkle:minimumSystemVersion", "sparkle:maximumSystemVersion",
                                         "sparkle:hardwareRequirements", "sparkle:releaseNotesLink",
                                         "sparkle:fullReleaseNotesLink", "link"};
        return kept.contains(name);
    }

    // Counts a value that is stored; false (and the feed refused) past a bound.
    bool keep(qsizetype characters)
    {
        if (characters > FeedLimits::maxField)
            m_refusal = FeedLimits::fieldTooLong();
        else if ((m_keptTotal += characters) > FeedLimits::maxText)
            m_refusal = FeedLimits::tooMuchText();
        return !m_refusal;
    }

    void start(const QXmlStreamReader &reader)
    {
        m_text.clear();
        const auto name = reader.qualifiedName();
        if (m_kept.size() >= size_t(FeedLimits::maxDepth)) {
            m_refusal = FeedLimits::tooDeep();
            return;
        }
        m_kept.push_back(isKept(name));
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
        for (const char16_t *name : {u"url", u"length", u"sparkle:edSignature", u"sparkle:installationType",
                                     u"sparkle:os", u"sparkle:version", u"sparkle:shortVersionString"})
            if (const auto value = attribute(attrs, QStringView(name)); value && !keep(value->size()))
                return;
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
        if (!m_kept.empty())
            m_kept.pop_back();
        if (m_current) {
            SparkleItem &item = *m_current;
            const QString value = m_text.trimmed();
            if (isKept(name) && !keep(value.size()))
                return;
            if (name == u"item") {
                if (m_items.size() >= FeedLimits::maxItems) {
                    m_refusal = FeedLimits::tooManyItems();
                    return;
                }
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
    std::vector<bool> m_kept; // per open element: whether its text is a value that is kept
    qsizetype m_keptTotal = 0;
    std::optional<QString> m_refusal;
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

std::optional<QList<SparkleItem>> parse(const QByteArray &xml, QString *failure)
{
    return AppcastParser().run(xml, failure);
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
