#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Readers of the JSON that "xcrun simctl" prints. Each returns nothing when
// the output has another shape; objects lacking a required key are skipped.
namespace SimulatorList {

struct Device
{
    QString udid;
    QString name;
    QString folder;       // the device's folder: "dataPath" without its last component
    QString runtimeLabel; // "com.apple.CoreSimulator.SimRuntime.iOS-16-4" -> "iOS 16 4"

    bool operator==(const Device &) const = default;
};

struct Runtime
{
    QString identifier; // what "simctl runtime delete" takes
    QString platform;   // "iOS", else "Simulator"
    QString version;    // may be empty
    std::optional<QDateTime> lastUsed;
    qint64 size = 0;

    bool operator==(const Runtime &) const = default;
};

// "simctl list devices unavailable -j".
std::optional<QList<Device>> unavailableDevices(const QByteArray &json);

// Deletable runtimes of "simctl runtime list -j" that no device of
// "simctl list devices -j" uses (both outputs must have their shape).
std::optional<QList<Runtime>> unusedRuntimes(const QByteArray &runtimesJson, const QByteArray &devicesJson);

} // namespace SimulatorList
