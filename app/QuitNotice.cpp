/*
 * Answers a first quit request with a floating notice that counts down and then sends the app to
 * the background. arm() opens the grace in BackgroundMode, shows the notice with its two buttons
 * and starts a one-second timer. A button or the last tick ends the grace, hides the notice and
 * calls the matching action. The actions and the current timer are state shared by all functions
 * here, so setActions() has to run before arm() for the buttons to lead anywhere.
 */
#include "QuitNotice.h"

#include "BackgroundMode.h"
#include "Clock.h"
#include "FloatingNotice.h"
#include "ShortcutText.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Gives the free functions a tr() with "QuitNotice" as its context.
struct TrQuitNotice
{
    Q_DECLARE_TR_FUNCTIONS(QuitNotice)
};

QuitNotice::Actions &actions()
{
    static QuitNotice::Actions a;
    return a;
}

QPointer<ClockTimer> &tick()
{
    // The timer is a child of BackgroundMode; the QPointer turns null if it is deleted from there.
    static QPointer<ClockTimer> t;
    return t;
}

void stopTick()
{
    if (tick()) {
        // Not deleted at once, because hide() gets here from the timer's own timeout.
        tick()->stop();
        tick()->deleteLater();
    }
    tick() = nullptr;
}
} // namespace

namespace QuitNotice {

void setActions(Actions a) { actions() = std::move(a); }

// The texts name the Mac's keys; the notice says the quit key as this system
// writes it, as the menus and tooltips do ("Strg+Q").
static QString platformKeys(QString text)
{
    return text.replace(QStringLiteral("⌘Q"), ShortcutText::quit());
}

QString message(bool inBackground, bool keepsDockIcon)
{
    if (inBackground)
        return TrQuitNotice::tr("Die Update-Suche bleibt aktiv – erreichbar über das Symbol in der Menüleiste. "
                      "„Vollständig beenden“ schließt Quorvel ganz.");
    if (keepsDockIcon)
        return platformKeys(TrQuitNotice::tr("Die Update-Suche bleibt aktiv; das Fenster wird geschlossen. "
                                   "Noch einmal ⌘Q beendet Quorvel vollständig."));
    return platformKeys(TrQuitNotice::tr("Die Update-Suche bleibt aktiv – erreichbar über das Symbol in der Menüleiste. "
                               "Noch einmal ⌘Q beendet Quorvel vollständig."));
}

bool hasTrayHost()
{
    const Actions &a = actions();
    return !a.hasTrayHost || a.hasTrayHost();
}

void hide()
{
    stopTick();
    FloatingNotice::hide();
}

void arm()
{
    BackgroundMode &mode = BackgroundMode::shared();
    // The countdown below ends the grace; the mode's own timer is only the
    // upper bound.
    mode.beginGrace(seconds + 1);
    const Actions &a = actions();
    const bool inBackground = a.isInBackground && a.isInBackground();
    const bool keepsDock = a.keepsDockIcon && a.keepsDockIcon();

    const QList<NoticeAction> buttons{
        NoticeAction::make(TrQuitNotice::tr("In den Hintergrund"), [] {
            BackgroundMode::shared().stopGrace();
            hide();
            if (actions().enterBackground)
                actions().enterBackground();
        }),
        NoticeAction::make(TrQuitNotice::tr("Vollständig beenden"), [] {
            // Set before terminate(), so that a quit request it makes matches the first rule of
            // QuitPolicy::decide().
            BackgroundMode::quitAllowed = true;
            BackgroundMode::shared().stopGrace();
            hide();
            if (actions().terminate)
                actions().terminate();
        }),
    };
    FloatingNotice::show(QStringLiteral("moon.zzz.fill"), TrQuitNotice::tr("Quorvel läuft im Hintergrund weiter"),
                         message(inBackground, keepsDock), seconds, buttons, std::nullopt);
    FloatingNotice::cancelPendingHide();

    stopTick();
    auto *timer = new ClockTimer(*a.clock, &mode);
    tick() = timer;
    // Starts at 8: the first tick, a second later, shows 7, and the eighth reaches 0 and enters
    // the background.
    auto remaining = std::make_shared<int>(seconds);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, remaining] {
        // A tick of a replaced timer is dropped; if the grace has ended elsewhere, the current
        // timer stops without entering the background.
        if (tick() != timer || !BackgroundMode::shared().isAwaitingSecondQuit()) {
            if (tick() == timer)
                stopTick();
            return;
        }
        *remaining -= 1;
        if (FloatingNotice::isVisible())
            FloatingNotice::setCountdown(*remaining);
        if (*remaining > 0)
            return;
        BackgroundMode::shared().stopGrace();
        hide();
        if (actions().enterBackground)
            actions().enterBackground();
    });
    timer->start(1000);
}

} // namespace QuitNotice
