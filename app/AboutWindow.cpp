/*
 * Shows one About window on request and gives its QML the credits cut into leading text, links and
 * trailing text. install() ties the panel's showRequested signal to show(), which makes the window
 * when stored() holds none and otherwise brings the existing one forward. AboutCredits keeps no
 * state of its own: its getters and open() run creditParts() again on the app's credit list, and
 * html() hands a part back to AppInfo for the markup.
 */
#include "AboutWindow.h"

#include "AppInfo.h"
#include "KitAlert.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

namespace AboutWindow {
namespace {

QPointer<QQuickWindow> &stored()
{
    static QPointer<QQuickWindow> w;
    return w;
}

void show()
{
    QPointer<QQuickWindow> &w = stored();
    // The QPointer turns null once the window is deleted, so the next request builds a new one; a
    // window that is only hidden is shown again.
    if (!w) {
        QQmlComponent component(&KitAlert::engine(),
                                QUrl(QStringLiteral("qrc:/qt-project.org/imports/Quorvel/Shell/AboutWindow.qml")));
        auto *credits = new AboutCredits;
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("about"), QVariant::fromValue<QObject *>(&AboutPanel::shared())},
             {QStringLiteral("credits"), QVariant::fromValue<QObject *>(credits)}});
        w = qobject_cast<QQuickWindow *>(made);
        if (!w) {
            qWarning("Über-Fenster: %s", qPrintable(component.errorString()));
            delete made;
            delete credits;
            return;
        }
        // Up to here credits has no parent, which is why the failure path deletes it by hand; from
        // now on it goes with the window.
        credits->setParent(w);
    }
    w->show();
    w->raise();
    w->requestActivate();
}

} // namespace

void install()
{
    static bool installed = false;
    // A second connection would run show() twice for one request.
    if (installed)
        return;
    installed = true;
    QObject::connect(&AboutPanel::shared(), &AboutPanel::showRequested, QCoreApplication::instance(), &show);
}

QQuickWindow *window() { return stored(); }

} // namespace AboutWindow

namespace {

// The runs before the first link, and after the last one.
struct CreditParts
{
    QList<AppInfo::CreditRun> lead;
    QList<AppInfo::CreditRun> links;
    QString separator;
    QList<AppInfo::CreditRun> rest;
};

QString trimmedNewlines(QString text, bool front)
{
    while (!text.isEmpty() && (front ? text.front() : text.back()) == QLatin1Char('\n')) {
        if (front)
            text.remove(0, 1);
        else
            text.chop(1);
    }
    return text;
}

// For the runs text, A, " | ", B, text, with A and B linked, first is 1 and last is 3: lead gets
// run 0, links A and B, separator " | " and rest run 4.
CreditParts creditParts()
{
    const QList<AppInfo::CreditRun> runs = AppInfo::aboutContent().credits;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < runs.size(); ++i)
        if (!runs[i].link.isEmpty()) {
            if (first < 0)
                first = i;
            last = i;
        }
    CreditParts parts;
    // Without a link everything is lead and the other parts stay empty.
    if (first < 0) {
        parts.lead = runs;
        return parts;
    }
    parts.lead = runs.mid(0, first);
    for (qsizetype i = first; i <= last; ++i) {
        // The first non-empty text between two links becomes the separator; later ones are
        // dropped.
        if (!runs[i].link.isEmpty())
            parts.links << runs[i];
        else if (parts.separator.isEmpty())
            parts.separator = runs[i].text;
    }
    parts.rest = runs.mid(last + 1);
    // The parts stand one below the other: the line breaks at their ends go.
    if (!parts.lead.isEmpty())
        parts.lead.back().text = trimmedNewlines(parts.lead.back().text, false);
    if (!parts.rest.isEmpty())
        parts.rest.front().text = trimmedNewlines(parts.rest.front().text, true);
    return parts;
}

QString html(const QList<AppInfo::CreditRun> &runs, const QString &label, const QString &secondary)
{
    AppInfo::AboutContent content;
    content.credits = runs;
    return content.creditsHtml(label, secondary);
}

} // namespace

AboutCredits::AboutCredits(QObject *parent) : QObject(parent) {}

QVariantList AboutCredits::links() const
{
    QVariantList out;
    for (const AppInfo::CreditRun &run : creditParts().links)
        out << QVariantMap{{QStringLiteral("title"), run.text}, {QStringLiteral("url"), run.link.toString()}};
    return out;
}

QString AboutCredits::separator() const { return creditParts().separator; }

QString AboutCredits::leadHtml(const QString &labelColor, const QString &secondaryColor) const
{
    return html(creditParts().lead, labelColor, secondaryColor);
}

QString AboutCredits::restHtml(const QString &labelColor, const QString &secondaryColor) const
{
    return html(creditParts().rest, labelColor, secondaryColor);
}

bool AboutCredits::open(const QString &url) const
{
    // The address must match a link exactly as links() spelled it.
    for (const AppInfo::CreditRun &run : creditParts().links)
        if (run.link.toString() == url)
            return Workspace::current().openUrl(run.link);
    return false;
}

#include "moc_AboutWindow.cpp"
