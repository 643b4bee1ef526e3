/*
 * Turns an update and its row state into the texts, colour names, bars and button slots that a row
 * draws. The full row first drops addresses that are not web pages, then fills the fixed texts,
 * the state line and last the columns. The compact row follows the same path but uses the update
 * as given and leaves its middle and trailing controls to the section. Buttons carry the name of a
 * request instead of a callback. Apart from the uninstall request, which writes to the library and
 * the update center, the functions only build and return values.
 */
#include "UpdateRowColumns.h"

#include "AppLibrary.h"
#include "DisplayText.h"
#include "UpdateCenter.h"
#include "UpdateGrid.h"

#include <QCoreApplication>

namespace {

// The translation tools read only tr() calls; a wrapper's literals stay unseen.
struct UpdateRowTr
{
    // The context is the same "UpdateRow" that the bar helpers name in translate(), so all these
    // texts are looked up together.
    Q_DECLARE_TR_FUNCTIONS(UpdateRow)
};

// The dash stands for a missing version only; one that is present goes through oneLine().
QString shownVersion(const std::optional<QString> &version)
{
    return version ? DisplayText::oneLine(*version) : QStringLiteral("–");
}

// The bar that covers the two control slots, the main slot and, with the
// uninstall shortcut, its column and gap.
qreal wideBarWidth(bool showsUninstall)
{
    // Three columns and the two gaps between them. With buttons of 126 this is 378 + 20 = 398, and
    // 442 with the shortcut, whose 44 are its 34-point column and a gap of 10.
    return 3 * UpdateGrid::buttonWidth() + 20 + (showsUninstall ? 44 : 0);
}

qreal narrowBarWidth()
{
    // Two columns and one gap: 252 + 10 = 262 with buttons of 126. The last column stays free for
    // a button.
    return 2 * UpdateGrid::buttonWidth() + 10;
}

// A default bar is hidden; setting `shown` here is what makes it appear. An invalid fraction gives
// the moving bar.
UpdateRowBar rowBar(const QVariant &fraction, const QString &label, const QString &detail, qreal width)
{
    UpdateRowBar bar;
    bar.shown = true;
    bar.fraction = fraction;
    bar.label = label;
    bar.detail = detail;
    bar.width = width;
    return bar;
}

// The label is fixed and the state's own text becomes the detail. There is no fraction, because
// the progress of a foreign updater is not given here.
UpdateRowBar watchingBar(const QString &text)
{
    return rowBar({}, QCoreApplication::translate("UpdateRow", "Wartet auf das Update …"),
                  DisplayText::oneLine(text), narrowBarWidth());
}

UpdateRowBar openingBar(bool showsUninstall)
{
    return rowBar({}, QCoreApplication::translate("UpdateRow", "App wird geöffnet …"), {},
                  wideBarWidth(showsUninstall));
}

// Does not check the address itself. Its callers take it from an update that webOnly() has already
// reduced, and a new caller must do the same.
UpdateSlot addressButton(const QString &title, const QUrl &url, const QString &tooltip = {})
{
    UpdateSlot slot = UpdateSlot::button(title, QStringLiteral("openAddress"), QStringLiteral("secondary"), tooltip);
    slot.address = url.toString();
    return slot;
}

} // namespace

// ---- links

bool UpdateLinks::isWeb(const QUrl &url)
{
    // A feed or bundle could name a local file, a script or another app's
    // scheme; the desktop would open any of them.
    const QString scheme = url.scheme().toLower();
    // The scheme and the host must both fit: a file address fails on its scheme, an https address
    // without a host on the last test.
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty();
}

std::optional<QUrl> UpdateLinks::web(const std::optional<QUrl> &url)
{
    // A rejected address becomes the same empty value as a missing one, so callers need a single
    // check.
    if (!url || !isWeb(*url))
        return std::nullopt;
    return url;
}

// Works on its own copy, so the caller's update keeps its addresses.
UpdateInfo UpdateLinks::webOnly(UpdateInfo info)
{
    info.releaseNotesURL = web(info.releaseNotesURL);
    info.homepage = web(info.homepage);
    info.downloadPage = web(info.downloadPage);
    info.directDownload = web(info.directDownload);
    return info;
}

std::optional<UpdateInfo::Action> UpdateLinks::action(const UpdateInfo &info)
{
    // The addresses are reduced before action() chooses, so it cannot pick one of these four that
    // is not a web page.
    return webOnly(info).action();
}

// ---- slots and the shortcut

UpdateSlot UpdateSlot::empty()
{
    UpdateSlot slot;
    slot.kind = QStringLiteral("empty");
    return slot;
}

// The slot starts out enabled and without an address; a caller that needs otherwise sets the field
// afterwards, as addressButton() does.
UpdateSlot UpdateSlot::button(const QString &title, const QString &press, const QString &style, const QString &tooltip)
{
    UpdateSlot slot;
    slot.kind = QStringLiteral("button");
    slot.title = title;
    slot.press = press;
    slot.style = style;
    slot.tooltip = tooltip;
    return slot;
}

UninstallShortcutLook UninstallShortcutLook::of(const InstalledApp &app, bool showsUninstall)
{
    UninstallShortcutLook look;
    if (!showsUninstall)
        return look;
    // The dot belongs to the test: "com.applex" is someone else's.
    if (app.bundleID.startsWith(QLatin1String("com.apple."))) {
        // "com.apple.Safari" gets the placeholder, which keeps the column's width without a
        // button, while "com.applex.tool" gets the button.
        look.form = QStringLiteral("placeholder");
        return look;
    }
    // Cleaned once and used in both texts, so a line break in a bundle's name reaches neither.
    const QString name = DisplayText::oneLine(app.name);
    look.form = QStringLiteral("button");
    look.tooltip = QCoreApplication::translate("UninstallShortcut",
                                               "„%1“ deinstallieren – öffnet „Deinstallieren“ mit dieser App")
                       .arg(name);
    look.accessibleName = QCoreApplication::translate("UninstallShortcut", "%1 deinstallieren").arg(name);
    return look;
}

void UninstallShortcut::request(AppLibrary &library, UpdateCenter &center, const QString &url)
{
    // The application is set before the section is requested, so whatever reacts to the request
    // already finds it.
    library.setRequestedApp(url);
    center.setRequestedSection(SidebarItem::uninstall);
}

// ---- the full row

QString UpdateRowColumns::tooltip(const UpdateInfo::Action &action)
{
    switch (action.kind) {
    case UpdateInfo::ActionKind::openAppStore:
        return UpdateRowTr::tr("Öffnet die App im App Store – dort auf „Aktualisieren“ klicken.");
    case UpdateInfo::ActionKind::openWebsite: {
        // Shows just the host to keep the help short, and the whole address when the host is
        // empty.
        const QString host = action.url.host();
        return UpdateRowTr::tr("Öffnet die Download-Seite des Herstellers (%1).")
            .arg(DisplayText::oneLine(host.isEmpty() ? action.url.toString() : host));
    }
    case UpdateInfo::ActionKind::install:
        return UpdateRowTr::tr(
            "Quorvel lädt das Update direkt vom Hersteller, prüft Signatur, Entwickler und Prozessor, "
            "sichert die bisherige Version und installiert dann. Geht etwas schief, kommt die bisherige "
            "Version automatisch zurück.");
    case UpdateInfo::ActionKind::updateInApp:
        return UpdateRowTr::tr("Öffnet die App und – mit der Berechtigung „Bedienungshilfen“ – ihren Menüpunkt „Nach "
                               "Updates suchen“.");
    }
    return {};
}

UpdateRowColumns UpdateRowColumns::make(const UpdateInfo &original, const RowState &state, bool canOverride,
                                        bool showsUninstall)
{
    using Kind = RowState::Kind;
    // Everything below must read this reduced copy and not `original`, or a button could offer an
    // address that is not a web page.
    const UpdateInfo info = UpdateLinks::webOnly(original);
    // Equals UpdateLinks::action(original), as the addresses are already reduced here.
    const std::optional<UpdateInfo::Action> action = info.action();

    UpdateRowColumns row;
    row.url = info.app.url;
    row.name = DisplayText::oneLine(info.app.name);
    row.installedVersion = shownVersion(info.app.version);
    row.latestVersion = shownVersion(info.latestVersion);
    // This badge is the same in every state; the state shows in the line, the bar and the buttons.
    const UpdateStatusPill available(UpdateStatusPill::available);
    row.badgeText = available.label();
    row.badgeExplanation = available.explanation();
    row.mechanismLabel = DisplayText::oneLine(info.mechanism.label());
    // Both values go into one arg() call, which replaces them together. With chained calls, a "%2"
    // inside the explanation would be taken for the second marker.
    row.mechanismExplanation = UpdateRowTr::tr("%1 Neueste Version laut: %2.")
                                   .arg(info.mechanism.explanation(), UpdateInfo::label(info.source));
    row.shortcut = UninstallShortcutLook::of(info.app, showsUninstall);

    // Fills the state line only. It is apart from the column switch because done and handed-off
    // rows have the columns of an idle row but each their own line. Other states keep the empty
    // text, which means no line.
    switch (state.kind) {
    case Kind::done:
        // The two flags are bold and wraps: success is bold on one line, while a failure message
        // below may wrap.
        row.stateLine = {DisplayText::oneLine(state.text), QStringLiteral("checkmark.circle.fill"),
                         QStringLiteral("successText"), true, false};
        break;
    case Kind::failed:
        row.stateLine = {DisplayText::oneLine(state.text), QStringLiteral("exclamationmark.triangle.fill"),
                         QStringLiteral("danger"), false, true};
        break;
    case Kind::handedOff:
        row.stateLine = {DisplayText::oneLine(state.text), QStringLiteral("arrow.up.forward.app"),
                         QStringLiteral("secondaryText"), false, false};
        break;
    default: break;
    }

    // Slots that a case does not set stay absent, the default, and take neither a column nor a
    // gap.
    switch (state.kind) {
    case Kind::installing:
        // The wide bar already includes the shortcut's column and gap, so the shortcut must be
        // hidden or the row would grow by 44.
        row.bar = rowBar(state.fractionVariant(), state.step.label(), {}, wideBarWidth(showsUninstall));
        row.showsShortcut = false;
        break;
    case Kind::openingApp:
        row.bar = openingBar(showsUninstall);
        row.showsShortcut = false;
        break;
    case Kind::watching:
        // The narrow bar covers the first two columns only, so the main button and the shortcut
        // stay in place.
        row.bar = watchingBar(state.text);
        row.main = UpdateSlot::button(UpdateRowTr::tr("Nicht beobachten"), QStringLiteral("stopWatching"),
            QStringLiteral("secondary"), UpdateRowTr::tr("Quorvel wartet nicht mehr auf das Update dieser App."));
        break;
    case Kind::failed:
        row.first = UpdateSlot::button(UpdateRowTr::tr("In der App"), QStringLiteral("updateInApp"),
            QStringLiteral("secondary"),
            UpdateRowTr::tr(
                "Öffnet die App und – mit „Bedienungshilfen“ – ihren Menüpunkt „Nach Updates suchen“. Quorvel "
                "beobachtet, ob das Update durchgeht."));
        // The override comes first when it is allowed. Otherwise the page is the homepage or,
        // without one, the release notes. With neither, the slot is blank and not absent, so the
        // main button keeps its position.
        if (canOverride)
            row.second = UpdateSlot::button(UpdateRowTr::tr("Trotzdem installieren"), QStringLiteral("override"),
                QStringLiteral("danger"),
                UpdateRowTr::tr("Ohne Signatur- und Entwicklerprüfung installieren – auf eigene Verantwortung."));
        else if (const auto page = info.homepage ? info.homepage : info.releaseNotesURL)
            row.second = addressButton(UpdateRowTr::tr("Download-Seite"), *page);
        else
            row.second = UpdateSlot::empty();
        row.main =
            UpdateSlot::button(UpdateRowTr::tr("Erneut versuchen"), QStringLiteral("retry"), QStringLiteral("accent"));
        break;
    case Kind::idle:
    case Kind::handedOff:
    case Kind::done:
        // Without release notes the column stays blank, which keeps the buttons of different rows
        // in line.
        row.first = info.releaseNotesURL ? addressButton(UpdateRowTr::tr("Was ist neu"), *info.releaseNotesURL)
                                         : UpdateSlot::empty();
        row.second =
            UpdateSlot::button(UpdateRowTr::tr("Überspringen"), QStringLiteral("skip"), QStringLiteral("secondary"),
                UpdateRowTr::tr("Diese Version nicht mehr melden. Eine neuere Version erscheint "
                                "wieder."));
        // The dereference of `action` below relies on fromAction() giving no kind when there is no
        // action. Without a kind the column stays blank.
        if (const auto kind = UpdateKind::fromAction(action))
            row.main = UpdateSlot::button(
                kind->buttonTitle(), QStringLiteral("action"), QStringLiteral("accent"), tooltip(*action));
        else
            row.main = UpdateSlot::empty();
        break;
    }
    return row;
}

// ---- the compact row

CompactRowColumns CompactRowColumns::make(const UpdateInfo &info, const QString &detail, const RowState &state,
                                          const std::optional<UpdateStatusPill> &pill, bool hasMiddle,
                                          bool reservesMiddle, bool showsUninstall)
{
    using Kind = RowState::Kind;
    CompactRowColumns row;
    row.url = info.app.url;
    row.name = DisplayText::oneLine(info.app.name);
    row.detail = DisplayText::oneLine(detail);
    row.mechanismLabel = DisplayText::oneLine(info.mechanism.label());
    row.mechanismExplanation = info.mechanism.explanation();
    // Text and fill must change together; only the kind `other` gets the muted pair.
    const bool muted = info.mechanism.kind == UpdateMechanism::Kind::other;
    row.mechanismTextColorName = muted ? QStringLiteral("badgeMutedText") : QStringLiteral("badgeText");
    row.mechanismFillColorName = muted ? QStringLiteral("badgeMutedFill") : QStringLiteral("badgeFill");
    // The section's pill wins. The derived one is computed in either case, because value_or()
    // evaluates its argument first.
    row.pill = pill.value_or(UpdateStatusPill::of(info));
    row.shortcut = UninstallShortcutLook::of(info.app, showsUninstall);

    // Unlike in the full row, a failure neither wraps nor carries a symbol here, as this row has a
    // single line.
    switch (state.kind) {
    case Kind::handedOff:
        row.stateLine = {DisplayText::oneLine(state.text), {}, QStringLiteral("secondaryText"), false, false};
        break;
    case Kind::done:
        row.stateLine = {DisplayText::oneLine(state.text), QStringLiteral("checkmark.circle.fill"),
                         QStringLiteral("successText"), true, false};
        break;
    case Kind::failed:
        row.stateLine = {DisplayText::oneLine(state.text), {}, QStringLiteral("danger"), false, false};
        break;
    default: break;
    }

    // Only watching and opening leave the "columns" mode; the other states differ just in their
    // line.
    switch (state.kind) {
    case Kind::watching:
        row.mode = QStringLiteral("watching");
        // The bar takes the place of the pill and the middle column, so `middle` stays absent
        // while the shortcut remains.
        row.bar = watchingBar(state.text);
        row.trailing = QStringLiteral("stopWatching");
        break;
    case Kind::openingApp:
        row.mode = QStringLiteral("opening");
        row.bar = openingBar(showsUninstall);
        // The wide bar runs over the shortcut and the trailing control too, so both are taken out.
        row.showsShortcut = false;
        row.trailing = QStringLiteral("absent");
        break;
    default:
        // An actual control wins over a reserved place. With hasMiddle false and reservesMiddle
        // true the result is "empty", which keeps this row level with rows that have a control;
        // with both false the column is dropped.
        row.middle = hasMiddle ? QStringLiteral("control")
                               : reservesMiddle ? QStringLiteral("empty") : QStringLiteral("absent");
        break;
    }
    return row;
}

#include "moc_UpdateRowColumns.cpp"
