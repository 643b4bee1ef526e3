#include "RemovalReport.h"

#include <QCoreApplication>

bool RemovalReport::canRestore() const
{
    return mode == RemovalMode::trash
           && std::any_of(removed.cbegin(), removed.cend(), [](const Leftover &l) { return l.trashedURL.has_value(); });
}

QList<Leftover> RemovalReport::chosenRemoved() const
{
    QList<Leftover> out;
    for (const Leftover &l : removed) {
        if (!emptiedFolders.contains(l.url))
            out << l;
    }
    return out;
}

bool RemovalReport::removedBundle() const
{
    return std::any_of(removed.cbegin(), removed.cend(),
                       [](const Leftover &l) { return l.kind == Leftover::Kind::appBundle; });
}

QString RemovalReport::statusTitle() const
{
    return removedBundle() ? QCoreApplication::translate("Remover", "Deinstalliert")
                           : QCoreApplication::translate("Remover", "Daten entfernt");
}

QString RemovalReport::destination() const
{
    return mode == RemovalMode::trash ? QCoreApplication::translate("Remover", "im Papierkorb")
                                      : QCoreApplication::translate("Remover", "endgültig gelöscht");
}
