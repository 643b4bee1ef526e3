/*
 * Turns the help book into lists and maps that QML can read and remembers which topic is chosen.
 * The chosen id is the only state: title() and sections() look the topic up at each call, so
 * select() just changes the id and emits one signal for both.
 */
#include "HelpViewModel.h"

#include "FloatingNotice.h"
#include "HelpBook.h"
#include "ProcessHandbook.h"
#include "Workspace.h"

#include <QVariantMap>

namespace {

// The pointer leads into the book that topics() keeps for the whole run; null means that no topic
// has this id.
const HelpBook::Topic *find(const QString &id)
{
    for (const HelpBook::Topic &t : HelpBook::topics())
        if (t.id == id)
            return &t;
    return nullptr;
}

QString kindName(HelpBook::Kind kind)
{
    switch (kind) {
    case HelpBook::Kind::mail: return QStringLiteral("mail");
    case HelpBook::Kind::handbook: return QStringLiteral("handbook");
    case HelpBook::Kind::text: break;
    }
    return QStringLiteral("text");
}

} // namespace

HelpViewModel::HelpViewModel(QObject *parent)
    : QObject(parent)
{
    const auto &book = HelpBook::topics();
    if (!book.isEmpty())
        m_selection = book.first().id;
}

QVariantList HelpViewModel::topics() const
{
    QVariantList out;
    for (const HelpBook::Topic &t : HelpBook::topics())
        out << QVariantMap{{QStringLiteral("id"), t.id}, {QStringLiteral("symbol"), t.symbol}, {QStringLiteral("title"), t.title}};
    return out;
}

void HelpViewModel::select(const QString &id)
{
    // A repeated choice emits nothing, so QML does not rebuild the sections for it.
    if (id == m_selection)
        return;
    // The id is not checked: an unknown one is kept, and title() and sections() then come back
    // empty.
    m_selection = id;
    emit selectionChanged();
}

QString HelpViewModel::title() const
{
    const HelpBook::Topic *t = find(m_selection);
    return t ? t->title : QString();
}

QVariantList HelpViewModel::sections() const
{
    QVariantList out;
    const HelpBook::Topic *t = find(m_selection);
    if (!t)
        return out;
    for (const HelpBook::Section &s : t->sections) {
        QVariantList paragraphs;
        for (const QString &p : s.paragraphs) {
            const HelpBook::Kind kind = HelpBook::kindOf(p);
            // Marker text stops here: "§MAIL§" becomes kind "mail" with an empty text.
            paragraphs << QVariantMap{{QStringLiteral("kind"), kindName(kind)},
                                      {QStringLiteral("text"), kind == HelpBook::Kind::text ? p : QString()}};
        }
        out << QVariantMap{{QStringLiteral("title"), s.title.value_or(QString())},
                           {QStringLiteral("paragraphs"), paragraphs}};
    }
    return out;
}

// The result is also false after the notice, so a caller cannot tell a missing page from a failed
// opening by it.
bool HelpViewModel::openHandbook() const
{
    const auto page = ProcessHandbook::url();
    if (!page)
        return false;
    if (Workspace::current().openUrl(*page))
        return true;
    FloatingNotice::show(QStringLiteral("exclamationmark.triangle"), tr("Handbuch lässt sich nicht öffnen"),
                         tr("Auf diesem System ist kein Browser oder Programm zum Öffnen von Web-Seiten eingerichtet. "
                            "Das Handbuch liegt hier: %1")
                             .arg(page->toLocalFile()),
                         std::nullopt, {}, 12.0);
    return false;
}

#include "moc_HelpViewModel.cpp"
