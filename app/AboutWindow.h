#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class QQuickWindow;

// The About window of the app (what AppInfo::showAboutPanel() asks for):
// name, version and build, the maker and the credits with their links. One
// window, made on first request and brought forward by every later one.
// Main thread only.
namespace AboutWindow {

// Answers AboutPanel::showRequested from now on; later calls do nothing.
void install();
// The window, none before the first request.
QQuickWindow *window();

} // namespace AboutWindow

// The credits in three parts, so that the links between them are controls
// of their own (Tab stops): the lines before the first link, the links, and
// the lines after the last one, each part as centred rich text in the
// colours given.
class AboutCredits : public QObject
{
    Q_OBJECT
    // [{title, url}] in their order.
    Q_PROPERTY(QVariantList links READ links CONSTANT FINAL)
    // What stands between two links.
    Q_PROPERTY(QString separator READ separator CONSTANT FINAL)

public:
    explicit AboutCredits(QObject *parent = nullptr);

    QVariantList links() const;
    QString separator() const;
    Q_INVOKABLE QString leadHtml(const QString &labelColor, const QString &secondaryColor) const;
    Q_INVOKABLE QString restHtml(const QString &labelColor, const QString &secondaryColor) const;
    // Opens one of the credits' own links in the browser; any other address
    // is refused.
    Q_INVOKABLE bool open(const QString &url) const;
};
