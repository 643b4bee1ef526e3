#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Clock;
class SettingsNavigator;

// A page's jump to a requested place. While its page is on screen it takes
// the navigator's target for its own tab (when the page appears and whenever
// the target changes), clears it, asks the page to scroll there after 0.35 s
// and lights the anchor 0.45 s later for 2.2 s. The light runs on even when
// the page goes; a newer jump's anchor is never put out by an older one.
class SettingsJump : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The raw value of the page's tab.
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged FINAL)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged FINAL)

public:
    static constexpr qint64 scrollDelayMs = 350;
    static constexpr qint64 lightDelayMs = 450;
    static constexpr qint64 lightMs = 2200;

    explicit SettingsJump(QObject *parent = nullptr);
    SettingsJump(SettingsNavigator &navigator, const Clock &clock, QObject *parent = nullptr);

    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

signals:
    void tabChanged();
    void shownChanged();
    // Centre the anchor's view, animated.
    void scrollTo(const QString &anchor);

private:
    void run();

    SettingsNavigator &m_navigator;
    const Clock &m_clock;
    QString m_tab;
    bool m_shown = false;
};
