/*
 * Turns update states, update kinds and layout choices into the texts, colour names and raw
 * strings that the screen shows or passes around. Raw strings come from Qt's meta-object data for
 * each enum, through two shared templates, so writing and reading them cannot drift apart.
 * UpdateKind and UpdateStatusPill are derived from an UpdateInfo or its action, and the filter
 * functions work on kinds already derived that way. The QML object at the end takes raw strings,
 * turns them back into values and hands out their texts.
 */
#include "UpdateVocabulary.h"

#include "Theme.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <QMetaEnum>

namespace {

// The raw value is the enumerator's own name, found through Q_ENUM. Renaming a case therefore
// changes the string, and one saved under the old name is no longer recognised. A number outside
// the enum has no key and gives an empty string.
template<typename T>
QString vocabularyCaseName(typename T::Case value)
{
    return QString::fromLatin1(QMetaEnum::fromType<typename T::Case>().valueToKey(int(value)));
}

// Compares against the bare enumerator names, with case: "appStore" matches, while "AppStore" and
// "UpdateKind::appStore" do not. An empty string matches no key and gives no value.
template<typename T>
std::optional<T> vocabularyCaseFromName(const QString &raw)
{
    const QMetaEnum meta = QMetaEnum::fromType<typename T::Case>();
    for (int i = 0; i < meta.keyCount(); ++i)
        if (raw == QLatin1String(meta.key(i)))
            return T(typename T::Case(meta.value(i)));
    return std::nullopt;
}

// The translation tools read only tr() calls; a wrapper's literals stay unseen.
struct KindTr
{
    Q_DECLARE_TR_FUNCTIONS(UpdateKind)
};

// The macro's argument is the translation context under which the pill texts are looked up.
// Changing it would detach them from their existing translations, which are filed under that name.
struct PillTr
{
    Q_DECLARE_TR_FUNCTIONS(UpdateStatusPill)
};

} // namespace

// ---- UpdateKind

QList<UpdateKind> UpdateKind::allCases()
{
    // UpdateKindFilter::menu and UpdateVocabularyQml::kinds both walk this list, so a new kind
    // missing here would appear in neither.
    return {install, appStore, inApp, website};
}

std::optional<UpdateKind> UpdateKind::fromRawValue(const QString &raw)
{
    return vocabularyCaseFromName<UpdateKind>(raw);
}

std::optional<UpdateKind> UpdateKind::fromAction(const std::optional<UpdateInfo::Action> &action)
{
    if (!action)
        return std::nullopt;
    // There is no default label, so a compiler that checks switches can point out an action kind
    // added later. The return after the switch covers a number outside the enum.
    switch (action->kind) {
    case UpdateInfo::ActionKind::openAppStore: return UpdateKind(appStore);
    case UpdateInfo::ActionKind::openWebsite: return UpdateKind(website);
    case UpdateInfo::ActionKind::install: return UpdateKind(install);
    case UpdateInfo::ActionKind::updateInApp: return UpdateKind(inApp);
    }
    return std::nullopt;
}

QString UpdateKind::rawValue() const
{
    return vocabularyCaseName<UpdateKind>(m_value);
}

QString UpdateKind::title() const
{
    switch (m_value) {
    case install: return KindTr::tr("Direkt installieren");
    case appStore: return KindTr::tr("App Store");
    case inApp: return KindTr::tr("In der App");
    case website: return KindTr::tr("Download-Seite");
    }
    return {};
}

QString UpdateKind::buttonTitle() const
{
    switch (m_value) {
    case install: return KindTr::tr("Installieren");
    case appStore: return KindTr::tr("Im App Store");
    case inApp: return KindTr::tr("In der App");
    case website: return KindTr::tr("Download-Seite");
    }
    return {};
}

QString UpdateKind::explanation() const
{
    // Every case has its own sentence; the empty string after the switch is reached only by a
    // value outside the enum.
    switch (m_value) {
    case install:
        return KindTr::tr("Quorvel lädt das Update direkt vom Hersteller, prüft Signatur, Entwickler und Prozessor "
                          "und installiert es.");
    case appStore: return KindTr::tr("Wird im App Store aktualisiert.");
    case inApp: return KindTr::tr("Die App aktualisiert sich über ihren eigenen Menüpunkt „Nach Updates suchen“.");
    case website: return KindTr::tr("Neue Version von der Download-Seite des Herstellers laden.");
    }
    return {};
}

// ---- UpdateArrangement

QList<UpdateArrangement> UpdateArrangement::allCases()
{
    return {byName, byKind};
}

std::optional<UpdateArrangement> UpdateArrangement::fromRawValue(const QString &raw)
{
    return vocabularyCaseFromName<UpdateArrangement>(raw);
}

UpdateArrangement UpdateArrangement::stored(const QString &raw)
{
    return fromRawValue(raw).value_or(UpdateArrangement(byName));
}

QString UpdateArrangement::rawValue() const
{
    return vocabularyCaseName<UpdateArrangement>(m_value);
}

QString UpdateArrangement::title() const
{
    // The context is passed to translate() by hand here, so no helper struct with tr() is needed.
    // It must stay the same in both lines for the titles to share one context.
    switch (m_value) {
    case byName: return QCoreApplication::translate("UpdateArrangement", "Nach Name");
    case byKind: return QCoreApplication::translate("UpdateArrangement", "Nach Update-Art");
    }
    return {};
}

// ---- UpdateStatusPill

UpdateStatusPill UpdateStatusPill::of(const UpdateInfo &info)
{
    using Status = UpdateInfo::StatusKind;
    // Only managedByApp looks beyond the status itself. With pending set it gives pending, even
    // when the source is appFeed; without pending, appFeed gives fromVendor and any other source
    // gives selfUpdating. A status of available stays available whether or not pending is set.
    switch (info.status.kind) {
    case Status::available: return available;
    case Status::upToDate: return upToDate;
    case Status::managedByApp:
        // A staged update wins over the feed.
        if (info.pending)
            return pending;
        if (info.source == UpdateInfo::Source::appFeed)
            return fromVendor;
        return selfUpdating;
    case Status::unconfirmed: return unconfirmed;
    case Status::unknown: return unknown;
    }
    return unknown;
}

QList<UpdateStatusPill> UpdateStatusPill::allCases()
{
    return {available, skipped, pending, fromVendor, selfUpdating, unconfirmed, upToDate, unknown};
}

std::optional<UpdateStatusPill> UpdateStatusPill::fromRawValue(const QString &raw)
{
    return vocabularyCaseFromName<UpdateStatusPill>(raw);
}

QString UpdateStatusPill::rawValue() const
{
    return vocabularyCaseName<UpdateStatusPill>(m_value);
}

QString UpdateStatusPill::label() const
{
    switch (m_value) {
    case available: return PillTr::tr("Update verfügbar");
    case skipped: return PillTr::tr("Übersprungen");
    case pending: return PillTr::tr("Update bereit");
    case fromVendor: return PillTr::tr("Neu beim Hersteller");
    case selfUpdating: return PillTr::tr("Aktualisiert sich selbst");
    case unconfirmed: return PillTr::tr("Nicht bestätigt");
    case upToDate: return PillTr::tr("Aktuell");
    case unknown: return PillTr::tr("Unbekannt");
    }
    return {};
}

QString UpdateStatusPill::explanation() const
{
    switch (m_value) {
    case available: return PillTr::tr("Eine neuere Version, die nachweislich zu diesem Mac passt.");
    case skipped: return PillTr::tr("Diese Version wird nicht mehr gemeldet. Eine noch neuere erscheint wieder.");
    case pending: return PillTr::tr("Das Update ist schon geladen – die App installiert es beim nächsten Start.");
    case fromVendor: return PillTr::tr("Der Hersteller nennt in der App selbst eine neuere Version für diesen Mac.");
    case selfUpdating: return PillTr::tr("Die App aktualisiert sich über ihren eigenen Updater.");
    case unconfirmed:
        return PillTr::tr(
            "Öffentlich wird eine neuere Version genannt – dass sie auf diesem Mac läuft, ist nicht belegt.");
    case upToDate: return PillTr::tr("Die installierte Version ist die neueste für diesen Mac.");
    case unknown:
        return PillTr::tr(
            "Für diese App gibt es keine öffentliche Versionsangabe – Quorvel kann nichts Sicheres sagen.");
    }
    return {};
}

QString UpdateStatusPill::textColorName() const
{
    // fillColorName groups the cases in the same way, so a case moved to another group here has to
    // move there too. Otherwise text and fill no longer pair up, as accent does with accentTint.
    switch (m_value) {
    case available:
    case pending:
    case fromVendor: return QStringLiteral("accent");
    case skipped:
    case selfUpdating: return QStringLiteral("badgeText");
    case unconfirmed: return QStringLiteral("hintText");
    case upToDate: return QStringLiteral("successText");
    case unknown: return QStringLiteral("badgeMutedText");
    }
    return {};
}

QString UpdateStatusPill::fillColorName() const
{
    switch (m_value) {
    case available:
    case pending:
    case fromVendor: return QStringLiteral("accentTint");
    case skipped:
    case selfUpdating: return QStringLiteral("badgeFill");
    case unconfirmed: return QStringLiteral("hintTint");
    case upToDate: return QStringLiteral("successTint");
    case unknown: return QStringLiteral("badgeMutedFill");
    }
    return {};
}

QColor UpdateStatusPill::textColor() const
{
    // Looked up on each call. The returned QColor is a plain value and does not follow a later
    // change of appearance, so fetch it again instead of keeping it.
    return Theme::shared().named(textColorName());
}

QColor UpdateStatusPill::fillColor() const
{
    return Theme::shared().named(fillColorName());
}

// ---- the kind filter

bool UpdateKindFilter::keeps(const QString &filter, const std::optional<UpdateKind> &kind)
{
    if (filter == QLatin1String("all"))
        return true;
    // An update without a kind fails here whatever the filter says, so it is kept only under
    // "all".
    return kind && kind->rawValue() == filter;
}

// For two install updates and one without a kind, the menu reads "Alle Arten (3)", a divider, then
// "Direkt installieren (2)". An empty list still gives the first entry, with 0, and the divider.
QList<UpdateKindMenuEntry> UpdateKindFilter::menu(const QList<std::optional<UpdateKind>> &kinds,
                                                  const QString &filter)
{
    QList<UpdateKindMenuEntry> out;
    UpdateKindMenuEntry all;
    // Counts the whole list, empty optionals included, so this number can be larger than the sum
    // of the kinds below.
    all.title = QCoreApplication::translate("UpdateKindFilter", "Alle Arten (%1)").arg(kinds.size());
    all.value = QStringLiteral("all");
    all.isChosen = filter == all.value;
    out << all;
    // isChosen is not computed for the divider. Its value is empty, so comparing it would mark it
    // as chosen under an empty filter.
    UpdateKindMenuEntry divider;
    divider.isDivider = true;
    out << divider;
    for (const UpdateKind kind : UpdateKind::allCases()) {
        // The kind is wrapped in an optional so that like is compared with like; an empty optional
        // never equals a filled one.
        const auto count = std::count(kinds.begin(), kinds.end(), std::optional<UpdateKind>(kind));
        // Kinds without updates are left out. If the filter still names such a kind, no entry in
        // the menu is marked as chosen.
        if (count < 1)
            continue;
        UpdateKindMenuEntry entry;
        entry.title = QCoreApplication::translate("UpdateKindFilter", "%1 (%2)").arg(kind.title()).arg(count);
        entry.value = kind.rawValue();
        entry.isChosen = filter == entry.value;
        out << entry;
    }
    return out;
}

// ---- QML face

UpdateStatusPill UpdateVocabularyQml::pill(const QString &raw) const
{
    return UpdateStatusPill::fromRawValue(raw).value_or(UpdateStatusPill(UpdateStatusPill::unknown));
}

QStringList UpdateVocabularyQml::pillNames() const
{
    QStringList out;
    for (const UpdateStatusPill pill : UpdateStatusPill::allCases())
        out << pill.rawValue();
    return out;
}

QStringList UpdateVocabularyQml::kinds() const
{
    QStringList out;
    for (const UpdateKind kind : UpdateKind::allCases())
        out << kind.rawValue();
    return out;
}

QString UpdateVocabularyQml::kindTitle(const QString &raw) const
{
    // An unrecognised raw value gives an empty title instead of falling back to some kind;
    // kindExplanation does the same.
    const auto kind = UpdateKind::fromRawValue(raw);
    return kind ? kind->title() : QString();
}

QString UpdateVocabularyQml::kindExplanation(const QString &raw) const
{
    const auto kind = UpdateKind::fromRawValue(raw);
    return kind ? kind->explanation() : QString();
}

QStringList UpdateVocabularyQml::arrangements() const
{
    // Both cases are written out instead of taken from allCases, so a new arrangement has to be
    // added in both places.
    return {UpdateArrangement(UpdateArrangement::byName).rawValue(),
            UpdateArrangement(UpdateArrangement::byKind).rawValue()};
}

QString UpdateVocabularyQml::arrangementTitle(const QString &raw) const
{
    // Goes through stored, so unlike kindTitle an unrecognised value still gets a text, the title
    // of byName.
    return UpdateArrangement::stored(raw).title();
}

#include "moc_UpdateVocabulary.cpp"
