/*
 * Maps each sidebar section to its texts, symbol and stored raw value, and moves through their
 * order. The free functions work on the enum; the SectionInfo methods take a raw value from QML,
 * convert it and forward to them. Order and raw values come from Prefs, so both sides use the same
 * names.
 */
#include "Sections.h"

#include "Preferences.h"

#include <QCoreApplication>

namespace {
// Gives the free functions a tr() with the context "Sections"; translations are looked up under
// that name, so renaming it loses them.
struct Tr
{
    Q_DECLARE_TR_FUNCTIONS(Sections)
};
} // namespace

namespace Sections {

QList<SidebarItem> all() { return Prefs::allCases<SidebarItem>(); }

QString rawValue(SidebarItem item) { return Prefs::rawValue(item); }

std::optional<SidebarItem> fromRaw(const QString &raw) { return Prefs::fromRawValue<SidebarItem>(raw); }

QString title(SidebarItem item)
{
    // None of the four switches has a default, so the compiler can warn when a new section lacks a
    // case. The empty string after the switch is reached only by a value outside the enum's named
    // ones.
    switch (item) {
    case SidebarItem::cleanup: return Tr::tr("Bereinigen");
    case SidebarItem::maintenance: return Tr::tr("Wartung");
    case SidebarItem::updates: return Tr::tr("Updates");
    case SidebarItem::uninstall: return Tr::tr("Deinstallieren");
    case SidebarItem::developer: return QStringLiteral("Mavrix");
    }
    return {};
}

QString symbol(SidebarItem item)
{
    // These are symbol names and not display text, so they stay out of translation.
    switch (item) {
    case SidebarItem::cleanup: return QStringLiteral("sparkles");
    case SidebarItem::maintenance: return QStringLiteral("wrench.and.screwdriver");
    case SidebarItem::updates: return QStringLiteral("arrow.triangle.2.circlepath");
    case SidebarItem::uninstall: return QStringLiteral("trash");
    case SidebarItem::developer: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    }
    return {};
}

SidebarItem step(SidebarItem from, int offset)
{
    const QList<SidebarItem> items = all();
    // With five items, index 3 and offset 4 give 7, which is held at 4; index 0 and offset -1 stay
    // at 0. The list must not be empty, or the upper bound would fall below the lower one.
    const qsizetype at = std::clamp<qsizetype>(items.indexOf(from) + offset, 0, items.size() - 1);
    return items.at(at);
}

QString emptyTitle(SidebarItem item)
{
    switch (item) {
    case SidebarItem::cleanup: return Tr::tr("Noch nichts gefunden");
    case SidebarItem::maintenance: return Tr::tr("Keine Wartung ausgewählt");
    case SidebarItem::updates: return Tr::tr("Noch keine Updates bekannt");
    case SidebarItem::uninstall: return Tr::tr("Keine App ausgewählt");
    case SidebarItem::developer: return Tr::tr("Kein Werkzeug aktiv");
    }
    return {};
}

QString emptyText(SidebarItem item)
{
    switch (item) {
    case SidebarItem::cleanup: return Tr::tr("Sobald Quorvel deinen Mac geprüft hat, stehen hier die Bereiche, die sicher bereinigt werden können.");
    case SidebarItem::maintenance: return Tr::tr("Hier erscheinen die Wartungsschritte und der Zustand deines Systems.");
    case SidebarItem::updates: return Tr::tr("Nach der ersten Prüfung stehen hier die Apps, für die es eine neuere Version gibt.");
    case SidebarItem::uninstall: return Tr::tr("Wähle eine App, um sie mit allen Resten sauber zu entfernen.");
    case SidebarItem::developer: return Tr::tr("Ports, hängende Hilfsprozesse und Caches der Entwicklerwerkzeuge erscheinen hier.");
    }
    return {};
}

} // namespace Sections

QStringList SectionInfo::allNames() const
{
    // The raw values come out in sidebar order, and each can be passed back to the lookups below.
    QStringList out;
    for (SidebarItem item : Sections::all())
        out << Sections::rawValue(item);
    return out;
}

// Defines a method that looks up the raw value and calls the Sections function of the same name.
// An unknown value such as "dashboard" gives an empty string. The Sections:: prefix is needed
// because the bare name would find the method itself.
#define SECTION_CALL(fn)                                                       \
    QString SectionInfo::fn(const QString &raw) const                          \
    {                                                                          \
        const auto item = Sections::fromRaw(raw);                              \
        return item ? Sections::fn(*item) : QString();                         \
    }
// Each name here needs both a declaration in SectionInfo and a function in Sections that takes a
// SidebarItem and returns a QString.
SECTION_CALL(title)
SECTION_CALL(symbol)
SECTION_CALL(emptyTitle)
SECTION_CALL(emptyText)
#undef SECTION_CALL

#include "moc_Sections.cpp"
