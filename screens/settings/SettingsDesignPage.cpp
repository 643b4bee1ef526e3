// The design page: appearance, window size, tooltips, where notices appear
// and the success glow, with a preview of the notice and of the glow. Rows
// of its own kinds: "appearance" (options with a symbol), "windowMode" (one
// row per mode: choice, choiceSymbol, selected) and "noticePosition" (the six
// places as options, and the caption).
#include "SettingsPageModel.h"

#include "BackgroundMode.h"
#include "Clock.h"
#include "Defaults.h"
#include "FloatingNotice.h"
#include "Preferences.h"
#include "RewardCenter.h"
#include "ShortcutText.h"
#include "WindowOrder.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace designpage {

const QString kShowsTooltips = QStringLiteral("showsTooltips");
const QString kRewardAnimation = QStringLiteral("rewardAnimation");
const QString kShowExample = QStringLiteral("showExample");
const QString kPreviewGlow = QStringLiteral("previewGlow");

// The symbols this page draws beside the choices.
QString symbol(AppAppearance value)
{
    switch (value) {
    case AppAppearance::system: return QStringLiteral("circle.lefthalf.filled");
    case AppAppearance::light: return QStringLiteral("sun.max.fill");
    case AppAppearance::dark: return QStringLiteral("moon.fill");
    }
    return {};
}

QString symbol(WindowMode value)
{
    switch (value) {
    case WindowMode::dynamic: return QStringLiteral("arrow.up.left.and.arrow.down.right");
    case WindowMode::comfortable: return QStringLiteral("macwindow");
    case WindowMode::compact: return QStringLiteral("rectangle.compress.vertical");
    }
    return {};
}

// The caption under the miniature screen: the title, and " · " and the hint
// when the position has one.
QString noticeCaption(NoticePosition position)
{
    const auto hint = Prefs::hint(position);
    return hint ? Prefs::title(position) + QStringLiteral(" · ") + *hint : Prefs::title(position);
}

// Writes the raw value of a choice of E unless exactly that text is stored
// already; a value that names no case is ignored.
template <typename E>
void storeChoice(Defaults &defaults, QLatin1StringView key, const QString &value, void (*store)(E, Defaults &))
{
    const auto chosen = Prefs::fromRawValue<E>(value);
    if (!chosen)
        return;
    const QVariant stored = defaults.value(key);
    if (stored.typeId() == QMetaType::QString && stored.toString() == value)
        return;
    store(*chosen, defaults);
}

} // namespace designpage

QVariantList SettingsPageModel::designPage() const
{
    using namespace designpage;
    const Defaults &d = m_defaults;
    QVariantList out;

    const AppAppearance appearance = Prefs::appearance(d);
    QVariantList looks;
    for (AppAppearance value : Prefs::allCases<AppAppearance>())
        looks << QVariantMap{{QStringLiteral("value"), Prefs::rawValue(value)},
                             {QStringLiteral("title"), Prefs::title(value)},
                             {QStringLiteral("symbol"), symbol(value)}};
    QVariantMap look = SettingsRows::row(QStringLiteral("appearance"), QString(PrefKey::appearance), tr("Darstellung"),
                                 Prefs::rawValue(appearance));
    look[QStringLiteral("options")] = looks;
    out << SettingsRows::section(tr("Darstellung"), {look}, tr("„Automatisch“ folgt der Einstellung von macOS."));

    // One row per mode; every row carries the shown mode as its value.
    const WindowMode shownMode = Prefs::windowMode(d);
    QVariantList modes;
    for (WindowMode mode : Prefs::allCases<WindowMode>()) {
        QVariantMap r = SettingsRows::row(QStringLiteral("windowMode"), QString(PrefKey::windowMode), Prefs::title(mode),
                                  Prefs::rawValue(shownMode), Prefs::detail(mode));
        r[QStringLiteral("choice")] = Prefs::rawValue(mode);
        r[QStringLiteral("choiceSymbol")] = symbol(mode);
        r[QStringLiteral("selected")] = mode == shownMode;
        modes << r;
    }
    out << SettingsRows::section(tr("Fenstergröße"), modes,
                         tr("Auf kleineren Bildschirmen wird das Fenster höchstens so groß wie der sichtbare Bereich."));

    out << SettingsRows::section(tr("Hilfetexte"),
                         {SettingsRows::row(QStringLiteral("switch"), kShowsTooltips, tr("Hilfetexte beim Überfahren zeigen"),
                                    flag(d, kShowsTooltips, true))},
                         tr("Kleine Erklärungen, sobald die Maus über einer Kennzeichnung oder Schaltfläche steht. "
                            "VoiceOver liest sie auch ausgeschaltet vor."));

    const NoticePosition position = Prefs::noticePosition(d);
    QVariantList places;
    for (NoticePosition p : Prefs::allCases<NoticePosition>())
        places << QVariantMap{{QStringLiteral("value"), Prefs::rawValue(p)}, {QStringLiteral("title"), Prefs::title(p)}};
    QVariantMap where = SettingsRows::row(QStringLiteral("noticePosition"), QString(PrefKey::noticePosition),
                                  tr("Wo Meldungen erscheinen"), Prefs::rawValue(position),
                                  tr("Eine Ecke wählen – das Beispiel erscheint sofort dort."));
    where[QStringLiteral("options")] = places;
    where[QStringLiteral("caption")] = noticeCaption(position);
    QVariantMap notices =
        SettingsRows::section(tr("Meldungen"),
                      {where, SettingsRows::row(QStringLiteral("action"), kShowExample, tr("Ansehen"), tr("Beispiel zeigen"),
                                        tr("Zeigt eine Meldung, wie sie beim Beenden oder nach der Update-Suche "
                                           "aussieht."))});
    notices[QStringLiteral("accordion")] =
        SettingsRows::accordion(tr("Welche Hinweise zeigt Quorvel?"),
                  tr("Kurze Hinweise, die Quorvel auch ohne Fenster zeigt: beim Beenden mit ⌘Q und während der "
                     "Laufwerksprüfung. Sie nehmen nie den Fokus und verschwinden von selbst. Die Mitteilungen von "
                     "macOS erscheinen oben rechts – „Oben mittig“ hält ihnen den Platz frei.")
                      .replace(QStringLiteral("⌘Q"), ShortcutText::quit()));
    out << notices;

    const bool showsReward = flag(d, kRewardAnimation, true);
    QVariantMap preview = SettingsRows::row(QStringLiteral("button"), kPreviewGlow, tr("Vorschau"), QVariant());
    preview[QStringLiteral("enabled")] = showsReward;
    QVariantMap glow = SettingsRows::section(
        tr("Erfolgs-Animation"),
        {SettingsRows::row(QStringLiteral("switch"), kRewardAnimation, tr("Erfolg mit grünem Leuchten zeigen"), showsReward),
         preview});
    glow[QStringLiteral("accordion")] =
        SettingsRows::accordion(tr("Was bedeutet das grüne Leuchten?"),
                  tr("Nach dem Bereinigen, einer Wartung, einem Update oder dem Deinstallieren leuchtet das Fenster "
                     "kurz grün auf und zeigt das Ergebnis. Mit „Bewegung reduzieren“ (Bedienungshilfen) nur als "
                     "sanftes Einblenden."));
    out << glow;
    return out;
}

bool SettingsPageModel::chooseDesign(const QString &key, const QString &value)
{
    using namespace designpage;
    if (key == PrefKey::appearance)
        storeChoice(m_defaults, PrefKey::appearance, value, &Prefs::setAppearance);
    else if (key == PrefKey::windowMode)
        storeChoice(m_defaults, PrefKey::windowMode, value, &Prefs::setWindowMode);
    else if (key == PrefKey::noticePosition)
        storeChoice(m_defaults, PrefKey::noticePosition, value, &Prefs::setNoticePosition);
    else
        return false;
    return true;
}

bool SettingsPageModel::triggerDesign(const QString &key)
{
    using namespace designpage;
    if (key == kShowExample) {
        FloatingNotice::showExample();
        return true;
    }
    if (key != kPreviewGlow)
        return false;
    // The settings window steps aside while the main window plays the glow,
    // and comes back 0.4 s after the glow's 3.4 s, even if this page has gone.
    // It is the window of this page, whose button was pressed, even while the
    // example notice holds the keyboard; without one, only a titled key
    // window counts, never a notice panel.
    QPointer<QWindow> window = m_window && m_window->isVisible() ? m_window.data() : QGuiApplication::focusWindow();
    if (window && window->type() != Qt::Window && window->type() != Qt::Dialog)
        window = nullptr;
    if (window) {
        WindowOrder::orderOut(window);
        ClockTimer::singleShot(m_clock, glowReturnMs, window, [window] { WindowOrder::orderFront(window); });
    }
    BackgroundMode::shared().showMainWindow();
    if (RewardCenter::isEnabled(m_defaults))
        RewardCenter::shared().setCurrent(Reward::make(QStringLiteral("sparkles"), tr("freigegeben"),
                                                       tr("So sieht es nach dem Bereinigen aus"), 2480000000));
    return true;
}

void SettingsPageModel::designKeyChanged(const QString &key)
{
    if (key != PrefKey::noticePosition)
        return;
    const NoticePosition now = Prefs::noticePosition(m_defaults);
    const bool moved = now != m_noticeShown;
    m_noticeShown = now;
    // A new place is shown at once, with the example notice there.
    if (moved && m_tab == SettingsTab::design)
        FloatingNotice::showExample();
}
