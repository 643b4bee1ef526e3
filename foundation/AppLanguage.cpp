#include "AppLanguage.h"

#include "AppInfo.h"
#include "BackgroundMode.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QTranslator>

namespace {

std::function<void()> g_hideNotice;
std::function<bool(const QString &, const QStringList &)> g_launch;
std::function<void()> g_terminate;
std::optional<int> g_handedOff;

} // namespace

namespace InterfaceLanguage {

AppLanguage chosen(const Defaults &d)
{
    const auto stored = Prefs::fromStored<AppLanguage>(d.value(PrefKey::appLanguage));
    // Only "de" and "en" are ever stored; a stored "system" counts as unknown.
    if (stored == AppLanguage::de || stored == AppLanguage::en)
        return *stored;
    return AppLanguage::system;
}

void choose(AppLanguage language, Defaults &d)
{
    if (language == AppLanguage::system) {
        d.remove(PrefKey::appLanguage);
        d.remove(PrefKey::appleLanguages);
        return;
    }
    const QString code = Prefs::rawValue(language);
    d.setValue(PrefKey::appLanguage, code);
    d.setValue(PrefKey::appleLanguages, QVariantList{code});
}

bool installTranslator(QCoreApplication &app)
{
    // German is the source language; its file holds only the plural forms.
    const QString code = AppInfo::languageCode() == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("de");
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/i18n/quorvel_%1.qm").arg(code))) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

bool installQtTranslations(QCoreApplication &app, const QString &folder)
{
    if (AppInfo::languageCode() == QLatin1String("en"))
        return false;
    auto *translator = new QTranslator(&app);
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QStringLiteral("qtbase_de"), from)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

QLocale formatLocale(const QLocale &system, const QString &languageCode)
{
    if (system.language() != QLocale::C)
        return system;
    return AppInfo::languageLocale(languageCode, system);
}

void applyFormats() { QLocale::setDefault(formatLocale(QLocale::system(), AppInfo::languageCode())); }

QStringList relaunchArguments(const QString &executable)
{
    // The path travels as $0, never as part of the script text.
    return {QStringLiteral("-c"), QStringLiteral("/bin/sleep 1.5; exec \"$0\""), executable};
}

std::optional<int> restartStatusOfParent()
{
    bool ok = false;
    const int status = qEnvironmentVariable("QUORVEL_RESTART_STATUS").toInt(&ok);
    if (!ok || status < 1 || status > 125)
        return std::nullopt;
    return status;
}

int exitStatus(int ordinary) { return g_handedOff.value_or(ordinary); }

void relaunch()
{
    // A starter that waits for the app (the demo's run script, which keeps
    // its services for as long as the app lives) starts it again itself: a
    // detached instance would outlive it and lose them.
    g_handedOff = restartStatusOfParent();
    if (!g_handedOff) {
        const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        const QStringList args = relaunchArguments(exe);
        if (g_launch)
            g_launch(QStringLiteral("/bin/sh"), args);
        else
            QProcess::startDetached(QStringLiteral("/bin/sh"), args);
    }

    BackgroundMode::quitAllowed = true;
    BackgroundMode::shared().stopGrace();
    if (g_hideNotice)
        g_hideNotice();
    if (g_terminate)
        g_terminate();
    else
        // Once the dialog that asked has answered and gone: a quit from
        // inside its button would close the windows under it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void setHideFloatingNotice(std::function<void()> hide) { g_hideNotice = std::move(hide); }

void setLauncherForTesting(std::function<bool(const QString &, const QStringList &)> launch)
{
    g_launch = std::move(launch);
}

void setTerminatorForTesting(std::function<void()> terminate) { g_terminate = std::move(terminate); }

} // namespace InterfaceLanguage
