#pragma once

// Quorvel's own screens in the benchmark's window: the cleanup screen over
// the real CleanupCenter fed by a canned scanner, and the uninstall list over
// the real AppLibrary.

#include "CleanupCenter.h"
#include "CleanupItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AppLibrary;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

class OursFindings
{
public:
    OursFindings(QQmlApplicationEngine &engine, const QList<CleanupItem> &items);
    ~OursFindings();

    bool ready() const { return m_list && m_why.isEmpty(); }
    QString why() const { return m_why; }
    QQuickWindow *window() const { return m_window; }
    QQuickItem *list() const { return m_list; }
    // Asks the screen to bring a category into view, as a reveal request does.
    void jump(CleanupCategory category);
    // True while the screen's jump still moves the list.
    bool jumping() const;
    // The screen's whole jump on a reveal request: its waits, its animation,
    // until the list rests; -1 when it never moved.
    double revealMs(CleanupCategory category);
    double headingHeight() const { return m_headingHeight; }

    struct Timings
    {
        QList<double> selectAll, deselectAll, toggle;
        int selectedAll = 0;
        QString why;
    };
    // Select all and deselect all from the header box, and one row's toggle,
    // each until the watched texts and box states hold their new values;
    // frames are held back while a timing runs.
    Timings timeSelection(int repeats);

private:
    QQmlApplicationEngine &m_engine;
    std::unique_ptr<CleanupCenter> m_center;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_list;
    QString m_why;
    double m_headingHeight = 0;
};

class OursApps
{
public:
    explicit OursApps(QQmlApplicationEngine &engine);
    ~OursApps();

    bool ready() const { return m_list && m_why.isEmpty(); }
    QString why() const { return m_why; }
    QQuickWindow *window() const { return m_window; }
    QQuickItem *list() const { return m_list; }

private:
    QQmlApplicationEngine &m_engine;
    std::unique_ptr<AppLibrary> m_library;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_list;
    QString m_why;
};
