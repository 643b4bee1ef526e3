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
// or signature failed.
struct InstallError
{
    QString message;
    bool isVerification = false;
    bool operator==(const InstallError &) const = default;
};

} // namespace UpdateInstaller
