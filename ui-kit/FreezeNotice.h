#pragma once

#include "FloatingNotice.h"

#include <QFuture>
#include <QPromise>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// What the freeze card shows: a countdown while set, else that the check runs.
class FreezeNoticeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use FreezeNotice.model")
    // The number (an int) or null.
    Q_PROPERTY(QVariant countdown READ countdownVariant NOTIFY countdownChanged FINAL)

public:
    explicit FreezeNoticeModel(QObject *parent = nullptr);

    std::optional<int> countdown() const { return m_countdown; }
    void setCountdown(std::optional<int> countdown);
    QVariant countdownVariant() const;

signals:
    void countdownChanged();

private:
    std::optional<int> m_countdown;
};

// Warns before and during the startup-disk check, which can stall the pointer
// and the windows for some seconds: a click-through card in the user's notice
// position that counts down and then shows that the check runs. It never
// takes focus; the caller removes it.
class FreezeNotice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(FreezeNoticeModel *model READ modelPointer CONSTANT FINAL)

public:
    static FreezeNotice &shared();
    static FreezeNotice *create(QQmlEngine *, QJSEngine *);

    static FreezeNoticeModel &model();
    FreezeNoticeModel *modelPointer() const { return &model(); }

    // Shows the card and counts down once per second; the future finishes
    // when the count is over, with the card still shown in its checking
    // state. Cancelling the future runs the count out at once. May be called
    // from any thread; the work happens on the GUI thread.
    static QFuture<void> announce(int countdown);
    // Creates the panel on first use, places it and fades it in.
    static void show();
    // Fades the panel out over 0.3 s, orders it out and clears the countdown.
    static void hide();

    static NoticePanel *panel();
    static bool isVisible();
    static NoticeFader *fader();

    // Length of one counted second in ms (tests shorten it).
    static void setSecondMs(int ms);

private:
    FreezeNotice() = default;
    static void runAnnounce(int countdown, const std::shared_ptr<QPromise<void>> &promise);
};
