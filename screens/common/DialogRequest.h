#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One confirmation or alert of a screen: a title that is always shown, a
// plain-text message and its buttons, the first the default (Return), the
// cancel button (Escape, "Abbrechen") last unless told otherwise. The view
// model that asks holds it in a DialogSlot; the screen's ConfirmDialog shows
// whatever the slot holds, and tests answer through choose() without a
// window.
class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DialogSlot::ask")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(QStringList buttons READ buttons CONSTANT FINAL)
    Q_PROPERTY(int cancelIndex READ cancelIndex CONSTANT FINAL)
    Q_PROPERTY(int destructiveIndex READ destructiveIndex CONSTANT FINAL)

public:
    struct Content
    {
        QString title;
        QString message;
        QStringList buttons; // display order; the first is the default
        int cancelIndex = -1; // -1: the last button
        int destructiveIndex = -1; // drawn in the danger tone; -1: none
    };
    using Answer = std::function<void(int index)>;

    DialogRequest(Content content, Answer answer, QObject *parent = nullptr);

    QString title() const { return m_content.title; }
    QString message() const { return m_content.message; }
    QStringList buttons() const { return m_content.buttons; }
    int cancelIndex() const;
    int destructiveIndex() const { return m_content.destructiveIndex; }
    bool isAnswered() const { return m_answered; }

    // The first call answers (an index out of range counts as cancel); later
    // calls do nothing.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void cancel() { choose(cancelIndex()); }

signals:
    void answered(int index);

private:
    Content m_content;
    Answer m_answer;
    bool m_answered = false;
};

// The one open dialog of a view model, or none. A new question replaces an
// open one (which then counts as cancelled); an answer empties the slot
// before the answer runs, so the answer may ask again.
class DialogSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by a view model")
    Q_PROPERTY(DialogRequest *request READ request NOTIFY requestChanged FINAL)

public:
    explicit DialogSlot(QObject *parent = nullptr);
    ~DialogSlot() override;

    DialogRequest *request() const { return m_request; }
    bool isOpen() const { return m_request != nullptr; }

    // Shows a confirmation: `confirm` runs when the first button is chosen,
    // `cancelled` (if given) on any other answer, Escape or replacement.
    void confirm(DialogRequest::Content content, std::function<void()> confirm, std::function<void()> cancelled = {});
    // Any number of buttons; `answer` gets the chosen index.
    void ask(DialogRequest::Content content, DialogRequest::Answer answer);
    // A message with one button ("OK").
    void alert(const QString &title, const QString &message);
    // Closes the open dialog without an answer.
    void clear();

signals:
    void requestChanged();

private:
    void take(DialogRequest *request);
    QPointer<DialogRequest> m_request;
};
