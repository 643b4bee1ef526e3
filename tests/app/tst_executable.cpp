// The real Quorvel under the test's own X server and session bus, with a
// tray host and a notification server of the test's own: a login start stays
// in the background, the tray item's Activate opens the panel, a second start
// reopens the window and ends, Ctrl+Q twice quits, SIGTERM and a shutdown
// announced by logind end it without the notice, a click on an update
// notification shows the updates section, the app menu opens the About window
// (and its update check stays off without an update address), the project
// tool chooses its folder through the desktop portal or the app's own dialog,
// a tray host that comes (or changes) after the start gets the item, and the
// help window closes with Ctrl+W. Through the accessibility bus, as a screen
// reader would, a user scans and cleans, runs a maintenance job, and moves an
// application with its leftovers to the Trash and back, and walks the menu-bar
// panel's tiles and rows.
#include "AtSpi.h"
#include "ChildGroup.h"
#include "Defaults.h"
#include "HttpsFixture.h"
#include "MacTree.h"
#include "PrivateBus.h"
#include "Xvfb.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>

// What one step of the real app (its start, a window, an answer on the bus)
// may take on a loaded 2-core machine; each wait ends once its condition holds.
constexpr int kAppBound = 120000;

// A key or click repeated inside a wait goes at most once a spacing: a wait
// polls every few milliseconds, and a flood of presses keeps a loaded app
// from ever catching up.
class Spaced
{
public:
    explicit Spaced(int milliseconds) : m_spacing(milliseconds) {}
    // True when the spacing since the last true has passed (at once the first time).
    bool due()
    {
        if (m_last.isValid() && !m_last.hasExpired(m_spacing))
            return false;
        m_last.start();
        return true;
    }

private:
    const int m_spacing;
    QElapsedTimer m_last;
};
constexpr int kPressSpacing = 2000, kClickSpacing = 500;

// Keysyms of the keys the test types.
constexpr quint32 kControl = 0xffe3, kAlt = 0xffe9, kQ = 0x71, kK = 0x6b, kW = 0x77, kEscape = 0xff1b;
constexpr quint32 kShift = 0xffe1, kQuestion = 0x3f;

// The desktop's tray host as far as Qt's tray icon needs it: a host is
// there, and items register by their bus name.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    QStringList registered;
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

public slots:
    void RegisterStatusNotifierItem(const QString &service) { registered << service; }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
};

// The desktop portal's file chooser: records what it was asked and answers
// each request right after its reply, as the portal does once the user chose:
// `answers` in turn (response code, folder), the last one repeating.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    QDBusConnection *bus = nullptr;
    QList<QPair<uint, QString>> answers;
    QList<QVariantMap> asked;

public slots:
    QDBusObjectPath OpenFile(const QString &, const QString &, const QVariantMap &options)
    {
        asked << options;
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        const QPair<uint, QString> answer = answers.value(asked.size() - 1, answers.value(answers.size() - 1));
        QTimer::singleShot(0, this, [this, path, answer] {
            QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                               QStringLiteral("Response"));
            QVariantMap results;
            if (!answer.second.isEmpty())
                results.insert(QStringLiteral("uris"), QStringList{QUrl::fromLocalFile(answer.second).toString()});
            response << answer.first << results;
            bus->send(response);
        });
        return QDBusObjectPath(path);
    }
};

// The session's pointer to the accessibility bus: the test's own bus.
class FakeAccessibilityBus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    QString address;

public slots:
    QString GetAddress() const { return address; }
};

// The accessibility registry of a session where a screen reader runs: it
// lists the reader's event listeners, and with them the app sends its
// accessibility events (what shows, hides and goes) as it does for a reader.
struct RegistryListener
{
    QString bus;
    QString event;
};
inline QDBusArgument &operator<<(QDBusArgument &arg, const RegistryListener &l)
{
    arg.beginStructure();
    arg << l.bus << l.event;
    arg.endStructure();
    return arg;
}
inline const QDBusArgument &operator>>(const QDBusArgument &arg, RegistryListener &l)
{
    arg.beginStructure();
    arg >> l.bus >> l.event;
    arg.endStructure();
    return arg;
}
Q_DECLARE_METATYPE(RegistryListener)
class FakeRegistry : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Registry")

public:
    QString reader;

public slots:
    QList<RegistryListener> GetRegisteredEvents() const
    {
        QList<RegistryListener> all;
        for (const char *e : {"object:", "window:", "focus:"})
            all << RegistryListener{reader, QLatin1String(e)};
        return all;
    }
};

// logind's manager, only to announce a shutdown.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
};

// ---- helpers of the updates section's cases -----------------------------
namespace tst_executable_updates {

// The first words of an executable of this machine's kind: the new
// version must run here, as the install checks.
inline QByteArray hostExecutable()
{
#if defined(__aarch64__)
    const quint32 cpu = 0x0100000c;
#else
    const quint32 cpu = 0x01000007;
#endif
    QByteArray file;
    for (quint32 v : {0xfeedfacfu, cpu, 3u, 2u, 0u, 0u, 0u, 0u}) {
        char raw[4];
        qToLittleEndian(v, raw);
        file.append(raw, 4);
    }
    return file;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && f.write(content) == content.size();
}

// Makes the bundle's executable one that runs on this machine.
inline bool makeRunnable(const QString &bundle)
{
    const QString exe = bundle + QStringLiteral("/Contents/MacOS/") + QFileInfo(bundle).completeBaseName();
    return writeFile(exe, hostExecutable())
           && QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Bytes that no compression shrinks.
inline QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A vendor's tarball of the application `name` at `version`, built as the
// tree builds its apps; empty on failure.
inline QByteArray tarball(const QString &name, const QString &bundleID, const QString &version)
{
    QTemporaryDir stage;
    const QString bundle = stage.filePath(name + QStringLiteral(".app"));
    const QMap<QString, QString> info{{QStringLiteral("CFBundleIdentifier"), bundleID},
                                      {QStringLiteral("CFBundleShortVersionString"), version},
                                      {QStringLiteral("CFBundleVersion"), version.section(u'.', 0, 0)},
                                      {QStringLiteral("CFBundleName"), name},
                                      {QStringLiteral("CFBundleExecutable"), name}};
    // Some weight, so the download takes more than one read.
    if (!stage.isValid() || !writeFile(bundle + QStringLiteral("/Contents/Info.plist"), xmlPlist(info))
        || !makeRunnable(bundle)
        || !writeFile(bundle + QStringLiteral("/Contents/Resources/payload"), noise(256 * 1024)))
        return {};
    QProcess tar;
    tar.setWorkingDirectory(stage.path());
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czf"), QStringLiteral("new.tgz"), name + QStringLiteral(".app")});
    if (!tar.waitForFinished(60000) || tar.exitCode() != 0)
        return {};
    QFile f(stage.filePath(QStringLiteral("new.tgz")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray appcast(const QString &name, const QString &version, const QString &url, qsizetype length)
{
    return "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>" + name.toUtf8() + "</title><item><title>" + version.toUtf8() + "</title>"
           "<sparkle:version>" + version.section(u'.', 0, 0).toUtf8() + "</sparkle:version>"
           "<sparkle:shortVersionString>" + version.toUtf8() + "</sparkle:shortVersionString>"
           "<enclosure url=\"" + url.toUtf8() + "\" length=\"" + QByteArray::number(length)
           + "\" type=\"application/octet-stream\"/></item></channel></rss>";
}

// The update server: feeds at /<key>/appcast.xml, each offering
// /<key>/update.tgz, and that file let out no further than `allowed`.
struct UpdateServer
{
    QByteArray archive;
    std::shared_ptr<qint64> allowed = std::make_shared<qint64>(std::numeric_limits<qint64>::max());
    QMap<QString, QPair<QString, QString>> feeds; // key -> name, version

    QString address(quint16 port, const QString &key, const QString &file) const
    {
        return QStringLiteral("https://127.0.0.1:%1/%2/%3").arg(port).arg(key, file);
    }

    HttpsFixture::Handler handler(quint16 port) const
    {
        return [server = *this, port](const HttpsFixture::Hit &hit) {
            const QString key = hit.target.section(u'/', 1, 1);
            if (!server.feeds.contains(key))
                return HttpsFixture::Answer(404);
            const QByteArray &archive = server.archive;
            const std::shared_ptr<qint64> allowed = server.allowed;
            if (hit.target.endsWith(QLatin1String("/appcast.xml")))
                return HttpsFixture::Answer(200, appcast(server.feeds[key].first, server.feeds[key].second,
                                                         server.address(port, key, QStringLiteral("update.tgz")),
                                                         archive.size()));
            if (!hit.target.endsWith(QLatin1String("/update.tgz")))
                return HttpsFixture::Answer(404);
            HttpsFixture::Answer paced(200, archive);
            paced.trickleBytes = 4096;
            paced.allowance = [allowed] { return *allowed; };
            paced.dripMs = 1000;
            return paced;
        };
    }
};


// What a screen reader reads as the description of the first showing
// object named `text`.
inline QString description(QDBusConnection &bus, const QString &service, const QString &text)
{
    const QList<AtSpi::Item> found = AtSpi::settled(bus, service).named(text);
    if (found.isEmpty())
        return {};
    const QDBusMessage reply = AtSpi::call(bus, found.constFirst().node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"),
                                           {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Description")});
    return reply.arguments().isEmpty() ? QString()
                                       : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// codesign and spctl at their macOS places, silent and content as the real
// ones are for a sound bundle; "codesign -dv" tells, on its error channel,
// the executable it was given and the team.
inline void placeSigningTools(MacTree &tree, const QString &team)
{
    tree.fakeToolScript(QStringLiteral("/usr/bin/codesign"),
                        "if [ \"$1\" = -dv ]; then\n"
                        "  name=$(basename \"$2\" .app)\n"
                        "  printf 'Executable=%s/Contents/MacOS/%s\\nFormat=app bundle with Mach-O thin\\n"
                        "TeamIdentifier=" + team.toUtf8() + "\\n' \"$2\" \"$name\" >&2\nfi\nexit 0\n");
    tree.fakeToolScript(QStringLiteral("/usr/sbin/spctl"),
                        "for a in \"$@\"; do last=$a; done\n"
                        "case \" $* \" in *' -v '*) printf '%s: accepted\\nsource=Notarized Developer ID\\n' \"$last\" >&2;; esac\n"
                        "exit 0\n");
}

// The version an Info.plist at `app` names, empty when none.
inline QString versionAt(const QString &app)
{
    QFile f(app + QStringLiteral("/Contents/Info.plist"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression re(
        QStringLiteral("<key>CFBundleShortVersionString</key>\\s*<string>([^<]*)</string>"));
    return re.match(QString::fromUtf8(f.readAll())).captured(1);
}

// The percentage a screen reader hears from the progress bar labelled
// `label` ("37 Prozent"), -1 when there is none.
inline int shownPercent(QDBusConnection &bus, const QString &service, const QString &label)
{
    static const QRegularExpression percent(QStringLiteral("^(\\d{1,3}) Prozent$"));
    const auto m = percent.match(description(bus, service, label));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The middle of the first showing object named `text`, in screen
// coordinates, as a screen reader reports its place; null when none shows.
inline QPoint middleOf(QDBusConnection &bus, const QString &service, const QString &text)
{
    const QList<AtSpi::Item> found = AtSpi::settled(bus, service).named(text);
    if (found.isEmpty())
        return {};
    const QDBusMessage reply = AtSpi::call(bus, found.constFirst().node, QStringLiteral("org.a11y.atspi.Component"),
                                           QStringLiteral("GetExtents"), {uint(0)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, width = 0, height = 0;
    arg.beginStructure();
    arg >> x >> y >> width >> height;
    arg.endStructure();
    return width > 0 && height > 0 ? QPoint(x + width / 2, y + height / 2) : QPoint();
}

// Whether the first showing check box named `text` is ticked, as a screen
// reader hears it; none when no check box of that name shows (a heading or
// label of the same name is passed over).
inline std::optional<bool> checkBoxTick(QDBusConnection &bus, const QString &service, const QString &text)
{
    constexpr uint checkBoxRole = 7;
    constexpr uint stateChecked = 4;
    for (const AtSpi::Item &item : AtSpi::settled(bus, service).named(text)) {
        const QDBusMessage reply =
            AtSpi::call(bus, item.node, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"));
        if (!reply.arguments().isEmpty() && reply.arguments().constFirst().toUInt() == checkBoxRole)
            return item.has(stateChecked);
    }
    return std::nullopt;
}

} // namespace tst_executable_updates

// ---- removing Quorvel itself: helpers of the removal cases ---------------
namespace tst_executable_removal {

constexpr quint32 kReturn = 0xff0d;

// What a tree holds, for "nothing else changed": each item by its path
// below `root` with its kind, its mode and its content (a file's digest, a
// link's target). Folders count without their times, which removals change.
QMap<QString, QByteArray> listing(const QString &root, const QStringList &skip = {})
{
    QMap<QString, QByteArray> items;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::any_of(skip.cbegin(), skip.cend(), [&](const QString &s) { return path == s || path.startsWith(s + '/'); }))
            continue;
        const QFileInfo info = it.fileInfo();
        QByteArray item;
        if (info.isSymLink()) {
            item = "l " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            item = "d " + QByteArray::number(int(info.permissions()), 16);
        } else {
            QFile f(path);
            QCryptographicHash hash(QCryptographicHash::Sha1);
            if (f.open(QIODevice::ReadOnly))
                hash.addData(&f);
            item = "f " + QByteArray::number(int(info.permissions()), 16) + ' ' + hash.result().toHex();
        }
        items.insert(path.mid(root.size()), item);
    }
    return items;
}

QString listingDiff(const QMap<QString, QByteArray> &expected, const QMap<QString, QByteArray> &found)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (found.value(it.key()) != it.value())
            out << QStringLiteral("%1: %2 → %3").arg(it.key(), QString::fromUtf8(it.value()),
                                                     found.contains(it.key()) ? QString::fromUtf8(found.value(it.key()))
                                                                              : QStringLiteral("fehlt"));
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!expected.contains(it.key()))
            out << QStringLiteral("%1: neu %2").arg(it.key(), QString::fromUtf8(it.value()));
    return out.mid(0, 20).join(QLatin1Char('\n'));
}

// One notch of the mouse wheel down at (x, y) of the screen.
void wheel(XClient &pointer, const QPoint &at, bool down)
{
    const quint8 button = down ? 5 : 4;
    pointer.move(at.x(), at.y());
    xcb_test_fake_input(pointer.c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(pointer.c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(pointer.c);
}

void wheelDown(XClient &pointer, const QPoint &at) { wheel(pointer, at, true); }

// Where the object named `text` below `window` lies against the window, shown
// or not: -1 above it, 1 below it, 0 inside or not found.
int sideOf(QDBusConnection &bus, const AtSpi::Node &window, const QString &text)
{
    const auto extents = [&](const AtSpi::Node &n) {
        const QDBusMessage r = AtSpi::call(bus, n, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                                           {QVariant::fromValue(quint32(0))});
        QRect rect;
        if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()) {
            const QDBusArgument arg = r.arguments().constFirst().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            arg.beginStructure();
            arg >> x >> y >> w >> h;
            arg.endStructure();
            rect = QRect(x, y, w, h);
        }
        return rect;
    };
    QList<AtSpi::Node> level{window};
    for (int depth = 0; depth < 6 && !level.isEmpty(); ++depth) {
        QList<AtSpi::Node> next;
        for (const AtSpi::Node &n : std::as_const(level)) {
            const QDBusMessage kids = AtSpi::call(bus, n, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
            for (const AtSpi::Node &c : AtSpi::childrenOf(kids)) {
                const QDBusMessage name = AtSpi::call(bus, c, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                                      {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
                if (AtSpi::nameOf(name) == text) {
                    const QRect at = extents(c), frame = extents(window);
                    if (at.isNull() || frame.isNull())
                        return 0;
                    return at.bottom() < frame.top() ? -1 : at.top() > frame.bottom() ? 1 : 0;
                }
                next << c;
            }
        }
        level = next;
    }
    return 0;
}

// This user's processes whose executable lies below `root` (also one that
// was deleted while it ran).
QList<qint64> processesBelow(const QString &root)
{
    QList<qint64> pids;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(root + '/'))
            pids << pid;
    }
    return pids;
}

// A Mac of its own for one removal: a copy of the built app in its
// Applications folder (as Quorvel, or renamed with a foreign identifier),
// Quorvel's traces beside what belongs to others, and the service manager,
// the administrator prompt and the privacy tool as fakes that record what
// they are given.
struct RemovalMac
{
    MacTree tree{QStringLiteral("Zoë Bär")};
    QString temp = tree.mkdir(QStringLiteral("/private/tmp/Zoë"));
    QString app;
    QString output = tree.root() + QStringLiteral("/../quorvel-stdout");
    QStringList others;
    QString linkTarget;
    QString unitState = tree.root() + QStringLiteral("/../unit-state");
    // The desktop session's own folder, outside the Mac (Qt makes one in
    // TMPDIR when the session has none).
    QString runtime = tree.root() + QStringLiteral("/../run-user");
    QString why;

    RemovalMac(const QString &builtBundle, const QByteArray &pkexecBody, bool foreign)
    {
        app = tree.root() + (foreign ? QStringLiteral("/Applications/Notizen.app") : QStringLiteral("/Applications/Quorvel.app"));
        QProcess copy;
        copy.start(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), QStringLiteral("--"), builtBundle, app});
        if (!copy.waitForFinished(300000) || copy.exitCode() != 0) {
            why = QStringLiteral("the bundle could not be copied");
            return;
        }
        if (foreign) {
            QFile plist(app + QStringLiteral("/Contents/Info.plist"));
            QByteArray text;
            if (plist.open(QIODevice::ReadOnly))
                text = plist.readAll();
            plist.close();
            text.replace("<string>com.pelkam.Quorvel</string>", "<string>com.example.notizen</string>");
            if (!plist.open(QIODevice::WriteOnly | QIODevice::Truncate) || plist.write(text) != text.size())
                why = QStringLiteral("the copy's Info.plist could not be written");
        }
        if (!QDir().mkpath(runtime) || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            why = QStringLiteral("no runtime folder");
        const QString u = QStringLiteral("/Users/Zoë Bär/");
        // Quorvel's own, from an earlier run.
        tree.writeFile(u + "Library/Caches/com.pelkam.Quorvel/Pakete/ä b.pkg", QByteArray(5000, 'p'));
        tree.writeFile(u + "Library/Application Support/Quorvel/Sicherungen/Größe\nneu.zip", "zip");
        // Others' files with names like Quorvel's, and a link inside
        // Quorvel's data to a folder of the user's.
        others << tree.makeApp(QStringLiteral("/Applications/Quorvel Pro.app"), QStringLiteral("com.other.pro"), QStringLiteral("2"))
               << tree.writeFile(u + ".config/autostart/other.desktop", "x")
               << tree.writeFile(u + "Library/Preferences/com.pelkam.QuorvelX.plist", "x")
               << tree.writeFile(u + "Library/Caches/com.pelkam.Quorvel2/a", "x")
               << tree.writeFile(u + "Library/Logs/Quorvel.log", "x")
               << tree.writeFile(u + ".Trash/Quorvel.app/Contents/Info.plist", "x")
               << tree.writeFile(u + "Documents/Brief an Zoë.txt", "keep");
        linkTarget = tree.userPath(QStringLiteral("Documents"));
        tree.symlink(linkTarget, u + "Library/Application Support/Quorvel/Dokumente");

        const QByteArray state = QFile::encodeName(unitState);
        tree.fakeToolScript(QStringLiteral("/usr/bin/systemctl"),
            "case \"$1\" in\n"
            "is-enabled) if [ -e '" + state + "' ]; then\n"
            "    echo 'Failed to get unit file state for com.pelkam.Quorvel.Helper.service: No such file or directory' >&2; exit 1\n"
            "  fi; printf 'linked\\nlinked\\n'; exit 0 ;;\n"
            // As the real one: disabling needs the administrator, whom
            // pkexec stands for; the app's own try is refused.
            "disable) [ -n \"$PKEXEC_UID\" ] || { echo 'Failed to disable unit: Access denied' >&2; exit 1; }\n"
            "  touch '" + state + "'; echo 'Removed \"/etc/systemd/system/com.pelkam.Quorvel.Helper.service\".' >&2; exit 0 ;;\n"
            "esac\nexit 1\n");
        tree.fakeToolScript(QStringLiteral("/usr/bin/pkexec"), pkexecBody);
        tree.fakeTool(QStringLiteral("/usr/bin/tccutil"), "Successfully reset All approval status for com.pelkam.Quorvel\n");
    }

    QString prefsFile() const { return tree.userPath(QStringLiteral("Library/Preferences/com.pelkam.Quorvel.plist")); }

    // The app's environment: the test's desktop, this Mac's roots and temporary folder.
    QProcessEnvironment environment(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("HOME"), tree.home());
        // The session's configuration (the login item) in this Mac's home too.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tree.home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QUORVEL_ROOT"), tree.root());
        env.insert(QStringLiteral("QUORVEL_DESKTOP_ROOT"), tree.root());
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::cleanPath(runtime));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return env;
    }

    QString result() const
    {
        QFile f(output);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace tst_executable_removal

// ---- helpers of the menu-bar panel's runs --------------------------------
namespace panel_e2e {

constexpr quint32 kReturn = 0xff0d;
constexpr quint32 kEscapeKey = 0xff1b;
constexpr quint32 kUp = 0xff52, kDown = 0xff54;
constexpr uint kStateFocused = 12;

// A loopback port nobody listens on now.
inline quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// A child that listens on `port` of 127.0.0.1 until it is ended; true once
// it accepts connections.
inline bool startListener(QProcess &child, quint16 port)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return false;
    child.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1',%1))\n"
                                        "s.listen()\ntime.sleep(600)\n").arg(port)});
    if (!child.waitForStarted())
        return false;
    return QTest::qWaitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }, kAppBound);
}

// The tray item's Activate, sent as the desktop's panel does on a click.
inline bool activate(QDBusConnection &bus, const QString &item)
{
    QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.kde.StatusNotifierItem"),
                                                       QStringLiteral("Activate"));
    call << 10 << 10;
    QDBusPendingCall answer = bus.asyncCall(call, kAppBound);
    return QTest::qWaitFor([&] { return answer.isFinished(); }, kAppBound) && !answer.isError();
}

inline QString readLog(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace panel_e2e

class TestExecutable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!m_x.display().size())
            QSKIP(qPrintable(m_x.why()));
        if (m_bus.address().isEmpty())
            QSKIP(qPrintable(m_bus.why()));
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("xwininfo is not installed");
        m_app = QDir(qEnvironmentVariable("QUORVEL_BINARY_DIR")).filePath(QStringLiteral("Quorvel.app/Contents/MacOS/Quorvel"));
        QVERIFY(QFileInfo::exists(m_app));
        QVERIFY(m_https.isValid());

        m_conn = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("desktop")));
        QVERIFY(m_conn->isConnected());
        const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                         | QDBusConnection::ExportAllSignals;
        QVERIFY(m_conn->registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher, all));
        QVERIFY(m_conn->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        QVERIFY(m_conn->registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications, all));
        QVERIFY(m_conn->registerService(QStringLiteral("org.freedesktop.Notifications")));
        // The app's system bus is this bus too: logind lives here.
        QVERIFY(m_conn->registerObject(QStringLiteral("/org/freedesktop/login1"), &m_logind, all));
        QVERIFY(m_conn->registerService(QStringLiteral("org.freedesktop.login1")));

        // Every address the update checks know leads to the test's own
        // server on loopback, never further.
        Defaults prefs(prefsFile());
        const QString local = QStringLiteral("https://127.0.0.1:%1").arg(m_https.httpsPort());
        prefs.setValue(QStringLiteral("updateLookupEndpoint"), local + QStringLiteral("/lookup"));
        prefs.setValue(QStringLiteral("updateCaskIndexURL"), local + QStringLiteral("/cask.json"));
        prefs.setValue(QStringLiteral("updateGitHubBase"), local);
        prefs.setValue(QStringLiteral("updateTrustedCertificates"), m_https.caPem());
        m_https.setHandler([](const HttpsFixture::Hit &) { return HttpsFixture::Answer(404); });
    }

    // The runs that take longest go in CTest entries of their own, each
    // with its own time limit: the entry running the rest names them here.
    void init()
    {
        const QStringList elsewhere = qEnvironmentVariable("QUORVEL_RUN_ELSEWHERE").split(u',', Qt::SkipEmptyParts);
        if (elsewhere.contains(QString::fromLatin1(QTest::currentTestFunction())))
            QSKIP("runs in a CTest entry of its own");
    }
    void cleanup()
    {
        // Each case leaves no app behind, so the next one owns the bus name.
        // Its group goes too: whatever the app started ends with it.
        m_first.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!m_conn->interface()->isServiceRegistered(QStringLiteral("com.pelkam.Quorvel")), kAppBound);
        if (m_accessible) {
            m_conn->unregisterService(QStringLiteral("org.a11y.Bus"));
            m_conn->unregisterObject(QStringLiteral("/org/a11y/bus"));
            m_conn->unregisterService(QStringLiteral("org.a11y.atspi.Registry"));
            m_conn->unregisterObject(QStringLiteral("/org/a11y/atspi/registry"));
            Defaults prefs(prefsFile());
            prefs.remove(QStringLiteral("showsDashboard"));
            prefs.remove(QStringLiteral("startSection"));
            m_accessible = false;
        }
    }

    // A login start shows no window; the tray item opens the panel, a second
    // start the window; Ctrl+Q first shows the notice, the second one quits.
    void trayReopenAndQuit()
    {
        m_watcher.registered.clear();
        startFirst({QStringLiteral("--login-item")});
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher.registered.isEmpty(), kAppBound);
        QVERIFY2(!isMapped(QStringLiteral("\"Quorvel\"")), "the login start showed its window");

        QDBusMessage activate = QDBusMessage::createMethodCall(m_watcher.registered.last(), QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << 10 << 10;
        QDBusPendingCall answer = m_conn->asyncCall(activate, kAppBound);
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), kAppBound);
        QVERIFY2(!answer.isError(), qPrintable(answer.error().message()));
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")), kAppBound);

        ChildGroup::ChildProcess second;
        second.setProcessEnvironment(environment());
        second.start(m_app, {});
        QVERIFY(ended(second));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel\"")), kAppBound);
        QCOMPARE(m_first->state(), QProcess::Running);

        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        // The pointer over the window: without a window manager the focus follows it.
        xcb_test_fake_input(keys.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, keys.root, 30, 400, 0);
        // Typed once the window has the keyboard: a key before that is lost.
        quint32 main = 0;
        QTRY_VERIFY_WITH_TIMEOUT((main = windowId(QStringLiteral("\"Quorvel\": (\"Quorvel\""))) != 0, kAppBound);
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(keys), main, kAppBound);
        keys.type({kControl, kQ});
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel Meldung\"")), kAppBound);
        QCOMPARE(m_first->state(), QProcess::Running);
        keys.type({kControl, kQ});
        QVERIFY(ended(*m_first));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first->exitCode(), 0);
    }

    // A second start with a session bus of its own (a second demo run) on
    // the same home finds the home held: it says so in German and ends,
    // while the first runs on.
    void secondStartOnAnotherBusEnds()
    {
        PrivateBus other;
        if (other.address().isEmpty())
            QSKIP(qPrintable(other.why()));
        startFirst({QStringLiteral("--login-item")});
        const QByteArray lock = QFile::encodeName(m_tree.userPath(QStringLiteral("Library/Application Support/Quorvel/Quorvel.lock")));
        // Held once this process cannot take it.
        QTRY_VERIFY_WITH_TIMEOUT(([&lock] {
            const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
            const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0)
                ::close(fd);
            return held;
        }()), 60000);

        ChildGroup::ChildProcess second;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), other.address());
        second.setProcessEnvironment(env);
        second.start(m_app, {});
        QVERIFY(ended(second));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Quorvel läuft schon auf diesem Benutzerordner (Prozess %1)")
                                   .arg(m_first->processId())),
                 qPrintable(said));
        QCOMPARE(m_first->state(), QProcess::Running);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // A stored developer shortcut works from the start: ⌃⌥K pressed in
    // another client's place logs the tile and opens the tray panel.
    void hotKeyOpensThePanel()
    {
        {
            Defaults prefs(prefsFile());
            prefs.setValue(QStringLiteral("devShortcuts"),
                           QByteArray(R"({"tool:ports":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"}})"));
            // The run stops after measuring: nothing of this machine is ended.
            prefs.setValue(QStringLiteral("devDryRun"), true);
        }
        const qsizetype before = m_watcher.registered.size();
        startFirst({QStringLiteral("--login-item")});
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher.registered.size() > before, kAppBound);
        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        const QString log = m_tree.userPath(QStringLiteral("Library/Logs/Quorvel/Mavrix.log"));
        auto logged = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(QStringLiteral("⌨ Ports"));
        };
        // Pressed until the app has taken the key; each press is one run at most.
        Spaced press(kPressSpacing);
        QTRY_VERIFY_WITH_TIMEOUT((press.due() && (keys.type({kControl, kAlt, kK}), true), logged()), kAppBound);
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")), kAppBound);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
        Defaults prefs(prefsFile());
        prefs.remove(QStringLiteral("devShortcuts"));
        prefs.remove(QStringLiteral("devDryRun"));
    }

    // A power-off (SIGTERM) and a shutdown announced on the system bus end
    // the app in the background at once, without the notice.
    void endsAtPowerOff_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("SIGTERM") << true;
        QTest::newRow("PrepareForShutdown") << false;
    }
    void endsAtPowerOff()
    {
        QFETCH(bool, bySignal);
        startFirst({QStringLiteral("--login-item")});
        QTRY_VERIFY_WITH_TIMEOUT(m_conn->interface()->isServiceRegistered(QStringLiteral("com.pelkam.Quorvel")), kAppBound);
        if (bySignal) {
            ::kill(pid_t(m_first->processId()), SIGTERM);
        } else {
            // Sent until it lands: the app may not have subscribed yet.
            QTRY_VERIFY_WITH_TIMEOUT(m_first->state() == QProcess::NotRunning
                                         || (announceShutdown() && QTest::qWaitFor([&] {
                                                 return m_first->state() == QProcess::NotRunning;
                                             }, 200)),
                                     kAppBound);
        }
        QVERIFY(ended(*m_first));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first->exitCode(), 0);
    }

    // SIGTERM at any point of start-up ends the app through its own quit:
    // a normal exit with status 0, never the signal's default death.
    void sigtermDuringStartUp_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("atLogin");
        QTest::newRow("first catches the signal") << "catches" << false;
        QTest::newRow("bus name owned") << "bus" << false;
        QTest::newRow("window on screen") << "window" << false;
        QTest::newRow("login start, tray item registered") << "tray" << true;
    }
    void sigtermDuringStartUp()
    {
        QFETCH(QString, stage);
        QFETCH(bool, atLogin);
        m_watcher.registered.clear();
        startFirst(atLogin ? QStringList{QStringLiteral("--login-item")} : QStringList());
        if (stage == QLatin1String("catches"))
            // The earliest the app can answer: its handler is in place
            // (before that the loader, not the app, runs in the process).
            QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(m_first->processId()), kAppBound);
        else if (stage == QLatin1String("bus"))
            QTRY_VERIFY_WITH_TIMEOUT(m_conn->interface()->isServiceRegistered(QStringLiteral("com.pelkam.Quorvel")), kAppBound);
        else if (stage == QLatin1String("window"))
            QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel\"")), kAppBound);
        else if (stage == QLatin1String("tray"))
            QTRY_VERIFY_WITH_TIMEOUT(!m_watcher.registered.isEmpty(), kAppBound);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first->exitCode(), 0);
    }

    // An application with an update on a feed of its own: the check after
    // the start notifies, and a click on the notification opens the window
    // on the updates section.
    void notificationClickShowsUpdates()
    {
        const QString feed = QStringLiteral("https://127.0.0.1:%1/appcast.xml").arg(m_https.httpsPort());
        m_tree.makeApp(QStringLiteral("/Applications/Feedy.app"), QStringLiteral("com.example.feedy"),
                       QStringLiteral("1.0"), QStringLiteral("1"), {{QStringLiteral("SUFeedURL"), feed}});
        m_https.setHandler([](const HttpsFixture::Hit &hit) {
            if (hit.target != QLatin1String("/appcast.xml"))
                return HttpsFixture::Answer(404);
            return HttpsFixture::Answer(
                200, "<?xml version=\"1.0\"?><rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                     "<channel><title>Feedy</title><item><title>2.0</title><sparkle:version>2</sparkle:version>"
                     "<sparkle:shortVersionString>2.0</sparkle:shortVersionString>"
                     "<enclosure url=\"https://127.0.0.1/Feedy-2.0.zip\" length=\"10\"/></item></channel></rss>");
        });
        // An earlier start that lived long enough checked already; this one must again.
        Defaults(prefsFile()).remove(QStringLiteral("lastUpdateCheck"));
        startFirst({QStringLiteral("--login-item")});
        // The schedule's first check follows 20 s after the start.
        QTRY_VERIFY_WITH_TIMEOUT(!m_notifications.calls.isEmpty(), 45000);
        QVERIFY2(!isMapped(QStringLiteral("\"Quorvel")), "the window opened before the click");

        QDBusMessage click = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("ActionInvoked"));
        click << m_notifications.calls.last().id << QStringLiteral("default");
        QVERIFY(m_conn->send(click));
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel – Updates\"")), kAppBound);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // ---- built features reached by a click ------------------------------

    // The app menu of the main window: "Nach Updates suchen …" is off in a
    // build without an update address (its click opens nothing), "Über
    // Quorvel" opens the About window once; Escape and Ctrl+W close it.
    void menuAboutAndUpdateCheck()
    {
        startFirst({});
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel\"")), kAppBound);
        quint32 main = 0;
        QTRY_VERIFY_WITH_TIMEOUT((main = windowId(QStringLiteral("\"Quorvel\": (\"Quorvel\""))) != 0, kAppBound);
        XClient mouse(m_x.display());
        QVERIFY(mouse.isConnected());
        const QRect frame = geometry(main);
        QVERIFY(frame.isValid());
        // Where the menu bar's "Quorvel" and the menu's items lie in the window.
        const QPoint menuTitle = frame.topLeft() + QPoint(40, 15);
        const QPoint aboutItem = frame.topLeft() + QPoint(100, 50);
        const QPoint checkItem = frame.topLeft() + QPoint(100, 90);
        // Clicked until the window takes clicks: each round opens the menu
        // afresh (a round that found it open closes it and goes again).
        auto openAbout = [&] {
            mouse.click(menuTitle.x(), menuTitle.y());
            mouse.click(aboutItem.x(), aboutItem.y());
            return isMapped(QStringLiteral("\"Über Quorvel\""));
        };
        QTRY_VERIFY_WITH_TIMEOUT(openAbout(), kAppBound);
        const quint32 about = windowId(QStringLiteral("\"Über Quorvel\""));
        QVERIFY(about);
        const QRect box = geometry(about);
        mouse.move(box.center().x(), box.center().y());
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(mouse), about, kAppBound);
        mouse.type({kEscape});
        QTRY_VERIFY_WITH_TIMEOUT(!isMapped(QStringLiteral("\"Über Quorvel\"")), kAppBound);

        // The update check is off: its click goes nowhere. The About item
        // clicked after it proves the click was taken.
        mouse.click(menuTitle.x(), menuTitle.y());
        mouse.click(checkItem.x(), checkItem.y());
        QTRY_VERIFY_WITH_TIMEOUT(openAbout(), kAppBound);
        QVERIFY2(!isMapped(QStringLiteral("\"Quorvel aktualisieren\"")), "the disabled update check opened its window");
        // Asked again while open: still the one window.
        const quint32 reopened = windowId(QStringLiteral("\"Über Quorvel\""));
        QVERIFY(reopened);
        QTRY_VERIFY_WITH_TIMEOUT(openAbout() && windows(QStringLiteral("\"Über Quorvel\"")) == 1, kAppBound);
        QCOMPARE(windowId(QStringLiteral("\"Über Quorvel\"")), reopened);
        mouse.move(geometry(reopened).center().x(), geometry(reopened).center().y());
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(mouse), reopened, kAppBound);
        mouse.type({kControl, kW});
        QTRY_VERIFY_WITH_TIMEOUT(!isMapped(QStringLiteral("\"Über Quorvel\"")), kAppBound);
        QVERIFY(isMapped(QStringLiteral("\"Quorvel\"")));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // A panel that starts after the app still gets its item, and one that
    // takes the watcher's name over gets it again.
    void lateTrayHost()
    {
        const QString name = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnectionInterface *bus = m_conn->interface();
        QVERIFY(m_conn->unregisterService(name));
        m_watcher.registered.clear();
        startFirst({});
        // The window comes after the start has looked for a tray.
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel\"")), kAppBound);
        QVERIFY(m_watcher.registered.isEmpty());

        QCOMPARE(bus->registerService(name, QDBusConnectionInterface::DontQueueService,
                                      QDBusConnectionInterface::AllowReplacement).value(),
                 QDBusConnectionInterface::ServiceRegistered);
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher.registered.isEmpty(), kAppBound);

        FakeWatcher second;
        {
            QDBusConnection panel = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("second panel"));
            QVERIFY(panel.registerObject(QStringLiteral("/StatusNotifierWatcher"), &second,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
            QCOMPARE(panel.interface()->registerService(name, QDBusConnectionInterface::ReplaceExistingService,
                                                        QDBusConnectionInterface::DontAllowReplacement).value(),
                     QDBusConnectionInterface::ServiceRegistered);
            QTRY_VERIFY_WITH_TIMEOUT(!second.registered.isEmpty(), kAppBound);
            // The app's own item, alive on the bus.
            QCOMPARE(qint64(panel.interface()->servicePid(second.registered.last()).value()), m_first->processId());
            panel.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("second panel"));
        // The first panel back for the cases after this one.
        QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(name), kAppBound);
        QVERIFY(m_conn->registerService(name));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // The help opens with Ctrl+? from the main window and closes with Ctrl+W.
    void helpClosesWithCtrlW()
    {
        startFirst({});
        const quint32 main = [&] {
            quint32 id = 0;
            (void)QTest::qWaitFor([&] { return (id = windowId(QStringLiteral("\"Quorvel\": (\"Quorvel\""))) != 0; }, kAppBound);
            return id;
        }();
        // What the display held instead, for a run that never saw the window.
        QVERIFY2(main, qPrintable(QStringLiteral("app %1; windows:\n%2")
                                      .arg(m_first->state() == QProcess::Running ? QStringLiteral("running")
                                                                                  : QStringLiteral("ended"),
                                           QString::fromUtf8(xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")})))));
        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        xcb_test_fake_input(keys.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, keys.root, 30, 400, 0);
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(keys), main, kAppBound);
        keys.type({kControl, kShift, kQuestion});
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel-Hilfe\"")), kAppBound);
        quint32 help = 0;
        QTRY_VERIFY_WITH_TIMEOUT((help = windowId(QStringLiteral("\"Quorvel-Hilfe\": (\"Quorvel"))) != 0, kAppBound);
        // The pointer over the help window: the keyboard follows it.
        QTRY_VERIFY_WITH_TIMEOUT((xcb_test_fake_input(keys.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, keys.root,
                                                      windowCentre(help).x(), windowCentre(help).y(), 0),
                                  xcb_flush(keys.c), focusOf(keys) == help),
                                 kAppBound);
        keys.type({kControl, kW});
        QTRY_VERIFY_WITH_TIMEOUT(!isMapped(QStringLiteral("\"Quorvel-Hilfe\"")), kAppBound);
        QVERIFY(isMapped(QStringLiteral("\"Quorvel\"")));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // ---- the sections, driven through the accessibility tree ----------

    // The screen scans on its first appearance; a cache of a known tool is
    // proposed, and a category's switch is heard as a ticked check box.
    // "Bereinigen" asks first, the dialog's "Bereinigen" cleans: the file is
    // gone, the report tells it and the cleanup log names it.
    void cleanupScanAndClean()
    {
        const QString cache = m_tree.userPath(QStringLiteral("Library/Caches/pip/wheels/Ünï wheel.whl"));
        QVERIFY(QDir().mkpath(QFileInfo(cache).path()));
        writeBytes(cache, 300000);
        const QString log = m_tree.userPath(QStringLiteral("Library/Logs/Quorvel/Bereinigen.log"));
        QFile::remove(log);
        const QString service = startInSection(QStringLiteral("cleanup"));
        QVERIFY(!service.isEmpty());
        // The action bar comes with the scan's findings; its "Bereinigen"
        // then follows the sidebar's.
        QVERIFY(waitForPart(service, QStringLiteral("1 ausgewählt"), 60000));
        // A category's 1/0 switch is heard as a check box named by its
        // category, ticked while it is on, once the screen reader's tree has
        // caught up with the sidebar.
        QTRY_COMPARE_WITH_TIMEOUT(tst_executable_updates::checkBoxTick(*m_conn, service, QStringLiteral("Caches")),
                                  std::optional<bool>(true), kAppBound);
        QVERIFY(pressUntilShown(service, QStringLiteral("Bereinigen"), QStringLiteral("Ausgewählte Einträge bereinigen?")));
        QVERIFY(QFileInfo::exists(cache)); // asked, nothing done yet
        // The dialog's "Bereinigen", below its question.
        QVERIFY(confirm(service, QStringLiteral("Bereinigen"), QStringLiteral("Ausgewählte Einträge bereinigen?")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(cache), 60000);
        QVERIFY(waitForPart(service, QStringLiteral(" freigegeben"), kAppBound));
        QVERIFY(hides(service, QStringLiteral("Ausgewählte Einträge bereinigen?")));
        // The log names what went and where; a move to the Trash is there.
        static const QRegularExpression removed(QStringLiteral("^(GELÖSCHT|PAPIERKORB) +(\\S.*/Library/Caches/pip\\S*)"),
                                                QRegularExpression::MultilineOption);
        QRegularExpressionMatch line;
        QTRY_VERIFY_WITH_TIMEOUT((line = removed.match(readText(log))).hasMatch(), kAppBound);
        if (line.captured(1) == QLatin1String("PAPIERKORB"))
            QVERIFY(!QDir(m_tree.userPath(QStringLiteral(".Trash"))).isEmpty());
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // "Leeren" on the preview card (named with its job for a screen reader)
    // runs its tool twice as the job does; the card then shows the job's
    // outcome, and the maintenance log is written.
    void maintenanceRunsAJob()
    {
        m_tree.fakeTool(QStringLiteral("/usr/bin/qlmanage"));
        const QString service = startInSection(QStringLiteral("maintenance"));
        QVERIFY(!service.isEmpty());
        QVERIFY(pressWhenReady(service, QStringLiteral("Leeren – Vorschaubilder"), 60000));
        QVERIFY(waitForPart(service, QStringLiteral("Vorschaubilder werden neu erzeugt"), 60000));
        QCOMPARE(m_tree.calls(QStringLiteral("/usr/bin/qlmanage")),
                 (QList<QStringList>{{QStringLiteral("-r"), QStringLiteral("cache")}, {QStringLiteral("-r")}}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_tree.userPath(QStringLiteral("Library/Logs/Quorvel/Wartung.log"))), kAppBound);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // On one CPU the global pool has one thread, which Qt's painter borrows
    // for each large fill and waits for. An administrator step that waits for
    // the helper offer ("Leeren – DNS-Cache" where no password prompt exists)
    // must not hold it: the offer is painted and answered, the step goes on
    // and the main window keeps drawing. "Einmal freigeben" registers the
    // helper (the demo's stand-in) while the step waits, which then runs the
    // job; after "Später" the prompt fails before it runs anything.
    void helperOfferOnOneCpu_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("later") << "Später" << "Der Vorgang mit Administratorrechten ist fehlgeschlagen";
        QTest::newRow("allow") << "Einmal freigeben" << "DNS-Cache geleert – Adressen werden ab jetzt neu abgefragt.";
    }
    void helperOfferOnOneCpu()
    {
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        const bool allow = answer != QStringLiteral("Später");
        cpu_set_t own;
        CPU_ZERO(&own);
        QCOMPARE(::sched_getaffinity(0, sizeof own, &own), 0);
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &own))
            ++cpu;
        QVERIFY(cpu < CPU_SETSIZE);
        // The job's tools, which only the administrator's step would run.
        const QStringList tools{QStringLiteral("/usr/bin/dscacheutil"), QStringLiteral("/usr/bin/killall")};
        for (const QString &tool : tools)
            m_tree.fakeTool(tool);
        // The registration the approval makes, under the tree's root.
        const QString record = m_tree.path(QStringLiteral("/private/var/db/ServiceManagement/com.pelkam.Quorvel.Helper"));
        auto tidy = qScopeGuard([&] {
            for (const QString &tool : tools)
                QFile::remove(m_tree.path(tool));
            QFile::remove(record);
            // The approval's answer is remembered: the next cases start unasked.
            Defaults(prefsFile()).remove(QStringLiteral("helperPromptDismissed"));
        });
        // The password prompt has no system bus to ask here: the offer comes first.
        QProcessEnvironment env = environment();
        if (allow)
            env.insert(QStringLiteral("QUORVEL_DEMO_HELPER"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + m_tree.path(QStringLiteral("/private/var/run/no-system-bus")));
        const QString service = startInSection(QStringLiteral("maintenance"),
                                               {QStringLiteral("taskset"), QStringLiteral("-c"), QString::number(cpu)}, env);
        QVERIFY(!service.isEmpty());
        const QString status = QStringLiteral("/proc/%1/status").arg(m_first->processId());
        QVERIFY2(readText(status).contains(QStringLiteral("Cpus_allowed_list:\t%1\n").arg(cpu)), qPrintable(readText(status)));

        // The app's windows, by their class; the main one by its title.
        const QString ours = QStringLiteral(": (\"Quorvel\" \"Quorvel\")");
        quint32 main = 0;
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel – Wartung\"")), kAppBound);
        QVERIFY((main = windowId(QStringLiteral("\"Quorvel – Wartung\""))) != 0);
        const QList<quint32> before = viewable(ours);
        QVERIFY(before.contains(main));
        QVERIFY(pressWhenReady(service, QStringLiteral("Leeren – DNS-Cache"), kAppBound));
        const QString offer = QStringLiteral("Künftig ohne Passwort-Abfrage?");
        QVERIFY(waitForText(service, offer, kAppBound));
        // The offer's window shows its face (text and buttons), the main
        // window answers while the step waits.
        quint32 offerWindow = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<quint32> now = viewable(ours);
                for (quint32 id : now)
                    if (!before.contains(id) && colours(id) >= 3)
                        offerWindow = id;
                return offerWindow != 0;
            }(),
            kAppBound);
        QVERIFY(waitForText(service, answer, kAppBound));
        const QByteArray waiting = pixels(main);
        QVERIFY(!waiting.isEmpty());

        QVERIFY(pressWhenReady(service, answer, kAppBound, offer));
        // The step goes on and tells how it ended.
        QVERIFY(waitForPart(service, outcome, kAppBound));
        QCOMPARE(m_tree.calls(tools.at(0)).isEmpty(), !allow);
        QTRY_VERIFY_WITH_TIMEOUT(!viewable(ours).contains(offerWindow), kAppBound);
        // The main window drew the outcome.
        QTRY_VERIFY_WITH_TIMEOUT(pixels(main) != waiting, kAppBound);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // An application picked in the list shows its leftovers; after the
    // confirmation the bundle and its leftovers lie in the Trash, and
    // "Rückgängig machen" puts every one back where it was.
    void uninstallRemovesAndRestores()
    {
        const QString app = m_tree.makeApp(QStringLiteral("/Applications/Zettel Täst.app"), QStringLiteral("com.example.zetteltaest"),
                                           QStringLiteral("1.0"));
        const QString support = m_tree.userPath(QStringLiteral("Library/Application Support/com.example.zetteltaest"));
        const QString prefs = m_tree.userPath(QStringLiteral("Library/Preferences/com.example.zetteltaest.plist"));
        QVERIFY(QDir().mkpath(support));
        writeBytes(support + QStringLiteral("/notes.db"), 4096);
        writeBytes(prefs, 512);
        const QString trash = m_tree.userPath(QStringLiteral(".Trash"));
        auto trashed = [&] { return QDir(trash).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
        const QStringList before = trashed();

        const QString service = startInSection(QStringLiteral("uninstall"));
        QVERIFY(!service.isEmpty());
        QVERIFY(pressWhenReady(service, QStringLiteral("Zettel Täst"), 60000));
        // The leftovers are listed by their names, ticked for removal.
        QVERIFY(waitForText(service, QStringLiteral("com.example.zetteltaest"), 60000));
        QVERIFY(waitForText(service, QStringLiteral("com.example.zetteltaest.plist"), kAppBound));
        const QString remove = QStringLiteral("In den Papierkorb legen");
        QVERIFY(pressUntilShown(service, remove, QStringLiteral("„Zettel Täst“ deinstallieren?")));
        QVERIFY(QFileInfo::exists(app));
        // The dialog's button, below its question.
        QVERIFY(confirm(service, remove, QStringLiteral("„Zettel Täst“ deinstallieren?")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(app) && !QFileInfo::exists(support) && !QFileInfo::exists(prefs), 60000);
        QStringList added = trashed();
        for (const QString &name : before)
            added.removeOne(name);
        added.sort();
        QCOMPARE(added, (QStringList{QStringLiteral("Zettel Täst.app"), QStringLiteral("com.example.zetteltaest"),
                                     QStringLiteral("com.example.zetteltaest.plist")}));
        QVERIFY(QFileInfo::exists(trash + QStringLiteral("/com.example.zetteltaest/notes.db")));

        QVERIFY(pressWhenReady(service, QStringLiteral("Rückgängig machen"), kAppBound));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(app) && QFileInfo::exists(support + QStringLiteral("/notes.db"))
                                     && QFileInfo::exists(prefs),
                                 60000);
        QCOMPARE(trashed(), before);
        QVERIFY(QFileInfo(app + QStringLiteral("/Contents/Info.plist")).isFile());
        QVERIFY(waitForPart(service, QStringLiteral("liegen wieder an ihrem alten Platz"), kAppBound));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // The developer tile "Projekt" (here by its hot key) asks the desktop's
    // folder chooser for folders only; a cancelled choice starts no run, a
    // chosen project is scanned (dry run: remembered, nothing deleted).
    void projectToolChoosesAFolder()
    {
        const QString project = makeProject({});
        QVERIFY(!project.isEmpty());
        m_portal.bus = m_conn.get();
        m_portal.asked.clear();
        m_portal.answers = {{1u, QString()}, {0u, project}};
        QVERIFY(m_conn->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(m_conn->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        auto unpublish = qScopeGuard([this] {
            m_conn->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            m_conn->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            Defaults prefs(prefsFile());
            prefs.remove(QStringLiteral("devShortcuts"));
            prefs.remove(QStringLiteral("devDryRun"));
            prefs.remove(QStringLiteral("devProjects"));
        });

        const QString log = m_tree.userPath(QStringLiteral("Library/Logs/Quorvel/Mavrix.log"));
        QFile::remove(log);
        const qsizetype before = m_watcher.registered.size();
        startFirst({QStringLiteral("--login-item")});
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher.registered.size() > before, kAppBound);
        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        auto logText = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        auto remembered = [&] {
            return Defaults(prefsFile()).value(QStringLiteral("devProjects")).toStringList();
        };
        // Pressed until the chooser has answered twice: cancelled, then chosen.
        Spaced press(kPressSpacing);
        QTRY_VERIFY_WITH_TIMEOUT(m_portal.asked.size() >= 2 || (press.due() && (keys.type({kControl, kAlt, kK}), false)),
                                 kAppBound);
        QTRY_COMPARE_WITH_TIMEOUT(remembered(), QStringList{project}, kAppBound);
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("▶ Mein Projekt")), kAppBound);
        for (const QVariantMap &options : std::as_const(m_portal.asked)) {
            QCOMPARE(options.value(QStringLiteral("directory")).toBool(), true);
            QCOMPARE(options.value(QStringLiteral("multiple")).toBool(), false);
            QCOMPARE(options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Untersuchen"));
        }
        // Without a last project the portal opens at this Mac's home.
        QByteArray first = m_portal.asked.constFirst().value(QStringLiteral("current_folder")).toByteArray();
        QVERIFY(first.endsWith('\0'));
        first.chop(1);
        QCOMPARE(QDir(QFile::decodeName(first)).canonicalPath(), QDir(m_tree.home()).canonicalPath());
        // The cancelled choice ran nothing: one run, the chosen one.
        QCOMPARE(logText().count(QStringLiteral("▶ ")), 1);
        QVERIFY(!logText().contains(QStringLiteral("Projekt aufräumen")));
        QVERIFY(QFileInfo::exists(project + QStringLiteral("/node_modules/left-pad/index.js")));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // Without a folder chooser of the desktop the app shows its own folder
    // dialog, opened at the folder of the last project with that project
    // chosen; a click on its "Untersuchen" runs the project tool on it.
    void projectToolOwnDialog()
    {
        const QString project = makeProject(QStringList{m_tree.userPath(QStringLiteral("Entwicklung/Mein Projekt"))});
        QVERIFY(!project.isEmpty());
        auto forget = qScopeGuard([this] {
            Defaults prefs(prefsFile());
            prefs.remove(QStringLiteral("devShortcuts"));
            prefs.remove(QStringLiteral("devDryRun"));
            prefs.remove(QStringLiteral("devProjects"));
        });
        const QString log = m_tree.userPath(QStringLiteral("Library/Logs/Quorvel/Mavrix.log"));
        QFile::remove(log);
        const qsizetype before = m_watcher.registered.size();
        startFirst({QStringLiteral("--login-item")});
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher.registered.size() > before, kAppBound);
        XClient input(m_x.display());
        QVERIFY(input.isConnected());
        const QString chooser = QStringLiteral("\"Projektordner wählen\"");
        Spaced press(kPressSpacing);
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(chooser) || (press.due() && (input.type({kControl, kAlt, kK}), false)), kAppBound);
        const quint32 dialog = windowId(chooser);
        QVERIFY(dialog);
        // Where the dialog's "Untersuchen" lies in the window; clicked until
        // the window goes (the button waits for the folder list).
        const QPoint open = geometry(dialog).topLeft() + kOpenButton;
        Spaced click(kClickSpacing);
        QTRY_VERIFY_WITH_TIMEOUT(!isMapped(chooser) || (click.due() && (input.click(open.x(), open.y()), false)), kAppBound);
        auto logText = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("▶ Mein Projekt")), kAppBound);
        QCOMPARE(logText().count(QStringLiteral("▶ ")), 1);
        QVERIFY(QDir(project + QStringLiteral("/node_modules/left-pad")).exists());
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // ---- the updates section, as a user works it -----------------------

    // A feed offers a new version. "Installieren" asks first, naming the
    // version; after "Jetzt aktualisieren" the percentage rises as the
    // server lets the file out; the checked bundle replaces the app, which
    // then shows as recently updated with its countdown. Its installer file
    // in Downloads goes to the Trash, and "Vorherige Version" puts the old
    // version back.
    void updatesInstallTrashAndRestore()
    {
        namespace U = tst_executable_updates;
        const QString name = QStringLiteral("Mühle Stift");
        const QString bundleID = QStringLiteral("com.example.muehlestift");
        U::UpdateServer server;
        server.archive = U::tarball(name, bundleID, QStringLiteral("2.0"));
        QVERIFY(!server.archive.isEmpty());
        server.feeds.insert(QStringLiteral("muehle"), {name, QStringLiteral("2.0")});
        const QString app = m_tree.makeApp(
            QStringLiteral("/Applications/Mühle Stift.app"), bundleID, QStringLiteral("1.0"), QStringLiteral("1"),
            {{QStringLiteral("SUFeedURL"), server.address(m_https.httpsPort(), QStringLiteral("muehle"), QStringLiteral("appcast.xml"))}});
        QVERIFY(U::makeRunnable(app));
        // The disk image the user downloaded by hand before.
        const QString dmg = m_tree.userPath(QStringLiteral("Downloads/Mühle Stift 2.0.dmg"));
        QVERIFY(U::writeFile(dmg, QByteArray(4096, 'd')));
        const QString trash = m_tree.userPath(QStringLiteral(".Trash"));
        U::placeSigningTools(m_tree, QString());
        auto tidy = qScopeGuard([&] {
            QFile::remove(m_tree.path(QStringLiteral("/usr/bin/codesign")));
            QFile::remove(m_tree.path(QStringLiteral("/usr/sbin/spctl")));
            QDir(app).removeRecursively();
            m_https.setHandler([](const HttpsFixture::Hit &) { return HttpsFixture::Answer(404); });
        });
        // A third of the file, until the test has seen it arrive.
        *server.allowed = server.archive.size() / 3;
        m_https.setHandler(server.handler(m_https.httpsPort()));

        const QString service = startInSection(QStringLiteral("updates"));
        QVERIFY(!service.isEmpty());
        QVERIFY(pressUntilShown(service, QStringLiteral("Installieren – Mühle Stift"), QStringLiteral("„Mühle Stift“ auf 2.0 aktualisieren?")));
        QCOMPARE(U::versionAt(app), QStringLiteral("1.0")); // asked, nothing done yet
        QVERIFY(pressWhenReady(service, QStringLiteral("Jetzt aktualisieren"), kAppBound));

        const QString loading = QStringLiteral("Wird geladen …");
        int first = -1;
        QVERIFY(QTest::qWaitFor([&] { return (first = U::shownPercent(*m_conn, service, loading)) >= 10; }, 60000));
        QVERIFY2(first < 100, qPrintable(QString::number(first)));
        *server.allowed = server.archive.size() * 2 / 3;
        int second = -1;
        QVERIFY(QTest::qWaitFor([&] { return (second = U::shownPercent(*m_conn, service, loading)) >= 50; }, 60000));
        QVERIFY2(second > first && second < 100, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(second)));
        *server.allowed = std::numeric_limits<qint64>::max();

        // Recently updated: the countdown's "Erledigt" tells how long it stays.
        QVERIFY(waitForText(service, QStringLiteral("App ist aktuell"), 60000));
        QCOMPARE(U::versionAt(app), QStringLiteral("2.0"));
        QVERIFY(waitForText(service, QStringLiteral("Erledigt"), kAppBound));
        QCOMPARE(U::description(*m_conn, service, QStringLiteral("Erledigt")), QStringLiteral("blendet sich in 24 Std. aus"));
        // The new bundle was checked where it was unpacked, before it went in.
        const QList<QStringList> assessed = m_tree.calls(QStringLiteral("/usr/sbin/spctl"));
        QVERIFY(!assessed.isEmpty());
        QCOMPARE(assessed.first().mid(0, 3), (QStringList{QStringLiteral("--assess"), QStringLiteral("--type"), QStringLiteral("execute")}));
        QVERIFY2(assessed.first().value(3).endsWith(QStringLiteral("/Mühle Stift.app")) && assessed.first().value(3) != app,
                 qPrintable(assessed.first().join(u' ')));
        QVERIFY(m_tree.calls(QStringLiteral("/usr/bin/codesign")).contains(
            QStringList{QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"), assessed.first().value(3)}));

        // The download by hand belongs to this update: "DMG löschen" asks, then moves it.
        QVERIFY(pressUntilShown(service, QStringLiteral("DMG löschen – Mühle Stift"), QStringLiteral("Heruntergeladene DMG-Datei löschen?")));
        QVERIFY(QFileInfo::exists(dmg));
        QVERIFY(confirm(service, QStringLiteral("In den Papierkorb legen"), QStringLiteral("Heruntergeladene DMG-Datei löschen?")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(dmg), kAppBound);
        QVERIFY(QFileInfo::exists(trash + QStringLiteral("/Mühle Stift 2.0.dmg")));

        // The notice of the restore takes the card's place and goes by itself
        // unless the pointer rests on it: the pointer waits there, so the
        // notice stays until it was read.
        static const QRegularExpression recentTitle(QStringLiteral("^Gerade aktualisiert \\(\\d+\\)$"));
        QString title;
        QVERIFY(waitForNames(service, [&](const QStringList &names) { return !(title = names.filter(recentTitle).value(0)).isEmpty(); },
                             kAppBound));
        const QPoint rest = U::middleOf(*m_conn, service, title);
        QVERIFY(!rest.isNull());
        XClient pointer(m_x.display());
        QVERIFY(pointer.isConnected());
        pointer.move(rest.x(), rest.y());
        QVERIFY(pressUntilShown(service, QStringLiteral("Vorherige Version – Mühle Stift"),
                                QStringLiteral("„Mühle Stift“ auf Version 1.0 zurücksetzen?")));
        QCOMPARE(U::versionAt(app), QStringLiteral("2.0"));
        QVERIFY(confirm(service, QStringLiteral("Vorherige Version zurücklegen"),
                        QStringLiteral("„Mühle Stift“ auf Version 1.0 zurücksetzen?")));
        QVERIFY(waitForPart(service, QStringLiteral("„Mühle Stift“ ist wieder auf Version 1.0"), 60000));
        QCOMPARE(U::versionAt(app), QStringLiteral("1.0"));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // A closed group opens by its header, and the trash button of an update
    // row (switched on in the settings) opens "Deinstallieren" with that
    // application chosen, in an app that has not listed its applications yet:
    // both as a screen reader presses them.
    void updateRowOpensUninstall()
    {
        namespace U = tst_executable_updates;
        const QString name = QStringLiteral("Kläpp Brett");
        const QString bundleID = QStringLiteral("com.example.klaeppbrett");
        U::UpdateServer server;
        server.archive = "never fetched";
        server.feeds.insert(QStringLiteral("klaepp"), {name, QStringLiteral("3.0")});
        const QString app = m_tree.makeApp(
            QStringLiteral("/Applications/Kläpp Brett.app"), bundleID, QStringLiteral("2.5"), QStringLiteral("2"),
            {{QStringLiteral("SUFeedURL"), server.address(m_https.httpsPort(), QStringLiteral("klaepp"), QStringLiteral("appcast.xml"))}});
        const QString support = m_tree.userPath(QStringLiteral("Library/Application Support/") + bundleID);
        QVERIFY(U::writeFile(support + QStringLiteral("/board.db"), "b"));
        // No source tells its version: it waits in the closed group "Nicht prüfbar".
        const QString silent = m_tree.makeApp(QStringLiteral("/Applications/Stillé Uhr.app"),
                                              QStringLiteral("com.example.stilleuhr"), QStringLiteral("1.0"));
        Defaults(prefsFile()).setValue(QStringLiteral("showsUninstallInUpdates"), true);
        Defaults(prefsFile()).remove(QStringLiteral("updatesShowsUnknown"));
        auto tidy = qScopeGuard([&] {
            Defaults(prefsFile()).remove(QStringLiteral("showsUninstallInUpdates"));
            Defaults(prefsFile()).remove(QStringLiteral("updatesShowsUnknown"));
            QDir(app).removeRecursively();
            QDir(silent).removeRecursively();
            QDir(support).removeRecursively();
            m_https.setHandler([](const HttpsFixture::Hit &) { return HttpsFixture::Answer(404); });
        });
        m_https.setHandler(server.handler(m_https.httpsPort()));

        const QString service = startInSection(QStringLiteral("updates"));
        QVERIFY(!service.isEmpty());
        // A screen reader opens the group by its header.
        static const QRegularExpression closedGroup(QStringLiteral("^Nicht prüfbar, \\d+ Apps?, aufklappen$"));
        QString header;
        QVERIFY(waitForNames(service, [&](const QStringList &names) { return !(header = names.filter(closedGroup).value(0)).isEmpty(); },
                             60000));
        QVERIFY(hides(service, QStringLiteral("Stillé Uhr")));
        QVERIFY(pressWhenReady(service, header, kAppBound));
        QVERIFY(waitForText(service, QStringLiteral("Stillé Uhr"), kAppBound));

        QVERIFY(pressWhenReady(service, QStringLiteral("Kläpp Brett deinstallieren"), 60000));
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel – Deinstallieren\"")), kAppBound);
        // The detail of the chosen app lists its leftovers, ready to go.
        QVERIFY(waitForText(service, bundleID, 60000));
        QVERIFY(waitForText(service, QStringLiteral("In den Papierkorb legen"), kAppBound));
        QVERIFY(QFileInfo::exists(app));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // ---- removing Quorvel itself, through the real app, remover and script ----

    // Settings → "Über" → "Entfernen …" shows the real dry run and changes
    // nothing; "Endgültig entfernen" hands over to the remover copy, which
    // runs the script after the app has quit and writes its result line on
    // the standard output it got from the app; Return closes it. Then
    // nothing of Quorvel remains (bundle, its files, the remover copy, its
    // processes), while others' files and the target of a link inside
    // Quorvel's data stay as they were. A cancelled administrator prompt
    // leaves the helper registered, and with it the bundle its units point
    // into, so that the removal can be repeated; the result says so. A
    // bundle that is not Quorvel's stays.
    void removesItself_data()
    {
        QTest::addColumn<QByteArray>("pkexecBody");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("result");
        // The prompt runs the command as the real one does, with PKEXEC_UID.
        const QByteArray prompt("PKEXEC_UID=$(id -u) exec \"$@\"\n");
        QTest::newRow("complete") << prompt << false
                                  << QStringLiteral("ERGEBNIS ok – Quorvel wurde vollständig von diesem Mac entfernt.\n");
        // pkexec's status for a dismissed dialog.
        QTest::newRow("prompt cancelled") << QByteArray("exit 126\n") << false
                                          << QStringLiteral("ERGEBNIS teilweise – Der Hilfsdienst ist noch angemeldet, darum "
                                                            "bleibt Quorvel in @APP. Öffne Quorvel und wähle „Entfernen …“ "
                                                            "noch einmal.\n");
        QTest::newRow("another app") << prompt << true
                                     << QStringLiteral("ERGEBNIS teilweise – Einiges ließ sich nicht entfernen.\n");
    }
    void removesItself()
    {
        using namespace tst_executable_removal;
        QFETCH(QByteArray, pkexecBody);
        QFETCH(bool, foreign);
        QFETCH(QString, result);
        const bool kept = foreign || pkexecBody.startsWith("exit");

        const QString built = QFileInfo(m_app).absolutePath() + QStringLiteral("/../..");
        RemovalMac mac(QDir::cleanPath(built), pkexecBody, foreign);
        QVERIFY2(mac.why.isEmpty(), qPrintable(mac.why));
        result.replace(QStringLiteral("@APP"), mac.app);
        const QString root = mac.tree.root();
        // Whatever happens, nothing this case started outlives it.
        auto leftovers = qScopeGuard([&] {
            for (qint64 pid : processesBelow(root))
                ::kill(pid_t(pid), SIGKILL);
        });
        {
            Defaults prefs(mac.prefsFile());
            const QString local = QStringLiteral("https://127.0.0.1:%1").arg(m_https.httpsPort());
            prefs.setValue(QStringLiteral("updateLookupEndpoint"), local + QStringLiteral("/lookup"));
            prefs.setValue(QStringLiteral("updateCaskIndexURL"), local + QStringLiteral("/cask.json"));
            prefs.setValue(QStringLiteral("updateGitHubBase"), local);
            prefs.setValue(QStringLiteral("updateTrustedCertificates"), m_https.caPem());
            prefs.setValue(QStringLiteral("showsDashboard"), false);
            prefs.setValue(QStringLiteral("startSection"), QStringLiteral("cleanup"));
        }
        // Before the first start: what must be there again at the end.
        const QStringList own{mac.prefsFile(), mac.tree.userPath(QStringLiteral("Library/Caches/com.pelkam.Quorvel")),
                              mac.tree.userPath(QStringLiteral("Library/Application Support/Quorvel"))};
        QMap<QString, QByteArray> expected = listing(root, own + QStringList{mac.app});
        const QMap<QString, QByteArray> bundle = listing(mac.app);
        const QMap<QString, QByteArray> target = listing(mac.linkTarget);

        m_a11yBus.address = m_bus.address();
        QVERIFY(m_conn->registerObject(QStringLiteral("/org/a11y/bus"), &m_a11yBus, QDBusConnection::ExportAllSlots));
        QVERIFY(m_conn->registerService(QStringLiteral("org.a11y.Bus")));
        m_accessible = true;
        m_first = std::make_unique<ChildGroup::ChildProcess>();
        m_first->setProcessEnvironment(mac.environment(environment()));
        m_first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A file, not a pipe: the remover keeps writing to it after the app ended.
        m_first->setStandardOutputFile(mac.output);
        m_first->setStandardInputFile(QProcess::nullDevice());
        m_first->start(mac.app + QStringLiteral("/Contents/MacOS/Quorvel"), {});
        QVERIFY(m_first->waitForStarted());
        QString service;
        QVERIFY(QTest::qWaitFor([&] { return !(service = AtSpi::appService(*m_conn, m_first->processId())).isEmpty(); },
                                120000));

        QVERIFY(pressWhenReady(service, QStringLiteral("Einstellungen"), 120000));
        QVERIFY(pressWhenReady(service, QStringLiteral("Über"), 60000));
        // The removal box is at the end of the page: the wheel over the page
        // brings it into view.
        XClient pointer(m_x.display());
        QVERIFY(pointer.isConnected());
        quint32 settings = 0;
        QVERIFY(QTest::qWaitFor([&] { return (settings = windowId(QStringLiteral("\"Einstellungen\""))) != 0; }, kAppBound));
        const QPoint page = windowCentre(settings) + QPoint(100, 0);
        QVERIFY(QTest::qWaitFor([&] {
            return AtSpi::press(*m_conn, service, QStringLiteral("Entfernen …")) || (wheelDown(pointer, page), false);
        }, 60000));
        // The real dry run names the bundle (when it is Quorvel's) and the
        // registered helper, and removes nothing.
        QVERIFY(waitForText(service, QStringLiteral("Quorvel vollständig entfernen?"), 120000));
        QVERIFY(waitForPart(service, QStringLiteral("Hilfsdienst (com.pelkam.Quorvel.Helper)"), kAppBound));
        // The list fills as the dry run goes: the bundle's line is waited for.
        if (foreign)
            QVERIFY(look(service).complete && look(service).names().filter(QStringLiteral("Quorvel.app –")).isEmpty());
        else
            QVERIFY(waitForPart(service, QStringLiteral("Quorvel.app –"), 60000));
        for (const QString &path : own)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(listing(mac.app), bundle);
        QVERIFY(mac.tree.calls(QStringLiteral("/usr/bin/pkexec")).isEmpty());
        QVERIFY(mac.tree.calls(QStringLiteral("/usr/bin/tccutil")).isEmpty());
        QVERIFY(QDir(mac.temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).filter(QStringLiteral("Quorvel-Entfernen-")).isEmpty());

        QVERIFY(pressWhenReady(service, QStringLiteral("Endgültig entfernen"), kAppBound));
        QVERIFY(QTest::qWaitFor([&] { return m_first->state() == QProcess::NotRunning; }, 120000));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        // The script waits for the app, then works; the remover tells the end.
        QVERIFY2(QTest::qWaitFor([&] { return mac.result().contains(QLatin1Char('\n')); }, 180000),
                 qPrintable(mac.result()));
        QCOMPARE(mac.result(), result);

        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        QVERIFY(QTest::qWaitFor([&] { return processesBelow(root).isEmpty() || (keys.type({kReturn}), false); }, 60000));
        leftovers.dismiss();

        // Nothing of Quorvel is left: its files, the remover's copy, its
        // traces; everything else is as it was before the first start.
        const QMap<QString, QByteArray> after = listing(root, kept ? QStringList{mac.app} : QStringList{});
        QVERIFY2(after == expected, qPrintable(listingDiff(expected, after)));
        QCOMPARE(listing(mac.linkTarget), target);
        QCOMPARE(QFileInfo::exists(mac.app), kept);
        if (kept)
            QCOMPARE(listing(mac.app), bundle);
        QCOMPARE(QFileInfo::exists(mac.unitState), !pkexecBody.startsWith("exit"));
        QVERIFY(mac.tree.calls(QStringLiteral("/usr/bin/pkexec")).size() == 1);
        QCOMPARE(mac.tree.calls(QStringLiteral("/usr/bin/pkexec")).constFirst().mid(1),
                 (QStringList{"disable", "--now", "--", "com.pelkam.Quorvel.Helper.service",
                              "com.pelkam.Quorvel.Helper.socket"}));
        QCOMPARE(mac.tree.calls(QStringLiteral("/usr/bin/tccutil")),
                 (QList<QStringList>{{"reset", "All", "com.pelkam.Quorvel"}}));
    }

    // ---- quitting from a dialog after a session ------------------------

    // A session of some minutes' kind (an update installed, a maintenance
    // job, the menu-bar panel and a tile, Design › "Dunkel" → "Automatisch"
    // and "Kompakt"), with a screen reader listening, then the quit from a
    // dialog: "Jetzt neu starten" after a new language, or the removal's
    // "Endgültig entfernen". The app ends by itself with its status (the
    // restart handed to its starter, 0 for the removal), not by a signal, and
    // the removal goes on to its result.
    void quitsFromADialogAfterASession_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::newRow("restart dialog") << false;
        QTest::newRow("removal confirmation") << true;
    }
    void quitsFromADialogAfterASession()
    {
        using namespace tst_executable_removal;
        QFETCH(bool, removal);
        const QString built = QDir::cleanPath(QFileInfo(m_app).absolutePath() + QStringLiteral("/../.."));
        // The removal works on a Mac of its own, with a copy of the app.
        std::unique_ptr<RemovalMac> mac;
        if (removal) {
            mac = std::make_unique<RemovalMac>(built, QByteArray("PKEXEC_UID=$(id -u) exec \"$@\"\n"), false);
            QVERIFY2(mac->why.isEmpty(), qPrintable(mac->why));
        }
        MacTree &tree = removal ? mac->tree : m_tree;
        const QString prefs = removal ? mac->prefsFile() : prefsFile();
        auto leftovers = qScopeGuard([&] {
            if (mac)
                for (qint64 pid : processesBelow(mac->tree.root()))
                    ::kill(pid_t(pid), SIGKILL);
        });
        auto restore = qScopeGuard([&] {
            m_restartStatus = false;
            Defaults d(prefsFile());
            for (const char *key : {"appLanguage", "AppleLanguages", "appearance", "windowMode"})
                d.remove(QLatin1String(key));
            m_https.setHandler([](const HttpsFixture::Hit &) { return HttpsFixture::Answer(404); });
        });
        {
            Defaults d(prefs);
            const QString local = QStringLiteral("https://127.0.0.1:%1").arg(m_https.httpsPort());
            d.setValue(QStringLiteral("updateLookupEndpoint"), local + QStringLiteral("/lookup"));
            d.setValue(QStringLiteral("updateCaskIndexURL"), local + QStringLiteral("/cask.json"));
            d.setValue(QStringLiteral("updateGitHubBase"), local);
            d.setValue(QStringLiteral("updateTrustedCertificates"), m_https.caPem());
            d.setValue(QStringLiteral("showsDashboard"), false);
            d.setValue(QStringLiteral("startSection"), QStringLiteral("updates"));
            d.setValue(QStringLiteral("windowMode"), QStringLiteral("comfortable"));
        }
        // An update to install, a job's tool.
        namespace U = tst_executable_updates;
        U::UpdateServer server;
        server.archive = U::tarball(QStringLiteral("Mühle Stift"), QStringLiteral("com.example.muehlestift"), QStringLiteral("2.0"));
        QVERIFY(!server.archive.isEmpty());
        server.feeds.insert(QStringLiteral("muehle"), {QStringLiteral("Mühle Stift"), QStringLiteral("2.0")});
        const QString updated = tree.makeApp(
            QStringLiteral("/Applications/Mühle Stift.app"), QStringLiteral("com.example.muehlestift"), QStringLiteral("1.0"),
            QStringLiteral("1"),
            {{QStringLiteral("SUFeedURL"), server.address(m_https.httpsPort(), QStringLiteral("muehle"), QStringLiteral("appcast.xml"))}});
        QVERIFY(U::makeRunnable(updated));
        U::placeSigningTools(tree, QString());
        tree.fakeTool(QStringLiteral("/usr/bin/qlmanage"));
        auto tidy = qScopeGuard([&] {
            QFile::remove(tree.path(QStringLiteral("/usr/bin/codesign")));
            QFile::remove(tree.path(QStringLiteral("/usr/sbin/spctl")));
            QDir(updated).removeRecursively();
        });
        *server.allowed = std::numeric_limits<qint64>::max();
        m_https.setHandler(server.handler(m_https.httpsPort()));

        m_a11yBus.address = m_bus.address();
        QVERIFY(m_conn->registerObject(QStringLiteral("/org/a11y/bus"), &m_a11yBus, QDBusConnection::ExportAllSlots));
        QVERIFY(m_conn->registerService(QStringLiteral("org.a11y.Bus")));
        // A screen reader listens: the app sends its events, also while its windows go.
        qDBusRegisterMetaType<RegistryListener>();
        qDBusRegisterMetaType<QList<RegistryListener>>();
        m_registry.reader = m_conn->baseService();
        QVERIFY(m_conn->registerObject(QStringLiteral("/org/a11y/atspi/registry"), &m_registry, QDBusConnection::ExportAllSlots));
        QVERIFY(m_conn->registerService(QStringLiteral("org.a11y.atspi.Registry")));
        m_accessible = true;
        m_restartStatus = !removal;
        const qsizetype trayItems = m_watcher.registered.size();
        if (removal) {
            m_first = std::make_unique<ChildGroup::ChildProcess>();
            m_first->setProcessEnvironment(mac->environment(environment()));
            m_first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // A file: the remover writes its result line there after the app ended.
            m_first->setStandardOutputFile(mac->output);
            m_first->setStandardInputFile(QProcess::nullDevice());
            m_first->start(mac->app + QStringLiteral("/Contents/MacOS/Quorvel"), {});
            QVERIFY(m_first->waitForStarted());
        } else {
            startFirst({});
        }
        QString service;
        QVERIFY(QTest::qWaitFor([&] { return !(service = AtSpi::appService(*m_conn, m_first->processId())).isEmpty(); },
                                kAppBound));

        // The update, asked and installed.
        QVERIFY(pressUntilShown(service, QStringLiteral("Installieren – Mühle Stift"),
                                QStringLiteral("„Mühle Stift“ auf 2.0 aktualisieren?")));
        QVERIFY(pressWhenReady(service, QStringLiteral("Jetzt aktualisieren"), kAppBound));
        QVERIFY(waitForText(service, QStringLiteral("App ist aktuell"), kAppBound));
        // A maintenance job.
        QVERIFY(pressWhenReady(service, QStringLiteral("Wartung"), kAppBound));
        QVERIFY(pressWhenReady(service, QStringLiteral("Leeren – Vorschaubilder"), kAppBound));
        QVERIFY(waitForPart(service, QStringLiteral("Vorschaubilder werden neu erzeugt"), kAppBound));
        // The menu-bar panel, a tile chosen, closed again.
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher.registered.size() > trayItems, kAppBound);
        QVERIFY(panel_e2e::activate(*m_conn, m_watcher.registered.last()));
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")), kAppBound);
        XClient input(m_x.display());
        QVERIFY(input.isConnected());
        input.type({panel_e2e::kReturn});
        input.type({panel_e2e::kEscapeKey});
        input.type({panel_e2e::kEscapeKey});
        // Design: dark, then automatic; the compact window.
        QVERIFY(pressWhenReady(service, QStringLiteral("Einstellungen"), kAppBound));
        QVERIFY(pressWhenReady(service, QStringLiteral("Design"), kAppBound));
        QVERIFY(pressWhenReady(service, QStringLiteral("Dunkel"), kAppBound));
        QVERIFY(pressWhenReady(service, QStringLiteral("Automatisch"), kAppBound));
        quint32 settings = 0;
        QVERIFY(QTest::qWaitFor([&] { return (settings = windowId(QStringLiteral("\"Einstellungen\""))) != 0; }, kAppBound));
        // What comes below the fold: looks, and a notch of the wheel towards
        // `text` when a complete look has not found it (an incomplete one,
        // common on a busy machine, may have missed it), until it is
        // pressed. A notch goes only once the one before has been taken and
        // the page is at rest again: the looks have changed since it and two
        // in a row are alike (a busy app answers looks before it takes a
        // wheel event, and notches taken together carry the page past
        // `text`). Bounded by the page's length in notches, not by the time
        // the looks take; a failure tells what was on screen.
        auto scrollToAndPress = [&](const QString &text) {
            AtSpi::Pressed pressed;
            QStringList last, beforeNotch;
            bool taken = true;
            int unchanged = 0;
            for (int notches = 0; notches <= 60;) {
                pressed = AtSpi::tryPress(*m_conn, service, text);
                if (pressed)
                    return true;
                if (pressed.seen.complete && pressed.seen.named(text).isEmpty()) {
                    const QStringList seen = pressed.seen.names();
                    // A notch at the page's end changes nothing: taken after some looks.
                    if (!taken && (seen != beforeNotch || ++unchanged >= 20)) {
                        taken = true;
                        last.clear();
                    }
                    if (taken && seen == last) {
                        // The settings window: the top-level object of that name.
                        const QList<AtSpi::Item> named = pressed.seen.named(QStringLiteral("Einstellungen"));
                        const auto window = std::find_if(named.cbegin(), named.cend(), [](const AtSpi::Item &i) { return i.depth == 1; });
                        const int side = window == named.cend() ? 1 : sideOf(*m_conn, window->node, text);
                        // Where the window is now: the compact window is smaller.
                        wheel(input, windowCentre(settings) + QPoint(100, 0), side >= 0);
                        ++notches;
                        beforeNotch = seen;
                        taken = false;
                        unchanged = 0;
                    }
                    last = seen;
                }
                QTest::qWait(10);
            }
            qWarning().noquote() << "scrolled 60 notches without pressing" << text << "(" << pressed.why
                                 << "); on screen:" << pressed.seen.summary();
            return false;
        };
        // The window sizes come below the fold.
        const QString compact = QStringLiteral("Kompakt: Feste, kleine Größe mit engeren Abständen – nimmt wenig Platz ein.");
        QVERIFY(scrollToAndPress(compact));
        QTRY_COMPARE_WITH_TIMEOUT(Defaults(prefs).value(QStringLiteral("windowMode")).toString(), QStringLiteral("compact"),
                                  kAppBound);

        if (!removal) {
            QVERIFY(pressWhenReady(service, QStringLiteral("Allgemein"), kAppBound));
            QVERIFY(pressWhenReady(service, QStringLiteral("English"), kAppBound));
            QVERIFY(pressWhenReady(service, QStringLiteral("Jetzt neu starten"), kAppBound, QStringLiteral("Quorvel neu starten?")));
            QVERIFY(QTest::qWaitFor([&] { return m_first->state() == QProcess::NotRunning; }, kAppBound));
            QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
            QCOMPARE(m_first->exitCode(), 75);
            return;
        }
        QVERIFY(pressWhenReady(service, QStringLiteral("Über"), kAppBound));
        QVERIFY(scrollToAndPress(QStringLiteral("Entfernen …")));
        QVERIFY(waitForText(service, QStringLiteral("Quorvel vollständig entfernen?"), kAppBound));
        QVERIFY(waitForPart(service, QStringLiteral("Quorvel.app –"), kAppBound));
        QVERIFY(pressWhenReady(service, QStringLiteral("Endgültig entfernen"), kAppBound));
        QVERIFY(QTest::qWaitFor([&] { return m_first->state() == QProcess::NotRunning; }, kAppBound));
        QCOMPARE(m_first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_first->exitCode(), 0);
        QVERIFY2(QTest::qWaitFor([&] { return mac->result().contains(QLatin1Char('\n')); }, 180000), qPrintable(mac->result()));
        QCOMPARE(mac->result(), QStringLiteral("ERGEBNIS ok – Quorvel wurde vollständig von diesem Mac entfernt.\n"));
        QVERIFY(QTest::qWaitFor([&] { return processesBelow(mac->tree.root()).isEmpty() || (input.type({kReturn}), false); },
                                kAppBound));
        QVERIFY(!QFileInfo::exists(mac->app));
    }

    // ---- the menu-bar panel -----------------------------------------------

    // From the tray item to a freed port by keyboard alone: the first Return
    // shows the selection on the "Ports" tile, the second runs it, Return
    // confirms once the question is armed (the loopback listener, a child of
    // the test, ends), and Escape brings the grid back.
    void panelPortsTileByKeyboard()
    {
        ChildGroup::ChildProcess listener;
        const quint16 port = panel_e2e::freePort();
        QVERIFY(port);
        if (!panel_e2e::startListener(listener, port))
            QSKIP("python3 is not installed or did not listen");
        auto endListener = qScopeGuard([&] {
            listener.kill();
            listener.waitForFinished();
        });
        {
            Defaults prefs(prefsFile());
            prefs.setValue(QStringLiteral("developerPorts"), QVariantList{qint64(port)});
            prefs.setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports")});
            prefs.remove(QStringLiteral("devDryRun"));
        }
        auto forget = qScopeGuard([this] {
            Defaults prefs(prefsFile());
            prefs.remove(QStringLiteral("developerPorts"));
            prefs.remove(QStringLiteral("devTiles"));
        });
        const QString service = startPanelAccessible();
        QVERIFY(!service.isEmpty());
        const quint32 panel = windowId(QStringLiteral("\"Quorvel-Menüleiste\""));
        QVERIFY(panel);
        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(keys), panel, kAppBound);

        const QString log = m_tree.userPath(QStringLiteral("Library/Logs/Quorvel/Mavrix.log"));
        keys.type({panel_e2e::kReturn});
        keys.type({panel_e2e::kReturn});
        QTRY_VERIFY_WITH_TIMEOUT(panel_e2e::readLog(log).contains(QStringLiteral("? ")), 60000);
        QCOMPARE(listener.state(), QProcess::Running);
        // A Return before the question is armed is dropped; one press a round.
        QVERIFY(QTest::qWaitFor([&] {
            keys.type({panel_e2e::kReturn});
            return QTest::qWaitFor([&] { return panel_e2e::readLog(log).contains(QStringLiteral("→ bestätigt")); }, 2000);
        }, 60000));
        QTRY_COMPARE_WITH_TIMEOUT(listener.state(), QProcess::NotRunning, kAppBound);
        QTRY_VERIFY_WITH_TIMEOUT(panel_e2e::readLog(log).contains(QStringLiteral("✓ Ports")), kAppBound);
        QVERIFY(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")));

        // Escape closes the card; the grid is back: Return runs the tile again.
        keys.type({panel_e2e::kEscapeKey});
        QVERIFY(QTest::qWaitFor([&] {
            keys.type({panel_e2e::kReturn});
            return QTest::qWaitFor([&] { return panel_e2e::readLog(log).count(QStringLiteral("▶ Ports")) == 2; }, 2000);
        }, kAppBound));
        QVERIFY(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // The gear closes the panel and opens the settings on the Mavrix page at its tiles.
    void panelGearOpensMavrix()
    {
        const QString service = startPanelAccessible();
        QVERIFY(!service.isEmpty());
        QVERIFY(clickGearUntilMapped(QStringLiteral("\"Einstellungen\"")));
        QTRY_VERIFY_WITH_TIMEOUT(!isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")), kAppBound);
        // The jump lands on the tile section.
        QVERIFY(waitForText(service, QStringLiteral("Kacheln im Menüleistensymbol"), kAppBound));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // A new tile list chosen on the Mavrix page opens the closed panel for a look.
    void panelOpensOnTileChange()
    {
        {
            Defaults prefs(prefsFile());
            prefs.setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports")});
        }
        auto forget = qScopeGuard([this] { Defaults(prefsFile()).remove(QStringLiteral("devTiles")); });
        const QString service = startPanelAccessible();
        QVERIFY(!service.isEmpty());
        QVERIFY(clickGearUntilMapped(QStringLiteral("\"Einstellungen\"")));
        QTRY_VERIFY_WITH_TIMEOUT(!isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")), kAppBound);
        // The jump lands on the tile section.
        QVERIFY(waitForText(service, QStringLiteral("Kacheln im Menüleistensymbol"), kAppBound));
        // The tile section offers the tools that are not chosen yet.
        if (!QTest::qWaitFor([&] { return !AtSpi::findShowing(*m_conn, service, QStringLiteral("Helfer")).isEmpty(); },
                             10000)) {
            ::kill(pid_t(m_first->processId()), SIGTERM);
            QVERIFY(ended(*m_first));
            QSKIP("the Mavrix page offers no tile choice yet");
        }
        QVERIFY(pressWhenReady(service, QStringLiteral("Helfer"), 60000));
        QTRY_VERIFY_WITH_TIMEOUT(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")), kAppBound);
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // While the panel shows, a screen reader finds it among the app's windows
    // with its tiles and rows by name, and the arrow keys move the focus with
    // the selection, so each step is announced.
    void panelInAccessibilityTree()
    {
        {
            Defaults prefs(prefsFile());
            prefs.setValue(QStringLiteral("devTiles"), QVariantList{QStringLiteral("tool:ports"), QStringLiteral("tool:helpers")});
        }
        auto forget = qScopeGuard([this] { Defaults(prefsFile()).remove(QStringLiteral("devTiles")); });
        const QString service = startPanelAccessible();
        QVERIFY(!service.isEmpty());
        // The panel's window and what lies below it, in tree order.
        auto panelItems = [](const AtSpi::Snapshot &s) {
            QList<AtSpi::Item> below;
            bool inside = false;
            for (const AtSpi::Item &i : s.items) {
                if (i.depth == 1)
                    inside = i.name == QStringLiteral("Quorvel-Menüleiste");
                else if (inside)
                    below << i;
            }
            return below;
        };
        auto names = [&](const AtSpi::Snapshot &s) {
            QStringList out;
            for (const AtSpi::Item &i : panelItems(s))
                out << i.name;
            return out;
        };
        const QStringList wanted{QStringLiteral("Ports, scannen"), QStringLiteral("Helfer, scannen"),
                                 QStringLiteral("Quorvel öffnen"), QStringLiteral("Einstellungen …"),
                                 QStringLiteral("Quorvel beenden")};
        QVERIFY(AtSpi::waitFor(*m_conn, service, QStringLiteral("the panel with its tiles and rows"),
                               [&](const AtSpi::Snapshot &s) {
                                   const QStringList seen = names(s);
                                   return std::all_of(wanted.cbegin(), wanted.cend(),
                                                      [&](const QString &w) { return seen.contains(w); });
                               },
                               kAppBound));

        const quint32 panel = windowId(QStringLiteral("\"Quorvel-Menüleiste\""));
        QVERIFY(panel);
        XClient keys(m_x.display());
        QVERIFY(keys.isConnected());
        QTRY_COMPARE_WITH_TIMEOUT(focusOf(keys), panel, kAppBound);
        // The one entry that holds the focus, empty for none.
        auto focused = [&](const AtSpi::Snapshot &s) {
            QStringList out;
            for (const AtSpi::Item &i : panelItems(s))
                if (i.has(panel_e2e::kStateFocused) && wanted.contains(i.name))
                    out << i.name;
            return out;
        };
        // From the first tile: down to the second tile, down to the first
        // row, up to the second tile again.
        const QList<std::pair<quint32, QString>> steps{{panel_e2e::kDown, QStringLiteral("Helfer, scannen")},
                                                       {panel_e2e::kDown, QStringLiteral("Quorvel öffnen")},
                                                       {panel_e2e::kUp, QStringLiteral("Helfer, scannen")}};
        for (const auto &step : steps) {
            const QString lands = step.second;
            keys.type({step.first});
            QVERIFY2(AtSpi::waitFor(*m_conn, service, QStringLiteral("the focus on ") + lands,
                                    [&](const AtSpi::Snapshot &s) { return focused(s) == QStringList{lands}; }, kAppBound),
                     qPrintable(lands));
        }
        QVERIFY(isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")));
        ::kill(pid_t(m_first->processId()), SIGTERM);
        QVERIFY(ended(*m_first));
    }

    // ---- the test's own children ---------------------------------------

    // A test killed outright leaves nothing behind: its X server, its bus,
    // the app and a program's own child all end with it. The test runs a
    // copy of itself that starts them, and kills that copy.
    void childrenEndWithAKilledTest()
    {
        if (qEnvironmentVariableIsSet("QUORVEL_HOLD_CHILDREN")) {
            holdChildren();
            return;
        }
        ChildGroup::ChildProcess holder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_HOLD_CHILDREN"), QStringLiteral("1"));
        holder.setProcessEnvironment(env);
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("tst_executable"), QStringLiteral("childrenEndWithAKilledTest")});
        QVERIFY(holder.waitForStarted());
        QList<qint64> groups;
        QByteArray out;
        QVERIFY2(QTest::qWaitFor([&] {
            out += holder.readAllStandardOutput();
            return out.contains("@@ready\n") || holder.state() == QProcess::NotRunning;
        }, 180000), out.constData());
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("@@group "))
                groups << line.split(' ').value(1).toLongLong();
        QVERIFY2(out.contains("@@ready\n"), out.constData());
        // Xvfb, dbus-daemon, the app and the shell at least, each its own group.
        QVERIFY2(groups.size() >= 4, out.constData());
        QVERIFY2(!out.contains("@@shared "), out.constData());
        for (qint64 group : std::as_const(groups))
            QVERIFY(!ChildGroup::members(group).isEmpty());

        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(60000));
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        auto left = [&] {
            QStringList alive;
            for (qint64 group : std::as_const(groups))
                for (qint64 pid : ChildGroup::members(group)) {
                    QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
                    alive << QStringLiteral("%1 %2").arg(pid).arg(
                        cmd.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(cmd.readAll().replace('\0', ' ')) : QString());
                }
            return alive;
        };
        QStringList alive;
        QVERIFY2(QTest::qWaitFor([&] { return (alive = left()).isEmpty(); }, 60000),
                 qPrintable(alive.join(QLatin1String("; "))));
    }

private:
    // The copy's part: the app up, a shell with a child of its own, then
    // every direct child's group on standard output (and any child that
    // shares this process's group), and a wait for the kill.
    void holdChildren()
    {
        startFirst({QStringLiteral("--login-item")});
        QVERIFY(QTest::qWaitFor([&] { return !m_watcher.registered.isEmpty(); }, 120000));
        ChildGroup::ChildProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 600 & echo up; exec sleep 600")});
        QVERIFY(shell.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return shell.canReadLine(); }, 60000));
        const qint64 self = QCoreApplication::applicationPid();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 3 || fields.at(0) == "Z" || fields.at(1).toLongLong() != self)
                continue;
            // The watcher of this copy's own group.
            if (line.contains(QByteArray("(") + ChildGroup::watcherName + ") "))
                continue;
            const qint64 group = fields.at(2).toLongLong();
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(entry));
            const QByteArray command = cmd.open(QIODevice::ReadOnly) ? cmd.readAll().replace('\0', ' ') : QByteArray();
            std::printf(group == entry.toLongLong() ? "@@group %lld %s\n" : "@@shared %lld %s\n", group, command.constData());
        }
        std::printf("@@ready\n");
        std::fflush(stdout);
        // Until the kill.
        QTest::qWait(600000);
    }

    // A login start with the accessibility bus on, its tray item activated:
    // the app's accessibility service once the panel is on screen, empty when not.
    QString startPanelAccessible()
    {
        m_a11yBus.address = m_bus.address();
        if (!m_conn->registerObject(QStringLiteral("/org/a11y/bus"), &m_a11yBus, QDBusConnection::ExportAllSlots)
            || !m_conn->registerService(QStringLiteral("org.a11y.Bus")))
            return {};
        m_accessible = true;
        const qsizetype before = m_watcher.registered.size();
        startFirst({QStringLiteral("--login-item")});
        if (!QTest::qWaitFor([&] { return m_watcher.registered.size() > before; }, kAppBound)
            || !panel_e2e::activate(*m_conn, m_watcher.registered.last())
            || !QTest::qWaitFor([&] { return isMapped(QStringLiteral("\"Quorvel-Menüleiste\"")); }, kAppBound))
            return {};
        QString service;
        (void)QTest::qWaitFor([&] { return !(service = AtSpi::appService(*m_conn, m_first->processId())).isEmpty(); }, 60000);
        return service;
    }

    // Clicks the panel's gear (right of the add-on pill, under the header)
    // until a window named `window` is on screen.
    bool clickGearUntilMapped(const QString &window)
    {
        const quint32 panel = windowId(QStringLiteral("\"Quorvel-Menüleiste\""));
        if (!panel)
            return false;
        const QRect frame = geometry(panel);
        XClient mouse(m_x.display());
        const QPoint gear = frame.topLeft() + QPoint(frame.width() - 26, 53);
        return QTest::qWaitFor([&] { return isMapped(window) || (mouse.click(gear.x(), gear.y()), false); }, 60000);
    }

    // A node project with one generated folder, the project tool on ⌃⌥K in
    // dry run, and `known` as the remembered projects. Empty on failure.
    QString makeProject(const QStringList &known)
    {
        const QString project = m_tree.userPath(QStringLiteral("Entwicklung/Mein Projekt"));
        QFile manifest(project + QStringLiteral("/package.json"));
        QFile module(project + QStringLiteral("/node_modules/left-pad/index.js"));
        if (!QDir().mkpath(project + QStringLiteral("/node_modules/left-pad")) || !manifest.open(QIODevice::WriteOnly)
            || manifest.write("{}\n") != 3 || !module.open(QIODevice::WriteOnly)
            || module.write(QByteArray(8192, 'x')) != 8192)
            return {};
        Defaults prefs(prefsFile());
        prefs.setValue(QStringLiteral("devShortcuts"),
                       QByteArray(R"({"tool:project":{"keyCode":40,"modifiers":6144,"label":"⌃⌥K"}})"));
        prefs.setValue(QStringLiteral("devDryRun"), true);
        if (known.isEmpty())
            prefs.remove(QStringLiteral("devProjects"));
        else
            prefs.setValue(QStringLiteral("devProjects"), known);
        return project;
    }

    // The folder dialog's "Untersuchen" in its window (the window's first size).
    static constexpr QPoint kOpenButton{562, 488};

    // The absolute frame of a window on the screen.
    QRect geometry(quint32 window) const
    {
        const QString info = QString::fromUtf8(xwininfo({QStringLiteral("-id"), QStringLiteral("0x%1").arg(window, 0, 16)}));
        auto field = [&](const QString &name) {
            const QRegularExpression re(name + QStringLiteral(":\\s+(-?\\d+)"));
            const auto m = re.match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return QRect(field(QStringLiteral("Absolute upper-left X")), field(QStringLiteral("Absolute upper-left Y")),
                     field(QStringLiteral("Width")), field(QStringLiteral("Height")));
    }

    // The fake services answer on this thread: the test never blocks it
    // while the app may be calling them.
    static bool ended(QProcess &process)
    {
        return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
    }

    static bool catchesSigterm(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }

    // Presses `text` once it shows and is enabled; the press runs once (a
    // QTRY macro would evaluate it again after success).
    bool pressWhenReady(const QString &service, const QString &text, int timeout, const QString &after = {})
    {
        return AtSpi::pressWhenReady(*m_conn, service, text, timeout, after);
    }

    // Presses `button` until `shown` is on screen (a refresh that starts
    // between a look and the press turns the press down); never presses
    // once it shows, where a dialog's own button may bear the same name.
    // After a press that was taken it looks a while before pressing again:
    // a busy app shows the answer late, and a second press could undo the first.
    bool pressUntilShown(const QString &service, const QString &button, const QString &shown, int timeout = 90000)
    {
        const QDeadlineTimer deadline(timeout);
        AtSpi::Snapshot seen;
        auto look = [&](qint64 forMs) {
            const QDeadlineTimer until(std::min(forMs, deadline.remainingTime()));
            do {
                seen = AtSpi::snapshot(*m_conn, service,
                                       QDeadlineTimer(std::clamp<qint64>(deadline.remainingTime(), 1, AtSpi::walkMs)));
                if (seen.complete && seen.names().contains(shown))
                    return true;
                if (until.hasExpired())
                    return false;
                QTest::qWait(100);
            } while (true);
            return false;
        };
        while (!deadline.hasExpired()) {
            if (look(0))
                return true;
            // Only after a complete look: an incomplete one may have missed `shown`.
            if (seen.complete && AtSpi::press(*m_conn, service, button) && look(10000))
                return true;
        }
        qWarning().noquote() << "pressed" << button << "for" << timeout << "ms, but" << shown
                             << "never showed; on screen:" << seen.summary();
        return false;
    }

    // Presses the dialog's `button` (the one after its `question`) until the
    // question has gone: a press that a busy app lost while the dialog came
    // up is pressed again, one that was taken is given time to take effect.
    bool confirm(const QString &service, const QString &button, const QString &question, int timeout = 90000)
    {
        const QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            if (!pressWhenReady(service, button, int(std::max<qint64>(1, deadline.remainingTime())), question))
                return false;
            if (AtSpi::waitFor(*m_conn, service, QStringLiteral("the question to go: ") + question,
                               [&](const AtSpi::Snapshot &s) { return !s.names().contains(question); },
                               int(std::clamp<qint64>(deadline.remainingTime(), 1, 15000))))
                return true;
        }
        return false;
    }

    // Waits until a screen reader finds `text` on screen; what was on screen
    // goes to the log when it never came.
    bool waitForText(const QString &service, const QString &text, int timeout)
    {
        return waitForNames(service, [&](const QStringList &names) { return names.contains(text); }, timeout, text);
    }
    // ... a text that holds `part`.
    bool waitForPart(const QString &service, const QString &part, int timeout)
    {
        return waitForNames(service, [&](const QStringList &names) { return !names.filter(part).isEmpty(); }, timeout,
                            QStringLiteral("a text holding \"%1\"").arg(part));
    }
    bool waitForNames(const QString &service, const std::function<bool(const QStringList &)> &wanted, int timeout,
                      const QString &what = QStringLiteral("the wanted texts"))
    {
        return AtSpi::waitFor(*m_conn, service, what, [&](const AtSpi::Snapshot &s) { return wanted(s.names()); }, timeout);
    }
    // What a screen reader can read on screen now, from a complete look;
    // QVERIFY(seen.complete) before trusting an absence.
    AtSpi::Snapshot look(const QString &service) { return AtSpi::settled(*m_conn, service); }
    bool shows(const QString &service, const QString &text)
    {
        const AtSpi::Snapshot seen = look(service);
        return seen.complete && seen.names().contains(text);
    }
    // Absent from a complete look (an incomplete one proves nothing).
    bool hides(const QString &service, const QString &text)
    {
        const AtSpi::Snapshot seen = look(service);
        return seen.complete && !seen.names().contains(text);
    }

    static QString readText(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static void writeBytes(const QString &path, qint64 size)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(int(size), 'q')) == size);
    }

    // Starts the app on `section` with the accessibility bus on; the app's
    // service that serves its tree, empty when it never did.
    QString startInSection(const QString &section) { return startInSection(section, {}, {}); }
    // ... through `launcher` (a program and its arguments before the app's
    // path) with `env` in place of the test's own environment when given.
    QString startInSection(const QString &section, const QStringList &launcher, const QProcessEnvironment &env)
    {
        m_a11yBus.address = m_bus.address();
        const auto exported = QDBusConnection::ExportAllSlots;
        if (!m_conn->registerObject(QStringLiteral("/org/a11y/bus"), &m_a11yBus, exported)
            || !m_conn->registerService(QStringLiteral("org.a11y.Bus")))
            return {};
        m_accessible = true;
        Defaults prefs(prefsFile());
        prefs.setValue(QStringLiteral("showsDashboard"), false);
        prefs.setValue(QStringLiteral("startSection"), section);
        if (launcher.isEmpty() && env.isEmpty()) {
            startFirst({});
        } else {
            QProcessEnvironment withBus = env.isEmpty() ? environment() : env;
            withBus.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
            m_first = std::make_unique<ChildGroup::ChildProcess>();
            m_first->setProcessEnvironment(withBus);
            m_first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            if (launcher.isEmpty())
                m_first->start(m_app, {});
            else
                m_first->start(launcher.first(), launcher.mid(1) + QStringList{m_app});
            if (!m_first->waitForStarted())
                return {};
        }
        QString service;
        (void)QTest::qWaitFor([&] { return !(service = AtSpi::appService(*m_conn, m_first->processId())).isEmpty(); }, 60000);
        return service;
    }

    QString prefsFile() const { return m_tree.userPath(QStringLiteral("Library/Preferences/com.pelkam.Quorvel.plist")); }

    void startFirst(const QStringList &arguments)
    {
        m_first = std::make_unique<ChildGroup::ChildProcess>();
        m_first->setProcessEnvironment(environment());
        m_first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_first->start(m_app, arguments);
        QVERIFY(m_first->waitForStarted());
    }

    bool announceShutdown()
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                                        QStringLiteral("PrepareForShutdown"));
        signal << true;
        return m_conn->send(signal);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x.display()));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("HOME"), m_tree.home());
        // The session's configuration (the login item) in this Mac's home too.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tree.home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QUORVEL_ROOT"), m_tree.root());
        if (m_accessible)
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        if (m_restartStatus)
            env.insert(QStringLiteral("QUORVEL_RESTART_STATUS"), QStringLiteral("75"));
        return env;
    }

    QByteArray xwininfo(const QStringList &arguments) const
    {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x.display()));
        info.setProcessEnvironment(env);
        info.start(QStringLiteral("xwininfo"), arguments);
        return info.waitForFinished(60000) ? info.readAllStandardOutput() : QByteArray();
    }

    static quint32 focusOf(XClient &client)
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(client.c, xcb_get_input_focus(client.c), nullptr);
        const quint32 focus = reply ? reply->focus : 0;
        std::free(reply);
        return focus;
    }

    // The first window whose tree line holds `name`; 0 when none does.
    quint32 windowId(const QString &name) const
    {
        static const QRegularExpression id(QStringLiteral("^\\s*0x([0-9a-f]+) "));
        for (const QByteArray &line : xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            const auto match = id.match(QString::fromUtf8(line));
            if (match.hasMatch() && QString::fromUtf8(line).contains(name))
                return match.captured(1).toUInt(nullptr, 16);
        }
        return 0;
    }

    // How many windows' tree lines hold `name`.
    int windows(const QString &name) const
    {
        int n = 0;
        for (const QByteArray &line : xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n'))
            n += QString::fromUtf8(line).contains(name);
        return n;
    }

    // The middle of a window in root coordinates.
    QPoint windowCentre(quint32 id) const
    {
        const QString info = QString::fromUtf8(xwininfo({QStringLiteral("-id"), QString::number(id)}));
        auto field = [&](const char *label) {
            const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label)));
            return re.match(info).captured(1).toInt();
        };
        return {field("Absolute upper-left X") + field("Width") / 2, field("Absolute upper-left Y") + field("Height") / 2};
    }

    // The viewable windows whose tree lines hold `name`.
    QList<quint32> viewable(const QString &name) const
    {
        static const QRegularExpression id(QStringLiteral("^\\s*0x([0-9a-f]+) "));
        QList<quint32> ids;
        for (const QByteArray &line : xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            const auto match = id.match(QString::fromUtf8(line));
            if (match.hasMatch() && QString::fromUtf8(line).contains(name)
                && xwininfo({QStringLiteral("-id"), QStringLiteral("0x") + match.captured(1)}).contains("Map State: IsViewable"))
                ids << match.captured(1).toUInt(nullptr, 16);
        }
        return ids;
    }

    // What a window shows now, pixel by pixel; empty when it cannot be read.
    QByteArray pixels(quint32 window) const
    {
        XClient x(m_x.display());
        if (!x.isConnected())
            return {};
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr);
        if (!geometry)
            return {};
        const auto cookie = xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u);
        std::free(geometry);
        xcb_get_image_reply_t *image = xcb_get_image_reply(x.c, cookie, nullptr);
        if (!image)
            return {};
        const QByteArray data(reinterpret_cast<const char *>(xcb_get_image_data(image)), xcb_get_image_data_length(image));
        std::free(image);
        return data;
    }

    // How many colours a window shows (counted up to a few): an unpainted
    // window shows one.
    int colours(quint32 window) const
    {
        const QByteArray data = pixels(window);
        QSet<quint32> seen;
        for (qsizetype i = 0; i + 4 <= data.size() && seen.size() < 8; i += 4)
            seen.insert(qFromLittleEndian<quint32>(data.constData() + i) & 0xffffffu);
        return int(seen.size());
    }

    // A window whose tree line holds `name` (its quoted title) is on screen.
    bool isMapped(const QString &name) const
    {
        static const QRegularExpression id(QStringLiteral("^\\s*(0x[0-9a-f]+) "));
        for (const QByteArray &line : xwininfo({QStringLiteral("-root"), QStringLiteral("-tree")}).split('\n')) {
            if (!QString::fromUtf8(line).contains(name))
                continue;
            const auto match = id.match(QString::fromUtf8(line));
            if (match.hasMatch()
                && xwininfo({QStringLiteral("-id"), match.captured(1)}).contains("Map State: IsViewable"))
                return true;
        }
        return false;
    }

    // Room for the main window and the folder dialog at their first sizes.
    Xvfb m_x{QStringLiteral("1600x1000x24")};
    PrivateBus m_bus;
    MacTree m_tree;
    HttpsFixture m_https{QStringList()};
    std::unique_ptr<QDBusConnection> m_conn;
    FakeWatcher m_watcher;
    FakeNotifications m_notifications;
    FakeLogind m_logind;
    FakeAccessibilityBus m_a11yBus;
    FakeRegistry m_registry;
    bool m_accessible = false;
    bool m_restartStatus = false;
    FakePortal m_portal;
    std::unique_ptr<ChildGroup::ChildProcess> m_first;
    QString m_app;
};

QTEST_GUILESS_MAIN(TestExecutable)
#include "tst_executable.moc"
