#pragma once

#include "Defaults.h"

#include <QLatin1StringView>
#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The small stored choices of the user. Each is a closed set stored by its raw
// value (the case name, matched exactly) in the user defaults; a missing or
// unrecognised value reads as the key's default and never fails.
namespace Prefs {
Q_NAMESPACE

enum class AppAppearance { system, light, dark };
Q_ENUM_NS(AppAppearance)

enum class WindowMode { dynamic, comfortable, compact };
Q_ENUM_NS(WindowMode)

// Not stored: follows from the window mode (compact gives compact).
enum class Density { regular, compact };
Q_ENUM_NS(Density)

enum class NoticePosition { topLeft, topCenter, topRight, bottomLeft, bottomCenter, bottomRight };
Q_ENUM_NS(NoticePosition)

enum class RemovalMode { trash, permanent };
Q_ENUM_NS(RemovalMode)

// `system` is the absence of a stored language.
enum class AppLanguage { system, de, en };
Q_ENUM_NS(AppLanguage)

// ---- raw values ---------------------------------------------------------

template <typename E>
QString rawValue(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// Exact, case-sensitive match of a case name; nothing for anything else.
template <typename E>
std::optional<E> fromRawValue(const QString &raw)
{
    const QMetaEnum me = QMetaEnum::fromType<E>();
    for (int i = 0; i < me.keyCount(); ++i) {
        if (raw == QLatin1StringView(me.key(i)))
            return E(me.value(i));
    }
    return std::nullopt;
}

// A stored value read as E: a string holding a case name, else nothing.
template <typename E>
std::optional<E> fromStored(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return fromRawValue<E>(stored.toString());
}

// All cases in declaration order.
template <typename E>
QList<E> allCases()
{
    const QMetaEnum me = QMetaEnum::fromType<E>();
    QList<E> out;
    for (int i = 0; i < me.keyCount(); ++i)
        out.append(E(me.value(i)));
    return out;
}

// ---- texts --------------------------------------------------------------

QString title(AppAppearance value);
QString title(WindowMode value);
QString detail(WindowMode value);
QString title(NoticePosition value);
std::optional<QString> hint(NoticePosition value);

// ---- notice placement ---------------------------------------------------

bool isTop(NoticePosition p);
bool isLeading(NoticePosition p);
bool isTrailing(NoticePosition p);

// Bottom-left origin of a notice of `size` inside `frame`, with y growing
// upwards (the platform's screen coordinates), 16 points from the edges.
QPointF origin(NoticePosition p, const QSizeF &size, const QRectF &frame);
// The same placement in Qt's screen coordinates (y grows downwards): the
// top-left corner of the notice window inside the available geometry.
QPointF topLeft(NoticePosition p, const QSizeF &size, const QRectF &frame);

Density density(WindowMode mode);

// ---- stored choices (read with fallback, written by raw value) ----------

AppAppearance appearance(const Defaults &d = Defaults::shared());
WindowMode windowMode(const Defaults &d = Defaults::shared());
NoticePosition noticePosition(const Defaults &d = Defaults::shared());
RemovalMode removalMode(const Defaults &d = Defaults::shared());

void setAppearance(AppAppearance v, Defaults &d = Defaults::shared());
void setWindowMode(WindowMode v, Defaults &d = Defaults::shared());
void setNoticePosition(NoticePosition v, Defaults &d = Defaults::shared());
void setRemovalMode(RemovalMode v, Defaults &d = Defaults::shared());

} // namespace Prefs

using Prefs::AppAppearance;
using Prefs::AppLanguage;
using Prefs::Density;
using Prefs::NoticePosition;
using Prefs::RemovalMode;
using Prefs::WindowMode;

// Keys of the stored choices, and the confirmation switches.
namespace PrefKey {

inline constexpr QLatin1StringView appearance{"appearance"};
inline constexpr QLatin1StringView windowMode{"windowMode"};
inline constexpr QLatin1StringView noticePosition{"noticePosition"};
inline constexpr QLatin1StringView removalMode{"removalMode"};
inline constexpr QLatin1StringView appLanguage{"appLanguage"};
inline constexpr QLatin1StringView appleLanguages{"AppleLanguages"};
inline constexpr QLatin1StringView loginItemDefaultApplied{"loginItemDefaultApplied"};

inline constexpr QLatin1StringView asksBeforeCleanup{"asksBeforeCleanup"};
inline constexpr QLatin1StringView asksBeforeMaintenance{"asksBeforeMaintenance"};
inline constexpr QLatin1StringView asksBeforeSnapshots{"asksBeforeSnapshots"};
inline constexpr QLatin1StringView asksBeforeUninstall{"asksBeforeUninstall"};
inline constexpr QLatin1StringView asksBeforeUpdate{"asksBeforeUpdate"};

// The boolean stored under `key`; true when the key is missing or holds
// anything but a boolean (a string "false" is not a boolean false). Never writes.
bool asks(const QString &key, const Defaults &d = Defaults::shared());

} // namespace PrefKey
