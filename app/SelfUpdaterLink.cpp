/*
 * Fills a set of callbacks that read and drive the updater, hands them to the shared About page
 * and ties the updater's change signals to the page's one notification. The signals carry no
 * values, so they can only say that something changed. The callbacks hold a bare pointer to the
 * updater.
 */
#include "SelfUpdaterLink.h"

#include "SelfUpdater.h"
#include "SelfUpdaterEngine.h"
#include "SettingsAboutPage.h"

void SelfUpdaterLink::connect(SelfUpdater &updater)
{
    AboutUpdater &page = AboutUpdater::shared();
    SelfUpdater *u = &updater;
    AboutUpdater::Hooks hooks;
    hooks.isRunning = [u] { return u->isRunning(); };
    hooks.canCheck = [u] { return u->canCheck(); };
    hooks.lastCheck = [u] { return u->lastCheck(); };
    hooks.automaticallyChecks = [u] { return u->automaticallyChecks(); };
    hooks.automaticallyInstalls = [u] { return u->automaticallyInstalls(); };
    hooks.setAutomaticallyChecks = [u](bool on) { u->setAutomaticallyChecks(on); };
    hooks.setAutomaticallyInstalls = [u](bool on) { u->setAutomaticallyInstalls(on); };
    hooks.setReceivesBeta = [u](bool on) { u->setReceivesBeta(on); };
    hooks.checkForUpdates = [u] { u->checkForUpdates(); };
    // A build without a usable update address never looks.
    hooks.updateHost = []() -> std::optional<QString> {
        // Read anew on each call, not captured when the hooks are set.
        const SelfUpdate::Settings settings = SelfUpdate::settings();
        if (SelfUpdate::settingsProblem(settings) || !settings.feed)
            return std::nullopt;
        return settings.feed->host();
    };
    page.setHooks(hooks);
    // These connections are not unique: a second call of connect() would notify the page twice per
    // change.
    for (auto signal : {&SelfUpdater::isRunningChanged, &SelfUpdater::canCheckChanged, &SelfUpdater::revisionChanged,
                        &SelfUpdater::receivesBetaChanged})
        QObject::connect(u, signal, &page, &AboutUpdater::notifyChanged);
}
