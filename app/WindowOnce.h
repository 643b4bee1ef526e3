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
// a warning) when `source` does not load, and the next call reads the source
// again. A discarded window whose deletion is still on its way counts as
// missing: a new one is made at once. Not shown.
QQuickWindow *make(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source,
                   const QVariantMap &properties = {}, Closed closed = Closed::discard);

// Takes the menus out of the window's menu bar (an ApplicationWindow's
// `menuBar`), one by one. Qt's menu bar that goes with its menus in it tears
// their bar items down out of order: once the app sends accessibility events
// (a screen reader listens), a bar item's change of visibility is sent from an
// item already taken apart, and the app crashes. Every window that goes passes
// here first; nothing when it has no menu bar.
void releaseMenus(QQuickWindow *window);
// Deletes the window now, its menus released first.
void destroy(QQuickWindow *window);

// The same, shown normally, raised and activated.
QQuickWindow *show(QPointer<QQuickWindow> &slot, QQmlEngine &engine, const QUrl &source);

// The engine keeps a source that failed to load and gives its error again,
// however often it is asked: after noteFailure(), the address to load the
// source from (loadUrl(), used by make()) is a new one, read anew.
void noteFailure(QQmlEngine &engine, const QUrl &source);
QUrl loadUrl(const QQmlEngine &engine, const QUrl &source);

// Shows `window` normally (also one minimised, or hidden only for a moment),
// on a screen, raised and activated.
void bringForward(QQuickWindow *window);

// A window whose frame lies on no screen (its screen went, or it kept a place
// of one that did) goes to the middle of the screen under the pointer, else
// of the primary one, with a line in the log. True when it was moved.
bool keepOnScreen(QWindow *window);

} // namespace WindowOnce
