/*
 * Shows the app's one floating notice and holds the engine, panel and fader code it is built from.
 * FloatingNotice::show() writes the content into the model, then present() builds the panel on
 * first use, measures the view, places the card and fades it in. A button, a key or the hide timer
 * leads to hide(), which starts a fade-out; the panel is really hidden only after that fade, if
 * nothing was presented in between. Panel, view, fader and timer sit in one static state and are
 * reused for each later notice.
 */
#include "FloatingNotice.h"

#include "Compositor.h"
#include "Preferences.h"
#include "ShortcutText.h"
#include "Squircle.h"
#include "Theme.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

// ---- engine and views -----------------------------------------------------------

namespace {
// The QPointer turns null when the engine is destroyed elsewhere, so noticeEngine() then makes a
// new one instead of returning a dangling pointer.
QPointer<QQmlEngine> &engineCell()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}
} // namespace

QQmlEngine *noticeEngine()
{
    QPointer<QQmlEngine> &engine = engineCell();
    if (!engine)
        engine = new QQmlEngine; // the panels' own; kept for the process
    return engine;
}

// Reaches only views made afterwards: present() makes its view once, so a later call leaves that
// view in its old engine.
void setNoticeEngine(QQmlEngine *engine) { engineCell() = engine; }

QQuickItem *makeNoticeView(const char *typeName, QQuickWindow *window)
{
    QQmlEngine *engine = noticeEngine();
    QQmlComponent component(engine);
    // For "FloatingNoticeView" the source is the import line followed by `FloatingNoticeView {}`.
    // The name is inserted as it is, so it must be a QML type name.
    component.setData(QByteArray("import Quorvel.Kit\n") + typeName + " {}\n", QUrl());
    QObject *object = component.create(engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    // Null covers both a component that failed to create and a root object that is not an item;
    // deleting a null object is harmless. Callers must cope with a null view.
    if (!item) {
        qWarning() << typeName << component.errorString();
        delete object;
        return nullptr;
    }
    // setParentItem() sets only the visual parent, so explicit C++ ownership keeps the QML engine
    // from collecting the item.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(window->contentItem());
    item->setPosition(QPointF(NoticePanel::shadowMargin, NoticePanel::shadowMargin));
    return item;
}

// ---- actions and model ------------------------------------------------------------

NoticeAction NoticeAction::make(const QString &title, std::function<void()> handler)
{
    return NoticeAction{QUuid::createUuid(), title, std::move(handler)};
}

FloatingNoticeModel::FloatingNoticeModel(QObject *parent) : QObject(parent) {}

void FloatingNoticeModel::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    emit symbolChanged();
}

void FloatingNoticeModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void FloatingNoticeModel::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void FloatingNoticeModel::setCountdown(std::optional<int> countdown)
{
    // An empty optional differs from 0, so going from 0 to no countdown still notifies.
    if (countdown == m_countdown)
        return;
    m_countdown = countdown;
    emit countdownChanged();
}

QVariant FloatingNoticeModel::countdownVariant() const
{
    // A nullptr variant arrives in QML as null; an invalid QVariant would arrive as undefined.
    return m_countdown ? QVariant(*m_countdown) : QVariant::fromValue(nullptr);
}

void FloatingNoticeModel::setActions(const QList<NoticeAction> &actions)
{
    // No equality check as in the other setters, because std::function cannot be compared.
    m_actions = actions;
    emit actionsChanged();
}

QVariantList FloatingNoticeModel::actionItems() const
{
    // Handlers stay in C++. The list keeps the order of m_actions, so a position in it is the
    // index that press() expects.
    QVariantList out;
    for (const NoticeAction &a : m_actions)
        out.append(QVariantMap{{QStringLiteral("id"), a.id.toString(QUuid::WithoutBraces)},
                               {QStringLiteral("title"), a.title}});
    return out;
}

void FloatingNoticeModel::press(int index)
{
    if (index < 0 || index >= m_actions.size())
        return;
    // Copied first: hiding or the handler may replace the actions.
    const std::function<void()> handler = m_actions.at(index).handler;
    // Hiding comes first so that a handler may show the next notice: its fadeIn() then overrides
    // this fade-out. The other way round, the new notice would be faded out at once.
    FloatingNotice::hide();
    if (handler)
        handler();
}

// ---- panel ----------------------------------------------------------------------

NoticePanel::NoticePanel(bool clickThrough) : m_clickThrough(clickThrough)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (clickThrough)
        flags |= Qt::WindowTransparentForInput;
    setFlags(flags);
    // See-through around the card, which draws its own shadow.
    setColor(Qt::transparent);
    // The alpha channel has to be requested before the platform window is created, as the format
    // is settled then.
    QSurfaceFormat f = format();
    f.setAlphaBufferSize(8);
    setFormat(f);
    // Only the plain surface is painted in a theme colour; the transparent one needs no update.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        if (m_plain)
            setColor(Theme::shared().raised());
    });
}

// Also decides margin(), so placeCard() calls this before it reads the margin.
void NoticePanel::useSurface(bool plain)
{
    m_plain = plain;
    // Plain: opaque everywhere, the card's own colour behind its antialiased edge.
    setColor(plain ? Theme::shared().raised() : QColor(Qt::transparent));
}

void NoticePanel::placeCard(QQuickItem *view, const QRectF &card)
{
    // A shown panel keeps its surface until it hides.
    if (!isVisible())
        useSurface(!Compositor::isRunning());
    const int m = margin();
    if (view) {
        view->setProperty("plain", m_plain);
        view->setPosition(QPointF(m, m));
    }
    // With the 28 margin, a 460 × 140 card at (100, 50) gives a 516 × 196 window at (72, 22).
    // toAlignedRect() rounds outwards, so a card at fractional coordinates is not cut off.
    const QRect frame = card.adjusted(-m, -m, m, m).toAlignedRect();
    setGeometry(frame);
    if (m_plain) {
        // In plain mode the window has the card's size: 460 × 140 leaves a plate from (2, 2) to
        // (458, 138). The mask has whole-pixel edges, without antialiasing.
        const QRectF plate = QRectF(QPointF(0, 0), frame.size()).adjusted(cardInset, cardInset, -cardInset, -cardInset);
        setMask(QRegion(Squircle::path(plate, cardRadius).toFillPolygon().toPolygon(), Qt::WindingFill));
    } else {
        // An empty region removes the mask left by an earlier plain presentation.
        setMask(QRegion());
    }
}

// A click-through panel refuses focus whatever the caller asks for. Flags are written only when
// they change.
void NoticePanel::setAcceptsFocus(bool accepts)
{
    if (m_clickThrough)
        accepts = false;
    Qt::WindowFlags f = flags();
    f.setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    if (f != flags())
        setFlags(f);
}

void NoticePanel::setAlpha(qreal alpha)
{
    // The comparison is relative, so next to 0 only an exact 0 counts as equal, and a fade still
    // reaches its last step to full transparency.
    if (qFuzzyCompare(alpha, m_alpha))
        return;
    m_alpha = alpha;
    setOpacity(alpha);
    emit alphaChanged();
}

// Escape and Return are taken here before the items in the view see them; other keys go on to the
// QML scene. Key_Enter is the one on the number pad.
void NoticePanel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        emit escapePressed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit returnPressed();
        return;
    default:
        QQuickWindow::keyPressEvent(event);
    }
}

// ---- fader ------------------------------------------------------------------------

NoticeFader::NoticeFader(NoticePanel *panel) : QObject(panel), m_panel(panel)
{
    // The property is looked up by its name at run time, so renaming `alpha` must change this
    // string too. The animation belongs to the fader and the fader to the panel, so they go
    // together.
    m_animation = new QPropertyAnimation(panel, "alpha", this);
}

void NoticeFader::fadeIn(int ms)
{
    ++m_generation;
    m_animation->stop();
    disconnect(m_animation, &QAbstractAnimation::finished, this, nullptr);
    m_animation->setDuration(ms);
    // A fade-out interrupted at 0.4 turns round and runs from 0.4 to 1 over the full duration.
    m_animation->setStartValue(m_panel->alpha());
    m_animation->setEndValue(1.0);
    m_animation->start();
}

void NoticeFader::fadeOut(int ms)
{
    m_animation->stop();
    // Without this, a second fadeOut() in the same generation would leave two handlers connected,
    // and orderedOut would be emitted twice.
    disconnect(m_animation, &QAbstractAnimation::finished, this, nullptr);
    m_animation->setDuration(ms);
    m_animation->setStartValue(m_panel->alpha());
    m_animation->setEndValue(0.0);
    // If this fade captures 3 and fadeIn() then counts to 4, the check below gives up. The
    // disconnect in fadeIn() stops a handler that has not run yet; the number also stops a hide
    // that is already queued.
    const quint64 generation = m_generation;
    connect(m_animation, &QAbstractAnimation::finished, this, [this, generation] {
        // Ordered out a turn later, and only when nothing was presented since.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_generation)
                    return;
                m_panel->hide();
                emit orderedOut();
            },
            Qt::QueuedConnection);
    });
    m_animation->start();
}

// ---- floating notice ----------------------------------------------------------------

namespace {

// Panel and fader are made together, so a non-null panel implies a fader, which hide() relies on.
// The view stays null if its QML could not be created.
struct NoticeState
{
    NoticePanel *panel = nullptr;
    QQuickItem *view = nullptr;
    NoticeFader *fader = nullptr;
    QTimer *hideTimer = nullptr;
};

NoticeState &state()
{
    static NoticeState s;
    return s;
}

QTimer *hideTimer()
{
    NoticeState &s = state();
    if (!s.hideTimer) {
        s.hideTimer = new QTimer(&FloatingNotice::shared());
        s.hideTimer->setSingleShot(true);
        QObject::connect(s.hideTimer, &QTimer::timeout, &FloatingNotice::shared(), [] { FloatingNotice::hide(); });
    }
    return s.hideTimer;
}

} // namespace

FloatingNotice &FloatingNotice::shared()
{
    // Lives on the GUI thread even when first asked for from another one.
    static FloatingNotice *instance = [] {
        auto *n = new FloatingNotice;
        // Without an application object the instance stays on the thread of the first call.
        if (QCoreApplication *app = QCoreApplication::instance())
            n->moveToThread(app->thread());
        return n;
    }();
    return *instance;
}

FloatingNotice *FloatingNotice::create(QQmlEngine *, QJSEngine *)
{
    // The engine would otherwise take ownership of the singleton and delete the static instance
    // along with itself.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

FloatingNoticeModel &FloatingNotice::model()
{
    static FloatingNoticeModel *m = [] {
        auto *model = new FloatingNoticeModel;
        model->moveToThread(shared().thread());
        return model;
    }();
    return *m;
}

void FloatingNotice::setEngine(QQmlEngine *engine) { setNoticeEngine(engine); }

NoticePanel *FloatingNotice::panel() { return state().panel; }

bool FloatingNotice::isVisible() { return state().panel && state().panel->isVisible(); }

bool FloatingNotice::hasPendingHide() { return state().hideTimer && state().hideTimer->isActive(); }

void FloatingNotice::cancelPendingHide()
{
    if (state().hideTimer)
        state().hideTimer->stop();
}

// Creates the timer if there is none, unlike hasPendingHide() and cancelPendingHide().
QTimer *FloatingNotice::pendingHideTimer() { return hideTimer(); }

NoticeFader *FloatingNotice::fader() { return state().fader; }

void FloatingNotice::show(const QString &symbol, const QString &title, const QString &message,
                          std::optional<int> countdown, const QList<NoticeAction> &actions,
                          std::optional<double> hideAfterSeconds)
{
    // The content must be set before present(), which measures the view and looks at the actions
    // to decide about keyboard focus.
    FloatingNoticeModel &m = model();
    m.setSymbol(symbol);
    m.setTitle(title);
    m.setMessage(message);
    m.setCountdown(countdown);
    m.setActions(actions);
    present();
    // Stops the timer of the previous notice. A 5 s notice replaced after 4 s by one without a
    // limit would otherwise take the new one down 1 s later.
    cancelPendingHide();
    if (hideAfterSeconds) {
        QTimer *timer = hideTimer();
        // 5.0 becomes 5000 ms; a negative time becomes 0 and hides on the next turn of the event
        // loop.
        timer->setInterval(int(std::max(0.0, *hideAfterSeconds) * 1000.0));
        timer->start();
    }
}

void FloatingNotice::showExample()
{
    // The quit key as this system writes it, as the menus and tooltips do.
    show(QStringLiteral("bell.badge.fill"), tr("So sieht eine Meldung aus"),
         tr("Hier erscheinen Hinweise beim Beenden mit ⌘Q und nach der Update-Suche über die Menüleiste.")
             .replace(QStringLiteral("⌘Q"), ShortcutText::quit()),
         std::nullopt, {NoticeAction::make(tr("Alles klar"))}, 5.0);
}

void FloatingNotice::setCountdown(std::optional<int> countdown)
{
    if (!isVisible())
        return;
    model().setCountdown(countdown);
}

void FloatingNotice::hide()
{
    cancelPendingHide();
    NoticeState &s = state();
    if (!s.panel || !s.panel->isVisible())
        return;
    s.fader->fadeOut(250);
}

void FloatingNotice::present()
{
    NoticeState &s = state();
    // Built once; connecting the keys here and not per presentation keeps one key press from
    // acting several times.
    if (!s.panel) {
        s.panel = new NoticePanel(false);
        s.panel->setTitle(tr("Quorvel Meldung"));
        s.view = makeNoticeView("FloatingNoticeView", s.panel);
        s.fader = new NoticeFader(s.panel);
        QObject::connect(s.panel, &NoticePanel::escapePressed, &shared(), [] { hide(); });
        QObject::connect(s.panel, &NoticePanel::returnPressed, &shared(), [] { model().press(0); });
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    QSizeF size(460, 140);
    if (s.view) {
        s.view->polish();
        size = QSizeF(s.view->implicitWidth(), s.view->implicitHeight());
        s.view->setSize(size);
    }
    const QPointF topLeft = Prefs::topLeft(Prefs::noticePosition(), size, QRectF(screen->availableGeometry()));
    // Must precede show(), because the choice between opaque and see-through surface is made only
    // while the panel is hidden.
    s.panel->placeCard(s.view, QRectF(topLeft, size));

    // A visible panel (also one still fading out) keeps its alpha: no flicker.
    if (!s.panel->isVisible())
        s.panel->setAlpha(0);
    const bool hasActions = !model().actions().isEmpty();
    // Focus must be allowed before requestActivate(), which Qt refuses for a window that does not
    // accept it.
    s.panel->setAcceptsFocus(hasActions);
    s.panel->show();
    s.panel->raise();
    if (hasActions)
        s.panel->requestActivate();
    // Needed for a visible panel too: the new generation keeps a running fade-out from hiding it.
    s.fader->fadeIn(250);
}

#include "moc_FloatingNotice.cpp"
