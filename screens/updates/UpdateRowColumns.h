#pragma once

#include "RowState.h"
#include "UpdateInfo.h"
#include "UpdateVocabulary.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the rows of the updates screen show, decided here so that the QML
// only lays it out and tests can read it. Every text is finished and shown
// as plain text; names, versions and messages from bundles, feeds and the
// update center are on one line with control characters escaped
// (DisplayText::oneLine), `url` stays the exact path for actions.

// Addresses from feeds and bundles are opened by the desktop whatever their
// scheme; rows offer only web pages.
namespace UpdateLinks {
// http or https with a host.
bool isWeb(const QUrl &url);
std::optional<QUrl> web(const std::optional<QUrl> &url);
// The update with its release-notes, home, download-page and direct-download
// addresses left out where they are not web pages.
UpdateInfo webOnly(UpdateInfo info);
// The action a row offers: UpdateInfo::action() of webOnly(info).
std::optional<UpdateInfo::Action> action(const UpdateInfo &info);
} // namespace UpdateLinks

// One button-wide column of a row.
struct UpdateSlot
{
    Q_GADGET
    QML_VALUE_TYPE(updateSlot)
    Q_PROPERTY(QString kind MEMBER kind FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString style MEMBER style FINAL)
    Q_PROPERTY(QString press MEMBER press FINAL)
    Q_PROPERTY(QString tooltip MEMBER tooltip FINAL)
    Q_PROPERTY(QString address MEMBER address FINAL)
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)

public:
    // "absent" (no column, no gap), "empty" (a blank column) or "button".
    QString kind = QStringLiteral("absent");
    QString title;
    // "secondary", "accent" or "danger" (the last two filled).
    QString style = QStringLiteral("secondary");
    // What a press asks for; the row raises the signal of that name:
    // action, skip, stopWatching, updateInApp, override, retry (dismiss,
    // then action), openAddress (with `address`), openApp, trashDownloads,
    // restore.
    QString press;
    QString tooltip;
    QString address; // openAddress only: a web page
    bool enabled = true;

    static UpdateSlot absent() { return {}; }
    static UpdateSlot empty();
    static UpdateSlot button(const QString &title, const QString &press, const QString &style = QStringLiteral("secondary"),
                             const QString &tooltip = {});
    bool isButton() const { return kind == QLatin1String("button"); }
    bool operator==(const UpdateSlot &) const = default;
};

// The small trash button before a row's last column.
struct UninstallShortcutLook
{
    Q_GADGET
    QML_VALUE_TYPE(uninstallShortcutLook)
    Q_PROPERTY(QString form MEMBER form FINAL)
    Q_PROPERTY(QString tooltip MEMBER tooltip FINAL)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName FINAL)

public:
    // "none" with the setting off (no column), "placeholder" for Apple's own
    // applications (a blank 34-point column), else "button".
    QString form = QStringLiteral("none");
    QString tooltip;
    QString accessibleName;

    static UninstallShortcutLook of(const InstalledApp &app, bool showsUninstall);
    bool operator==(const UninstallShortcutLook &) const = default;
};

// The line under the versions: a state message with its symbol.
struct UpdateStateLine
{
    Q_GADGET
    QML_VALUE_TYPE(updateStateLine)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QString symbol MEMBER symbol FINAL)
    Q_PROPERTY(QString colorName MEMBER colorName FINAL)
    Q_PROPERTY(bool bold MEMBER bold FINAL)
    Q_PROPERTY(bool wraps MEMBER wraps FINAL)

public:
    QString text; // empty: no line
    QString symbol;
    QString colorName; // a Theme colour
    bool bold = false;
    bool wraps = false;
    bool operator==(const UpdateStateLine &) const = default;
};

// A progress bar in place of some columns.
struct UpdateRowBar
{
    Q_GADGET
    QML_VALUE_TYPE(updateRowBar)
    Q_PROPERTY(bool shown MEMBER shown FINAL)
    Q_PROPERTY(QVariant fraction MEMBER fraction FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(QString detail MEMBER detail FINAL)
    Q_PROPERTY(qreal width MEMBER width FINAL)

public:
    bool shown = false;
    QVariant fraction; // invalid: the moving bar
    QString label;
    QString detail;
    qreal width = 0;
    bool operator==(const UpdateRowBar &) const = default;
};

// The full row of one available update.
struct UpdateRowColumns
{
    Q_GADGET
    QML_VALUE_TYPE(updateRowColumns)
    Q_PROPERTY(QString url MEMBER url FINAL)
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QString installedVersion MEMBER installedVersion FINAL)
    Q_PROPERTY(QString latestVersion MEMBER latestVersion FINAL)
    Q_PROPERTY(QString badgeText MEMBER badgeText FINAL)
    Q_PROPERTY(QString badgeExplanation MEMBER badgeExplanation FINAL)
    Q_PROPERTY(QString mechanismLabel MEMBER mechanismLabel FINAL)
    Q_PROPERTY(QString mechanismExplanation MEMBER mechanismExplanation FINAL)
    Q_PROPERTY(UpdateStateLine stateLine MEMBER stateLine FINAL)
    Q_PROPERTY(UpdateRowBar bar MEMBER bar FINAL)
    Q_PROPERTY(UpdateSlot first MEMBER first FINAL)
    Q_PROPERTY(UpdateSlot second MEMBER second FINAL)
    Q_PROPERTY(UpdateSlot main MEMBER main FINAL)
    Q_PROPERTY(bool showsShortcut MEMBER showsShortcut FINAL)
    Q_PROPERTY(UninstallShortcutLook shortcut MEMBER shortcut FINAL)

public:
    QString url;
    QString name;
    QString installedVersion; // "–" when unknown
    QString latestVersion;    // "–" when unknown
    QString badgeText;
    QString badgeExplanation;
    QString mechanismLabel;
    QString mechanismExplanation;
    UpdateStateLine stateLine;
    // While installing, opening the app or watching: the bar stands where
    // `first` and `second` (and while installing or opening, `main` and the
    // shortcut) would be; those are then absent.
    UpdateRowBar bar;
    UpdateSlot first;
    UpdateSlot second;
    UpdateSlot main;
    bool showsShortcut = true;
    UninstallShortcutLook shortcut;

    static UpdateRowColumns make(const UpdateInfo &info, const RowState &state, bool canOverride,
                                 bool showsUninstall);
    // The help of the main button for an action.
    static QString tooltip(const UpdateInfo::Action &action);
    bool operator==(const UpdateRowColumns &) const = default;
};

// The one-line row of the other lists (skipped, self-updating, unconfirmed,
// up to date, unknown). The section supplies its own middle and trailing
// controls; these columns say where they go.
struct CompactRowColumns
{
    Q_GADGET
    QML_VALUE_TYPE(compactRowColumns)
    Q_PROPERTY(QString url MEMBER url FINAL)
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QString detail MEMBER detail FINAL)
    Q_PROPERTY(UpdateStateLine stateLine MEMBER stateLine FINAL)
    Q_PROPERTY(QString mechanismLabel MEMBER mechanismLabel FINAL)
    Q_PROPERTY(QString mechanismExplanation MEMBER mechanismExplanation FINAL)
    Q_PROPERTY(QString mechanismTextColorName MEMBER mechanismTextColorName FINAL)
    Q_PROPERTY(QString mechanismFillColorName MEMBER mechanismFillColorName FINAL)
    Q_PROPERTY(QString mode MEMBER mode FINAL)
    Q_PROPERTY(UpdateStatusPill pill MEMBER pill FINAL)
    Q_PROPERTY(QString middle MEMBER middle FINAL)
    Q_PROPERTY(UpdateRowBar bar MEMBER bar FINAL)
    Q_PROPERTY(bool showsShortcut MEMBER showsShortcut FINAL)
    Q_PROPERTY(UninstallShortcutLook shortcut MEMBER shortcut FINAL)
    Q_PROPERTY(QString trailing MEMBER trailing FINAL)

public:
    QString url;
    QString name;
    QString detail;
    UpdateStateLine stateLine;
    QString mechanismLabel;
    QString mechanismExplanation;
    QString mechanismTextColorName;
    QString mechanismFillColorName;
    // "columns" (pill, middle, shortcut, trailing), "watching" (a bar over
    // pill and middle, then shortcut and "Nicht beobachten") or "opening"
    // (one bar over every column after the mechanism).
    QString mode = QStringLiteral("columns");
    UpdateStatusPill pill;
    // "control" (the section's), "empty" (kept free) or "absent"; columns mode only.
    QString middle = QStringLiteral("absent");
    UpdateRowBar bar;
    bool showsShortcut = true;
    UninstallShortcutLook shortcut;
    // "section" (the section's own control) or "stopWatching"; "absent" while opening.
    QString trailing = QStringLiteral("section");

    // `pill`: fixed by the section, else derived from the update.
    static CompactRowColumns make(const UpdateInfo &info, const QString &detail, const RowState &state,
                                  const std::optional<UpdateStatusPill> &pill, bool hasMiddle, bool reservesMiddle,
                                  bool showsUninstall);
    bool operator==(const CompactRowColumns &) const = default;
};

// Where the uninstall section is asked to show an application.
class AppLibrary;
class UpdateCenter;
namespace UninstallShortcut {
// Sets the library's requested application, then asks for the uninstall section.
void request(AppLibrary &library, UpdateCenter &center, const QString &url);
} // namespace UninstallShortcut

Q_DECLARE_METATYPE(UpdateSlot)
Q_DECLARE_METATYPE(UninstallShortcutLook)
Q_DECLARE_METATYPE(UpdateStateLine)
Q_DECLARE_METATYPE(UpdateRowBar)
Q_DECLARE_METATYPE(UpdateRowColumns)
Q_DECLARE_METATYPE(CompactRowColumns)
