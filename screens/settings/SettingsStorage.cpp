/*
 * Turns the store's save state into the footer line and into at most two notices per object. Each
 * saveProblemChanged from Defaults is passed on as changed, and after tellUser has run it can also
 * raise the notice about unsaved changes. The flags m_toldSetAside and m_toldUnsaved keep each
 * notice from coming twice.
 */
#include "SettingsStorage.h"

#include "Defaults.h"
#include "FloatingNotice.h"
#include "Format.h"
#include "Workspace.h"

#include <QQmlEngine>

SettingsStorage &SettingsStorage::shared()
{
    // Never deleted, so it stays usable during shutdown, whatever order static objects are
    // destroyed in.
    static SettingsStorage *instance = new SettingsStorage(Defaults::shared());
    return *instance;
}

SettingsStorage *SettingsStorage::create(QQmlEngine *, QJSEngine *)
{
    SettingsStorage *s = &shared();
    // Without this the QML engine could treat the singleton as its own and delete an object that
    // C++ code still uses.
    QQmlEngine::setObjectOwnership(s, QQmlEngine::CppOwnership);
    return s;
}

SettingsStorage::SettingsStorage(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&m_defaults, &Defaults::saveProblemChanged, this, [this] {
        // Sent whether the problem came or went, as saves and footerNote are both read afresh from
        // the store.
        emit changed();
        if (m_telling && !saves())
            tellUnsaved();
    });
}

bool SettingsStorage::saves() const { return !m_defaults.saveProblem(); }

QString SettingsStorage::footerNote() const
{
    const auto problem = m_defaults.saveProblem();
    if (!problem)
        return tr("Alle Änderungen gelten sofort.");
    return tr("Änderungen gelten nur bis zum Beenden: „%1“ lässt sich nicht schreiben.").arg(Format::path(problem->path));
}

QString SettingsStorage::setAsideTitle() const { return tr("Einstellungen zurückgesetzt"); }

QString SettingsStorage::setAsideMessage() const
{
    return tr("Die Datei mit deinen Einstellungen war beschädigt. Quorvel hat sie als „%1“ aufbewahrt und beginnt mit "
              "den Vorgaben.")
        .arg(Format::path(m_defaults.setAsideFile().value_or(QString())));
}

QString SettingsStorage::unsavedTitle() const { return tr("Einstellungen werden nicht gesichert"); }

QString SettingsStorage::unsavedMessage() const
{
    const auto problem = m_defaults.saveProblem();
    // With no problem present, the text names the store's regular file, so it can be built in any
    // state.
    return tr("Quorvel kann „%1“ nicht schreiben. Was du jetzt änderst, gilt nur, bis Quorvel endet.")
        .arg(Format::path(problem ? problem->path : m_defaults.file()));
}

void SettingsStorage::tellUser()
{
    if (m_telling)
        return;
    m_telling = true;
    if (const std::optional<QString> aside = m_defaults.setAsideFile(); aside && !m_toldSetAside) {
        m_toldSetAside = true;
        // The button's action can run long after this call, so it holds its own copy of the path.
        const QString kept = *aside;
        FloatingNotice::show(QStringLiteral("exclamationmark.triangle"), setAsideTitle(), setAsideMessage(),
                             std::nullopt,
                             {NoticeAction::make(tr("Im Finder zeigen"), [kept] { Workspace::current().reveal({kept}); }),
                              NoticeAction::make(tr("OK"))},
                             std::nullopt);
        // One call shows one notice. After this return, tellUnsaved is left to the next
        // saveProblemChanged.
        return;
    }
    if (!saves())
        tellUnsaved();
}

void SettingsStorage::tellUnsaved()
{
    if (m_toldUnsaved)
        return;
    // Set before showing, so a further signal cannot raise a second notice.
    m_toldUnsaved = true;
    FloatingNotice::show(QStringLiteral("exclamationmark.triangle"), unsavedTitle(), unsavedMessage(), std::nullopt,
                         {NoticeAction::make(tr("OK"))}, std::nullopt);
}

#include "moc_SettingsStorage.cpp"
