#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

class Defaults;

// The section and row maps every settings page is built from (the keys
// SettingsPageModel describes), with their defaults. Pure: the same input
// gives the same map.
namespace SettingsRows {
QVariantMap section(const QString &header, const QVariantList &rows, const QString &footer = {},
                    const QString &anchor = {});
QVariantMap row(const QString &kind, const QString &key, const QString &title, const QVariant &value,
                const QString &detail = {}, bool enabled = true);
QVariantMap option(const QVariant &value, const QString &title);
QVariantMap accordion(const QString &title, const QString &text);

// The boolean stored under `key`, or `fallback` when none is stored.
bool flag(const Defaults &defaults, const QString &key, bool fallback);
// A switch row over the boolean stored under `key`.
QVariantMap toggle(const Defaults &defaults, const QString &key, const QString &title, bool fallback);
// A choice over whole numbers: the stored number is marked only when it is
// one of the choices; a number stored outside them stays as it is.
QVariantMap numberRow(const Defaults &defaults, const QString &key, const QString &title, int fallback,
                      const QList<std::pair<int, QString>> &choices);
} // namespace SettingsRows
