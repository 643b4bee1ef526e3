/*
 * Builds the section maps of the page that shows two grants: the helper that works with
 * administrator rights, and full disk access. The first build creates the PermissionSettings
 * object, and its changed signal then runs rebuild. Each build reads the current state from that
 * object and picks status text, tone, buttons and footer to match. The button keys are constants
 * of PermissionSettings, so page and object agree on what a click means. Once dropPermissions has
 * discarded the object, the next build starts with a new one.
 */
#include "SettingsPageModel.h"

#include "PermissionSettings.h"


namespace {
namespace SettingsPermissionsPageLocal {

// A row of kind "permission": title and detail left; right a status (a text,
// with a check mark when `tone` is "success") and the buttons.
QVariantMap permissionRow(const QString &key, const QString &title, const QString &detail, const QString &status,
                          const QString &tone, const QVariantList &buttons)
{
    // Carries the same keys as SettingsRows::row plus "buttons", with the unused ones filled with
    // empty values. A key added to the common row map has to be added here and in errorRow too, as
    // neither goes through SettingsRows.
    return {{QStringLiteral("kind"), QStringLiteral("permission")},
            {QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("value"), status},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("options"), QVariantList()},
            {QStringLiteral("tone"), tone},
            {QStringLiteral("numeric"), false},
            {QStringLiteral("symbol"), QString()},
            {QStringLiteral("anchor"), QString()},
            {QStringLiteral("buttons"), buttons}};
}

// `busy`: the button waits for its work; it shows so and takes no click.
QVariantMap permissionButton(const QString &key, const QString &title, bool prominent, bool busy = false,
                             const QString &tooltip = {})
{
    // The key identifies the button, not the row: one row can hold several buttons, each with its
    // own key.
    return {{QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("prominent"), prominent},
            {QStringLiteral("busy"), busy},
            {QStringLiteral("tooltip"), tooltip}};
}

// The error text stands in the title, and the tone "danger" marks it. The key is fixed, so one
// page can hold only one such row without a clash; permissionsPage adds at most one.
QVariantMap errorRow(const QString &text)
{
    return {{QStringLiteral("kind"), QStringLiteral("note")}, {QStringLiteral("key"), QStringLiteral("helperError")},
            {QStringLiteral("title"), text},                 {QStringLiteral("detail"), QString()},
            {QStringLiteral("value"), QVariant()},           {QStringLiteral("enabled"), true},
            {QStringLiteral("options"), QVariantList()},     {QStringLiteral("tone"), QStringLiteral("danger")},
            {QStringLiteral("numeric"), false},              {QStringLiteral("symbol"), QString()},
            {QStringLiteral("anchor"), QString()}};
}

} // namespace SettingsPermissionsPageLocal
} // namespace

// Not const, unlike uninstallPage and updatesPage, because the first call creates m_permissions.
// Later calls reuse the object and only read from it.
QVariantList SettingsPageModel::permissionsPage()
{
    using namespace SettingsPermissionsPageLocal;
    using S = Privileged::HelperStatus;
    // The page reads the grants when it is made, so it is made when shown.
    if (!m_permissions) {
        // The model is the parent, so the object goes with it even when dropPermissions is never
        // called. The connection is made inside the same guard: made on every build, it would pile
        // up and run rebuild several times for one change.
        m_permissions = new PermissionSettings(m_clock, this);
        connect(m_permissions, &PermissionSettings::changed, this, &SettingsPageModel::rebuild);
    }
    // The rest of the build reads through a const reference, so it cannot change the state it is
    // showing.
    const PermissionSettings &p = *m_permissions;

    // State and tone stay empty where a step by the user is still open (requiresApproval,
    // notRegistered). The row then speaks through its detail text and its button alone.
    QVariantList helperButtons;
    QString helperState;
    QString helperTone;
    // There is no default case: a status without a case of its own would give a row with no state
    // text, no tone and no button. A new status therefore needs a case here.
    switch (p.helperStatus()) {
    case S::enabled:
        helperState = tr("Freigegeben");
        helperTone = QStringLiteral("success");
        // Each helper button gets the busy flag, so a running registration or removal blocks a
        // second click whichever state the row is in. Removal is not prominent; the buttons that
        // lead towards the grant are.
        helperButtons << permissionButton(PermissionSettings::unregisterKey, tr("Entfernen"), false, p.isBusy());
        break;
    case S::requiresApproval:
        // Where no settings page approves the helper, the button runs the
        // administrator's step that the detail names.
        helperButtons << permissionButton(PermissionSettings::approvalKey,
                                          p.approvalStep().isEmpty() ? tr("Systemeinstellungen öffnen")
                                                                     : tr("Als Administrator einschalten"),
                                          true, p.isBusy());
        break;
    case S::notRegistered:
        helperButtons << permissionButton(PermissionSettings::registerKey, tr("Einmal freigeben"), true,
                                          p.isBusy());
        break;
    // The button list can stay empty here, since there is nothing to register. Only a helper that
    // is still held gets the button for removing it.
    case S::unavailable:
        helperState = tr("Nicht verfügbar");
        // Registered before from files a user could change: it can go.
        if (p.helperHeldDespiteRefusal())
            helperButtons << permissionButton(PermissionSettings::unregisterKey, tr("Entfernen"), false, p.isBusy());
        break;
    }
    // The detail is worked out from the same status and approval step as the button, so text and
    // button describe the same next move. For example, with requiresApproval and an empty step the
    // button offers the system settings; with a step named, it offers to switch the helper on as
    // administrator.
    QVariantList helperRows{permissionRow(QStringLiteral("helper"), tr("Ohne Passwort-Abfragen arbeiten"),
                                          PermissionSettings::helperDetail(p.helperStatus(), p.approvalStep(), p.helperRefusal()), helperState, helperTone,
                                          helperButtons)};
    // The error is dereferenced only after this test. Its row joins the helper's own section,
    // directly below the row it concerns.
    if (p.helperError())
        helperRows << errorRow(*p.helperError());

    QVariantList out;
    out << SettingsRows::section(
        tr("Administratorrechte"), helperRows,
        tr("Einmal freigegeben, erledigt ein kleiner Hilfsdienst von Quorvel die Schritte, für die macOS sonst "
               "jedes Mal das Admin-Passwort verlangt (Updates geschützter Apps, Deinstallieren, Papierkorb, "
               "Wartung). Er führt nur fest vorgegebene Schritte aus, prüft jeden Pfad selbst und nimmt Aufträge nur "
               "vom signierten Quorvel an – nie etwas im System oder in persönlichen Daten. Das Passwort wird nie "
               "gespeichert. „Entfernen“ nimmt die Freigabe jederzeit zurück."));

    // Stays empty once access is granted, so the row then shows only its status. While access is
    // missing there are two buttons, and neither is ever busy: one shows the app in the Finder,
    // the other, prominent one opens the system settings.
    QVariantList accessButtons;
    if (!p.hasFullDiskAccess())
        accessButtons << permissionButton(PermissionSettings::revealKey, tr("Quorvel zeigen"), false, false,
                                          tr("Zeigt Quorvel im Finder – von dort in die Liste ziehen, falls die "
                                                 "App dort fehlt."))
                      << permissionButton(PermissionSettings::fullDiskAccessKey, tr("Systemeinstellungen öffnen"),
                                          true);
    out << SettingsRows::section(
        tr("Festplattenvollzugriff"),
        {permissionRow(PermissionSettings::fullDiskAccessKey, tr("Festplattenvollzugriff"),
                       tr("Nötig, um Container, Einstellungen, Caches und den Papierkorb aller Apps zu finden."),
                       p.hasFullDiskAccess() ? tr("Erteilt") : QString(),
                       p.hasFullDiskAccess() ? QStringLiteral("success") : QString(), accessButtons)},
        // The steps to grant it only while it is missing: granted, they would
        // send the user to do what is done.
        p.hasFullDiskAccess()
            ? tr("Quorvel kann die geschützten Ordner lesen – hier ist nichts weiter zu tun.")
            : tr("In den Systemeinstellungen öffnet sich Datenschutz & Sicherheit › Festplattenvollzugriff. Dort bei "
               "Quorvel den Schalter einschalten. Fehlt Quorvel in der Liste (etwa nach einer Neuinstallation): "
               "unten auf „+“ klicken und Quorvel aus dem Programme-Ordner wählen – oder mit „Quorvel zeigen“ die App "
               "aus dem Finder in die Liste ziehen. Die Anzeige hier springt von selbst um."));
    return out;
}

// Calling this with no object is harmless, as deleting a null pointer does nothing.
void SettingsPageModel::dropPermissions()
{
    // Deleting the object also ends its connection to rebuild. It happens at once, so this must
    // not be called from within one of the object's own signals.
    delete m_permissions;
    // The null is what makes the next permissionsPage create a new object; without it the guard
    // there would pass a dangling pointer.
    m_permissions = nullptr;
}
