#pragma once

#include "Preferences.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCoreApplication;

// The pinned interface language (German, English or the system's), which
// takes effect at the next start, and the relaunch that gets there.
namespace InterfaceLanguage {

// "appLanguage" read exactly: "de", "en", else `system`.
AppLanguage chosen(const Defaults &d = Defaults::shared());

// `de`/`en` store "appLanguage" and the one-entry list "AppleLanguages";
// `system` removes both. The running interface does not change.
void choose(AppLanguage language, Defaults &d = Defaults::shared());

// At start: loads the translation of this run's interface language,
// ":/i18n/quorvel_en.qm" for English, else ":/i18n/quorvel_de.qm" (German
// singular and plural of the texts with %n; all other German texts are the
// sources). False when nothing was loaded (the translation is absent).
bool installTranslator(QCoreApplication &app);

// Qt's own German texts (its dialogs' and text fields' words) where this
// run's language is German: "qtbase_de" from `folder`, by default Qt's
// translations folder. False when not German or the file is absent there.
bool installQtTranslations(QCoreApplication &app, const QString &folder = {});

// The formats of a run whose system locale names no language at all (C or
// POSIX, as a fresh Linux or a service has): those of the interface
// language, so dates and numbers read as the texts do. Any other system
// locale is kept: its region decides, as on a Mac.
QLocale formatLocale(const QLocale &system, const QString &languageCode);

// At start: makes formatLocale() the default for every QLocale of the run.
void applyFormats();

// Starts a new instance of the own executable 1.5 s later (detached; a failure
// to start it is ignored), lets the coming quit pass, ends a pending
// second-quit grace, hides the floating notice and quits. Where the process
// that started the app restarts it (restartStatusOfParent()), nothing is
// started here: the app quits with that status and its starter starts it again.
void relaunch();

// The exit status that the app's starter takes as "start me again", from
// QUORVEL_RESTART_STATUS (a number from 1 to 125); none when it is unset or
// holds anything else.
std::optional<int> restartStatusOfParent();

// The status the process ends with: the starter's restart status after a
// relaunch that was handed to it, else `ordinary`.
int exitStatus(int ordinary);

// The detached command of the relaunch: "/bin/sh" with these arguments.
QStringList relaunchArguments(const QString &executable);

// Hides the floating notice (set by the interface kit at start).
void setHideFloatingNotice(std::function<void()> hide);

// Tests: replace the detached start and the quit (empty restores them).
void setLauncherForTesting(std::function<bool(const QString &program, const QStringList &args)> launch);
void setTerminatorForTesting(std::function<void()> terminate);

} // namespace InterfaceLanguage
