#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace UpdateInstaller {

// The progress of an install run as the updates list shows it.
struct Step
{
    enum class Kind { downloading, verifying, securing, installing, checking, restoring, relaunching };
    Kind kind = Kind::downloading;
    qint64 received = 0;            // downloading only
    std::optional<qint64> total;    // downloading only

    static Step downloading(qint64 received, std::optional<qint64> total) { return {Kind::downloading, received, total}; }
    static Step of(Kind kind) { return {kind, 0, std::nullopt}; }

    // None: the screen shows an indeterminate bar.
    std::optional<double> fraction() const;
    QString label() const;
    bool operator==(const Step &) const = default;
};

// The one error the install stages report. isVerification: a check of origin
// or signature failed. bundleChanged: the bundle in place is no longer the
// one the update was meant for (or the download is not newer than it);
// nothing was replaced.
struct InstallError
{
    QString message;
    bool isVerification = false;
    bool bundleChanged = false;
    bool operator==(const InstallError &) const = default;
};

} // namespace UpdateInstaller
