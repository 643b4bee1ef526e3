// Checking all applications, one application again, and the updates made
// outside the app since the previous check.
#include "UpdateCenter.h"

#include "InTurn.h"

#include "AppInfo.h"
#include "Clock.h"
#include "Defaults.h"
#include "VersionNumber.h"

#include <QCollator>
#include <QPointer>

#include <memory>

namespace {
// Bundle ID to a pair of texts, version first and build second; either may be empty.
const QString kKnown = QStringLiteral("knownAppVersions");
}

// The versions decide as soon as both parse and differ; the builds count only when the versions
// are equal or one of them can't be parsed. A lower version with a higher build is therefore not a
// raise. If the builds can't be parsed either, the answer is false.
bool UpdateCenter::wasRaised(const std::optional<QString> &oldVersion, const std::optional<QString> &newVersion,
                             const std::optional<QString> &oldBuild, const std::optional<QString> &newBuild)
{
    const auto ov = VersionNumber::parse(oldVersion);
    const auto nv = VersionNumber::parse(newVersion);
    if (ov && nv && *ov != *nv)
        return *ov < *nv;
    const auto ob = VersionNumber::parse(oldBuild);
    const auto nb = VersionNumber::parse(newBuild);
    return ob && nb && *ob < *nb;
}

// All or nothing: one entry of the wrong shape gives an empty map, which
// detectUpdatesSinceLastCheck() treats like a first check, with nothing to compare against.
QMap<QString, QStringList> UpdateCenter::knownVersions() const
{
    const QVariant stored = m_env.defaults->value(kKnown);
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    QMap<QString, QStringList> known;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it->typeId() != QMetaType::QVariantList)
            return {};
        QStringList texts;
        for (const QVariant &v : it->toList()) {
            if (v.typeId() != QMetaType::QString)
                return {};
            texts << v.toString();
        }
        known.insert(it.key(), texts);
    }
    return known;
}

// Replaces the whole stored map, so a caller that changes one entry has to read the others first,
// as recordUpdate() does.
void UpdateCenter::setKnownVersions(const QMap<QString, QStringList> &known)
{
    QVariantMap map;
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        map.insert(it.key(), QVariant(it.value()));
    m_env.defaults->setValue(kKnown, map);
}

void UpdateCenter::check(Done done)
{
    // A call during a running check starts no second one; its `done` runs at once, not when the
    // running check ends.
    if (m_isChecking) {
        if (done)
            done();
        return;
    }
    setChecking(true);
    setCheckedCount(0);
    m_env.apps->scan().then(this, [this, done](const QList<InstalledApp> &apps) {
        setTotalCount(int(apps.size()));
        // Posts each answer to this object's own thread, whatever thread the checker calls from,
        // because receive() changes the results and the counter. The pointer is tested again when
        // the posted call runs.
        QPointer<UpdateCenter> self(this);
        const auto onResult = [self](const UpdateInfo &info) {
            QMetaObject::invokeMethod(
                self.data(), [self, info] { if (self) self->receive(info); }, Qt::QueuedConnection);
        };
        m_env.checker->check(apps, onResult).then(this, [this, done](const QList<UpdateInfo> &all) {
            // The complete list replaces the one receive() put together piece by piece for
            // display.
            setResults(all);
            // Only rows with work in progress keep their state; those left over from an earlier
            // outcome start afresh with the new results.
            RowStates kept;
            for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
                if (it->kind == RowState::Kind::installing || it->kind == RowState::Kind::watching)
                    kept.insert(it.key(), *it);
            setStates(kept);
            // Must come before setLastCheck(): the detection takes the previous check's time from
            // m_lastCheck as the start of its search window.
            detectUpdatesSinceLastCheck([this, done] {
                const QDateTime at = now();
                setLastCheck(at);
                m_env.defaults->setValue(QStringLiteral("lastUpdateCheck"), at);
                // Cleared before the notification is sent, so a new check can start while that is
                // still pending; `done` waits for the notification.
                setChecking(false);
                notifyAboutNewUpdates(done);
            });
        });
    });
}

void UpdateCenter::receive(const UpdateInfo &info)
{
    // Answers are queued and can arrive after the check has ended; they must not change the
    // counter or the final list any more.
    if (!m_isChecking)
        return;
    setCheckedCount(m_checkedCount + 1);
    QList<UpdateInfo> list = m_results;
    for (UpdateInfo &entry : list) {
        // An application is identified by its path, so an answer for a listed one replaces its row
        // in place.
        if (entry.app.url == info.app.url) {
            entry = info;
            setResults(list);
            return;
        }
    }
    QCollator collator{AppInfo::languageLocale()};
    // Compares runs of digits as numbers, so "Tool 2" comes before "Tool 10". The new row goes
    // before the first greater name, which keeps a sorted list sorted.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    qsizetype at = list.size();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (collator.compare(list[i].app.name, info.app.name) > 0) {
            at = i;
            break;
        }
    }
    list.insert(at, info);
    setResults(list);
}

// Finds applications whose version rose since the stored map was written and passes each to
// confirmUpdate(). The new map is stored only at the end, in `finish`, when it is settled which
// candidates were confirmed.
void UpdateCenter::detectUpdatesSinceLastCheck(Done done)
{
    struct Candidate
    {
        UpdateInfo info;
        QString from;
        QStringList old;
    };
    const QMap<QString, QStringList> old = knownVersions();
    auto fresh = std::make_shared<QMap<QString, QStringList>>();
    auto candidates = std::make_shared<QList<Candidate>>();
    for (const UpdateInfo &entry : m_results) {
        const QString v = entry.app.version.value_or(QString());
        const QString b = entry.app.buildVersion.value_or(QString());
        fresh->insert(entry.app.bundleID, {v, b});
        const auto it = old.constFind(entry.app.bundleID);
        // Without a usable earlier pair there is nothing to compare; the application is only noted
        // in `fresh` for the next check.
        if (old.isEmpty() || it == old.cend() || it->size() != 2)
            continue;
        const QString ov = it->at(0);
        const QString ob = it->at(1);
        if (!wasRaised(ov, v, ob, b))
            continue;
        // An update already in the history, such as one confirmed earlier, must not be reported a
        // second time.
        const bool known = std::any_of(m_recentUpdates.cbegin(), m_recentUpdates.cend(), [&](const RecentUpdate &r) {
            return r.bundleID == entry.app.bundleID && r.toVersion == v;
        });
        if (!known)
            candidates->append({entry, ov.isEmpty() ? QStringLiteral("–") : ov, *it});
    }
    // Overwrites what recordUpdate() stored for single candidates meanwhile. Applications absent
    // from the results drop out of the map here.
    const auto finish = [this, fresh, done] {
        setKnownVersions(*fresh);
        refreshRecentUpdates();
        if (done)
            done();
    };
    if (candidates->isEmpty()) {
        finish();
        return;
    }
    // With no earlier check the window starts 86,400 s, one day, back.
    const QDateTime since = m_lastCheck.value_or(now().addSecs(-86400));
    // One candidate after the other, each waiting for its post-install check.
    inTurn(
        int(candidates->size()),
        [this, candidates, fresh, since](int i, Done next) {
            const Candidate c = candidates->at(i);
            // An unknown installation time counts as now, and one in the future is cut to now,
            // since the entry's expiry is reckoned from it.
            QDateTime at = installedAt(c.info.app.url).value_or(now());
            if (at > now())
                at = now();
            // The two false flags mean that the safety check is still to be done and that no
            // reward is shown.
            confirmUpdate(c.info.app, c.from, c.info.app.version.value_or(QString()), tr("Erkannt beim Prüfen"),
                          since, false, at, false, [fresh, c, next](std::optional<QString> problem) {
                              // With a problem the old pair goes back into `fresh`, so the next
                              // check sees the same raise and tries again.
                              if (problem)
                                  fresh->insert(c.info.app.bundleID, c.old);
                              next();
                          });
        },
        finish);
}

void UpdateCenter::recheck(const InstalledApp &app, Done done)
{
    // Reads the application from disk again, since `app` may be outdated. If it can't be read any
    // more, its row is removed and nothing is asked.
    const std::optional<InstalledApp> fresh = m_env.apps->read(app.url);
    if (!fresh) {
        QList<UpdateInfo> list = m_results;
        if (list.removeIf([&](const UpdateInfo &i) { return i.app.url == app.url; }) > 0)
            setResults(list);
        if (done)
            done();
        return;
    }
    m_env.checker->check({*fresh}, [](const UpdateInfo &) {}).then(this, [this, app, done](const QList<UpdateInfo> &answers) {
        // An empty answer leaves the existing row alone. m_results is read only now, so changes
        // made during the wait are kept.
        if (!answers.isEmpty()) {
            QList<UpdateInfo> list = m_results;
            bool replaced = false;
            for (UpdateInfo &entry : list) {
                if (entry.app.url == app.url) {
                    entry = answers.first();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                list << answers.first();
            setResults(list);
        }
        if (done)
            done();
    });
}
