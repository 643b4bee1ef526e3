#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

class QQmlEngine;

// A window the app opens by its identifier and keeps at most once: the slot
// holds the one instance, found by identity (never by title), brought forward
// when it exists, made from `source` when it does not. A closed window is
// gone; the next open makes a new one. Main thread only.
namespace WindowOnce {

// The window in the slot, made with `properties` when missing; nullptr (with
// a warning) when `source` does not load. Not shown.
QQuickWindow *make(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source,
                   const QVariantMap &properties = {});

// The same, shown normally, raised and activated.
QQuickWindow *show(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source);

} // namespace WindowOnce
