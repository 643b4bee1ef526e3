#pragma once

#include "CleanupCenter.h"

#include <QObject>

#include <functional>

// Tells the cleanup model which of the application's windows are on screen
// and which one is about to close, so that it can hold back rescans while
// the settings window is open. Watches every top-level window of the app.
class AppWindowWatch : public QObject, public CleanupCenter::WindowWatch
{
    Q_OBJECT

public:
    explicit AppWindowWatch(QObject *parent = nullptr);

    QStringList visibleWindowTitles() const override;
    void watchClosing(std::function<void(const QString &title)> closing) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> m_closing;
};
