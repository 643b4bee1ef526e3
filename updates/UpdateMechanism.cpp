/*
 * Builds mechanism values and answers questions about them: whether an updater exists, and which
 * short label and longer explanation to show. The factories fill only the payload their kind uses
 * and leave the rest at its defaults. Each question switches on the kind, and kinds without a case
 * of their own result share the answer after the switch, so a new kind needs a decision in all
 * three switches.
 */
#include "UpdateMechanism.h"

#include <QCoreApplication>

UpdateMechanism UpdateMechanism::sparkle(std::optional<QUrl> feed, std::optional<QString> publicKey)
{
    // The feed may be absent: the kind stays sparkle, and only explanation() tells the two cases
    // apart.
    UpdateMechanism m;
    m.kind = Kind::sparkle;
    m.feed = std::move(feed);
    m.publicKey = std::move(publicKey);
    return m;
}

UpdateMechanism UpdateMechanism::managed(const QString &name, const QString &managerID)
{
    UpdateMechanism m;
    m.kind = Kind::managed;
    m.name = name;
    m.managerID = managerID;
    return m;
}

UpdateMechanism UpdateMechanism::of(Kind kind)
{
    UpdateMechanism m;
    m.kind = kind;
    return m;
}

bool UpdateMechanism::hasOwnUpdater() const
{
    // UpdateInfo::action() offers updateInApp when this is true, ahead of any web page. A managed
    // application counts because its manager does the updating; appStore does not, as the store
    // page is handled separately there.
    switch (kind) {
    case Kind::sparkle:
    case Kind::managed:
    case Kind::squirrel:
    case Kind::microsoft:
    case Kind::google:
    case Kind::ownUpdater: return true;
    case Kind::appStore:
    case Kind::other: break;
    }
    return false;
}

QString UpdateMechanism::label() const
{
    switch (kind) {
    case Kind::sparkle: return QStringLiteral("Sparkle");
    // remove() edits in place, so it works on a copy and name keeps its full form for
    // explanation(). "JetBrains Toolbox" becomes "Toolbox"; a name without that prefix stays as it
    // is.
    case Kind::managed: return QString(name).remove(QStringLiteral("JetBrains "));
    case Kind::appStore: return QCoreApplication::translate("UpdateMechanism", "App Store");
    case Kind::squirrel:
    case Kind::ownUpdater: return QCoreApplication::translate("UpdateMechanism", "Eigener Updater");
    case Kind::microsoft: return QStringLiteral("Microsoft");
    case Kind::google: return QStringLiteral("Google");
    case Kind::other: break;
    }
    return QCoreApplication::translate("UpdateMechanism", "Unbekannt");
}

QString UpdateMechanism::explanation() const
{
    switch (kind) {
    case Kind::sparkle:
        // Without a feed there is no address to load from, so the text sends the user to the
        // application itself.
        return feed ? QCoreApplication::translate("UpdateMechanism", "Verwendet Sparkle, das verbreitete Update-System für Mac-Apps. Quorvel kann Updates direkt "
                         "laden, prüft die Signatur des Herstellers und installiert sie.")
                    : QCoreApplication::translate("UpdateMechanism", "Verwendet Sparkle, das verbreitete Update-System für Mac-Apps. Die Update-Adresse legt die "
                         "App intern fest – aktualisiert wird deshalb in der App.");
    case Kind::managed:
        // One arg() call replaces every %1, so the manager's name appears in all three places; a
        // second call would find no marker left.
        return QCoreApplication::translate("UpdateMechanism", "Wird über %1 verwaltet und nur dort aktualisiert. Quorvel öffnet %1 – ein Update an %1 vorbei "
                  "könnte Lizenz oder Verwaltung stören.")
            .arg(name);
    case Kind::appStore: return QCoreApplication::translate("UpdateMechanism", "Wird über den Mac App Store aktualisiert.");
    case Kind::squirrel:
        return QCoreApplication::translate("UpdateMechanism", "Die App (Electron) lädt Updates selbst im Hintergrund und installiert sie beim nächsten Start.");
    case Kind::microsoft: return QCoreApplication::translate("UpdateMechanism", "Wird über Microsoft AutoUpdate aktualisiert.");
    case Kind::google: return QCoreApplication::translate("UpdateMechanism", "Wird über Google Software Update aktualisiert.");
    case Kind::ownUpdater:
        return QCoreApplication::translate("UpdateMechanism", "Die App bringt ein eigenes Update-System mit (Update-Adresse in der App hinterlegt) und "
                  "aktualisiert sich selbst – meist beim nächsten Start.");
    case Kind::other: break;
    }
    return QCoreApplication::translate("UpdateMechanism", "Kein bekanntes Update-System erkennbar. Die Version wird – falls möglich – über die öffentliche "
              "Homebrew-Datenbank geprüft.");
}

#include "moc_UpdateMechanism.cpp"
