#pragma once

#include "DevProfiles.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class DevHotkeys;

// The developer page's profiles, the tray panel's tiles and a hot key per
// tile. Profiles and tiles are working copies, read once when the page is
// made and stored after every change; the page does not pick up changes
// made elsewhere meanwhile. A stored value that cannot be read shows the
// default and stays stored until the page changes it.
//
// Recording a hot key filters the key presses of the whole application:
// every press is consumed until Escape, a key with ⌘, ⌥, ⌃ or ⇧, or
// "Abbrechen". It ends as well when the page goes or is no longer shown, so
// it never keeps the app's keys for itself. Main thread only.
class DevProfilesSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // [{id, name, actions: [Bool per action], closesBrowsers}], stored order.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged FINAL)
    // The identities alone: they change only when a profile comes or goes,
    // so a card keeps its text field while its name is typed.
    Q_PROPERTY(QStringList profileIds READ profileIds NOTIFY profileIdsChanged FINAL)
    Q_PROPERTY(QStringList actionTitles READ actionTitles CONSTANT FINAL)
    Q_PROPERTY(bool canAddProfile READ canAddProfile NOTIFY profileIdsChanged FINAL)
    Q_PROPERTY(bool canRemoveProfile READ canRemoveProfile NOTIFY profileIdsChanged FINAL)
    // [{id, title, symbol, shortcut (label or ""), working, recording}] in
    // the panel's order.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged FINAL)
    // [{id, title}]: the available tiles not chosen yet.
    Q_PROPERTY(QVariantList addable READ addable NOTIFY tilesChanged FINAL)
    Q_PROPERTY(QString recordingTile READ recordingTile NOTIFY tilesChanged FINAL)
    // The page is on screen in a shown window; recording ends when it is not.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged FINAL)

public:
    static constexpr int maxProfiles = 6;

    explicit DevProfilesSettings(QObject *parent = nullptr);
    explicit DevProfilesSettings(DevHotkeys &hotkeys, QObject *parent = nullptr);
    ~DevProfilesSettings() override;

    // The one section the developer page shows this in (header empty, no rows).
    static QVariantMap pageSection();

    QVariantList profiles() const;
    QStringList profileIds() const;
    QStringList actionTitles() const;
    bool canAddProfile() const { return m_profiles.size() < maxProfiles; }
    bool canRemoveProfile() const { return m_profiles.size() > 1; }
    QVariantList tiles() const;
    QVariantList addable() const;
    QString recordingTile() const { return m_recordingTile; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    const QList<DevProfile> &profileList() const { return m_profiles; }
    const QList<DevTile> &tileList() const { return m_tiles; }
    bool isRecording() const { return !m_recordingTile.isEmpty(); }

    Q_INVOKABLE void setProfileName(const QString &id, const QString &name);
    // `action` is the index into DevActions::all(); switching on appends it.
    Q_INVOKABLE void setProfileAction(const QString &id, int action, bool on);
    Q_INVOKABLE void setClosesBrowsers(const QString &id, bool on);
    // Also drops the profile's hot key, which would otherwise run the
    // standard profile without ever being shown again.
    Q_INVOKABLE void removeProfile(const QString &id);
    Q_INVOKABLE void addProfile();

    // Each stores the tiles and opens the closed tray panel for a look.
    Q_INVOKABLE void moveTile(int index, int by);
    Q_INVOKABLE void removeTile(int index);
    Q_INVOKABLE void addTile(const QString &id);

    // Ends a running recording (that tile keeps its shortcut) and records
    // the next combination for `tileID`.
    Q_INVOKABLE void startRecording(const QString &tileID);
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void removeShortcut(const QString &tileID);

signals:
    void profilesChanged();
    void profileIdsChanged();
    void tilesChanged();
    void shownChanged();

private:
    void changeProfile(const QString &id, const std::function<void(DevProfile &)> &change);
    void storeProfiles(bool idsChanged);
    void changeTiles(const std::function<void()> &change);

    DevHotkeys &m_hotkeys;
    QList<DevProfile> m_profiles;
    QList<DevTile> m_tiles;
    QString m_recordingTile;
    QPointer<QObject> m_monitor;
    bool m_shown = false;
};
