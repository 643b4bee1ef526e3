#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;
class QPropertyAnimation;
class QTimer;

// One button of a notice.
struct NoticeAction
{
    QUuid id;
    QString title; // already localized
    std::function<void()> handler;

    static NoticeAction make(const QString &title, std::function<void()> handler = {});
};

// The content of the one notice. Hiding keeps the last content.
class FloatingNoticeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use FloatingNotice.model")
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    // The number (an int) or null.
    Q_PROPERTY(QVariant countdown READ countdownVariant NOTIFY countdownChanged FINAL)
    // [{id, title}] in display order.
    Q_PROPERTY(QVariantList actions READ actionItems NOTIFY actionsChanged FINAL)

public:
    explicit FloatingNoticeModel(QObject *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    std::optional<int> countdown() const { return m_countdown; }
    void setCountdown(std::optional<int> countdown);
    QVariant countdownVariant() const;
    const QList<NoticeAction> &actions() const { return m_actions; }
    // Always notifies.
    void setActions(const QList<NoticeAction> &actions);
    QVariantList actionItems() const;

    // The button of action `index` was pressed: the notice starts to hide,
    // then the action runs.
    Q_INVOKABLE void press(int index);

signals:
    void symbolChanged();
    void titleChanged();
    void messageChanged();
    void countdownChanged();
    void actionsChanged();

private:
    QString m_symbol = QStringLiteral("info.circle");
    QString m_title;
    QString m_message;
    std::optional<int> m_countdown;
    QList<NoticeAction> m_actions;
};

// The notice window: floats above all windows and never activates the app.
// While it holds the keyboard (a notice with buttons), Return presses the
// first button and Escape hides the notice.
class NoticePanel : public QQuickWindow
{
    Q_OBJECT

public:
    explicit NoticePanel(bool clickThrough);

    // Takes the keyboard (true) or never takes focus (false).
    void setAcceptsFocus(bool accepts);

    // Alpha of the panel; animated by the fades. QWindow's own opacity follows it.
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha NOTIFY alphaChanged FINAL)
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);

    // Space around the card for its shadow; the card's own frame lies inside.
    static constexpr int shadowMargin = 28;
    // The card's squircle inside its view (2 in from each side) and its radius.
    static constexpr int cardInset = 2;
    static constexpr int cardRadius = 16;

    // Places `view`, its card at `card` (screen coordinates), in the panel:
    // with a compositor inside the shadow margin, see-through around it;
    // without one (asked each time, so a compositor that comes or goes is
    // followed) the panel is the card itself, opaque, in the squircle's shape.
    void placeCard(QQuickItem *view, const QRectF &card);
    bool isPlain() const { return m_plain; }
    int margin() const { return m_plain ? 0 : shadowMargin; }

signals:
    void alphaChanged();
    void escapePressed();
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void useSurface(bool plain);

    const bool m_clickThrough;
    qreal m_alpha = 1;
    bool m_plain = false;
};

// Fading and ordering out of a notice panel. A fade-out orders the panel out
// only when no presentation came after it started (a generation counter), so
// a fade-out of an earlier notice never hides the next one.
class NoticeFader : public QObject
{
    Q_OBJECT

public:
    explicit NoticeFader(NoticePanel *panel);

    // A new presentation: counts a generation and fades in from the current alpha.
    void fadeIn(int ms);
    // Fades out; orders the panel out afterwards unless presented again meanwhile.
    void fadeOut(int ms);

    quint64 generation() const { return m_generation; }
    QPropertyAnimation *animation() const { return m_animation; }

signals:
    void orderedOut();

private:
    NoticePanel *m_panel;
    QPropertyAnimation *m_animation;
    quint64 m_generation = 0;
};

// The one floating notice of the app: a card in the user's notice position
// with a symbol or a countdown, a title, a message and optional buttons; it
// fades in, can hide itself after a while, and fades out. Main thread only.
class FloatingNotice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(FloatingNoticeModel *model READ modelPointer CONSTANT FINAL)

public:
    static FloatingNotice &shared();
    static FloatingNotice *create(QQmlEngine *, QJSEngine *);

    static FloatingNoticeModel &model();
    FloatingNoticeModel *modelPointer() const { return &model(); }

    // Replaces the content, presents the panel and arranges the automatic hide.
    static void show(const QString &symbol, const QString &title, const QString &message,
                     std::optional<int> countdown, const QList<NoticeAction> &actions,
                     std::optional<double> hideAfterSeconds);
    // The sample notice of the design settings.
    Q_INVOKABLE static void showExample();
    // Changes the number of the visible notice; ignored while hidden.
    static void setCountdown(std::optional<int> countdown);
    // Cancels a pending automatic hide and fades a visible panel out.
    Q_INVOKABLE static void hide();
    // Creates the panel on first use, sizes and places it and fades it in.
    static void present();

    // The panel (none before the first presentation) and whether it shows.
    static NoticePanel *panel();
    static bool isVisible();
    // The pending automatic hide.
    static bool hasPendingHide();
    static void cancelPendingHide();
    static QTimer *pendingHideTimer();
    static NoticeFader *fader();

    // The QML engine the panel's view is made in (the app's, or an own one).
    static void setEngine(QQmlEngine *engine);

private:
    FloatingNotice() = default;
};

// The engine the notice panels make their views in.
QQmlEngine *noticeEngine();
void setNoticeEngine(QQmlEngine *engine);
// Makes the view of a notice panel from a type of this module.
QQuickItem *makeNoticeView(const char *typeName, QQuickWindow *window);
