#pragma once

#include "AppRecords.h"
#include "RemovalReport.h"

#include <QJsonObject>

#include <optional>

// The JSON form of the records a removal's journal keeps. Reading is lenient
// about missing optional fields and refuses what it cannot make sense of.
namespace RemovalCoding {

QJsonObject encode(const InstalledApp &app);
std::optional<InstalledApp> decodeApp(const QJsonObject &object);

QJsonObject encode(const Leftover &leftover);
std::optional<Leftover> decodeLeftover(const QJsonObject &object);

QJsonObject encode(const RemovalReport &report);
std::optional<RemovalReport> decodeReport(const QJsonObject &object);

// Device and inode as text: a JSON number cannot hold every 64-bit value.
QJsonObject encode(const Trash::Identity &identity);
std::optional<Trash::Identity> decodeIdentity(const QJsonValue &value);

} // namespace RemovalCoding
