#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// The state of a symbol that is typed in from the left with a blinking
// caret: three typing steps, then at least two blinks, more while motion is
// still wanted. The view draws `shownShare` of the symbol and the caret.
// Main thread only.
class TypedCode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // How much of the symbol shows: 0 to 3.
    Q_PROPERTY(int chars READ chars NOTIFY charsChanged FINAL)
    Q_PROPERTY(double shownShare READ shownShare NOTIFY charsChanged FINAL)
    Q_PROPERTY(bool caret READ caret NOTIFY caretChanged FINAL)
    // Whether the owner wants motion (the tile is hovered).
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged FINAL)

public:
    explicit TypedCode(QObject *parent = nullptr);
    explicit TypedCode(const Clock &clock, QObject *parent = nullptr);

    int chars() const { return m_chars; }
    bool caret() const { return m_caret; }
    bool isActive() const { return m_active; }
    bool isTyping() const;
    void setActive(bool active);

    // 0, 0.36, 0.64 or 1 of the symbol's width for 0…3 characters.
    static double share(int chars);
    double shownShare() const { return share(m_chars); }

    // The view came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

signals:
    void charsChanged();
    void caretChanged();
    void isActiveChanged();

private:
    enum class Step { idle, typed1, typed2, typed3, caretOn, blinkDone };
    void start();
    void advance();
    void wait(Step next, qint64 ms);
    void setChars(int chars);
    void setCaret(bool on);

    bool m_active = false;
    bool m_wanted = false;
    int m_chars = 3;
    bool m_caret = false;
    int m_blinks = 0;
    Step m_next = Step::idle;
    ClockTimer *m_timer;
};
