/*
 * Shows a click-through notice with a countdown and hands the caller a future that finishes when
 * the count is over. announce() may be called from any thread; it passes the work to the GUI
 * thread, where runAnnounce() shows the panel and a timer lowers the number in the model. The end
 * of the count does not hide the panel: that takes a separate hide(). Panel, view and fader are
 * separate from those of FloatingNotice, so both notices can be visible at once.
 */
#include "FreezeNotice.h"

#include "Preferences.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPromise>
#include <QQuickItem>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <memory>

FreezeNoticeModel::FreezeNoticeModel(QObject *parent) : QObject(parent) {}

void FreezeNoticeModel::setCountdown(std::optional<int> countdown)
{
    if (countdown == m_countdown)
        return;
    m_countdown = countdown;
    emit countdownChanged();
}

QVariant FreezeNoticeModel::countdownVariant() const
{
    return m_countdown ? QVariant(*m_countdown) : QVariant::fromValue(nullptr);
}

namespace {

struct FreezeState
{
    NoticePanel *panel = nullptr;
    QQuickItem *view = nullptr;
    NoticeFader *fader = nullptr;
    int secondMs = 1000;
};

FreezeState &freezeState()
{
    static FreezeState s;
    return s;
}

} // namespace

FreezeNotice &FreezeNotice::shared()
{
    // Lives on the GUI thread even when first asked for from another one.
    static FreezeNotice *instance = [] {
        auto *n = new FreezeNotice;
        if (QCoreApplication *app = QCoreApplication::instance())
            n->moveToThread(app->thread());
        return n;
    }();
    return *instance;
}

FreezeNotice *FreezeNotice::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

FreezeNoticeModel &FreezeNotice::model()
{
    static FreezeNoticeModel *m = [] {
        auto *model = new FreezeNoticeModel;
        model->moveToThread(shared().thread());
        return model;
    }();
    return *m;
}

NoticePanel *FreezeNotice::panel() { return freezeState().panel; }

bool FreezeNotice::isVisible() { return freezeState().panel && freezeState().panel->isVisible(); }

NoticeFader *FreezeNotice::fader() { return freezeState().fader; }

// Read when a count starts, so a running one keeps its pace. Negative values become 0.
void FreezeNotice::setSecondMs(int ms) { freezeState().secondMs = std::max(0, ms); }

void FreezeNotice::show()
{
    FreezeState &s = freezeState();
    if (!s.panel) {
        // Click-through, so it never takes the keyboard and needs no key handling.
        s.panel = new NoticePanel(true);
        s.panel->setTitle(tr("Quorvel Laufwerksprüfung"));
        s.view = makeNoticeView("FreezeNoticeView", s.panel);
        s.fader = new NoticeFader(s.panel);
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QSizeF size(464, 124);
    if (s.view) {
        size = QSizeF(s.view->implicitWidth(), s.view->implicitHeight());
        s.view->setSize(size);
    }
    const QPointF topLeft = Prefs::topLeft(Prefs::noticePosition(), size, QRectF(screen->availableGeometry()));
    s.panel->placeCard(s.view, QRectF(topLeft, size));
    s.panel->setAlpha(0);
    s.panel->show();
    s.panel->raise();
    s.fader->fadeIn(250);
}

void FreezeNotice::hide()
{
    // The panel state may be touched only on the GUI thread, so calls from elsewhere are queued
    // and return before the fade begins.
    if (QThread::currentThread() != shared().thread()) {
        QMetaObject::invokeMethod(&shared(), [] { hide(); }, Qt::QueuedConnection);
        return;
    }
    FreezeState &s = freezeState();
    if (!s.panel)
        return;
    if (s.panel->isVisible())
        s.fader->fadeOut(300);
    model().setCountdown(std::nullopt);
}

QFuture<void> FreezeNotice::announce(int countdown)
{
    // Shared because a QPromise cannot be copied, while the lambdas that carry it can.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    // On the GUI thread the panel is already up when announce() returns. That thread must not
    // block on the future, as the timer needs its event loop.
    QMetaObject::invokeMethod(
        &shared(), [countdown, promise] { runAnnounce(countdown, promise); },
        QThread::currentThread() == shared().thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    return future;
}

void FreezeNotice::runAnnounce(int countdown, const std::shared_ptr<QPromise<void>> &promise)
{
    show();
    // Nothing to count: the notice shows without a number and the future finishes at once.
    if (countdown < 1) {
        model().setCountdown(std::nullopt);
        promise->finish();
        return;
    }
    // The timer owns the counting; the promise lives as long as the timer.
    auto *timer = new QTimer(&shared());
    timer->setInterval(freezeState().secondMs);
    auto remaining = std::make_shared<int>(countdown);
    auto *watcher = new QFutureWatcher<void>(timer);

    auto finish = [timer, promise] {
        // Both the last tick and a cancellation lead here; the stopped timer turns a second call
        // away before its deferred deletion.
        if (!timer->isActive())
            return;
        model().setCountdown(std::nullopt);
        promise->finish();
        timer->stop();
        timer->deleteLater();
    };
    auto tick = [remaining, finish] {
        // With 3 the notice shows 3, then 2 and 1 after one and two intervals, and finishes on the
        // third.
        --*remaining;
        if (*remaining >= 1)
            model().setCountdown(*remaining);
        else
            finish();
    };
    QObject::connect(timer, &QTimer::timeout, timer, tick);
    // A cancelled wait runs the count out at once.
    QObject::connect(watcher, &QFutureWatcherBase::canceled, timer, finish);
    // Set after connecting so that no signal is missed. The watcher reports through the event
    // loop, so even an earlier cancellation arrives once the timer runs, which finish() requires.
    watcher->setFuture(promise->future());

    model().setCountdown(countdown);
    timer->start();
}

#include "moc_FreezeNotice.cpp"
