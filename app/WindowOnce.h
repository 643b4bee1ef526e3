#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

class QQmlEngine;

// A window the app opens by its identifier and keeps at most once: the slot
// holds the one instance, found by identity (never by title), brought forward
// when it exists, made from `source` when it does not. A closed window is
// gone and the next open makes a new one, unless it is kept: then closing
// only hides it and the next open shows it again. Main thread only.
namespace WindowOnce {

enum class Closed { discard, keep };

// The window in the slot, made with `properties` when missing; nullptr (with
// a warning) when `source` does not load. Not shown.
QQuickWindow *make(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source,
                   const QVariantMap &properties = {}, Closed closed = Closed::discard);

// The same, shown normally, raised and activated.
QQuickWindow *show(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source);

} // namespace WindowOnce
