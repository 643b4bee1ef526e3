#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class Defaults;

// The shared column widths of every row on the updates screen, measured once
// per process in the shipped typeface from the widest text that can ever
// stand in such a column, so that buttons, badges and pills of different rows
// sit exactly above each other. GUI thread first; the one-time measuring is
// safe if threads race for it.
namespace UpdateGrid {

// The sixteen button titles the rows can show (one repeats; only the widest counts).
QStringList buttonTitles();
// The mechanism labels, "App ist aktuell" and the eight pill labels.
QStringList badgeTexts();
// Widest button title in compact bold caption, rounded up, plus 28.
qreal widestButton();
// Widest badge text in bold caption2, rounded up, plus 24.
qreal widestBadge();
// The width of every button-wide column: the larger of the two.
qreal buttonWidth();
// The countdown column of recent rows: its widest text in caption, rounded up, plus 38.
qreal countdownWidth();

// "showsUninstallInUpdates": the uninstall shortcut on the rows; a missing
// or non-boolean value reads false.
bool showsUninstall(const Defaults &defaults);
bool showsUninstall();
// What the screen adds to its detail width: countdown + 4 × button + 40,
// plus 44 with the uninstall shortcut. Read anew on every call.
qreal totalWidth(bool showsUninstall);
qreal totalWidth();

} // namespace UpdateGrid

// QML face: UpdateGrid.buttonWidth, .countdownWidth, and .totalWidth and
// .showsUninstall, which follow the setting at once.
class UpdateGridQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateGrid)
    QML_SINGLETON
    Q_PROPERTY(qreal buttonWidth READ buttonWidth CONSTANT FINAL)
    Q_PROPERTY(qreal countdownWidth READ countdownWidth CONSTANT FINAL)
    Q_PROPERTY(bool showsUninstall READ showsUninstall NOTIFY showsUninstallChanged FINAL)
    Q_PROPERTY(qreal totalWidth READ totalWidth NOTIFY showsUninstallChanged FINAL)

public:
    explicit UpdateGridQml(QObject *parent = nullptr);

    qreal buttonWidth() const { return UpdateGrid::buttonWidth(); }
    qreal countdownWidth() const { return UpdateGrid::countdownWidth(); }
    bool showsUninstall() const { return UpdateGrid::showsUninstall(); }
    qreal totalWidth() const { return UpdateGrid::totalWidth(); }

signals:
    void showsUninstallChanged();
};
