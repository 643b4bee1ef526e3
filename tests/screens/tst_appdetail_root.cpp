// The detail pane end to end across processes: the pane's view model on the
// real engines runs in a driver as nobody, the real QuorvelHelper as root on
// a socket and system root of its own, the application as a running child.
// This test program, copied to a root-owned file, is both the installed app
// the helper admits and the driver; it is steered by lines on its stdin and
// answers each with the pane's state as one JSON line.
#include "AppDetailFlows.h"
#include "AppDetailViewModel.h"
#include "AppInfo.h"
#include "AppLanguage.h"
#include "AppLibrary.h"
#include "Defaults.h"
#include "DialogRequest.h"
#include "LayoutModel.h"
#include "Paths.h"
#include "Remover.h"
#include "RewardCenter.h"

#include "fixtures/MacTree.h"
#include "fixtures/RealHelperRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QCryptographicHash>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace tst_appdetail_root {

// Also spelled out as a literal below, in the launchctl domain gui/65534, the helper's log prefix
// uid=65534 and the chown of the undo step, so a change here must be made there too.
constexpr uid_t nobody = 65534;
// A path as macOS would show it, not a path on disk: sys() and tree.path() turn it into the file
// under the tree's root. The umlaut takes every step, from argv to JSON and logs, through
// non-ASCII text.
const QString appMacPath = QStringLiteral("/Applications/Jäger Notizen.app");
const QString bundleID = QStringLiteral("de.jaeger.notizen");
// Names the two receipt files <id>.plist and <id>.bom and comes back from the pane as the item
// "receipt:<id>".
const QString packageID = QStringLiteral("de.jaeger.notizen.pkg");

// Gives the enumerator's own name, so the strings the tests compare, such as "appBundle" or
// "trash", change when an enumerator is renamed. E must be known to Qt's meta-object system; a
// value without a key gives an empty string.
template <typename E>
QString caseName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// ---- the driver (runs as nobody) -------------------------------------------

QString idText(const Leftover &l)
{
    // A receipt has no file to name it by and keeps its own id, while everything else goes by its
    // macOS path. The temporary root of the tree thus stays out of the answers, and the tests can
    // compare with fixed strings.
    return l.packageID ? l.id() : Paths::macPath(l.url);
}

// Optional fields are left out rather than sent empty, and the tests build on that:
// contains("trashed") tells an item in the Trash from one deleted or forgotten. Sizes travel as
// double, the number type of JSON, which is exact for whole numbers up to 2^53.
QJsonObject leftoverJson(const Leftover &l)
{
    QJsonObject o{{"id", idText(l)},
                  {"kind", caseName(l.kind)},
                  {"confidence", caseName(l.confidence)},
                  {"admin", l.requiresAdmin},
                  {"size", double(l.size)}};
    if (l.launchDomain)
        o.insert("domain", caseName(*l.launchDomain));
    if (l.trashedURL)
        o.insert("trashed", Paths::macPath(*l.trashedURL));
    return o;
}

// Items are reduced to the id that the test also uses for selecting, so a failure can be matched
// with an entry of the leftovers list.
QJsonArray failedJson(const QList<FailedLeftover> &failed)
{
    QJsonArray out;
    for (const FailedLeftover &f : failed)
        out << QJsonObject{{"id", idText(f.item)}, {"message", f.message}};
    return out;
}

// For the rows the view model hands to the interface as variant maps; their keys pass through
// unchanged, so the tests read the same names as the interface does.
QJsonArray rowsJson(const QVariantList &rows)
{
    QJsonArray out;
    for (const QVariant &row : rows)
        out << QJsonObject::fromVariantMap(row.toMap());
    return out;
}

// Holds the pane as the interface would and turns text commands into calls on it. The library is
// borrowed and must outlive the driver; the layout is declared before the pane and is therefore
// destroyed after it.
class PaneDriver
{
public:
    PaneDriver(AppLibrary &library, const InstalledApp &app) : m_library(library)
    {
        // The shared flows and the pane must work on the same library, since state() reads kept
        // reports and the installed count from it. setApp() comes last, when library, layout and
        // the close counter are all in place.
        AppDetailFlows::shared().setLibrary(&library);
        m_pane.setLibrary(&library);
        m_pane.setLayout(&m_layout);
        QObject::connect(&m_pane, &AppDetailViewModel::closeRequested, [this] { ++m_closed; });
        m_pane.setApp(app);
    }

    // One command; the state after it.
    QJsonObject run(const QString &line)
    {
        // The line is cut at its first space only, so arguments may hold spaces: "select 1
        // /Library/Application Support/Jaeger/Jäger Notizen" gives the command "select" and the
        // rest "1 /Library/Application Support/Jaeger/Jäger Notizen".
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        // Empty on purpose: it changes nothing and falls through to the state at the end.
        if (command == QLatin1String("state")) {
        } else if (command == QLatin1String("await")) {
            // Waits for the pane itself: its phase, or a dialog.
            const QString phase = rest.section(QLatin1Char(' '), 1);
            // "await phase ready" has the rest "phase ready" and waits for the phase "ready";
            // "await dialog" has no second word and is told apart by the whole rest. A misspelt
            // phase is never reached, and the wait then ends only from the test's side.
            auto reached = [&] {
                return rest == QLatin1String("dialog") ? m_pane.dialog()->isOpen() : m_pane.phaseName() == phase;
            };
            // Sleeps until an event arrives instead of spinning, then looks again. There is no
            // time limit here; send() gives up when no output comes for 240 seconds.
            while (!reached())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else if (command == QLatin1String("set")) {
            // "set removalMode "permanent"": a key and a JSON value.
            const QJsonArray value = QJsonDocument::fromJson("[" + rest.section(QLatin1Char(' '), 1).toUtf8() + "]").array();
            // The value is parsed inside brackets because a JSON document is read as an array or
            // an object: "false" becomes [false], and its first element goes to the settings as a
            // bool, "permanent" in quotes as a string.
            Defaults::shared().setValue(rest.section(QLatin1Char(' '), 0, 0), value.at(0).toVariant());
        } else if (command == QLatin1String("remove")) {
            m_pane.removeClicked();
        } else if (command == QLatin1String("choose")) {
            // Without this check request() would be used with no dialog open. The answer then
            // holds just the error and no state, so the test's next comparison fails.
            if (!m_pane.dialog()->isOpen())
                return {{"error", "no dialog"}};
            // The number is the button's place in the dialog's list of buttons. In the dialogs the
            // tests meet, 0 is the button that goes on and 1 is "Abbrechen".
            m_pane.dialog()->request()->choose(rest.toInt());
        } else if (command == QLatin1String("select")) {
            // "select 1 <id>"
            const QString id = rest.section(QLatin1Char(' '), 1);
            // The test names an item by idText(), the pane by Leftover::id(), so the item is
            // looked up by the first and selected by the second. An id that matches nothing
            // changes nothing, which shows only in the "selected" list of the answer.
            for (const Leftover &l : m_pane.leftovers()) {
                if (idText(l) == id)
                    m_pane.setSelected(l.id(), rest.startsWith(QLatin1Char('1')));
            }
        } else if (command == QLatin1String("all")) {
            // Anything other than "1" clears the selection.
            m_pane.setAllSelected(rest == QLatin1String("1"));
        } else if (command == QLatin1String("undo")) {
            m_pane.undo();
        } else if (command == QLatin1String("finish")) {
            m_pane.finish();
        } else if (command == QLatin1String("done")) {
            m_pane.restoredDone();
        } else {
            return {{"error", "unknown command " + command}};
        }
        // Taken right after the call, before this method runs the event loop again. That is how
        // the tests get to see passing phases such as "removing" and "restoring"; the end of the
        // work has to be fetched with a later await.
        return state();
    }

private:
    QJsonObject state() const
    {
        // Mixes the pane's own texts with what the library knows of the same app: whether a
        // removal report is kept for its URL, how many apps count as installed and whether this
        // one is still listed. The tests need both, since a finished removal keeps the report
        // while the app no longer counts.
        QJsonObject s{{"phase", m_pane.phaseName()},
                      {"progress", m_pane.progressText()},
                      {"selectionLine", m_pane.selectionLine()},
                      {"adminLine", m_pane.adminLine()},
                      {"removeButton", m_pane.removeButtonTitle()},
                      {"closed", m_closed},
                      {"reportKept", m_library.removals().contains(m_pane.appURL())},
                      {"installed", m_library.installedCount()},
                      {"listed", bool(m_library.app(m_pane.appURL()))}};
        QJsonArray leftovers;
        for (const Leftover &l : m_pane.leftovers())
            leftovers << leftoverJson(l);
        s.insert("leftovers", leftovers);
        QJsonArray selected;
        for (const Leftover &l : m_pane.selectedItems())
            selected << idText(l);
        s.insert("selected", selected);
        // The key exists only while a request is open, so the test can check with
        // contains("dialog") that an answer closed it.
        if (const DialogRequest *d = m_pane.dialog()->request()) {
            s.insert("dialog", QJsonObject{{"title", d->title()},
                                           {"message", d->message()},
                                           {"buttons", QJsonArray::fromStringList(d->buttons())},
                                           {"destructive", d->destructiveIndex()}});
        }
        // Result texts and buttons are asked for only when there is a report. Before a removal
        // these keys are missing, and a test that reads them too early gets empty strings and
        // false.
        if (const auto &r = m_pane.report()) {
            QJsonArray removed;
            for (const Leftover &l : r->removed)
                removed << leftoverJson(l);
            s.insert("report", QJsonObject{{"mode", caseName(r->mode)},
                                           {"removed", removed},
                                           {"failed", failedJson(r->failed)},
                                           {"cancelled", r->cancelledByUser}});
            s.insert("successText", m_pane.successText());
            s.insert("finishTitle", m_pane.finishTitle());
            s.insert("finishHint", m_pane.finishHint());
            s.insert("finishTooltip", m_pane.finishTooltip());
            s.insert("canRestore", m_pane.canRestore());
            s.insert("undoNote", m_pane.showsUndoNote());
            s.insert("cancelNote", m_pane.showsCancelNote());
            s.insert("trashButton", m_pane.showsTrashButton());
            s.insert("failures", rowsJson(m_pane.failures()));
        }
        // Separate from the report above, as both can be present at once: after an undo, "restore"
        // tells what came back and "report" what the pane still keeps.
        if (const auto &r = m_pane.restoreReport()) {
            QJsonArray restored;
            for (const Leftover &l : r->restored)
                restored << leftoverJson(l);
            s.insert("restore", QJsonObject{{"restored", restored},
                                            {"failed", failedJson(r->failed)},
                                            {"cancelled", r->cancelledByUser}});
            s.insert("restoreText", m_pane.restoreSuccessText());
            s.insert("restoreFailures", rowsJson(m_pane.restoreFailures()));
        }
        // The reward comes from a shared object and not from the pane, so it is read here in the
        // driver's process, where the removal ran. The byte count is optional and left out when
        // there is none.
        if (const auto reward = RewardCenter::shared().current()) {
            QJsonObject o{{"title", reward->title}, {"subtitle", reward->subtitle.value_or(QString())}};
            if (reward->bytes)
                o.insert("bytes", double(*reward->bytes));
            s.insert("reward", o);
        }
        return s;
    }

    // A reference: paneDriver() creates the library before the driver and so destroys it after.
    AppLibrary &m_library;
    LayoutModel m_layout;
    AppDetailViewModel m_pane;
    int m_closed = 0;
};

// Driver mode: <socket> <system root> <home> <app's mac path>. Reads one
// command a line until its stdin ends.
int paneDriver(int argc, char *argv[])
{
    // Made first, since the event loop, the translator and the view model below need an
    // application object. Its platform comes from QT_QPA_PLATFORM, which the test sets to
    // "offscreen".
    QGuiApplication application(argc, argv);
    // The German plural forms, as the app installs them at its start.
    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
    // The tests compare whole German sentences, including singular and plural forms such as "1
    // ausgewählter Eintrag" and "2 ausgewählte Einträge", so the translator must be in place
    // before any text is asked for.
    InterfaceLanguage::installTranslator(application);
    // Socket, system root and home are set before the library exists, so that its first scan
    // already reads the test's tree and not the machine's own folders.
    RealHelperClient::use(argv[2], argv[3], argv[4]);
    AppLibrary library;
    library.refresh(false);
    // The scan reports back through the event loop, and a lookup before it has ended could miss
    // the app.
    while (!library.hasScanned())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The library knows the app by its place on disk, so the macOS path from the command line is
    // mapped into the tree first.
    const auto app = library.app(Paths::system(QString::fromLocal8Bit(argv[5])));
    if (!app) {
        // Goes to stdout like an ordinary answer: the test is already waiting for the reply to its
        // first command and finds the "error" key there.
        std::cout << R"({"error":"app not listed"})" << std::endl;
        return 2;
    }
    PaneDriver driver(library, *app);
    std::string line;
    // Blocks between commands, so no events are handled while the driver waits for the test;
    // queued signals reach the pane only when a later command runs the event loop. When the test
    // closes the pipe, getline fails and the driver ends with 0.
    while (std::getline(std::cin, line)) {
        const QJsonObject state = driver.run(QString::fromStdString(line));
        // Compact output puts the whole state on one line, and line breaks inside a dialog message
        // are escaped as \n, so a real newline marks the end of an answer. std::endl also flushes;
        // without that the text could stay in the buffer of the pipe while the test waits for it.
        std::cout << QJsonDocument(state).toJson(QJsonDocument::Compact).toStdString() << std::endl;
    }
    return 0;
}

// ---- the test's side (root) --------------------------------------------------

// A stateful pkgutil on the tree's receipt database: <id>.plist is the
// package's info, <id>.bom lists its folders ("d …") and files ("f …").
// It answers and fails as the real one does; --forget drops the receipt.
QByteArray pkgutilBody(const QString &receipts)
{
    // The path ends up between single quotes in the script, which copes with spaces but not with a
    // single quote in the path.
    const QByteArray db = receipts.toUtf8();
    return "db='" + db + "'\n"
           "missing() { printf \"No receipt for '%s' found at '/'.\\n\" \"$1\" >&2; exit 1; }\n"
           "case \"$1\" in\n"
           "--pkgs) for f in \"$db\"/*.plist; do [ -e \"$f\" ] || continue; b=${f##*/}; printf '%s\\n' \"${b%.plist}\"; done ;;\n"
           "--pkg-info-plist) [ -f \"$db/$2.plist\" ] || missing \"$2\"; cat \"$db/$2.plist\" ;;\n"
           "--pkg-info) [ -f \"$db/$2.plist\" ] || missing \"$2\"\n"
           "  printf 'package-id: %s\\nversion: 1.4\\nvolume: /\\nlocation: /\\ninstall-time: 1767225600\\n' \"$2\" ;;\n"
           "--files) [ -f \"$db/$2.bom\" ] || missing \"$2\"\n"
           "  case \"$3\" in --only-dirs) sed -n 's/^d //p' \"$db/$2.bom\" ;; --only-files) sed -n 's/^f //p' \"$db/$2.bom\" ;;\n"
           "  *) sed -n 's/^[df] //p' \"$db/$2.bom\" ;; esac ;;\n"
           "--forget) [ -f \"$db/$2.plist\" ] || missing \"$2\"\n"
           "  rm -f \"$db/$2.plist\" \"$db/$2.bom\" && printf \"Forgot package '%s' on '/'.\\n\" \"$2\" ;;\n"
           "*) printf 'Unknown option: %s\\n' \"$1\" >&2; exit 1 ;;\n"
           "esac\n";
}

// The body is put into the dict as it is, so it must be well-formed plist XML, a key followed by
// its value; the label is not escaped either.
QByteArray launchPlist(const QString &label, const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Label</key><string>"
           + label.toUtf8() + "</string>" + body + "</dict></plist>\n";
}

// Without a key the array holds the strings themselves, as in "selected" and "buttons"; with one
// it holds objects, as in "failed". An entry lacking the key gives an empty string, so the result
// is always as long as the array.
QStringList texts(const QJsonArray &array, const QString &key = {})
{
    QStringList out;
    for (const QJsonValue &v : array)
        out << (key.isEmpty() ? v.toString() : v.toObject().value(key).toString());
    return out;
}

// Adds up what leftoverJson() sent. The tests hold this sum against the bytes of the reward and of
// the savings, which are worked out elsewhere.
qint64 sizeSum(const QJsonArray &leftovers)
{
    qint64 sum = 0;
    for (const QJsonValue &v : leftovers)
        sum += qint64(v.toObject().value("size").toDouble());
    return sum;
}

// The tree of one user with an application that has leftovers of every
// kind, a second application beside it, the helper as root and the pane's
// driver as nobody.
struct Rig
{
    // Declared first and so destroyed last: the processes and the helper, which all work in this
    // folder, are gone before it is.
    MacTree tree{QStringLiteral("nobody")};
    RealHelperRun run;
    QTemporaryDir runtime; // nobody's, for the driver's Qt
    QProcess driver;
    QProcess app;
    // Output of the driver that has been read but not yet handed out; send() keeps here whatever
    // follows the first newline.
    QByteArray pending;

    // Two ways of naming a file in the home: home("Library/x") is the place on disk, for file
    // checks and for paths in logs and tool calls; homeMac("Library/x") is
    // "/Users/nobody/Library/x", as the driver's answers spell it. Mixing them up makes a
    // comparison fail.
    QString home(const QString &relative) const { return tree.userPath(relative); }
    QString sys(const QString &macPath) const { return tree.path(macPath); }
    QString homeMac(const QString &relative) const { return QStringLiteral("/Users/nobody/") + relative; }

    // Every kind: the bundle (root's, in /Applications), its data in the
    // home, a user agent, a root-owned launch daemon with its helper tool,
    // an installer package with a folder of its own and its receipt; and a
    // cache and a folder of root's that only share the name (likely, not ticked).
    void build()
    {
        // A QVERIFY that fails in here returns from build() alone, not from the test, which is why
        // each test asks currentTestFailed() right afterwards. The order counts as well: files
        // first, then the change of owner, then the call logs, and the helper last.
        const QString bundle = tree.makeApp(appMacPath, bundleID, QStringLiteral("1.4"));
        // Ends on the ordinary quit request, as an app without unsaved work does.
        tree.writeFile(appMacPath + QStringLiteral("/Contents/MacOS/Jäger Notizen"),
                       "#!/bin/sh\ntrap 'exit 0' TERM\necho ready\nwhile :; do sleep 0.05; done\n");
        // The control: nothing of this app may vanish, and the installed count falls from 2 to 1
        // when the other app goes.
        tree.makeApp(QStringLiteral("/Applications/Other.app"), QStringLiteral("com.other.tool"), QStringLiteral("2.0"));
        QVERIFY(QFileInfo(bundle).isDir());

        // Each file holds 2000 bytes, so the sums of sizes are never zero. The names go through
        // fromUtf8 because two of them carry the umlaut. The last entry belongs to the other app
        // and must outlive both removals.
        for (const char *file : {"Library/Application Support/de.jaeger.notizen/notes.db",
                                 "Library/Caches/de.jaeger.notizen/cache.bin",
                                 "Library/Caches/Jäger Notizen/thumbs.bin",
                                 "Library/Preferences/de.jaeger.notizen.plist",
                                 "Library/Containers/de.jaeger.notizen/Data/Library/state",
                                 "Library/Saved Application State/de.jaeger.notizen.savedState/windows.plist",
                                 "Library/Logs/de.jaeger.notizen.log",
                                 "Library/Logs/DiagnosticReports/Jäger Notizen-2026-01-02-101010.ips",
                                 "Library/HTTPStorages/de.jaeger.notizen.binarycookies",
                                 "Library/Application Scripts/de.jaeger.notizen/sync.scpt",
                                 "Library/Caches/com.other.tool/other.bin"})
            tree.writeFile(QStringLiteral("/Users/nobody/") + QString::fromUtf8(file), QByteArray(2000, 'n'));
        // Tied to the app twice, by its label and by a Program path that leads into the bundle.
        tree.writeFile(QStringLiteral("/Users/nobody/Library/LaunchAgents/de.jaeger.notizen.agent.plist"),
                       launchPlist(QStringLiteral("de.jaeger.notizen.agent"),
                                   "<key>Program</key><string>" + appMacPath.toUtf8()
                                       + "/Contents/MacOS/Jäger Notizen</string>"));
        // Names the helper tool written next as its program. Both lie outside the home and stay
        // root's, so the removal needs the helper for them.
        tree.writeFile(QStringLiteral("/Library/LaunchDaemons/de.jaeger.notizen.helper.plist"),
                       launchPlist(QStringLiteral("de.jaeger.notizen.helper"),
                                   "<key>ProgramArguments</key><array><string>/Library/PrivilegedHelperTools/"
                                   "de.jaeger.notizen.helper</string></array>"));
        tree.writeFile(QStringLiteral("/Library/PrivilegedHelperTools/de.jaeger.notizen.helper"), QByteArray(3000, 'h'));
        // Neither the bundle id nor the app's full name occurs in this path; the package's file
        // list is what links it to the app. Once the receipt is forgotten, the folder is no longer
        // offered, which the end of the undo test checks.
        tree.writeFile(QStringLiteral("/Library/Application Support/Notizen Engine/engine.bin"), QByteArray(4000, 'e'));
        // In the vendor's folder, by name only; the folder goes with it when emptied.
        tree.writeFile(QStringLiteral("/Library/Application Support/Jaeger/Jäger Notizen/data.bin"), QByteArray(1000, 'v'));
        // Must lie where the pkgutil script below looks, as it answers from these files.
        tree.writeFile(QStringLiteral("/private/var/db/receipts/") + packageID + QStringLiteral(".plist"),
                       xmlPlist({{"pkgid", packageID}, {"pkg-version", "1.4"}, {"volume", "/"}, {"install-location", "/"}}));
        // Paths are relative to the install location "/", so "Library/Application Support/Notizen
        // Engine" stands for /Library/Application Support/Notizen Engine. The letter in front is
        // what the script's sed commands filter on: d for --only-dirs, f for --only-files.
        tree.writeFile(QStringLiteral("/private/var/db/receipts/") + packageID + QStringLiteral(".bom"),
                       "d Applications/Jäger Notizen.app\nd Applications/Jäger Notizen.app/Contents\n"
                       "d Library/Application Support/Notizen Engine\n"
                       "f Applications/Jäger Notizen.app/Contents/Info.plist\n"
                       "f Library/Application Support/Notizen Engine/engine.bin\n");
        // The script runs in an ordinary shell that knows nothing of the tree, hence the real path
        // of the receipt folder.
        tree.fakeToolScript(QStringLiteral("/usr/sbin/pkgutil"), pkgutilBody(sys(QStringLiteral("/private/var/db/receipts"))));
        // Needs no behaviour of its own; the tests only read back which arguments it was called
        // with.
        tree.fakeTool(QStringLiteral("/bin/launchctl"));

        // Has to follow the writes into the home: what root writes there later stays root's, so
        // the undo test must hand over its new folder with a chown of its own.
        QVERIFY(run.prepare(tree)); // the home becomes nobody's
        // A temporary folder is open to its owner alone, and the owner is root here. As
        // XDG_RUNTIME_DIR it must belong to the user the driver runs as.
        QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), nobody, nobody) == 0);
        openCallLogs();
        // Started last, when the tree is complete and the shared call logs can be written by both
        // users.
        QVERIFY2(run.startHelper(), "QuorvelHelper from the built bundle did not start");
    }

    // A fake tool's call log is made by its first caller: made beforehand,
    // open to both users, as nobody and the helper call the same fakes.
    void openCallLogs()
    {
        // The log's name is the MD5 of the tool's macOS path in hex, in a "calls" folder beside
        // the root. This has to match the naming of the fake tools; otherwise they would write to
        // a file of their own, made by whoever calls first.
        const QString calls = QFileInfo(tree.root()).absolutePath() + QStringLiteral("/calls");
        for (const QString &tool : {QStringLiteral("/usr/sbin/pkgutil"), QStringLiteral("/bin/launchctl")}) {
            const QByteArray id = QCryptographicHash::hash(tool.toUtf8(), QCryptographicHash::Md5).toHex();
            const QString log = calls + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".log");
            QFile f(log);
            // Append mode creates a missing file without emptying one that is already there.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
            f.close();
            // Set explicitly, because the umask takes bits away from the mode a new file is
            // created with.
            QVERIFY(::chmod(QFile::encodeName(log).constData(), 0666) == 0);
        }
    }

    // Shared by the driver and the app. HOME points into the tree, and the XDG folders are removed
    // so that Qt derives its config, cache and data paths from HOME and not from settings of the
    // user who started the test. A fixed time zone keeps times independent of the machine.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", tree.home());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TZ", "UTC");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_CACHE_HOME");
        env.remove("XDG_DATA_HOME");
        return env;
    }

    // The pane for the application, ready once its search has listed the leftovers.
    QJsonObject startDriver()
    {
        driver.setProcessEnvironment(environment());
        driver.setWorkingDirectory(tree.home());
        // The four values become argv[2] to argv[5] of the copy, in the order in which
        // paneDriver() reads them; with the program name and the flag that makes the argc of 6
        // that main() checks.
        run.startClient(driver, QStringLiteral("--pane-driver"), {run.socket(), tree.root(), tree.home(), appMacPath});
        if (!driver.waitForStarted(60000))
            return {{"error", "driver did not start"}};
        // The first answer is either the state with the finished search or the driver's own error
        // line, so the caller has to look for "error" before anything else.
        return send(QStringLiteral("await phase ready"));
    }

    // One command to the driver; its answer.
    QJsonObject send(const QString &command)
    {
        // One command is followed by exactly one answer line. Sending a second command before
        // reading the first answer would shift all later answers by one.
        driver.write(command.toUtf8() + '\n');
        // An answer can arrive in several pieces, so reading goes on until a newline is there. The
        // limit of 240 seconds applies to each wait for new output, not to the whole answer; a
        // driver that has ended also lands here, and its stderr goes into the error.
        while (!pending.contains('\n')) {
            if (!driver.waitForReadyRead(240000))
                return {{"error", "no answer to " + command + ": " + QString::fromUtf8(driver.readAllStandardError())}};
            pending += driver.readAllStandardOutput();
        }
        const qsizetype end = pending.indexOf('\n');
        const QByteArray line = pending.left(end);
        // Removes the answer together with its newline; anything after it stays for the next call.
        pending.remove(0, end + 1);
        // A line that is not a JSON object gives an empty object, and the comparisons after it
        // then fail.
        return QJsonDocument::fromJson(line).object();
    }

    // The application as nobody's running instance; true once it set its trap.
    bool launchApp()
    {
        // Can be called again on the same QProcess once the earlier run has finished; the undo
        // test does so to reopen the app before it confirms.
        app.setProcessEnvironment(environment());
        app.setWorkingDirectory(tree.home());
        // setpriv gives up root before the script starts, so the app belongs to the same user as
        // the pane that asks it to quit.
        app.start(QStringLiteral("setpriv"),
                  RealHelperRun::asNobody(sys(appMacPath) + QStringLiteral("/Contents/MacOS/Jäger Notizen")));
        if (!app.waitForStarted(60000))
            return false;
        QByteArray out;
        // The script sets its trap before it prints "ready". A TERM sent earlier would kill it by
        // the signal, and the exit would not count as normal. The output is collected, since the
        // word may come in parts.
        while (!out.contains("ready\n")) {
            if (!app.waitForReadyRead(120000))
                return false;
            out += app.readAllStandardOutput();
        }
        return true;
    }

    // Empty when the file does not exist. Blank lines between log entries are dropped, so the
    // number of lines can be compared with the number of items.
    QStringList logLines() const
    {
        QFile f(home("Library/Logs/Quorvel/de.jaeger.notizen.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Read anew on each call, as the driver goes on writing the file; without a file the object is
    // empty.
    QJsonObject savings() const
    {
        QFile f(home("Library/Application Support/Quorvel/Freigegeben.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // Also runs when a check fails halfway, with the driver perhaps still at work. The helper is
    // stopped last so that the driver can finish what it has asked of it; tests that read the
    // helper's log have stopped it once already.
    ~Rig()
    {
        if (driver.state() != QProcess::NotRunning) {
            // Ends the driver's getline loop, so it leaves by the normal way; it is killed only if
            // that takes more than a minute.
            driver.closeWriteChannel();
            if (!driver.waitForFinished(60000))
                driver.kill();
            driver.waitForFinished();
        }
        // What the engines logged as nobody tells why a step went wrong.
        if (QTest::currentTestFailed())
            qWarning().noquote() << "driver:" << driver.readAllStandardError();
        // Still running only if a test stopped early, since the flows end the app themselves. It
        // loops forever, so it is killed without asking.
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
        run.stopHelper();
    }
};

// lstat looks at the entry itself, so a symbolic link counts with its own owner and not that of
// its target. A missing file gives false.
bool ownedBy(const QString &path, uid_t uid)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == uid;
}

// Every line of the helper's log: an operation for nobody that went through.
bool helperDidAll(const QStringList &log)
{
    // One refused or failed operation is enough for false, and the line is printed to show which
    // one.
    for (const QString &line : log) {
        if (!line.startsWith(QStringLiteral("QuorvelHelper uid=65534 ")) || !line.endsWith(QStringLiteral(" → OK"))) {
            qWarning("helper: %s", qUtf8Printable(line));
            return false;
        }
    }
    // An empty log fails too: without this a run in which the helper was never asked would pass.
    return !log.isEmpty();
}

} // namespace tst_appdetail_root

using namespace tst_appdetail_root;

// Each test builds a Rig of its own, so neither sees the other's files, settings or logs, and they
// can run alone or in any order.
class TestAppDetailRoot : public QObject
{
    Q_OBJECT

private slots:
    // A skip in here skips both tests, so a machine without root or without the built helper
    // reports them as skipped and not as failed.
    void initTestCase()
    {
        // The helper needs root; the pane and the app run as nobody.
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        if (!QFileInfo(BuildTree::helperExecutable()).isExecutable())
            QSKIP("needs the built QuorvelHelper in the bundle (QUORVEL_BINARY_DIR)");
    }

    void trashRemovalAndUndo();
    void permanentRemoval();
};

// The running app is asked to quit, the removal is confirmed and goes to the
// Trash, with root's items moved by the helper; the result, log, savings and
// reward follow; the undo puts back all but the item whose place was taken.
void TestAppDetailRoot::trashRemovalAndUndo()
{
    Rig rig;
    rig.build();
    if (QTest::currentTestFailed())
        return;
    QJsonObject s = rig.startDriver();
    QVERIFY2(!s.contains("error"), qPrintable(s.value("error").toString()));

    const QString appPath = appMacPath;
    const QString daemon = QStringLiteral("/Library/LaunchDaemons/de.jaeger.notizen.helper.plist");
    const QString helperTool = QStringLiteral("/Library/PrivilegedHelperTools/de.jaeger.notizen.helper");
    const QString engine = QStringLiteral("/Library/Application Support/Notizen Engine");
    const QString support = rig.homeMac("Library/Application Support/de.jaeger.notizen");
    const QString likelyCache = rig.homeMac("Library/Caches/Jäger Notizen");
    const QString vendorData = QStringLiteral("/Library/Application Support/Jaeger/Jäger Notizen");
    // Every kind once, each where the search puts it; the name-only cache is offered, not ticked.
    QStringList kinds;
    for (const QJsonValue &v : s.value("leftovers").toArray())
        kinds << v.toObject().value("kind").toString() + QLatin1Char(' ') + v.toObject().value("id").toString();
    // Compares order as well as content: the kinds follow each other as the pane lists them, and
    // within launchItems the daemon comes before the user's agent. There are 17 entries, the
    // number the texts below rely on.
    QCOMPARE(kinds, (QStringList{"appBundle " + appPath,
                                 "support " + support,
                                 "support " + vendorData,
                                 "caches " + rig.homeMac("Library/Caches/de.jaeger.notizen"),
                                 "caches " + likelyCache,
                                 "preferences " + rig.homeMac("Library/Preferences/de.jaeger.notizen.plist"),
                                 "containers " + rig.homeMac("Library/Containers/de.jaeger.notizen"),
                                 "savedState " + rig.homeMac("Library/Saved Application State/de.jaeger.notizen.savedState"),
                                 "logs " + rig.homeMac("Library/Logs/de.jaeger.notizen.log"),
                                 "crashReports " + rig.homeMac("Library/Logs/DiagnosticReports/Jäger Notizen-2026-01-02-101010.ips"),
                                 "webData " + rig.homeMac("Library/HTTPStorages/de.jaeger.notizen.binarycookies"),
                                 "scripts " + rig.homeMac("Library/Application Scripts/de.jaeger.notizen"),
                                 "launchItems " + daemon,
                                 "launchItems " + rig.homeMac("Library/LaunchAgents/de.jaeger.notizen.agent.plist"),
                                 "helpers " + helperTool,
                                 "receiptFiles " + engine,
                                 "receipts receipt:" + packageID}));
    // 17 found less the two that match by name alone, the cache and the vendor's folder.
    QCOMPARE(texts(s.value("selected").toArray()).size(), 15);
    QVERIFY(!texts(s.value("selected").toArray()).contains(likelyCache));
    QVERIFY(!texts(s.value("selected").toArray()).contains(vendorData));
    // The user ticks the vendor's folder too.
    s = rig.send(QStringLiteral("select 1 ") + vendorData);
    const QStringList selected = texts(s.value("selected").toArray());
    QCOMPARE(selected.size(), 16);
    // The bundle, the daemon, the helper tool, both folders of root's and the receipt need root.
    QCOMPARE(s.value("adminLine").toString(), QStringLiteral("6 brauchen dein Admin-Passwort"));
    // Taken from the pane's own line and not written out, as the size depends on how the tree's
    // files are measured. The same text must then turn up in the confirmation, so both places have
    // to name the same sum.
    const QString sizeText = s.value("selectionLine").toString().section(QStringLiteral(" · "), 1);
    QCOMPARE(s.value("selectionLine").toString(), QStringLiteral("16 von 17 ausgewählt · ") + sizeText);

    // Still open: the alert, then the ordinary quit request ends the app.
    QVERIFY(rig.launchApp());
    s = rig.send(QStringLiteral("remove"));
    // Asking does not start anything: the phase stays "ready" until the last dialog is answered.
    QCOMPARE(s.value("phase").toString(), QStringLiteral("ready"));
    QJsonObject dialog = s.value("dialog").toObject();
    QCOMPARE(dialog.value("title").toString(), QStringLiteral("„Jäger Notizen“ ist noch geöffnet"));
    QCOMPARE(dialog.value("message").toString(),
             QStringLiteral("Damit alle Dateien vollständig entfernt werden können, muss die App vorher beendet werden. "
                            "Hat sie ungesicherte Änderungen, fragt sie selbst nach dem Sichern."));
    QCOMPARE(texts(dialog.value("buttons").toArray()), (QStringList{"Beenden und fortfahren", "Abbrechen"}));
    s = rig.send(QStringLiteral("choose 0"));
    QVERIFY(!s.contains("dialog"));
    // The app is a child of this process, so its end is awaited here. The driver meanwhile sits in
    // getline and carries on with the removal only at the following await.
    QVERIFY(rig.app.waitForFinished(120000));
    QCOMPARE(rig.app.exitStatus(), QProcess::NormalExit); // its TERM trap, not a kill
    QCOMPARE(rig.app.exitCode(), 0);
    QVERIFY(QFileInfo::exists(rig.sys(appPath))); // nothing removed yet

    // Then the confirmation, as the settings ask for it.
    s = rig.send(QStringLiteral("await dialog"));
    dialog = s.value("dialog").toObject();
    QCOMPARE(dialog.value("title").toString(), QStringLiteral("„Jäger Notizen“ deinstallieren?"));
    // 16 items are ticked, but the receipt cannot go to the Trash and is counted by itself, which
    // leaves 15 entries and 1 receipt. The warning counts 1 item, the vendor's folder, as the
    // other name-only match was not ticked.
    QCOMPARE(dialog.value("message").toString(),
             QStringLiteral("15 Einträge (") + sizeText
                 + QStringLiteral(") werden in den Papierkorb gelegt. Solange du ihn nicht leerst, kannst du alles "
                                  "wiederherstellen. 1 Installationsbeleg wird ausgetragen, das lässt sich nicht "
                                  "rückgängig machen (das Programm funktioniert trotzdem).\n\nAchtung: 1 ausgewählter Eintrag ist nur „vermutlich“ zugehörig – "
                                  "der Name passt, eine eindeutige Zuordnung gibt es nicht. Du hast ihn selbst ausgewählt; "
                                  "ob er wirklich zu „Jäger Notizen“ gehört, liegt in deiner Verantwortung. Im Zweifel "
                                  "vorher mit „Ordner ansehen“ prüfen oder abwählen."));
    QCOMPARE(texts(dialog.value("buttons").toArray()), (QStringList{"In den Papierkorb legen", "Abbrechen"}));
    // -1 means that no button is marked as destructive; permanent mode expects 0 here, the first
    // button.
    QCOMPARE(dialog.value("destructive").toInt(), -1);

    // Started again before the answer: the removal asks to quit once more
    // and removes nothing; after the quit the confirmation comes again.
    QVERIFY(rig.launchApp());
    s = rig.send(QStringLiteral("choose 0"));
    QCOMPARE(s.value("phase").toString(), QStringLiteral("ready"));
    QCOMPARE(s.value("dialog").toObject().value("title").toString(), QStringLiteral("„Jäger Notizen“ ist noch geöffnet"));
    QVERIFY(QFileInfo::exists(rig.sys(appPath)));
    s = rig.send(QStringLiteral("choose 0"));
    QVERIFY(rig.app.waitForFinished(120000));
    QCOMPARE(rig.app.exitStatus(), QProcess::NormalExit);
    s = rig.send(QStringLiteral("await dialog"));
    // The same text again shows that the selection and its size came through the second round of
    // quitting unchanged.
    QCOMPARE(s.value("dialog").toObject().value("message").toString(), dialog.value("message").toString());
    s = rig.send(QStringLiteral("choose 0"));
    QCOMPARE(s.value("phase").toString(), QStringLiteral("removing"));
    QCOMPARE(s.value("progress").toString(), QStringLiteral("Wird in den Papierkorb gelegt …"));
    s = rig.send(QStringLiteral("await phase finished"));

    // Everything went: nobody's own items directly, root's through the helper.
    const QJsonObject report = s.value("report").toObject();
    QVERIFY2(report.value("failed").toArray().isEmpty(), QJsonDocument(report).toJson().constData());
    QCOMPARE(report.value("mode").toString(), QStringLiteral("trash"));
    QCOMPARE(report.value("cancelled").toBool(), false);
    const QJsonArray removed = report.value("removed").toArray();
    // Maps each item's id to its macOS path in the Trash. A missing id and a receipt both give an
    // empty string, hence the separate contains() check in the loop.
    QHash<QString, QString> trashedOf;
    for (const QJsonValue &v : removed)
        trashedOf.insert(v.toObject().value("id").toString(), v.toObject().value("trashed").toString());
    // Goes through what was ticked and not through what was reported, so an item the removal left
    // out is noticed; extra entries for emptied folders do no harm.
    for (const QString &id : selected) {
        QVERIFY2(trashedOf.contains(id), qPrintable(id));
        if (id.startsWith(QLatin1String("receipt:"))) {
            QVERIFY(trashedOf.value(id).isEmpty()); // forgotten, nothing to put in the Trash
            continue;
        }
        QVERIFY2(!QFileInfo::exists(rig.tree.path(id)), qPrintable(id));
        QVERIFY2(trashedOf.value(id).startsWith(QLatin1String("/Users/nobody/.Trash/")), qPrintable(id));
        QVERIFY2(QFileInfo::exists(rig.tree.path(trashedOf.value(id))), qPrintable(id));
    }
    // The daemon in the Trash is still root's: only the helper could move it.
    QVERIFY(ownedBy(rig.tree.path(trashedOf.value(daemon)), 0));
    QVERIFY(QFileInfo::exists(rig.home("Library/Caches/Jäger Notizen/thumbs.bin"))); // not ticked
    QVERIFY(QFileInfo::exists(rig.home("Library/Caches/com.other.tool/other.bin")));
    QVERIFY(QFileInfo::exists(rig.sys(QStringLiteral("/Applications/Other.app/Contents/Info.plist"))));
    QVERIFY(!QFileInfo::exists(rig.sys(QStringLiteral("/private/var/db/receipts/") + packageID + ".plist")));
    QVERIFY(!QFileInfo::exists(rig.sys(QStringLiteral("/Library/Application Support/Jaeger")))); // emptied, so gone
    // The services were stopped first: the user's agent by nobody, the daemon by the helper.
    const QList<QStringList> launchctl = rig.tree.calls(QStringLiteral("/bin/launchctl"));
    // The calls carry paths on disk, as the tools are handed mapped paths. The domain tells the
    // two apart: gui/<uid> for the user's agent, system for the daemon.
    QVERIFY(launchctl.contains(QStringList({"bootout", "gui/65534", rig.home("Library/LaunchAgents/de.jaeger.notizen.agent.plist")})));
    QVERIFY(launchctl.contains(QStringList({"bootout", "system", rig.sys(daemon)})));
    QVERIFY(rig.tree.calls(QStringLiteral("/usr/sbin/pkgutil")).contains(QStringList({"--forget", packageID})));

    // Result texts and bars.
    const qint64 freed = sizeSum(removed);
    QVERIFY(freed > 0);
    const int count = int(removed.size());
    QVERIFY(count >= 16); // and the folders the removal left empty
    int inTrash = 0;
    for (const QJsonValue &v : removed)
        inTrash += v.toObject().contains("trashed") ? 1 : 0;
    QCOMPARE(inTrash, count - 1); // all but the forgotten receipt
    const QString successText = s.value("successText").toString();
    // Start and end are checked separately, because the formatted size between them is not fixed.
    QVERIFY2(successText.startsWith(QStringLiteral("„Jäger Notizen“ ist deinstalliert. %1 Einträge liegen im Papierkorb (")
                                        .arg(inTrash)),
             qPrintable(successText));

    QVERIFY(successText.endsWith(QStringLiteral("). Der Platz wird frei, sobald du ihn leerst.")));
    QCOMPARE(s.value("finishTitle").toString(), QStringLiteral("Deinstalliert – im Papierkorb"));
    QCOMPARE(s.value("finishHint").toString(),
             QStringLiteral("Zufrieden? Dann „Abschließen“. Sonst lässt sich alles zurücklegen."));
    QCOMPARE(s.value("finishTooltip").toString(),
             QStringLiteral("Beendet den Vorgang: Die App verschwindet aus der Liste, ihr Protokoll wird gelöscht."));
    QVERIFY(s.value("canRestore").toBool());
    QVERIFY(s.value("undoNote").toBool()); // a receipt went: it stays forgotten
    QVERIFY(s.value("trashButton").toBool());
    QVERIFY(!s.value("cancelNote").toBool());
    QVERIFY(s.value("failures").toArray().isEmpty());
    QVERIFY(s.value("reportKept").toBool());
    QCOMPARE(s.value("installed").toInt(), 1); // only Other.app counts as installed now

    // Reward, savings and log.
    const QJsonObject reward = s.value("reward").toObject();
    QCOMPARE(reward.value("title").toString(), QStringLiteral("„Jäger Notizen“ deinstalliert"));
    QCOMPARE(reward.value("subtitle").toString(), QStringLiteral("im Papierkorb – rückgängig machbar"));
    // The reward, the savings entry below and the report must all name the same number of bytes.
    QCOMPARE(qint64(reward.value("bytes").toDouble()), freed);
    QJsonObject savings = rig.savings();
    QJsonArray entries = savings.value("entries").toArray();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value("title").toString(), QStringLiteral("Jäger Notizen"));
    QCOMPARE(entries.at(0).toObject().value("source").toString(), QStringLiteral("uninstall"));
    QCOMPARE(qint64(entries.at(0).toObject().value("bytes").toDouble()), freed);
    // Keyed by the real path in the Trash, so each trashed item must be found there; a receipt has
    // no such path.
    QJsonObject counted = savings.value("countedInTrash").toObject();
    for (const QString &id : selected) {
        if (!id.startsWith(QLatin1String("receipt:")))
            QVERIFY2(counted.contains(rig.tree.path(trashedOf.value(id))), qPrintable(id));
    }
    QStringList log = rig.logLines();
    // One header line and at least one line for each removed item.
    QVERIFY(log.size() >= 1 + count);
    QVERIFY2(log.first().endsWith(QStringLiteral("] Jäger Notizen (de.jaeger.notizen) – Papierkorb")), qPrintable(log.first()));
    QVERIFY(log.contains(QStringLiteral("  ✓ Beleg ") + packageID));
    QVERIFY(log.contains(QStringLiteral("  ✓ ") + rig.sys(daemon)));
    QVERIFY(log.contains(QStringLiteral("  ✓ ") + rig.sys(appPath)));
    // The log is written by the pane's process, not by the helper, so it must belong to nobody
    // even where it tells of root's items.
    QVERIFY(ownedBy(rig.home("Library/Logs/Quorvel/de.jaeger.notizen.log"), nobody));

    // Undo with one place taken: the user made a new support folder meanwhile.
    QVERIFY(QDir().mkpath(rig.home("Library/Application Support/de.jaeger.notizen")));
    rig.tree.writeFile(support + QStringLiteral("/neu.db"), "new");
    // Root has just made the folder, so it is handed to nobody; otherwise it would not look like
    // one the user made.
    QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", rig.home("Library/Application Support/de.jaeger.notizen")}), 0);
    s = rig.send(QStringLiteral("undo"));
    QCOMPARE(s.value("phase").toString(), QStringLiteral("restoring"));
    QCOMPARE(s.value("progress").toString(), QStringLiteral("Wird aus dem Papierkorb zurückgelegt …"));
    s = rig.send(QStringLiteral("await phase restored"));
    const QJsonObject restore = s.value("restore").toObject();
    const QJsonArray failedBack = restore.value("failed").toArray();
    // Exactly one failure, and it is the item whose place was taken. The others must not be held
    // up by it.
    QCOMPARE(texts(failedBack, "id"), QStringList{support});
    QCOMPARE(failedBack.at(0).toObject().value("message").toString(),
             QStringLiteral("Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben"));
    const QJsonArray restored = restore.value("restored").toArray();
    // If 17 items were removed, for example, 15 come back: the receipt was never in the Trash, and
    // the support folder stays there.
    QCOMPARE(restored.size(), count - 2); // not the receipt, not the taken place
    QCOMPARE(s.value("restoreText").toString(),
             QStringLiteral("%1 Einträge von „Jäger Notizen“ liegen wieder an ihrem alten Platz.").arg(restored.size()));
    const QJsonArray restoreFailures = s.value("restoreFailures").toArray();
    QCOMPARE(restoreFailures.size(), 1);
    QCOMPARE(restoreFailures.at(0).toObject().value("name").toString(),
             QStringLiteral("~/Library/Application Support/de.jaeger.notizen"));
    // Back in place, root's items as root's; the new folder is untouched, the old one still in the Trash.
    QVERIFY(QFileInfo::exists(rig.sys(appPath + QStringLiteral("/Contents/Info.plist"))));
    QVERIFY(ownedBy(rig.sys(daemon), 0));
    QVERIFY(QFileInfo::exists(rig.sys(helperTool)));
    QVERIFY(QFileInfo::exists(rig.sys(engine + QStringLiteral("/engine.bin"))));
    QVERIFY(QFileInfo::exists(rig.sys(vendorData + QStringLiteral("/data.bin")))); // its folder made anew
    QVERIFY(QFileInfo::exists(rig.home("Library/Caches/de.jaeger.notizen/cache.bin")));
    QVERIFY(QFileInfo::exists(rig.home("Library/Application Support/de.jaeger.notizen/neu.db")));
    QVERIFY(!QFileInfo::exists(rig.home("Library/Application Support/de.jaeger.notizen/notes.db")));
    QVERIFY(QFileInfo::exists(rig.tree.path(trashedOf.value(support)) + QStringLiteral("/notes.db")));
    // The report of what stayed in the Trash is kept; the app counts as installed again.
    QVERIFY(s.value("reportKept").toBool());
    QCOMPARE(s.value("installed").toInt(), 2);
    const qint64 back = sizeSum(restored);
    savings = rig.savings();
    entries = savings.value("entries").toArray();
    // The first entry is not altered. The undo adds a second one with a negative amount, so the
    // sum of both is what the removal has gained after the undo.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(1).toObject().value("title").toString(), QStringLiteral("Jäger Notizen zurückgelegt"));
    QCOMPARE(qint64(entries.at(1).toObject().value("bytes").toDouble()), -back);
    counted = savings.value("countedInTrash").toObject();
    // What still lies in the Trash stays counted, while what was put back is taken out.
    QVERIFY(counted.contains(rig.tree.path(trashedOf.value(support))));
    QVERIFY(!counted.contains(rig.tree.path(trashedOf.value(appPath))));
    log = rig.logLines();
    QVERIFY(log.contains(QStringLiteral("  ✗ ") + rig.home("Library/Application Support/de.jaeger.notizen")
                         + QStringLiteral(" – Am alten Platz liegt inzwischen etwas anderes – nichts überschrieben")));
    // A log line of a restored item starts with an arrow and U+FE0E, which asks for its plain text
    // form. That second character cannot be seen when printed, so a comparison without it fails
    // for no visible reason.
    QVERIFY(log.contains(QStringLiteral("  \u21A9\uFE0E ") + rig.sys(daemon)));

    // "Fertig" shows what is still in the Trash, with its own undo.
    s = rig.send(QStringLiteral("done"));
    QCOMPARE(s.value("phase").toString(), QStringLiteral("finished"));
    // The kept report has shrunk to the one item that is still in the Trash, and the new undo
    // would apply to that item alone.
    QCOMPARE(texts(s.value("report").toObject().value("removed").toArray(), "id"), QStringList{support});
    QVERIFY(s.value("canRestore").toBool());
    // The bundle is back, so the title no longer says "Deinstalliert" but speaks of data only, and
    // the tooltip says that the app stays.
    QCOMPARE(s.value("finishTitle").toString(), QStringLiteral("Daten entfernt – im Papierkorb"));
    QCOMPARE(s.value("finishTooltip").toString(),
             QStringLiteral("Beendet den Vorgang und löscht das Protokoll. Die App bleibt installiert."));

    // Closing the case keeps the app (only data went) and lists it again:
    // the receipt stays forgotten, so its package's files are no longer offered.
    s = rig.send(QStringLiteral("finish"));
    // The pane does not close but searches again, since the app is still installed; the kept
    // report and the log file go at this moment.
    QCOMPARE(s.value("phase").toString(), QStringLiteral("searching"));
    QCOMPARE(s.value("closed").toInt(), 0);
    QVERIFY(!s.value("reportKept").toBool());
    QVERIFY(!QFileInfo::exists(rig.home("Library/Logs/Quorvel/de.jaeger.notizen.log")));
    s = rig.send(QStringLiteral("await phase ready"));
    QStringList ids;
    for (const QJsonValue &v : s.value("leftovers").toArray())
        ids << v.toObject().value("id").toString();
    QVERIFY(ids.contains(appPath));
    QVERIFY(ids.contains(daemon));
    // This is the folder made during the undo step, with neu.db in it; the old one is in the Trash
    // and is not a leftover in the home.
    QVERIFY(ids.contains(support));
    QVERIFY(!ids.contains(engine));
    QVERIFY(!ids.contains("receipt:" + packageID));

    // The helper did root's part, every step for nobody, and was asked
    // for nothing it refuses: putting back asks for a new folder only where
    // the old one is gone.
    const QStringList helperLog = rig.run.stopHelper();
    // stopHelper() hands back the log, so it comes after the last command that could need root.
    QVERIFY(helperDidAll(helperLog));
    // The helper logs real paths in quotes. The closing quote is part of the pattern, so a folder
    // below Jaeger would not match. One call is expected in all, as the vendor's folder is the
    // only parent the removal took away.
    const QString madeVendor = QStringLiteral("makeDirectory(path: \"%1\"").arg(rig.sys(QStringLiteral("/Library/Application Support/Jaeger")));
    QCOMPARE(helperLog.filter(QStringLiteral("makeDirectory(")).size(), 1);
    QCOMPARE(helperLog.filter(madeVendor).size(), 1);
}

// Permanent mode: always confirmed, in the danger tone; root's items are
// deleted by the helper, nothing reaches the Trash, nothing can be undone.
void TestAppDetailRoot::permanentRemoval()
{
    Rig rig;
    rig.build();
    if (QTest::currentTestFailed())
        return;
    QJsonObject s = rig.startDriver();
    QVERIFY2(!s.contains("error"), qPrintable(s.value("error").toString()));
    // Switches the question off first, to show that permanent mode asks all the same. Both
    // settings change while the pane is already open, and its button has to follow.
    s = rig.send(QStringLiteral("set asksBeforeUninstall false"));
    s = rig.send(QStringLiteral("set removalMode \"permanent\""));
    QCOMPARE(s.value("removeButton").toString(), QStringLiteral("Endgültig löschen"));
    s = rig.send(QStringLiteral("all 1"));
    // Ticks the two name-only matches as well, so all 17 are selected and the warning below counts
    // 2.
    QCOMPARE(s.value("selected").toArray().size(), 17);
    const QString sizeText = s.value("selectionLine").toString().section(QStringLiteral(" · "), 1);

    s = rig.send(QStringLiteral("remove"));
    QCOMPARE(s.value("phase").toString(), QStringLiteral("ready"));
    const QJsonObject dialog = s.value("dialog").toObject();
    QCOMPARE(dialog.value("title").toString(), QStringLiteral("„Jäger Notizen“ deinstallieren?"));
    // The receipt is not counted apart here: nothing can be undone in this mode, so all 17 are
    // entries of the same kind.
    QCOMPARE(dialog.value("message").toString(),
             QStringLiteral("17 Einträge (") + sizeText
                 + QStringLiteral(") werden endgültig gelöscht. Das lässt sich nicht rückgängig machen.\n\nAchtung: 2 "
                                  "ausgewählte Einträge sind nur „vermutlich“ zugehörig – der Name passt, eine eindeutige "
                                  "Zuordnung gibt es nicht. Du hast sie selbst ausgewählt; ob sie wirklich zu „Jäger "
                                  "Notizen“ gehören, liegt in deiner Verantwortung. Im Zweifel vorher mit „Ordner "
                                  "ansehen“ prüfen oder abwählen."));
    QCOMPARE(texts(dialog.value("buttons").toArray()), (QStringList{"Endgültig löschen", "Abbrechen"}));
    QCOMPARE(dialog.value("destructive").toInt(), 0);
    // Hidden entries are included, so that even a dot file left in the Trash by the removal would
    // show in the comparison afterwards.
    const QStringList trashBefore = QDir(rig.home(".Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    s = rig.send(QStringLiteral("choose 0"));
    QCOMPARE(s.value("progress").toString(), QStringLiteral("Wird gelöscht …"));
    s = rig.send(QStringLiteral("await phase finished"));

    const QJsonObject report = s.value("report").toObject();
    QVERIFY2(report.value("failed").toArray().isEmpty(), QJsonDocument(report).toJson().constData());
    QCOMPARE(report.value("mode").toString(), QStringLiteral("permanent"));
    const QJsonArray removed = report.value("removed").toArray();
    // The key must be missing altogether, as leftoverJson() writes it only for items with a place
    // in the Trash. Receipts have no path on disk to look for.
    for (const QJsonValue &v : removed) {
        const QString id = v.toObject().value("id").toString();
        QVERIFY2(!v.toObject().contains("trashed"), qPrintable(id));
        if (!id.startsWith(QLatin1String("receipt:")))
            QVERIFY2(!QFileInfo::exists(rig.tree.path(id)), qPrintable(id));
    }
    QCOMPARE(QDir(rig.home(".Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), trashBefore);
    QVERIFY(!QFileInfo::exists(rig.sys(QStringLiteral("/Library/LaunchDaemons/de.jaeger.notizen.helper.plist"))));
    QVERIFY(!QFileInfo::exists(rig.sys(QStringLiteral("/Library/PrivilegedHelperTools/de.jaeger.notizen.helper"))));
    QVERIFY(!QFileInfo::exists(rig.sys(appMacPath)));
    QVERIFY(!QFileInfo::exists(rig.sys(QStringLiteral("/Library/Application Support/Jaeger"))));
    QVERIFY(QFileInfo::exists(rig.sys(QStringLiteral("/Applications/Other.app/Contents/Info.plist"))));
    QVERIFY(QFileInfo::exists(rig.home("Library/Caches/com.other.tool/other.bin")));
    QVERIFY(rig.tree.calls(QStringLiteral("/bin/launchctl"))
                .contains(QStringList({"bootout", "system", rig.sys(QStringLiteral("/Library/LaunchDaemons/de.jaeger.notizen.helper.plist"))})));

    const qint64 freed = sizeSum(removed);
    // Cuts the sentence at the fixed words and keeps what comes before, that is the name and the
    // number; the size after them is checked only by its ending.
    QCOMPARE(s.value("successText").toString().section(QStringLiteral(" Einträge endgültig gelöscht, "), 0, 0),
             QStringLiteral("„Jäger Notizen“ ist deinstalliert. %1").arg(removed.size()));
    QVERIFY(s.value("successText").toString().endsWith(QStringLiteral(" frei.")));
    QCOMPARE(s.value("finishTitle").toString(), QStringLiteral("Deinstalliert – endgültig gelöscht"));
    QCOMPARE(s.value("finishHint").toString(), QStringLiteral("Mit „Abschließen“ ist der Vorgang beendet."));
    QVERIFY(!s.value("canRestore").toBool());
    QVERIFY(!s.value("undoNote").toBool());
    QVERIFY(!s.value("trashButton").toBool());
    const QJsonObject reward = s.value("reward").toObject();
    QCOMPARE(reward.value("title").toString(), QStringLiteral("„Jäger Notizen“ deinstalliert"));
    QCOMPARE(reward.value("subtitle").toString(), QStringLiteral("endgültig entfernt"));
    QCOMPARE(qint64(reward.value("bytes").toDouble()), freed);
    const QJsonObject savings = rig.savings();
    QCOMPARE(savings.value("entries").toArray().size(), 1);
    QCOMPARE(qint64(savings.value("entries").toArray().at(0).toObject().value("bytes").toDouble()), freed);
    // Nothing went to the Trash, so nothing may be noted as waiting there.
    QVERIFY(savings.value("countedInTrash").toObject().isEmpty());
    const QStringList log = rig.logLines();
    QVERIFY(log.first().endsWith(QStringLiteral("] Jäger Notizen (de.jaeger.notizen) – endgültig gelöscht")));
    // Ticked through "all 1", so the name-only cache goes here, whereas the Trash test leaves it
    // in place.
    QVERIFY(log.contains(QStringLiteral("  ✓ ") + rig.home("Library/Caches/Jäger Notizen")));

    // An undo is not offered and does nothing; closing drops the app from the list.
    s = rig.send(QStringLiteral("undo"));
    QCOMPARE(s.value("phase").toString(), QStringLiteral("finished"));
    s = rig.send(QStringLiteral("finish"));
    // Unlike after the undo, the bundle is gone, so the pane asks to be closed, and its counter
    // goes from 0 to 1.
    QCOMPARE(s.value("closed").toInt(), 1);
    QVERIFY(!s.value("listed").toBool());
    QVERIFY(!QFileInfo::exists(rig.home("Library/Logs/Quorvel/de.jaeger.notizen.log")));
    QVERIFY(helperDidAll(rig.run.stopHelper()));
}

// The same program plays both parts: as a copy with the driver flag it is the pane's process,
// otherwise the test run.
int main(int argc, char *argv[])
{
    // Decided before any application object exists, since a process may have only one and
    // paneDriver() makes its own. With another number of arguments everything goes on to Qt Test
    // as usual.
    if (argc == 6 && std::strcmp(argv[1], "--pane-driver") == 0)
        return paneDriver(argc, argv);
    QCoreApplication app(argc, argv);
    TestAppDetailRoot test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appdetail_root.moc"
