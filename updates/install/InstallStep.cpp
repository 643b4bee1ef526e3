/*
 * Turns an install step into what a progress display needs: a share of the whole run and a
 * translated caption. The download fills the first three quarters in proportion to its bytes, and
 * later stages jump to fixed marks that rise up to the relaunch.
 */
#include "InstallStep.h"

#include <algorithm>

namespace UpdateInstaller {

std::optional<double> Step::fraction() const
{
    switch (kind) {
    case Kind::downloading:
        if (!total || *total < 1)
            return std::nullopt;
        // With 50 of 100 bytes received this gives 0.5 * 0.75 = 0.375. The cap holds the bar at
        // 0.75 when more arrives than was announced, so it never overtakes the 0.78 of verifying.
        return std::min(double(received) / double(*total), 1.0) * 0.75;
    case Kind::verifying: return 0.78;
    case Kind::securing: return 0.82;
    case Kind::installing: return 0.88;
    case Kind::checking: return 0.94;
    case Kind::restoring: return std::nullopt;
    case Kind::relaunching: return 0.98;
    }
    return std::nullopt;
}

QString Step::label() const
{
    switch (kind) {
    case Kind::downloading: return QCoreApplication::translate("UpdateInstaller", "Wird geladen …");
    case Kind::verifying: return QCoreApplication::translate("UpdateInstaller", "Signatur, Entwickler und Prozessor werden geprüft …");
    case Kind::securing: return QCoreApplication::translate("UpdateInstaller", "Bisherige Version wird gesichert …");
    case Kind::installing: return QCoreApplication::translate("UpdateInstaller", "Wird installiert …");
    case Kind::checking: return QCoreApplication::translate("UpdateInstaller", "Neue Version wird geprüft …");
    case Kind::restoring: return QCoreApplication::translate("UpdateInstaller", "Fehler – bisherige Version wird wiederhergestellt …");
    case Kind::relaunching: return QCoreApplication::translate("UpdateInstaller", "Wird neu gestartet …");
    }
    return {};
}

} // namespace UpdateInstaller
