/*
 * Carries a question from the asking code to a single answer. DialogSlot creates the request as
 * its child and listens to answered(); choose() emits that signal first and runs the callback
 * second, so the slot is free by then. Replacing a request cancels the old one, while clearing the
 * slot drops it silently.
 */
#include "DialogRequest.h"

#include <QCoreApplication>

DialogRequest::DialogRequest(Content content, Answer answer, QObject *parent)
    : QObject(parent)
    , m_content(std::move(content))
    , m_answer(std::move(answer))
{
    if (m_content.buttons.isEmpty())
        m_content.buttons << QCoreApplication::translate("DialogRequest", "OK");
}

int DialogRequest::cancelIndex() const
{
    // With three buttons, -1 or 7 gives index 2, the last one. The constructor guarantees at least
    // one button, so the result is a valid index.
    const int n = int(m_content.buttons.size());
    return m_content.cancelIndex >= 0 && m_content.cancelIndex < n ? m_content.cancelIndex : n - 1;
}

void DialogRequest::choose(int index)
{
    if (m_answered)
        return;
    // Set before anything is called, so a handler that calls choose() or cancel() again returns at
    // once.
    m_answered = true;
    if (index < 0 || index >= m_content.buttons.size())
        index = cancelIndex();
    emit answered(index);
    // Moved into a local so that the callable stays alive even if the answer destroys this
    // request.
    if (auto answer = std::move(m_answer))
        answer(index);
}

DialogSlot::DialogSlot(QObject *parent)
    : QObject(parent)
{
}

DialogSlot::~DialogSlot()
{
    // Owned requests go with the slot; their answers must not run into a
    // view model that is being destroyed.
    if (m_request)
        m_request->disconnect(this);
}

void DialogSlot::take(DialogRequest *request)
{
    DialogRequest *old = m_request;
    // The new request goes in before the old one is cancelled, so the old one's handler finds a
    // different request here and leaves the slot alone.
    m_request = request;
    connect(request, &DialogRequest::answered, this, [this, request] {
        if (m_request == request) {
            m_request = nullptr;
            emit requestChanged();
        }
        request->deleteLater();
    });
    emit requestChanged();
    if (old)
        old->cancel();
}

void DialogSlot::ask(DialogRequest::Content content, DialogRequest::Answer answer)
{
    take(new DialogRequest(std::move(content), std::move(answer), this));
}

void DialogSlot::confirm(DialogRequest::Content content, std::function<void()> confirm, std::function<void()> cancelled)
{
    // A lone action button gets a cancel button behind it, which the default cancel index then
    // picks; two or more buttons stay as given.
    if (content.buttons.size() < 2)
        content.buttons << QCoreApplication::translate("DialogRequest", "Abbrechen");
    // Only index 0 confirms: with three buttons, 1 and 2 both run `cancelled`.
    ask(std::move(content), [confirm = std::move(confirm), cancelled = std::move(cancelled)](int index) {
        if (index == 0) {
            if (confirm)
                confirm();
        } else if (cancelled) {
            cancelled();
        }
    });
}

void DialogSlot::alert(const QString &title, const QString &message)
{
    // The only button is also the cancel button, so Escape and OK both answer 0; the empty
    // callback is skipped.
    ask({title, message, {QCoreApplication::translate("DialogRequest", "OK")}, 0, -1}, {});
}

void DialogSlot::clear()
{
    DialogRequest *old = m_request;
    if (!old)
        return;
    m_request = nullptr;
    emit requestChanged();
    old->disconnect(this);
    // Closing is no answer: neither callback runs.
    old->deleteLater();
}

#include "moc_DialogRequest.cpp"
