#pragma once

#include "GlobalHotkeys.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DeveloperActions;
class QKeyEvent;

// The developer tiles' system-wide shortcuts ("devShortcuts"): kept, stored,
// registered with the desktop's hot keys; a press writes "⌨ <tile>" to the
// log, opens the tray panel and starts the tile. Creating it reads the stored
// shortcuts and registers nothing. A stored value of the wrong kind reads as
// no shortcuts and stays as it is. GUI thread only.
class DevHotkeys : public QObject
{
    Q_OBJECT

public:
    struct Shortcut
    {
        quint32 keyCode = 0;   // Mac virtual key code
        quint32 modifiers = 0; // Carbon mask, see carbonModifiers()
        QString label;         // e.g. "⌃⌥K"
        bool operator==(const Shortcut &) const = default;
    };
    using Shortcuts = QMap<QString, Shortcut>; // tile id → shortcut

    struct Environment
    {
        std::function<GlobalHotkeys &()> hotkeys;      // GlobalHotkeys::current()
        std::function<DeveloperActions &()> actions;   // DeveloperActions::shared()
        std::function<void()> showPanel;               // the tray panel; set by the shell
    };

    static DevHotkeys &shared();
    explicit DevHotkeys(Environment environment, QObject *parent = nullptr);

    void setShowPanel(std::function<void()> show) { m_env.showPanel = std::move(show); }

    const Shortcuts &shortcuts() const { return m_shortcuts; }
    // Sets the tile's shortcut (none removes it), stores the whole map and
    // registers again.
    void set(const std::optional<Shortcut> &shortcut, const QString &tileID);
    // Drops every registered key and registers one per shortcut with fresh
    // ids. Called at start and by set(). A key the system refuses stays
    // stored and shown without being active.
    void registerHotkeys();

    // The tile's shortcut is held by the system now; false for one another
    // program holds, without a desktop to register with, or without a shortcut.
    bool isWorking(const QString &tileID) const;

    // The ids registered now that the system took, and which tile each id starts.
    QList<quint32> refs() const { return m_refs; }
    const QMap<quint32, QString> &byID() const { return m_byID; }
    bool hasHandler() const { return m_hasHandler; }

    // Control, option, shift and command (Qt's Control, Alt, Shift and Meta
    // on this desktop) as the Carbon mask; other modifiers count for nothing.
    static quint32 carbonModifiers(Qt::KeyboardModifiers flags);
    // "⌃⌥⇧⌘" as held, then the key's characters in upper case, "?" without any.
    static QString label(Qt::KeyboardModifiers flags, const QString &characters);
    static QString label(const QKeyEvent &event);
    // How a label names a key: its symbol in upper case, F1 … F20 and the
    // arrows, Return, Tab and the like by their signs; empty for others.
    static QString keyName(quint32 keysym);
    // What a key pressed while recording gives: the Mac key code of the key
    // (unshifted keysym), the mask and the label; nothing for a key the table
    // lacks (a modifier on its own) or one pressed without a modifier.
    static std::optional<Shortcut> recorded(quint32 keysym, Qt::KeyboardModifiers flags);

    // The JSON form kept under "devShortcuts"; decoding gives nothing when
    // any member is not a complete shortcut or has none of the four modifiers.
    static QByteArray encode(const Shortcuts &shortcuts);
    static std::optional<Shortcuts> decode(const QByteArray &json);

signals:
    // The shortcuts or what the system took of them changed.
    void shortcutsChanged();

private:
    void fire(quint32 id);

    Environment m_env;
    Shortcuts m_shortcuts;
    QList<quint32> m_refs;
    QMap<quint32, QString> m_byID;
    bool m_hasHandler = false;
    quint32 m_nextID = 1;
};
