#pragma once

#include <QString>
#include <QVariant>

class Defaults;

// The updates screen's stored choices: the arrangement, the kind filter, the
// open groups, the schedule the header names and the uninstall shortcut.
// Each is read with its default (a wrong type or unknown value reads as the
// default) and written only by the user's choice.
class UpdatesSettings
{
public:
    explicit UpdatesSettings(Defaults &defaults)
        : m_defaults(defaults)
    {
    }

    // What a change of a stored key changes on the screen.
    enum class Touches { nothing, lists, groups, schedule, uninstallShortcut };
    static Touches touched(const QString &key);

    QString arrangement() const;
    QString kindFilter() const;
    bool showsManaged() const;
    bool showsUnconfirmed() const;
    bool showsUpToDate() const;
    bool showsUnknown() const;
    bool showsUninstall() const;
    QVariant storedInterval() const;

    // Values other than the offered ones are not stored.
    void setArrangement(const QString &arrangement);
    void setKindFilter(const QString &filter);
    // `group`: managed, unconfirmed, upToDate, unknown.
    void toggleGroup(const QString &group);

private:
    bool readBool(const QString &key, bool fallback) const;

    Defaults &m_defaults;
};
