// The Mavrix page of the settings window: which cleanup areas and cache
// targets the developer tools cover, the extra AI-tool folders, the watched
// ports, the age of a hanging helper, the dry run and the tools' log.
#include "SettingsPageModel.h"
#include "DevProfilesSettings.h"

#include "CleanupCategory.h"
#include "CleanupGuard.h"
#include "CleanupPrefs.h"
#include "Defaults.h"
#include "DevLog.h"
#include "DevPorts.h"
#include "DevProcesses.h"
#include "DevTargets.h"
#include "DisplayText.h"
#include "DeveloperActions.h"
#include "FolderChooser.h"
#include "Format.h"
#include "ResolvedPath.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace SettingsDeveloperPage {

const QString kOffTargets = QStringLiteral("devOffTargets");
const QString kExtraFolders = QStringLiteral("devExtraFolders");
const QString kPorts = QStringLiteral("developerPorts");
const QString kHelperMinutes = QStringLiteral("devHelperMinutes");
const QString kDryRun = QStringLiteral("devDryRun");
const QString kLogging = QStringLiteral("devLogging");
// A switch of one cache target: this prefix and the target's identifier.
const QString kTargetPrefix = QStringLiteral("target:");
// "Entfernen" beside an extra folder: this prefix and the stored path.
const QString kRemoveFolderPrefix = QStringLiteral("removeFolder:");
const QString kMinutesUp = QStringLiteral("devHelperMinutes:up");
const QString kMinutesDown = QStringLiteral("devHelperMinutes:down");
const QString kShowLog = QStringLiteral("showDevLog");
const QString kClearLog = QStringLiteral("clearDevLog");
// The stepper's range; the tool itself accepts up to a day.
constexpr int kMinutesLow = 1;
constexpr int kMinutesHigh = 720;

const QList<CleanupCategory> &developerCategories()
{
    static const QList<CleanupCategory> categories{CleanupCategory::developer, CleanupCategory::browserCaches,
                                                   CleanupCategory::aiTools, CleanupCategory::aiModels};
    return categories;
}

// The strings of a stored list, as the scanners read it: another type gives
// nothing, entries that are not text are skipped.
QStringList storedStrings(const Defaults &defaults, const QString &key)
{
    const QVariant v = defaults.value(key);
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList)
        return {};
    QStringList out;
    for (const QVariant &item : v.toList())
        if (item.typeId() == QMetaType::QString)
            out << item.toString();
    return out;
}

QVariantList asList(const QStringList &strings)
{
    QVariantList out;
    for (const QString &s : strings)
        out << s;
    return out;
}

// The home folder shortened to "~", only at a whole folder name, also where
// the path names the home by its real place.
QString displayPath(const QString &path)
{
    if (path == CleanupGuard::home())
        return QStringLiteral("~");
    return Format::path(path);
}

// A target's paths as the page shows them: the placeholders in the
// interface language (the targets keep the German ones as their form).
QString shownPaths(const QStringList &paths)
{
    return paths.join(QStringLiteral(" · "))
        .replace(QStringLiteral("<Zwischenspeicher>"),
                 QCoreApplication::translate("SettingsPageModel", "<Zwischenspeicher>", "Platzhalter im Pfad"))
        .replace(QStringLiteral("<Profil>"),
                 QCoreApplication::translate("SettingsPageModel", "<Profil>", "Platzhalter im Pfad"));
}

// Every run of number characters is one piece; a piece counts only in
// ASCII digits, from 1 to 65535; the first eight are kept, in typed order.
QList<int> portsIn(const QString &text)
{
    QList<int> out;
    QString piece;
    const auto take = [&out, &piece] {
        const bool ascii = !piece.isEmpty()
            && std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qlonglong port = ascii ? piece.toLongLong(&ok) : 0;
        if (ok && port >= 1 && port <= 65535 && out.size() < 8)
            out << int(port);
        piece.clear();
    };
    for (QChar c : text) {
        if (c.isNumber())
            piece += c;
        else
            take();
    }
    take();
    return out;
}

// Why a folder from the chooser may not be added, or nothing. The folder is
// judged as written and where its links lead: a link in the home folder to
// Documents, to the home itself or outside it would otherwise be emptied
// for good.
std::optional<QString> refusal(const QString &chosen)
{
    // Text that does not survive the round trip names another folder than
    // the one chosen.
    if (chosen.contains(QChar::ReplacementCharacter) || chosen.contains(QChar(0))
        || QFile::decodeName(QFile::encodeName(chosen)) != chosen)
        return QCoreApplication::translate("SettingsPageModel",
                                           "Der Name dieses Ordners ist kein gültiger Text (UTF-8) – Quorvel "
                                           "kann ihn nicht sicher ansprechen. Benenne ihn um und wähle ihn erneut.");
    const QString path = QDir::cleanPath(chosen);
    if (!QFileInfo(path).isDir())
        return QCoreApplication::translate("SettingsPageModel", "„%1“ gibt es nicht mehr.").arg(displayPath(path));
    return DevTargets::reasonAgainstWhereItLeads(path);
}

} // namespace SettingsDeveloperPage

void SettingsPageModel::openDeveloperPage()
{
    QStringList ports;
    for (int port : DevPorts::watchedPorts())
        ports << QString::number(port);
    const QString text = ports.join(QStringLiteral(", "));
    m_folderError.reset();
    if (text != m_portsText) {
        m_portsText = text;
        emit portsTextChanged();
    }
}

void SettingsPageModel::setPortsText(const QString &text)
{
    using namespace SettingsDeveloperPage;
    if (text == m_portsText)
        return;
    m_portsText = text;
    emit portsTextChanged();
    // Stored as typed, also when nothing valid is left: then no port is watched.
    QVariantList ports;
    for (int port : portsIn(text))
        ports << qint64(port);
    m_defaults.setValue(kPorts, ports);
}

bool SettingsPageModel::developerSwitch(const QString &key, bool on)
{
    using namespace SettingsDeveloperPage;
    if (!key.startsWith(kTargetPrefix))
        return false;
    const QString id = key.mid(kTargetPrefix.size());
    // Applied to the list stored now, so a target switched elsewhere keeps
    // its state; a stored value of another type counts as empty.
    QStringList off = storedStrings(m_defaults, kOffTargets);
    if (on == !off.contains(id))
        return true;
    if (on)
        off.removeAll(id);
    else
        off << id;
    off.removeDuplicates();
    off.sort();
    m_defaults.setValue(kOffTargets, asList(off));
    return true;
}

bool SettingsPageModel::developerTrigger(const QString &key)
{
    using namespace SettingsDeveloperPage;
    if (key == kExtraFolders) {
        chooseExtraFolder();
    } else if (key.startsWith(kRemoveFolderPrefix)) {
        const QString path = key.mid(kRemoveFolderPrefix.size());
        QStringList folders = storedStrings(m_defaults, kExtraFolders);
        if (folders.removeAll(path) > 0)
            m_defaults.setValue(kExtraFolders, asList(folders));
    } else if (key == kMinutesUp || key == kMinutesDown) {
        const int shown = DevProcesses::minutes();
        const int next = std::clamp(shown + (key == kMinutesUp ? 1 : -1), kMinutesLow, kMinutesHigh);
        const QVariant stored = m_defaults.value(kHelperMinutes);
        const bool isStored = stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int;
        if (!isStored || stored.toLongLong() != next)
            m_defaults.setValue(kHelperMinutes, qint64(next));
    } else if (key == kShowLog) {
        if (QFileInfo(DevLog::file()).isFile())
            Workspace::current().reveal({DevLog::file()});
    } else if (key == kClearLog) {
        DevLog::clear();
        rebuild();
    } else {
        return false;
    }
    return true;
}

void SettingsPageModel::chooseExtraFolder()
{
    FolderChooser *chooser = DeveloperActions::shared().chooser();
    if (!chooser || m_choosingFolder)
        return;
    m_choosingFolder = true;
    rebuild();
    FolderChooser::Request request;
    request.acceptLabel = tr("Hinzufügen");
    request.message = tr("Ordner wählen, den „KI-Werkzeuge“ zusätzlich leeren soll.");
    request.title = tr("Ordner hinzufügen");
    chooser->choose(request).then(this, [this](const std::optional<QString> &folder) { takeExtraFolder(folder); });
}

void SettingsPageModel::takeExtraFolder(const std::optional<QString> &folder)
{
    using namespace SettingsDeveloperPage;
    m_choosingFolder = false;
    // A cancelled chooser changes nothing, the last refusal included.
    if (folder && !folder->isEmpty()) {
        m_folderError = refusal(*folder);
        if (!m_folderError) {
            const QString path = QDir::cleanPath(*folder);
            QStringList folders = storedStrings(m_defaults, kExtraFolders);
            // Added to the list stored now; the same folder twice changes
            // nothing, also when named once through a link (a linked home):
            // it would be emptied and counted twice.
            const QString place = ResolvedPath::of(path, true);
            const bool known = std::any_of(folders.cbegin(), folders.cend(), [&](const QString &f) {
                return f == path || ResolvedPath::of(QDir::cleanPath(f), true) == place;
            });
            if (!known) {
                folders << path;
                m_defaults.setValue(kExtraFolders, asList(folders));
            }
        }
    }
    rebuild();
}

QVariantList SettingsPageModel::developerPage() const
{
    using namespace SettingsDeveloperPage;
    const Defaults &d = m_defaults;
    QVariantList out;

    QVariantMap intro = SettingsRows::section(
        QString(),
        {SettingsRows::row(QStringLiteral("status"), QString(),
                 tr("Der Zusatz für alle, die tiefer einsteigen – im Menüleistensymbol und beim Bereinigen."),
                 QString())},
        tr("Die Bereiche stehen dir zur Verfügung. Sie leeren nur Zwischenspeicher und beenden nur Programme, die "
           "dir selbst gehören – jedes Mal erst nach Rückfrage."));
    intro[QStringLiteral("headerMark")] = true;
    out << intro;

    // The switches write through the cleanup page's category keys, which
    // apply each change to the set stored at that moment.
    const QSet<CleanupCategory> enabled = CleanupPrefs::enabledSet();
    QVariantList areas;
    for (CleanupCategory c : developerCategories()) {
        const QString raw = CleanupCategories::rawValue(c);
        QVariantMap r = SettingsRows::row(QStringLiteral("switch"), QStringLiteral("category:") + raw,
                                CleanupCategories::title(c), enabled.contains(c));
        r[QStringLiteral("symbol")] = CleanupCategories::symbol(c);
        r[QStringLiteral("symbolTone")] = QStringLiteral("dev");
        r[QStringLiteral("anchor")] = QStringLiteral("bereich-") + raw;
        areas << r;
    }
    out << SettingsRows::section(tr("Bereiche beim Bereinigen"), areas,
                       tr("Bereiche aus Mavrix – zu erkennen am grünen Symbol. Sie verhalten sich wie die übrigen: "
                          "einschalten, suchen, auswählen, bereinigen."));

    const QStringList off = storedStrings(d, kOffTargets);
    for (DevTargets::Group group : {DevTargets::Group::aiTools, DevTargets::Group::browsers}) {
        QVariantList rows;
        for (const DevTargets::Target &t : DevTargets::targets(group))
            rows << SettingsRows::row(QStringLiteral("switch"), kTargetPrefix + t.id, t.name, !off.contains(t.id),
                            shownPaths(t.paths));
        QVariantMap s = SettingsRows::section(
            DevTargets::title(group), rows,
            group == DevTargets::Group::aiTools
                ? tr("Abgeschaltete Werkzeuge werden nicht einmal angesehen. Geleert wird immer nur der "
                     "Zwischenspeicher – Einstellungen, Verläufe und Projekte bleiben.")
                : tr("Abgeschaltete Browser werden nicht einmal angesehen. „<Profil>“ steht für jedes Profil, das "
                     "der Browser angelegt hat."));
        s[QStringLiteral("headerAnchor")] = QStringLiteral("dev-") + DevTargets::rawValue(group);
        out << s;
    }

    QVariantList folderRows;
    for (const QString &path : storedStrings(d, kExtraFolders)) {
        // Shown on one line whatever the name holds; an entry the AI-tool
        // scan leaves out (edited by hand) says so.
        QVariantMap r = SettingsRows::row(QStringLiteral("folder"), kRemoveFolderPrefix + path,
                                          DisplayText::oneLine(displayPath(path)), path,
                                          DevTargets::notInUse(path).value_or(QString()));
        r[QStringLiteral("symbol")] = QStringLiteral("folder");
        folderRows << r;
    }
    QVariantMap add = SettingsRows::row(QStringLiteral("folderAdd"), kExtraFolders, tr("Ordner hinzufügen …"), QVariant(),
                              m_folderError.value_or(QString()));
    add[QStringLiteral("enabled")] = !m_choosingFolder && DeveloperActions::shared().chooser() != nullptr;
    add[QStringLiteral("tone")] = QStringLiteral("danger");
    folderRows << add;
    QVariantMap folders = SettingsRows::section(
        tr("Eigene Ordner"), folderRows,
        tr("Diese Ordner leert „KI-Werkzeuge“ zusätzlich. Nur Ordner in deinem Benutzerordner, keine Standardordner "
           "wie Dokumente oder Schreibtisch, und nichts, worin Zugangsdaten liegen könnten – das lehnt Quorvel beim "
           "Hinzufügen ab."));
    folders[QStringLiteral("headerAnchor")] = QStringLiteral("dev-ordner");
    out << folders;

    // The field's text lives in `portsText`; the row only places it.
    QVariantMap ports = SettingsRows::row(QStringLiteral("ports"), kPorts, tr("Beobachtete Ports"), QVariant());
    ports[QStringLiteral("detail")] = tr("3000, 5173, 8080");
    const int minutes = DevProcesses::minutes();
    QVariantMap helper = SettingsRows::row(QStringLiteral("minutes"), kHelperMinutes, tr("Ein Helfer gilt als hängend nach"),
                                 minutes, tr("%1 Min.").arg(minutes));
    helper[QStringLiteral("options")] =
        QVariantList{QVariantMap{{QStringLiteral("value"), kMinutesDown}, {QStringLiteral("enabled"), minutes > kMinutesLow}},
                     QVariantMap{{QStringLiteral("value"), kMinutesUp}, {QStringLiteral("enabled"), minutes < kMinutesHigh}}};
    QVariantMap limits = SettingsRows::section(tr("Grenzen"), {ports, helper});
    limits[QStringLiteral("headerAnchor")] = QStringLiteral("dev-grenzen");
    limits[QStringLiteral("accordion")] =
        SettingsRows::accordion(tr("Wie wirken Ports und Minuten?"),
                  tr("Die Ports sieht sich „Ports“ an – höchstens acht, mit Komma getrennt. Die Minuten entscheiden, ab "
                     "wann ein Hilfsprogramm als hängend gilt; darunter arbeitet es vermutlich noch. Beendet wird in "
                     "beiden Fällen nur, was dir selbst gehört, und erst nach Rückfrage."));
    out << limits;

    // Profiles ("dev-profile"), menu-bar tiles ("dev-kacheln") and hot keys
    // ("dev-kuerzel"): one section the page draws from its own model.
    out << DevProfilesSettings::pageSection();

    // The log keeps each question, also the project tool's list of generated
    // folders, so the text does not promise a log without names.
    const bool hasLog = QFileInfo(DevLog::file()).isFile();
    QVariantMap logButtons = SettingsRows::row(QStringLiteral("logButtons"), QStringLiteral("devLog"), QString(), QVariant());
    logButtons[QStringLiteral("options")] =
        QVariantList{QVariantMap{{QStringLiteral("value"), kShowLog}, {QStringLiteral("title"), tr("Protokoll zeigen")}},
                     QVariantMap{{QStringLiteral("value"), kClearLog}, {QStringLiteral("title"), tr("Protokoll löschen")}}};
    logButtons[QStringLiteral("enabled")] = hasLog;
    QVariantMap log = SettingsRows::section(
        tr("Trockenlauf und Protokoll"),
        {SettingsRows::row(QStringLiteral("switch"), kDryRun, tr("Trockenlauf – nur zeigen, nichts tun"), flag(d, kDryRun, false)),
         SettingsRows::row(QStringLiteral("switch"), kLogging, tr("Mitschreiben, was Mavrix tut"), flag(d, kLogging, true)),
         logButtons},
        tr("Im Trockenlauf misst jede Kachel und zeigt, was sie täte – gefragt wird gar nicht erst, gelöscht wird "
           "nichts. Das Protokoll schreibt mit, was begonnen, gefragt, geantwortet und getan wurde; es liegt in "
           "„~/Library/Logs/Quorvel/Mavrix.log“ und bleibt auf deinem Mac."));
    log[QStringLiteral("headerAnchor")] = QStringLiteral("dev-protokoll");
    out << log;
    return out;
}
