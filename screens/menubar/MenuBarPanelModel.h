#pragma once

#include "DevProcess.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DeveloperActions;

// The menu-bar panel: the chosen developer tiles, the command rows, one
// selection over both (tiles first) that the pointer and the keyboard move,
// the keyboard's choice among the answers of a pending question, and the
// origin the process card grows out of. The panel window draws it and hides
// itself on dismissRequested. Main thread only.
class MenuBarPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Each entry: {position, key, symbol, title, detail, enabled}; key is the
    // tile's id, "" for a row.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY entriesChanged FINAL)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY entriesChanged FINAL)
    Q_PROPERTY(int tileCount READ tileCount NOTIFY entriesChanged FINAL)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY entriesChanged FINAL)
    // The ids shown, in stored order; tests and the refresh set them.
    Q_PROPERTY(QStringList tileIds READ tileIds WRITE setTileIds NOTIFY tilesChanged FINAL)
    Q_PROPERTY(bool isActive READ isActive NOTIFY processChanged FINAL)
    Q_PROPERTY(bool questionPending READ questionPending NOTIFY processChanged FINAL)
    Q_PROPERTY(int selection READ selection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int hovered READ hovered NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool viaTastatur READ viaTastatur NOTIFY selectionChanged FINAL)
    // The highlighted entry; −1 for none.
    Q_PROPERTY(int highlighted READ highlighted NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int askChoice READ askChoice NOTIFY selectionChanged FINAL)
    // What the compact card marks: the answer choice while asking, 0 when
    // finished, −1 otherwise.
    Q_PROPERTY(int keyChoice READ keyChoice NOTIFY selectionChanged FINAL)
    // The row drawn lit: the one under the pointer, else the keyboard's,
    // except while the card holds the keyboard's choice; −1 for none.
    Q_PROPERTY(int rowHighlight READ rowHighlight NOTIFY selectionChanged FINAL)
    // Unit point of the card's origin in the grid's area.
    Q_PROPERTY(QPointF ursprung READ ursprung NOTIFY processChanged FINAL)

    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    // The app's own update state, handed in by the shell.
    Q_PROPERTY(QString foundVersion READ foundVersion WRITE setFoundVersion NOTIFY headerChanged FINAL)
    Q_PROPERTY(bool hasResult READ hasResult WRITE setHasResult NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString buildText READ buildText NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString updateLinkTitle READ updateLinkTitle NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString gearLabel READ gearLabel CONSTANT FINAL)

public:
    // What the panel reaches outside itself. Empty members do nothing (0 and
    // false for the readings); the shell fills them for the panels QML makes.
    struct Environment
    {
        std::function<void()> activate;        // brings the app forward
        std::function<void()> checkForUpdates; // the app's own, asked by the user; may be empty
        std::function<void()> openSettings;
        std::function<void()> showMainWindow;
        std::function<void()> showUpdates;
        std::function<void()> stopGrace;
        std::function<void()> hideNotice;
        std::function<void()> enterBackground;
        std::function<void()> terminate;
        std::function<int()> updateCount;
        std::function<bool()> isInBackground;
    };
    static void setShellEnvironment(Environment environment);
    static const Environment &shellEnvironment();

    // On the shared process and tools with the shell's environment.
    explicit MenuBarPanelModel(QObject *parent = nullptr);
    MenuBarPanelModel(DevProcess &process, DeveloperActions &actions, Environment environment,
                      QObject *parent = nullptr);

    enum class EntryKind { profile, aiTools, browser, ports, helpers, project, otherTool,
                           open, updates, background, settings, quit };
    struct Entry
    {
        EntryKind kind;
        QString symbol;
        QString title;
        QString detail;
        bool enabled = true;
        QString key;
        QString profileId;
    };
    QList<Entry> entries() const;
    QList<Entry> tileEntries() const;
    QList<Entry> rowEntries() const;

    QVariantList tiles() const;
    QVariantList rows() const;
    int tileCount() const;
    int entryCount() const { return int(entries().size()); }
    QStringList tileIds() const { return m_tileIds; }
    void setTileIds(const QStringList &ids);
    bool isActive() const { return m_process.phase() != DevProcess::Phase::idle; }
    bool questionPending() const { return m_process.question().has_value(); }
    int selection() const { return m_selection; }
    int hovered() const { return m_hovered.value_or(-1); }
    bool viaTastatur() const { return m_viaTastatur; }
    int highlighted() const;
    Q_INVOKABLE bool markiert(int index) const;
    int askChoice() const { return m_askChoice; }
    int keyChoice() const;
    int rowHighlight() const;
    QPointF ursprung() const;

    QString version() const;
    QString foundVersion() const { return m_foundVersion; }
    void setFoundVersion(const QString &version);
    bool hasResult() const { return m_hasResult; }
    void setHasResult(bool on);
    QString buildText() const;
    QString updateLinkTitle() const;
    QString gearLabel() const;

    // The ids of the stored tile list.
    static QStringList chosenIds();

    // The panel's content came on screen.
    Q_INVOKABLE void appear();
    // The pointer entered or left entry `index`.
    Q_INVOKABLE void zeiger(int index, bool inside);
    // Triggers entry `index`; rows dismiss the panel first.
    Q_INVOKABLE void run(int index);
    // One key press (a Qt::Key); true for the seven keys the panel handles.
    Q_INVOKABLE bool key(int qtKey);
    void schritt(int direction);
    void move(int direction);
    void ausloesen();
    void zurueck();
    // The gear: the settings on the developer tab at the tile section.
    Q_INVOKABLE void gear();
    // The link of a found update of the app itself.
    Q_INVOKABLE void updateLink();
    // Readings outside the panel changed (updates, background running, scans).
    Q_INVOKABLE void refresh();

signals:
    void entriesChanged();
    // A new tile list; `animated` when it followed a change of the defaults.
    void tilesChanged();
    void processChanged();
    void selectionChanged();
    void headerChanged();
    void dismissRequested();

private:
    void processMoved();
    void defaultsChanged();
    void act(const Entry &entry);
    void call(const std::function<void()> &f) const;

    DevProcess &m_process;
    DeveloperActions &m_actions;
    Environment m_env;
    QStringList m_tileIds;
    int m_selection = 0;
    std::optional<int> m_hovered;
    bool m_viaTastatur = false;
    int m_askChoice = 0;
    bool m_wasActive = false;
    bool m_hadQuestion = false;
    QString m_foundVersion;
    bool m_hasResult = false;
};
