// The removal script end to end, run by the real zsh on a Mac-like tree:
// QUORVEL_ROOT, HOME and TMPDIR lie in the test's tree, and systemctl,
// pkexec and tccutil are fakes there that record what they are given.

#include "fixtures/BuildTree.h"
#include "fixtures/MacTree.h"
#include "helper/TreeSnapshot.h"
#include "support/MountCases.h"
#include "support/MountMidRun.h"

#include "AppInfo.h"
#include "AppRecords.h"
#include "PlistCoding.h"
#include "SelfRemoval.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tst_removalscript {

QString shippedScript() { return BuildTree::bundle() + QStringLiteral("/Contents/Resources/uninstall_quorvel.sh"); }

const QStringList units{"com.pelkam.Quorvel.Helper.service", "com.pelkam.Quorvel.Helper.socket"};

// Quorvel with its traces, and beside them what belongs to others.
struct Fixture
{
    MacTree tree;
    QString temp = tree.mkdir(QStringLiteral("/private/tmp/tester"));
    QString app;
    QStringList traces;
    QStringList others;
    QString linkTarget;
    QString systemctl, pkexec, tccutil;
    QString unitState = tree.root() + QStringLiteral("/unit-state");

    // `fakes`: the tree holds its own service manager, prompt and privacy
    // tool (the tests' stand-ins); without them it is a demo Mac.
    // The default prompt runs the command as the real one does, with
    // PKEXEC_UID set; the service manager refuses to disable without it.
    explicit Fixture(const QByteArray &pkexecBody = "PKEXEC_UID=$(id -u) exec \"$@\"\n", bool fakes = true)
    {
        app = tree.makeApp(QStringLiteral("/Applications/Quorvel.app"), QStringLiteral("com.pelkam.Quorvel"), QStringLiteral("1.0"));
        const QString u = QStringLiteral("/Users/tester/");
        traces << tree.writeFile(u + ".config/autostart/com.pelkam.Quorvel.desktop", "[Desktop Entry]\n")
               << tree.writeFile(u + "Library/Preferences/com.pelkam.Quorvel.plist", "<plist/>")
               << tree.writeFile(u + "Library/Caches/com.pelkam.Quorvel/Pakete/ä b.pkg", QByteArray(5000, 'p'))
               << tree.writeFile(u + "Library/Saved Application State/com.pelkam.Quorvel.savedState/w", "w")
               << tree.writeFile(u + "Library/Logs/Quorvel/Bereinigen.log", "log")
               << tree.writeFile(u + "Library/Application Support/Quorvel/Sicherungen/Größe\nneu.zip", "zip");
        others << tree.makeApp("/Applications/Quorvel Pro.app", "com.other.pro", "2")
               << tree.writeFile(u + ".config/autostart/other.desktop", "x")
               << tree.writeFile(u + "Library/Preferences/com.pelkam.QuorvelX.plist", "x")
               << tree.writeFile(u + "Library/Caches/com.pelkam.Quorvel2/a", "x")
               << tree.writeFile(u + "Library/Logs/Quorvel.log", "x")
               << tree.writeFile(u + "Library/Application Support/Quorvelle/a", "x")
               << tree.writeFile(u + ".Trash/Quorvel.app/Contents/Info.plist", "x")
               << tree.writeFile(u + "Documents/keep.txt", "keep");
        // A link inside Quorvel's data goes as a link; what it points to stays.
        linkTarget = tree.userPath(QStringLiteral("Documents"));
        tree.symlink(linkTarget, u + "Library/Application Support/Quorvel/Dokumente");
        others << linkTarget;

        if (!fakes)
            return;
        // The service manager as it answers for linked units, until disabled.
        const QByteArray state = QFile::encodeName(unitState);
        systemctl = tree.fakeToolScript("/usr/bin/systemctl",
            "case \"$1\" in\n"
            "is-enabled) if [ -e '" + state + "' ]; then\n"
            "    echo 'Failed to get unit file state for com.pelkam.Quorvel.Helper.service: No such file or directory' >&2; exit 1\n"
            "  fi; printf 'linked\\nlinked\\n'; exit 0 ;;\n"
            "disable) [ -n \"$PKEXEC_UID\" ] || { echo 'Failed to disable unit: Access denied' >&2; exit 1; }\n"
            "  touch '" + state + "'; echo 'Removed \"/etc/systemd/system/com.pelkam.Quorvel.Helper.service\".' >&2; exit 0 ;;\n"
            "esac\nexit 1\n");
        pkexec = tree.fakeToolScript("/usr/bin/pkexec", pkexecBody);
        tccutil = tree.fakeTool("/usr/bin/tccutil", "Successfully reset All approval status for com.pelkam.Quorvel\n");
    }

    // The session's configuration folder; unset: ~/.config.
    QString configHome;

    QProcessEnvironment environment(const QString &home = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_CONFIG_HOME");
        if (!configHome.isEmpty())
            env.insert("XDG_CONFIG_HOME", configHome);
        env.insert("QUORVEL_ROOT", tree.root());
        env.insert("QUORVEL_DESKTOP_ROOT", tree.root());
        env.insert("HOME", home.isEmpty() ? tree.home() : home);
        env.insert("TMPDIR", temp);
        return env;
    }

    TreeSnapshot othersSnapshot() const { return TreeSnapshot(others); }
};

struct ScriptRun
{
    QStringList lines;
    int exitCode = -1;
};

ScriptRun runScript(const Fixture &f, const QStringList &args, const QString &home = {})
{
    QProcess zsh;
    zsh.setProcessEnvironment(f.environment(home));
    zsh.setWorkingDirectory(f.temp);
    zsh.setStandardInputFile(QProcess::nullDevice());
    zsh.start(QStringLiteral("zsh"), QStringList{shippedScript()} + args);
    ScriptRun r;
    if (!zsh.waitForFinished(120000)) {
        zsh.kill();
        zsh.waitForFinished();
        return r;
    }
    r.exitCode = zsh.exitStatus() == QProcess::NormalExit ? zsh.exitCode() : -1;
    r.lines = QString::fromUtf8(zsh.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

QStringList progressLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : lines)
        out << (l.startsWith(QLatin1String("@@WARNUNG")) ? l.section(QLatin1Char(' '), 0, 1) : l);
    return out;
}

// The "@@WARNUNG" lines with their texts.
QStringList warnings(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^@@WARNUNG ")));
}

// An Info.plist in XML around `body` (the top-level dictionary's content).
QByteArray xmlInfo(const QByteArray &body, const QByteArray &before = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           + before + "<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

QByteArray idEntry(const QByteArray &id) { return "\t<key>CFBundleIdentifier</key>\n\t<string>" + id + "</string>\n"; }

// One object of a binary property list: its marker with what follows it,
// then the objects it refers to.
struct BinaryObject
{
    QByteArray bytes;
    QList<int> refs;
    BinaryObject(const char *b) : bytes(b) {}
    BinaryObject(QByteArray b, QList<int> r = {}) : bytes(std::move(b)), refs(std::move(r)) {}
};

// A binary property list of `objects`, the first one the root; references
// are as wide as the count of objects needs.
QByteArray binaryList(const QList<BinaryObject> &objects)
{
    auto bigEndian = [](quint64 v, int width) {
        QByteArray b(width, '\0');
        for (int i = 0; i < width; ++i)
            b[width - 1 - i] = char((v >> (8 * i)) & 0xff);
        return b;
    };
    const int refSize = objects.size() < 0x100 ? 1 : 2;
    QByteArray out("bplist00");
    QList<qint64> offsets;
    for (const BinaryObject &o : objects) {
        offsets << out.size();
        out += o.bytes;
        for (const int r : o.refs)
            out += bigEndian(quint64(r), refSize);
    }
    const qint64 table = out.size();
    const int offSize = table < 0x100 ? 1 : table < 0x10000 ? 2 : 4;
    for (const qint64 off : offsets)
        out += bigEndian(quint64(off), offSize);
    out += QByteArray(6, '\0') + char(offSize) + char(refSize);
    return out + bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) + bigEndian(quint64(table), 8);
}

// A marker of `kind` with its count, the count as an integer after it when large.
QByteArray counted(int kind, int count)
{
    if (count < 15)
        return QByteArray(1, char(kind << 4 | count));
    if (count < 0x100)
        return QByteArray(1, char(kind << 4 | 15)) + '\x10' + char(count);
    return QByteArray(1, char(kind << 4 | 15)) + '\x11' + char(count >> 8) + char(count & 0xff);
}
BinaryObject ascii(const QByteArray &text) { return {counted(5, int(text.size())) + text}; }
BinaryObject arrayOf(const QList<int> &refs) { return {counted(0xa, int(refs.size())), refs}; }

// Quorvel's root dictionary with one more entry "Notiz" (object 4), then
// the objects `more` (from object 4 on).
QByteArray binaryWithNote(const QList<BinaryObject> &more)
{
    return binaryList(QList<BinaryObject>{BinaryObject(counted(0xd, 2), {1, 2, 3, 4}), ascii("CFBundleIdentifier"),
                                          ascii("Notiz"), ascii("com.pelkam.Quorvel")}
                      + more);
}

QStringList gone(const QStringList &paths)
{
    QStringList left;
    for (const QString &p : paths) {
        if (QFileInfo::exists(p) || QFileInfo(p).isSymLink())
            left << p;
    }
    return left;
}

// A file at the physical `path`, its folders made; the path.
QString writeAt(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// A process whose executable is `exe` (a copy of sleep placed there).
QProcess *startAs(const QString &exe, QObject *parent)
{
    QFile::remove(exe);
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), exe))
        return nullptr;
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto *p = new QProcess(parent);
    p->start(exe, {QStringLiteral("600")});
    return p->waitForStarted() ? p : nullptr;
}

} // namespace tst_removalscript

using namespace tst_removalscript;

class RemovalScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
            QFAIL("zsh is not installed (scripts/setup installs it)");
        QVERIFY(QFileInfo(shippedScript()).isFile());
    }

    // The preview through the app: title block and note removed, what exists
    // with its size, nothing changed, no tool asked to change anything.
    void dryRunChangesNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("helperLine");
        QTest::addColumn<QString>("nothingFound");
        QTest::newRow("de") << "de" << "• Hilfsdienst (com.pelkam.Quorvel.Helper)" << "Nichts gefunden.";
        QTest::newRow("en") << "en" << "• Helper service (com.pelkam.Quorvel.Helper)" << "Nothing found.";
    }

    void dryRunChangesNothing()
    {
        QFETCH(QString, language);
        QFETCH(QString, helperLine);
        QFETCH(QString, nothingFound);
        Fixture f;
        const QProcessEnvironment env = f.environment();
        const QStringList keys{"QUORVEL_ROOT", "QUORVEL_DESKTOP_ROOT", "HOME", "TMPDIR"};
        QMap<QString, QByteArray> saved;
        for (const QString &k : keys) {
            saved[k] = qgetenv(k.toUtf8().constData());
            qputenv(k.toUtf8().constData(), env.value(k).toUtf8());
        }
        AppInfo::setResourcesPathForTesting(QFileInfo(shippedScript()).absolutePath());
        AppInfo::setBundlePathForTesting(f.app);
        AppInfo::setLanguageCodeForTesting(language);
        const TreeSnapshot before({f.tree.root()});

        const QString report = SelfRemoval::preview();
        const QStringList lines = report.split(QLatin1Char('\n'));
        const QString kb = language == QLatin1String("de") ? QStringLiteral(",") : QStringLiteral(".");
        QVERIFY2(lines.value(0).startsWith(QStringLiteral("• ") + f.app + QStringLiteral(" – ")), qPrintable(report));
        QVERIFY2(lines.contains(helperLine), qPrintable(report));
        // Sizes are what the disk gives back, so they depend on its blocks.
        const QRegularExpression cacheLine(QStringLiteral("^• ~/Library/Caches/com.pelkam.Quorvel – [0-9]+\\") + kb
                                           + QStringLiteral("[0-9] KB$"));
        QVERIFY2(!lines.filter(cacheLine).isEmpty(), qPrintable(report));
        for (const char *item : {"~/.config/autostart/com.pelkam.Quorvel.desktop – ", "~/Library/Application Support/Quorvel – ",
                                 "~/Library/Preferences/com.pelkam.Quorvel.plist – "})
            QVERIFY2(report.contains(QStringLiteral("• ") + QString::fromUtf8(item)), item);
        QVERIFY2(!report.contains(QLatin1String("Quorvel Pro")) && !report.contains(QLatin1String("Quorvelle"))
                     && !report.contains(QLatin1String(".Trash")) && !report.contains(QLatin1String("@@"))
                     && !report.contains(QLatin1String("===")) && !report.contains(QLatin1Char('(') + language),
                 qPrintable(report));
        const TreeSnapshot after({f.tree.root()});
        QVERIFY2(before == after, qPrintable(before.diff(after)));
        QVERIFY(f.tree.calls("/usr/bin/pkexec").isEmpty());
        QVERIFY(f.tree.calls("/usr/bin/tccutil").isEmpty());
        for (const QStringList &call : f.tree.calls("/usr/bin/systemctl"))
            QCOMPARE(call.value(0), QStringLiteral("is-enabled"));

        // After a removal the preview finds nothing.
        runScript(f, {"--yes", "--gui", "--app", f.app});
        QCOMPARE(SelfRemoval::preview(), nothingFound);

        AppInfo::setResourcesPathForTesting({});
        AppInfo::setBundlePathForTesting({});
        AppInfo::setLanguageCodeForTesting(std::nullopt);
        for (const QString &k : keys)
            qputenv(k.toUtf8().constData(), saved[k]);
    }

    // Started while Quorvel still runs: the script waits for it, ends this
    // user's leftover Quorvel processes and nothing else, and removes
    // Quorvel's traces only. The home may be reached through a link.
    void realRunRemovesOnlyQuorvelsTraces_data()
    {
        QTest::addColumn<bool>("linkedHome");
        QTest::newRow("home") << false;
        QTest::newRow("home through a link") << true;
    }

    void realRunRemovesOnlyQuorvelsTraces()
    {
        QFETCH(bool, linkedHome);
        Fixture f;
        QString home;
        if (linkedHome) {
            home = f.tree.root() + QStringLiteral("/Users/Verknüpft");
            QVERIFY(QFile::link(f.tree.home(), home));
        }
        QObject owner;
        QProcess *leftover = startAs(f.app + "/Contents/MacOS/Quorvel", &owner);
        QProcess *stranger = startAs(f.others.at(0) + "/Contents/MacOS/Quorvel Pro", &owner);
        QVERIFY(leftover && stranger);
        auto *quitting = new QProcess(&owner); // stands for the quitting app
        quitting->start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(quitting->waitForStarted());
        const TreeSnapshot othersBefore = f.othersSnapshot();

        QProcess zsh;
        zsh.setProcessEnvironment(f.environment(home));
        zsh.start("zsh", {shippedScript(), "--yes", "--gui", "--lang", "de", "--wait-pid",
                          QString::number(quitting->processId()), "--app", f.app});
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += zsh.readAllStandardOutput()).contains("@@SCHRITT 1\n"), 60000);
        // Still waiting for the app: nothing removed yet.
        QVERIFY(!zsh.waitForFinished(200));
        QVERIFY(QFileInfo::exists(f.app));
        QCOMPARE(leftover->state(), QProcess::Running);
        // Reaped at once, as the app's parent does: a zombie would still answer kill -0.
        quitting->kill();
        quitting->waitForFinished();
        QVERIFY(zsh.waitForFinished(120000));
        out += zsh.readAllStandardOutput();
        QCOMPARE(zsh.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
                 QStringList({"@@SCHRITT 1", "@@SCHRITT 2", "@@SCHRITT 3", "@@SCHRITT 4", "@@SCHRITT 5", "@@FERTIG ok"}));

        QVERIFY(leftover->waitForFinished(10000));
        QCOMPARE(stranger->state(), QProcess::Running);
        stranger->kill();
        stranger->waitForFinished();
        QCOMPARE(gone(f.traces + QStringList{f.app, f.tree.userPath("Library/Application Support/Quorvel")}), QStringList());
        const TreeSnapshot othersAfter = f.othersSnapshot();
        QVERIFY2(othersBefore == othersAfter, qPrintable(othersBefore.diff(othersAfter)));

        // The helper went off as administrator, the grants were reset.
        const QList<QStringList> pk = f.tree.calls("/usr/bin/pkexec");
        QCOMPARE(pk.size(), 1);
        QCOMPARE(pk.at(0), QStringList({f.systemctl, "disable", "--now", "--"}) + units);
        QCOMPARE(f.tree.calls("/usr/bin/tccutil"), QList<QStringList>{QStringList({"reset", "All", "com.pelkam.Quorvel"})});
    }

    // The login item goes from where the app puts it, $XDG_CONFIG_HOME/autostart
    // (an absolute path; else ~/.config/autostart), and so does one an
    // earlier version left in ~/.config/autostart; the preview names it.
    // Other entries stay, and so does an entry behind a link on the way.
    void loginItemWhereTheAppPutsIt_data()
    {
        QTest::addColumn<QString>("configHome");  // below the tree's root; "" unset; "=" taken as it is
        QTest::addColumn<bool>("linkedAutostart");
        QTest::addColumn<QString>("shown");       // the preview's line for the entry
        QTest::newRow("unset") << "" << false << "~/.config/autostart/com.pelkam.Quorvel.desktop";
        QTest::newRow("in the home") << "/Users/tester/Einstellungen Ö" << false
                                     << "~/Einstellungen Ö/autostart/com.pelkam.Quorvel.desktop";
        QTest::newRow("outside the home") << "/Konfiguration Ä" << false << "<root>/Konfiguration Ä/autostart/com.pelkam.Quorvel.desktop";
        QTest::newRow("relative") << "=Konfiguration" << false << "~/.config/autostart/com.pelkam.Quorvel.desktop";
        QTest::newRow("a link on the way") << "/Konfiguration Ä" << true << "";
    }

    void loginItemWhereTheAppPutsIt()
    {
        QFETCH(QString, configHome);
        QFETCH(bool, linkedAutostart);
        QFETCH(QString, shown);
        Fixture f;
        const bool relative = configHome.startsWith(QLatin1Char('='));
        const bool elsewhere = !configHome.isEmpty() && !relative;
        const QString config = relative ? configHome.mid(1) : f.tree.root() + configHome;
        if (!configHome.isEmpty())
            f.configHome = config;
        QStringList stay = f.others;
        QStringList go;
        if (elsewhere) {
            const QString autostart = config + QStringLiteral("/autostart");
            if (linkedAutostart) {
                // The folder is a link to one of the user's: what is there stays.
                const QString target = f.tree.userPath(QStringLiteral("Documents/Startobjekte"));
                QDir().mkpath(target);
                QDir().mkpath(config);
                QVERIFY(QFile::link(target, autostart));
                QFile entry(target + QStringLiteral("/com.pelkam.Quorvel.desktop"));
                QVERIFY(entry.open(QIODevice::WriteOnly));
                entry.close();
                stay << entry.fileName();
            } else {
                go << writeAt(autostart + QStringLiteral("/com.pelkam.Quorvel.desktop"), "[Desktop Entry]\n");
                stay << writeAt(autostart + QStringLiteral("/other.desktop"), "x");
            }
        }
        // A relative value names nothing: not even below the working folder.
        if (relative)
            stay << writeAt(f.temp + QLatin1Char('/') + config + QStringLiteral("/autostart/com.pelkam.Quorvel.desktop"), "x");
        go << f.traces.at(0); // ~/.config/autostart/com.pelkam.Quorvel.desktop
        const TreeSnapshot before(stay);

        const ScriptRun preview = runScript(f, {"--dry-run", "--lang", "de", "--app", f.app});
        if (!shown.isEmpty())
            QVERIFY2(preview.lines.filter(QRegularExpression(QStringLiteral("^• ")
                                                             + QRegularExpression::escape(QString(shown).replace(
                                                                 QLatin1String("<root>"), f.tree.root()))
                                                             + QStringLiteral(" – "))).size() == 1,
                     qPrintable(preview.lines.join(QLatin1Char('|'))));

        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QCOMPARE(gone(go), QStringList());
        const TreeSnapshot after(stay);
        QVERIFY2(before == after, qPrintable(before.diff(after)));
        if (linkedAutostart) {
            QVERIFY2(!warnings(r.lines).filter(QStringLiteral("Verknüpfung auf dem Weg")).isEmpty(), qPrintable(r.lines.join('|')));
            QCOMPARE(r.lines.value(r.lines.size() - 1).section(QLatin1Char(' '), 0, 1), QStringLiteral("@@FERTIG teilweise"));
        } else {
            QCOMPARE(r.lines.value(r.lines.size() - 1), QStringLiteral("@@FERTIG ok"));
        }
    }

    // A dismissed password prompt leaves the helper registered, its units
    // pointing into the bundle: the bundle stays so that the removal can be
    // repeated from it, and the warnings and the end say so in words.
    void cancelledPromptKeepsTheBundle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("end");
        QTest::newRow("de") << "de"
                            << QStringList{"@@WARNUNG 2 Der Hilfsdienst ist noch angemeldet (Anmeldung als Administrator abgebrochen?).",
                                           "@@WARNUNG 5 Quorvel bleibt erhalten, weil der Hilfsdienst noch angemeldet ist."}
                            << "@@FERTIG teilweise Der Hilfsdienst ist noch angemeldet, darum bleibt Quorvel in @APP. "
                               "Öffne Quorvel und wähle „Entfernen …“ noch einmal.";
        QTest::newRow("en") << "en"
                            << QStringList{"@@WARNUNG 2 The helper service is still registered (administrator login cancelled?).",
                                           "@@WARNUNG 5 Quorvel stays because the helper service is still registered."}
                            << "@@FERTIG teilweise The helper service is still registered, so Quorvel stays in @APP. "
                               "Open Quorvel and choose “Remove…” again.";
    }

    void cancelledPromptKeepsTheBundle()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        QFETCH(QString, end);
        Fixture f("exit 126\n");
        const TreeSnapshot bundle({f.app});
        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", language, "--wait-pid", "999999", "--app", f.app});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(progressLines(r.lines), QStringList({"@@SCHRITT 1", "@@SCHRITT 2", "@@WARNUNG 2", "@@SCHRITT 3", "@@SCHRITT 4",
                                                      "@@SCHRITT 5", "@@WARNUNG 5", end.replace("@APP", f.app)}));
        QCOMPARE(warnings(r.lines), texts);
        QVERIFY(!QFileInfo::exists(f.unitState));
        QCOMPARE(gone(f.traces), QStringList());
        QCOMPARE(TreeSnapshot({f.app}), bundle);
        QCOMPARE(f.tree.calls("/usr/bin/pkexec").size(), 1);

        // Repeated once the prompt is answered: now everything goes.
        f.tree.fakeToolScript("/usr/bin/pkexec", "PKEXEC_UID=$(id -u) exec \"$@\"\n");
        const ScriptRun again = runScript(f, {"--yes", "--gui", "--lang", language, "--wait-pid", "999999", "--app", f.app});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.lines.last(), QStringLiteral("@@FERTIG ok"));
        QVERIFY(QFileInfo::exists(f.unitState));
        QVERIFY(!QFileInfo::exists(f.app));
    }

    // The last check before the bundle goes reads the identifier of the
    // top-level dictionary only, of an XML or a binary Info.plist; a second
    // one, or a file it cannot read for sure, keeps the bundle.
    void identityIsTheTopLevelKey_data()
    {
        QTest::addColumn<QByteArray>("plist");
        QTest::addColumn<bool>("removed");
        const QByteArray quorvel = idEntry("com.pelkam.Quorvel");
        const QByteArray other = idEntry("com.example.notizen");
        const QByteArray nested = "\t<key>Sub</key>\n\t<dict>\n" + quorvel + "\t</dict>\n";
        QTest::newRow("XML") << xmlInfo(quorvel) << true;
        QTest::newRow("XML in one line") << xmlInfo(quorvel).replace('\n', "").replace('\t', "") << true;
        QTest::newRow("entity in the identifier") << xmlInfo(idEntry("com.pelkam&#46;Quorvel")) << true;
        QTest::newRow("comment names Quorvel")
            << xmlInfo(other, "<!-- " + quorvel + " -->\n") << false;
        QTest::newRow("comment inside the dict") << xmlInfo("<!--" + quorvel + "-->" + other) << false;
        QTest::newRow("nested dict names Quorvel") << xmlInfo(nested + other) << false;
        QTest::newRow("nested dict only") << xmlInfo(nested) << false;
        QTest::newRow("nested dict beside Quorvel's own")
            << xmlInfo("\t<key>Sub</key>\n\t<dict>\n" + other + "\t</dict>\n" + quorvel) << true;
        QTest::newRow("dict in an array names Quorvel")
            << xmlInfo("\t<key>List</key>\n\t<array><dict>" + quorvel + "</dict></array>\n" + other) << false;
        QTest::newRow("two keys, Quorvel's first") << xmlInfo(quorvel + other) << false;
        QTest::newRow("two keys, Quorvel's last") << xmlInfo(other + quorvel) << false;
        QTest::newRow("two keys, both Quorvel's") << xmlInfo(quorvel + quorvel) << false;
        QTest::newRow("escaped in a string")
            << xmlInfo("\t<key>Note</key>\n\t<string>&lt;key&gt;CFBundleIdentifier&lt;/key&gt;&lt;string&gt;"
                       "com.pelkam.Quorvel&lt;/string&gt;</string>\n" + other) << false;
        QTest::newRow("blank in the identifier") << xmlInfo(idEntry(" com.pelkam.Quorvel")) << false;
        QTest::newRow("array at the top")
            << QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict>" + quorvel + "</dict></array></plist>")
            << false;
        QTest::newRow("unclosed") << xmlInfo(quorvel).chopped(17) << false;
        QByteArray many;
        for (int i = 0; i < 3000; ++i)
            many += "\t<key>K" + QByteArray::number(i) + "</key>\n\t<string>v &lt;" + QByteArray::number(i) + "&gt;</string>\n";
        QTest::newRow("many keys") << xmlInfo(many + "<!-- a < b -->" + quorvel) << true;

        QVariantMap top{{"CFBundleIdentifier", "com.pelkam.Quorvel"}, {"CFBundleName", "Quorvel"}};
        QTest::newRow("binary") << PlistCoding::writeBinary(top) << true;
        QTest::newRow("binary, other app")
            << PlistCoding::writeBinary(QVariantMap{{"CFBundleIdentifier", "com.example.notizen"}}) << false;
        QTest::newRow("binary, nested only")
            << PlistCoding::writeBinary(QVariantMap{{"Sub", top}, {"CFBundleName", "Quorvel"}}) << false;
        QTest::newRow("binary, nested beside another")
            << PlistCoding::writeBinary(QVariantMap{{"Sub", top}, {"CFBundleIdentifier", "com.example.notizen"}}) << false;
        QTest::newRow("binary, cut off") << PlistCoding::writeBinary(top).chopped(9) << false;
    }

    void identityIsTheTopLevelKey()
    {
        QFETCH(QByteArray, plist);
        QFETCH(bool, removed);
        Fixture f;
        QFile info(f.app + "/Contents/Info.plist");
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(info.write(plist), plist.size());
        info.close();
        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QCOMPARE(QFileInfo::exists(f.app), !removed);
        QCOMPARE(r.lines.value(r.lines.size() - 1), removed ? QStringLiteral("@@FERTIG ok")
                                                             : QStringLiteral("@@FERTIG teilweise Einiges ließ sich nicht entfernen."));
        if (!removed)
            QCOMPARE(warnings(r.lines), QStringList{"@@WARNUNG 5 Das ist nicht Quorvel – das Programm bleibt."});
    }

    // The identifier's text reads as the app's own reader reads the same
    // Info.plist: character data joins across comments and processing
    // instructions, CDATA is text as it stands, and what that reader
    // refuses names nothing here either.
    void identifierTextReadsAsTheAppReadsIt_data()
    {
        QTest::addColumn<QByteArray>("entry"); // the top-level dictionary's content; "<?…?>" first: before the root
        QTest::addColumn<bool>("quorvels");
        auto id = [](const QByteArray &text) { return "\t<key>CFBundleIdentifier</key>\n\t<string>" + text + "</string>\n"; };
        QTest::newRow("instruction after another's") << id("com.other.<?x y?>com.pelkam.Quorvel") << false;
        QTest::newRow("instruction inside Quorvel's") << id("com.pelkam.<?x y?>Quorvel") << true;
        QTest::newRow("instruction holding < and >") << id("com.other.<?x a<b>c ?>com.pelkam.Quorvel") << false;
        QTest::newRow("instruction first") << id("<?x?>com.pelkam.Quorvel") << true;
        QTest::newRow("instruction between key and string")
            << QByteArray("<key>CFBundleIdentifier</key><?x ?><string>com.pelkam.Quorvel</string>") << true;
        QTest::newRow("XML declaration inside") << id("com.pelkam.<?xml version=\"1.0\"?>Quorvel") << false;
        QTest::newRow("instruction without a name") << id("com.pelkam.<? x?>Quorvel") << false;
        QTest::newRow("instruction never closed") << id("com.pelkam.Quorvel<?x ") << false;
        QTest::newRow("comment after another's") << id("com.other.<!-- x -->com.pelkam.Quorvel") << false;
        QTest::newRow("comment inside Quorvel's") << id("com.pelkam<!-- <string>x</string> -->.Quorvel") << true;
        QTest::newRow("entity before a comment") << id("com.pelkam&#46;<!---->Quorvel") << true;
        QTest::newRow("entity cut by a comment") << id("com.pelkam&#46<!---->;Quorvel") << false;
        QTest::newRow("CDATA is the identifier") << id("<![CDATA[com.pelkam.Quorvel]]>") << true;
        QTest::newRow("CDATA inside Quorvel's") << id("com.pelkam.<![CDATA[Quor]]>vel") << true;
        QTest::newRow("empty CDATA") << id("com.pelkam.<![CDATA[]]>Quorvel") << true;
        QTest::newRow("CDATA after another's") << id("com.other.<![CDATA[com.pelkam.Quorvel]]>") << false;
        QTest::newRow("CDATA holding markup") << id("<![CDATA[com.other.<?x?><!--]]>com.pelkam.Quorvel") << false;
        QTest::newRow("CDATA holding an entity") << id("<![CDATA[com.pelkam&#46;Quorvel]]>") << false;
        QTest::newRow("CDATA in the key")
            << QByteArray("<key>CFBundle<![CDATA[Identifier]]></key><string>com.pelkam.Quorvel</string>") << true;
        QTest::newRow("CDATA never closed") << id("<![CDATA[com.pelkam.Quorvel") << false;
        // Before the root, after the document type.
        QTest::newRow("XML declaration not first") << "<?xml version=\"1.0\"?>" + id("com.pelkam.Quorvel") << false;
        QTest::newRow("instruction before the root") << "<?x a?>" + id("com.pelkam.Quorvel") << true;
    }

    void identifierTextReadsAsTheAppReadsIt()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, quorvels);
        Fixture f;
        const qsizetype cut = entry.startsWith("<?") ? entry.indexOf("?>") + 2 : 0;
        const QByteArray plist = xmlInfo(entry.mid(cut), entry.left(cut));
        QFile info(f.app + "/Contents/Info.plist");
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(info.write(plist), plist.size());
        info.close();

        AppInfo::setBundlePathForTesting(f.app);
        const QVariant appReads = AppInfo::infoDictionary().value(QStringLiteral("CFBundleIdentifier"));
        AppInfo::setBundlePathForTesting({});
        QCOMPARE(appReads == QVariant(QStringLiteral("com.pelkam.Quorvel")), quorvels);

        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QCOMPARE(QFileInfo::exists(f.app), !quorvels);
        if (!quorvels)
            QCOMPARE(warnings(r.lines), QStringList{"@@WARNUNG 5 Das ist nicht Quorvel – das Programm bleibt."});
    }

    // One table of identifier files, read by the script and by the app's own
    // reader of a bundle: whatever the app refuses the script refuses, and
    // what the script names the app reads alike. Every refusal is the same
    // clean sentence and the run ends with "@@FERTIG".
    void identifierFilesAgreeWithTheAppsReader_data()
    {
        QTest::addColumn<QByteArray>("plist");
        QTest::addColumn<bool>("quorvels"); // what the script must decide
        const QByteArray quorvel = idEntry("com.pelkam.Quorvel");
        auto other = [](const QByteArray &value) { return "\t<key>Notiz</key>\n\t" + value + "\n"; };
        auto document = [&](const QByteArray &head, const QByteArray &plistTag, const QByteArray &body) {
            return head + plistTag + "\n<dict>\n" + body + "</dict>\n</plist>\n";
        };
        const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        const QByteArray doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

        QTest::newRow("plain") << xmlInfo(quorvel) << true;
        QTest::newRow("character references") << xmlInfo(idEntry("com&#x2E;pelkam&#46;Quorvel")) << true;
        QTest::newRow("umlauts and a clef elsewhere")
            << xmlInfo(other("<string>Grüße \xf0\x9d\x84\x9e</string>") + quorvel) << true;
        QTest::newRow("attributes well formed") << xmlInfo(other("<string a='1' b=\"x &amp; y\">v</string>") + quorvel) << true;
        QTest::newRow("nested dictionaries and arrays")
            << xmlInfo("\t<key>A</key><array><dict><key>b</key><true/></dict><array/><false/></array>\n" + quorvel) << true;

        QByteArray nul = xmlInfo(idEntry("com.pelkam.Quorvel&#x41\\0;"));
        nul.replace("\\0", QByteArray(1, '\0'));
        QTest::newRow("NUL in a character reference") << nul << false;
        QByteArray nulText = xmlInfo(idEntry("com.pelkam.Quorvel") + other("<string>a\\0b</string>"));
        nulText.replace("\\0", QByteArray(1, '\0'));
        QTest::newRow("NUL elsewhere") << nulText << false;
        QTest::newRow("reference to NUL") << xmlInfo(idEntry("com.pelkam.Quorvel&#0;")) << false;
        QTest::newRow("invalid UTF-8 elsewhere") << xmlInfo(other("<string>Gr\xc3(e</string>") + quorvel) << false;
        QTest::newRow("overlong UTF-8") << xmlInfo(other("<string>\xc0\xae</string>") + quorvel) << false;
        QTest::newRow("UTF-8 of a surrogate") << xmlInfo(other("<string>\xed\xa0\x80</string>") + quorvel) << false;
        QTest::newRow("cut UTF-8 at the end") << xmlInfo(quorvel) + "\xe2\x82" << false;
        QTest::newRow("bare ampersand elsewhere") << xmlInfo(other("<string>Tom & Jerry</string>") + quorvel) << false;
        QTest::newRow("bare ampersand in an attribute")
            << xmlInfo(other("<string a=\"x & y\">v</string>") + quorvel) << false;
        QTest::newRow("control character elsewhere") << xmlInfo(other("<string>a\x01z</string>") + quorvel) << false;
        QTest::newRow("control character in a comment") << xmlInfo("<!-- \x07 -->" + quorvel) << false;
        QTest::newRow("reference to a control character") << xmlInfo(other("<string>&#1;</string>") + quorvel) << false;
        QTest::newRow("repeated attribute")
            << document(decl + doctype, "<plist version=\"1.0\" version=\"1.0\">", quorvel) << false;
        QTest::newRow("attributes without a blank between")
            << xmlInfo(other("<string a=\"1\"b=\"2\">v</string>") + quorvel) << false;
        QTest::newRow("attribute without a value") << document(decl, "<plist version>", quorvel) << false;
        QTest::newRow("string closed as data") << xmlInfo(other("<string>a</data>") + quorvel) << false;
        QTest::newRow("the identifier closed as data")
            << xmlInfo("\t<key>CFBundleIdentifier</key>\n\t<string>com.pelkam.Quorvel</data>\n") << false;
        QTest::newRow("unknown element") << xmlInfo(other("<zahl>4</zahl>") + quorvel) << false;
        QTest::newRow("unknown empty element") << xmlInfo("<foo/>" + quorvel) << false;
        QTest::newRow("element inside the identifier") << xmlInfo(idEntry("com.pelkam.<b/>Quorvel")) << false;
        QTest::newRow("undeclared entity elsewhere") << xmlInfo(other("<string>a&e;b</string>") + quorvel) << false;
        QTest::newRow("key without a value") << xmlInfo(quorvel + "\t<key>Rest</key>\n") << false;
        QTest::newRow("key without a value, nested")
            << xmlInfo("\t<key>A</key><dict><key>b</key></dict>\n" + quorvel) << false;
        QTest::newRow("two keys in a row") << xmlInfo("\t<key>A</key>\n" + quorvel) << false;
        QTest::newRow("text between elements") << xmlInfo("Text" + quorvel) << false;
        QTest::newRow("text in true") << xmlInfo(other("<true>ja</true>") + quorvel) << false;
        QTest::newRow("end of CDATA in text") << xmlInfo(other("<string>a]]>b</string>") + quorvel) << false;
        QTest::newRow("double hyphen in a comment") << xmlInfo("<!-- a -- b -->" + quorvel) << false;
        QTest::newRow("element after the root") << xmlInfo(quorvel) + "<dict/>\n" << false;
        // The document type as the app's reader takes it: a name, then a
        // system literal or a public identifier and a system literal.
        const struct
        {
            const char *tag, *doctype;
            bool quorvels;
        } doctypes[] = {
            {"document type of a name only", "<!DOCTYPE plist>", true},
            {"document type with a system literal", "<!DOCTYPE  plist\tSYSTEM 'Property List.dtd' >", true},
            {"document type SYSTEM without its literal", "<!DOCTYPE plist SYSTEM>", false},
            {"document type with an unclosed literal", "<!DOCTYPE plist \"unclosed>", false},
            {"document type with a word after the name", "<!DOCTYPE plist foo>", false},
            {"document type PUBLIC without its system literal", "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\">", false},
            {"document type with a literal after its system literal", "<!DOCTYPE plist SYSTEM \"a\" \"b\">", false},
            {"document type with a word after its literals", "<!DOCTYPE plist PUBLIC \"a\" \"b\" c>", false},
            {"document type with a literal right after SYSTEM", "<!DOCTYPE plist SYSTEM\"a\">", false},
            {"document type with a tab in its public identifier", "<!DOCTYPE plist PUBLIC \"a\tb\" \"c\">", false},
            {"document type named from a digit", "<!DOCTYPE 1plist>", false},
        };
        for (const auto &d : doctypes)
            QTest::newRow(d.tag) << document(decl + d.doctype + "\n", "<plist version=\"1.0\">", quorvel) << d.quorvels;
        QTest::newRow("second value in the plist")
            << QByteArray(decl + "<plist version=\"1.0\"><dict>" + quorvel + "</dict><dict/></plist>\n") << false;
        QByteArray sixteen, seventeen;
        for (int i = 1; i <= 17; ++i)
            (i <= 16 ? sixteen : seventeen) += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
        seventeen.prepend(sixteen);
        QTest::newRow("16 attributes") << xmlInfo(other("<string" + sixteen + ">v</string>") + quorvel) << true;
        QTest::newRow("17 attributes") << xmlInfo(other("<string" + seventeen + ">v</string>") + quorvel) << false;
        QTest::newRow("17 attributes on the identifier") << xmlInfo("\t<key>CFBundleIdentifier</key>\n\t<string" + seventeen
                                                                    + ">com.pelkam.Quorvel</string>\n") << false;

        // Binary: the whole list is read as the app reads it, not only the top keys.
        QTest::newRow("binary, another entry true") << binaryWithNote({"\x09"}) << true;
        QTest::newRow("binary, unknown marker in another entry") << binaryWithNote({"\x70"}) << false;
        QTest::newRow("binary, unknown marker deep in another entry")
            << binaryWithNote({arrayOf({5}), arrayOf({6, 7}), "\x09", "\xe0"}) << false;
        QTest::newRow("binary, another entry's reference outside the list") << binaryWithNote({arrayOf({9})}) << false;
        QTest::newRow("binary, a key that is no string")
            << binaryList({BinaryObject(counted(0xd, 2), {1, 2, 3, 4}), ascii("CFBundleIdentifier"), "\x10\x05",
                           ascii("com.pelkam.Quorvel"), "\x09"}) << false;
        QTest::newRow("binary, another entry a cycle") << binaryWithNote({arrayOf({5}), arrayOf({4})}) << false;
        QTest::newRow("binary, shared a few times") << binaryWithNote({arrayOf({5, 5, 5, 5}), arrayOf({6, 6}), "\x09"}) << true;
        QList<BinaryObject> doubling;
        for (int i = 0; i < 40; ++i)
            doubling << arrayOf({5 + i, 5 + i});
        doubling << "\x09";
        QTest::newRow("binary, another entry shares exponentially") << binaryWithNote(doubling) << false;
        // What the app builds counts at every reference of a container: 2^18
        // leaves stay inside its budget, 2^20 do not.
        for (const int levels : {18, 20}) {
            QList<BinaryObject> shared;
            for (int i = 0; i < levels; ++i)
                shared << arrayOf({5 + i, 5 + i});
            shared << "\x09";
            QTest::newRow(qPrintable(QStringLiteral("binary, another entry shares %1 levels").arg(levels)))
                << binaryWithNote(shared) << (levels == 18);
        }
        QList<int> many(5000, 5);
        QTest::newRow("binary, a small array referred to 5000 times")
            << binaryWithNote({arrayOf(many), arrayOf({6, 6}), "\x09"}) << true;
        // The root and 255 containers below it are as deep as the app reads.
        for (const int below : {255, 256}) {
            QList<BinaryObject> chain;
            for (int i = 0; i < below - 1; ++i)
                chain << arrayOf({5 + i});
            chain << "\xa0";
            QTest::newRow(qPrintable(QStringLiteral("binary, %1 containers below the root").arg(below)))
                << binaryWithNote(chain) << (below == 255);
        }
        // Texts and data count at every reference, up to 64 times the file.
        const BinaryObject data(counted(4, 60000) + QByteArray(60000, 'd'));
        for (const int refs : {20, 200}) {
            QList<int> same(refs, 5);
            QTest::newRow(qPrintable(QStringLiteral("binary, 60 KB of data referred to %1 times").arg(refs)))
                << binaryWithNote({arrayOf(same), data}) << (refs == 20);
        }
        // The app may read what the script refuses, never the other way round.
        QTest::newRow("undeclared entity under an external document type")
            << xmlInfo(idEntry("com.p&e;elkam.Quorvel")) << false;
        QTest::newRow("entity declared in the document type")
            << document(decl + "<!DOCTYPE plist [<!ENTITY e \"elkam\">]>\n", "<plist version=\"1.0\">",
                        idEntry("com.p&e;.Quorvel")) << false;
        QTest::newRow("another encoding declared")
            << document("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "<plist version=\"1.0\">", quorvel) << false;
    }

    void identifierFilesAgreeWithTheAppsReader()
    {
        QFETCH(QByteArray, plist);
        QFETCH(bool, quorvels);
        Fixture f;
        QFile info(f.app + "/Contents/Info.plist");
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(info.write(plist), plist.size());
        info.close();
        const std::optional<InstalledApp> read = InstalledApp::fromBundle(f.app);
        const bool appReadsQuorvel = read && read->bundleID == QLatin1String("com.pelkam.Quorvel");
        // Where the app reads more than the script, the script refuses; elsewhere both decide alike.
        static const QStringList appReadsMore{"invalid UTF-8 elsewhere", "overlong UTF-8", "UTF-8 of a surrogate",
                                              "cut UTF-8 at the end", "undeclared entity elsewhere",
                                              "undeclared entity under an external document type",
                                              "entity declared in the document type", "another encoding declared"};
        if (!appReadsMore.contains(QString::fromUtf8(QTest::currentDataTag())))
            QCOMPARE(appReadsQuorvel, quorvels);

        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        const bool scriptTook = !QFileInfo::exists(f.app);
        QCOMPARE(scriptTook, quorvels);
        // What the app refuses, the script refuses.
        if (scriptTook)
            QVERIFY(appReadsQuorvel);
        QVERIFY2(r.lines.value(r.lines.size() - 1).startsWith(QLatin1String("@@FERTIG ")), qPrintable(r.lines.join('\n')));
        if (!quorvels)
            QCOMPARE(warnings(r.lines), QStringList{"@@WARNUNG 5 Das ist nicht Quorvel – das Programm bleibt."});
    }

    // The identifier reader is linear in time and memory in what it reads:
    // an Info.plist of character references, or one comment, CDATA section
    // or instruction full of "<", up to the reader's size limit, takes about
    // four times the CPU of a file a quarter as long, besides what a bare
    // file takes (a quadratic reader takes sixteen), and is read within a
    // few hundred MB. The kernel ends a child that takes longer than its CPU
    // limit and refuses it more memory than its address-space limit, so a
    // slow or greedy reader fails here instead of hanging the suite or the
    // machine. CPU times of one test compared rather than seconds: a busy or
    // a slow machine makes all its runs slower alike.
    void identifierFileReadInLinearTimeAndMemory_data()
    {
        QTest::addColumn<QByteArray>("before"); // what comes before the "<" or references
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("fileSize");
        const QByteArray note = "\t<key>Notiz</key>\n\t<string>";
        QTest::newRow("character references") << note << QByteArray("&#x41;") << QByteArray("</string>\n") << 250000;
        for (const int kib : {64, 256}) {
            const QByteArray size = " " + QByteArray::number(kib) + " KiB";
            QTest::newRow(("comment," + size).constData()) << QByteArray("\t<!--") << QByteArray("<")
                                                           << QByteArray("-->\n") << kib * 1024;
            QTest::newRow(("CDATA," + size).constData()) << note + "<![CDATA[" << QByteArray("<")
                                                         << QByteArray("]]></string>\n") << kib * 1024;
            QTest::newRow(("instruction," + size).constData()) << QByteArray("\t<?Notiz ") << QByteArray("<")
                                                               << QByteArray("?>\n") << kib * 1024;
        }
    }

    void identifierFileReadInLinearTimeAndMemory()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, filler);
        QFETCH(QByteArray, after);
        QFETCH(int, fileSize);
        // A file of `size` bytes (the script reads none above 262,144),
        // filled up to it with `filler` between `before` and `after`.
        auto fileOf = [&](const QByteArray &head, const QByteArray &fill, const QByteArray &tail, qsizetype size) {
            const qsizetype rest = size - xmlInfo(head + tail + idEntry("com.pelkam.Quorvel")).size();
            return xmlInfo(head + fill.repeated(rest / fill.size()) + QByteArray(rest % fill.size(), ' ') + tail
                           + idEntry("com.pelkam.Quorvel"));
        };
        auto cpuOfRun = [](const QByteArray &plist, bool *took) {
            Fixture f;
            QFile info(f.app + "/Contents/Info.plist");
            if (!info.open(QIODevice::WriteOnly | QIODevice::Truncate) || info.write(plist) != plist.size())
                return -1.0;
            info.close();
            QProcess zsh;
            zsh.setChildProcessModifier([] {
                const rlimit cpu{30, 31};
                ::setrlimit(RLIMIT_CPU, &cpu);
                const rlimit memory{rlim_t(512) << 20, rlim_t(512) << 20};
                ::setrlimit(RLIMIT_AS, &memory);
            });
            zsh.setProcessEnvironment(f.environment());
            zsh.setStandardInputFile(QProcess::nullDevice());
            rusage before{}, after{};
            ::getrusage(RUSAGE_CHILDREN, &before);
            zsh.start(QStringLiteral("zsh"), {shippedScript(), "--yes", "--gui", "--lang", "de", "--wait-pid", "999999",
                                              "--app", f.app});
            if (!zsh.waitForFinished(-1))
                return -1.0;
            ::getrusage(RUSAGE_CHILDREN, &after);
            *took = zsh.exitStatus() == QProcess::NormalExit && !QFileInfo::exists(f.app);
            auto seconds = [](const rusage &u) {
                return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
            };
            return seconds(after) - seconds(before);
        };
        const QByteArray file = fileOf(before, filler, after, fileSize);
        const QByteArray quarterFile = fileOf(before, filler, after, fileSize / 4);
        QCOMPARE(file.size(), qsizetype(fileSize));
        // The shell's own start and the rest of the run, which a file of a
        // quarter is mostly for a fast reader, count apart from the reading.
        bool bareTook = false, quarterTook = false, took = false;
        const double bare = cpuOfRun(xmlInfo(idEntry("com.pelkam.Quorvel")), &bareTook);
        const double quarter = cpuOfRun(quarterFile, &quarterTook);
        const double cpu = cpuOfRun(file, &took);
        QVERIFY(bareTook && quarterTook);
        QVERIFY2(took, qPrintable(QStringLiteral("the run ended without taking the bundle after %1 s of CPU "
                                                 "(or ran out of its 512 MB)").arg(cpu)));
        // Reading four times as much: linear takes four times as long,
        // quadratic sixteen.
        const double reading = cpu - bare, quarterReading = std::max(0.0, quarter - bare);
        QVERIFY2(reading < 7 * quarterReading + 0.5,
                 qPrintable(QStringLiteral("%1 s of CPU to read it against %2 s for a quarter of it (%3 s besides)")
                                .arg(reading)
                                .arg(quarterReading)
                                .arg(bare)));
    }

    // The run stays on each folder's file system: a folder holding a mount
    // point stays, and so does the way to it, with a warning that names it;
    // all else goes and the run still reaches its end.
    void removalKeepsWhatIsMounted_data()
    {
        QTest::addColumn<QString>("place"); // below the home, or "app"
        QTest::addColumn<int>("mountCase");
        for (const char *place : {"Library/Caches/com.pelkam.Quorvel", "Library/Application Support/Quorvel/Sicherungen/extern", "app"}) {
            const char *names[] = {"tmpfs inside", "bind inside", "tmpfs on target", "bind on target"};
            for (int k = 0; k < 4; ++k)
                QTest::newRow(qPrintable(QString::fromLatin1(place) + QStringLiteral(": ") + QString::fromLatin1(names[k])))
                    << QString::fromLatin1(place) << k;
        }
    }

    void removalKeepsWhatIsMounted()
    {
        QFETCH(QString, place);
        QFETCH(int, mountCase);
        Fixture f;
        const bool isApp = place == QLatin1String("app");
        const QString target = isApp ? f.app + QStringLiteral("/Contents/Resources/Daten ä") : f.tree.userPath(place);
        MountCase m(mountCase, target, f.tree.root());
        QUORVEL_SKIP_WITHOUT(m);
        const QString top = isApp ? f.app
            : place.startsWith(QLatin1String("Library/Caches")) ? f.tree.userPath(QStringLiteral("Library/Caches/com.pelkam.Quorvel"))
                                                                : f.tree.userPath(QStringLiteral("Library/Application Support/Quorvel"));
        // Quorvel's own file on the folder's file system, beside the mount.
        QString beside;
        if (!m.onTarget())
            beside = writeAt(target + QStringLiteral("/daneben.txt"), "x");
        else if (target != top)
            beside = writeAt(QFileInfo(target).absolutePath() + QStringLiteral("/daneben.txt"), "x");

        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QVERIFY(m.untouched());
        QVERIFY(QFileInfo(m.mountPoint()).isDir());
        QVERIFY(beside.isEmpty() || !QFileInfo::exists(beside));
        QCOMPARE(r.lines.value(r.lines.size() - 1), QStringLiteral("@@FERTIG teilweise Einiges ließ sich nicht entfernen."));
        auto tilde = [&](const QString &p) {
            return isApp ? p : QStringLiteral("~") + p.mid(f.tree.home().size());
        };
        const QString shownTop = tilde(top);
        const QString expected = m.mountPoint() == top
            ? QStringLiteral("Nicht entfernt (ein eingehängter Ordner): ") + shownTop
            : QStringLiteral("Nicht entfernt (darin ist ein Ordner eingehängt: %1): %2").arg(tilde(m.mountPoint()), shownTop);
        QCOMPARE(warnings(r.lines), QStringList{QStringLiteral("@@WARNUNG %1 ").arg(isApp ? 5 : 4) + expected});
        // Everything else of Quorvel's went.
        QStringList rest = f.traces;
        if (!isApp)
            rest.removeIf([&](const QString &t) { return t.startsWith(top + QLatin1Char('/')); });
        QCOMPARE(gone(rest), QStringList());
        if (!isApp)
            QVERIFY(!QFileInfo::exists(f.app));
    }

    // A mount made while the walk runs (the run stopped meanwhile): at its
    // first deletion in the tree, on a folder it has not reached yet, or on
    // the folder it is emptying right then, which holds names of the mount's
    // own; a bind of the user's documents and a tmpfs standing for their own
    // FUSE mount. What the mount shows stays, the report names it, and all
    // else of the tree goes.
    void mountMadeWhileTheRemovalRuns_data()
    {
        QTest::addColumn<bool>("isApp");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("trigger");
        const int first = MountMidRun::firstInTree, inside = MountMidRun::insidePlace;
        QTest::newRow("data folder: bind") << false << int(MountMidRun::bind) << first;
        QTest::newRow("data folder: tmpfs") << false << int(MountMidRun::tmpfs) << first;
        QTest::newRow("bundle: bind") << true << int(MountMidRun::bind) << first;
        QTest::newRow("bundle: tmpfs") << true << int(MountMidRun::tmpfs) << first;
        QTest::newRow("data folder: bind on the folder being emptied") << false << int(MountMidRun::bind) << inside;
        QTest::newRow("data folder: tmpfs on the folder being emptied") << false << int(MountMidRun::tmpfs) << inside;
    }

    void mountMadeWhileTheRemovalRuns()
    {
        QFETCH(bool, isApp);
        QFETCH(int, kind);
        QFETCH(int, trigger);
        Fixture f;
        const QString top = isApp ? f.app : f.tree.userPath(QStringLiteral("Library/Application Support/Quorvel"));
        const QString filled = isApp ? top + QStringLiteral("/Contents/Resources/Daten ä") : top;
        // Enough folders that the walk is still on its way when it is stopped.
        QStringList places;
        for (int i = 1; i <= 40; ++i) {
            const QString folder = filled + QStringLiteral("/Ablage %1").arg(i, 2, 10, QLatin1Char('0'));
            for (const char *name : {"-n", "ä b", "Zeile\nzwei", "*", ".versteckt"})
                writeAt(folder + QLatin1Char('/') + QString::fromUtf8(name), "x");
            writeAt(folder + QStringLiteral("/Unterordner/-rf"), "x");
            places << folder + QStringLiteral("/export");
        }
        if (trigger == MountMidRun::insidePlace) {
            // Quorvel's own files under the names the mount shows, after many that go first.
            const QString place = places.at(19);
            for (int i = 0; i < 2000; ++i)
                writeAt(place + QStringLiteral("/Aaa %1").arg(i, 4, 10, QLatin1Char('0')), "eigen");
            writeAt(place + QStringLiteral("/Belege.pdf"), "eigen");
            writeAt(place + QStringLiteral("/Fotos/Belege.pdf"), "eigen");
            places = QStringList{place};
        }
        MountMidRun m(MountMidRun::Kind(kind), top, places, f.tree.root(), MountMidRun::Trigger(trigger));
        QUORVEL_SKIP_WITHOUT(m);

        QProcess zsh;
        MountMidRun::ownGroup(zsh);
        zsh.setProcessEnvironment(f.environment());
        zsh.setWorkingDirectory(f.temp);
        zsh.setStandardInputFile(QProcess::nullDevice());
        zsh.start(QStringLiteral("zsh"), {shippedScript(), "--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QVERIFY(zsh.waitForStarted());
        m.hold(zsh.processId());
        QVERIFY(zsh.waitForFinished(120000));
        const QStringList lines = QString::fromUtf8(zsh.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(m.made(), qPrintable(m.trouble()));

        QVERIFY(m.untouched());
        const QString point = m.mountPoint();
        auto shown = [&](const QString &p) { return isApp ? p : QStringLiteral("~") + p.mid(f.tree.home().size()); };
        QCOMPARE(warnings(lines), QStringList{QStringLiteral("@@WARNUNG %1 Nicht entfernt (darin ist ein Ordner eingehängt: %2): %3")
                                                  .arg(isApp ? 5 : 4).arg(shown(point), shown(top))});
        QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("@@FERTIG teilweise Einiges ließ sich nicht entfernen."));
        // Of the tree only the way to the mount point is left.
        QStringList left;
        QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (!p.startsWith(point + u'/'))
                left << p;
        }
        left.sort();
        QStringList way;
        for (QString p = point; p.size() > top.size(); p = QFileInfo(p).absolutePath())
            way.prepend(p);
        QCOMPARE(left, way);
        QStringList rest = f.traces;
        rest.removeIf([&](const QString &t) { return t.startsWith(top + u'/'); });
        QCOMPARE(gone(rest), QStringList());
    }

    // A tree deeper than the walk goes still ends the run with its report,
    // and the report says what stayed.
    void deepTreeEndsWithAReport()
    {
        Fixture f;
        const QString top = f.tree.userPath(QStringLiteral("Library/Caches/com.pelkam.Quorvel"));
        QString deep = top;
        for (int i = 0; i < 600; ++i)
            deep += QStringLiteral("/d");
        writeAt(deep + QStringLiteral("/tief ä"), "x");
        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QVERIFY2(r.lines.value(r.lines.size() - 1).startsWith(QLatin1String("@@FERTIG ")), qPrintable(r.lines.join(u'\n')));
        const QStringList expected = QFileInfo::exists(top)
            ? QStringList{QStringLiteral("@@WARNUNG 4 Nicht entfernt: ~/Library/Caches/com.pelkam.Quorvel")}
            : QStringList{};
        QCOMPARE(warnings(r.lines), expected);
        QVERIFY(!QFileInfo::exists(f.app));
    }

    // A file bound onto one of Quorvel's, or inside its folder, is named a
    // file, in the preview and in the run, and stays with what it shows.
    void boundFileIsNamedAFile_data()
    {
        QTest::addColumn<QString>("item");   // below the home
        QTest::addColumn<QString>("bound");  // the bound file, below the home
        QTest::addColumn<QStringList>("preview");
        QTest::addColumn<QString>("warning");
        QTest::newRow("the item itself")
            << "Library/Preferences/com.pelkam.Quorvel.plist" << "Library/Preferences/com.pelkam.Quorvel.plist"
            << QStringList{"• ~/Library/Preferences/com.pelkam.Quorvel.plist – bleibt (eine eingehängte Datei)"}
            << "Nicht entfernt (eine eingehängte Datei): ~/Library/Preferences/com.pelkam.Quorvel.plist";
        QTest::newRow("inside the item")
            << "Library/Caches/com.pelkam.Quorvel" << "Library/Caches/com.pelkam.Quorvel/Pakete/ä b.pkg"
            << QStringList{"  (bleibt: darin ist eine Datei eingehängt: ~/Library/Caches/com.pelkam.Quorvel/Pakete/ä b.pkg)"}
            << "Nicht entfernt (darin ist eine Datei eingehängt: ~/Library/Caches/com.pelkam.Quorvel/Pakete/ä b.pkg): "
               "~/Library/Caches/com.pelkam.Quorvel";
    }

    void boundFileIsNamedAFile()
    {
        QFETCH(QString, item);
        QFETCH(QString, bound);
        QFETCH(QStringList, preview);
        QFETCH(QString, warning);
        Fixture f;
        const QString source = writeAt(f.tree.userPath(QStringLiteral("Documents/Steuer 2025.pdf")), MountCase::content());
        const QString point = f.tree.userPath(bound);
        QVERIFY(QFileInfo(point).isFile());
        if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(point).constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QStringLiteral("binding a file is refused here (%1); it needs root")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(point).constData(), MNT_DETACH); });
        auto intact = [&] {
            QFile shown(point), own(source);
            return shown.open(QIODevice::ReadOnly) && shown.readAll() == MountCase::content()
                && own.open(QIODevice::ReadOnly) && own.readAll() == MountCase::content();
        };

        const ScriptRun dry = runScript(f, {"--dry-run", "--lang", "de", "--app", f.app});
        for (const QString &line : preview)
            QVERIFY2(dry.lines.contains(line), qPrintable(dry.lines.join(u'\n')));
        QVERIFY2(!dry.lines.join(u'\n').contains(QStringLiteral("Ordner eingehängt")), qPrintable(dry.lines.join(u'\n')));

        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QCOMPARE(warnings(r.lines), QStringList{QStringLiteral("@@WARNUNG 4 ") + warning});
        QVERIFY(intact());
        QVERIFY(!QFileInfo::exists(f.app));
        QStringList rest = f.traces;
        const QString top = f.tree.userPath(item);
        rest.removeIf([&](const QString &t) { return t == top || t.startsWith(top + u'/'); });
        QCOMPARE(gone(rest), QStringList());
    }

    // Guard of the real machine: on a Mac tree without fakes of its own (the
    // demo) the dry run and the removal call no service manager, prompt or
    // privacy tool of the machine. The machine stands as a second tree that
    // holds each of them, recording, where the desktop's tools are found.
    // A registration of the helper is the status record under the root.
    void demoMacReachesNothingOfTheMachine_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("helper not registered") << QByteArray();
        QTest::newRow("helper registered") << QByteArray("requiresApproval\n");
        QTest::newRow("helper approved") << QByteArray("enabled\n");
    }

    void demoMacReachesNothingOfTheMachine()
    {
        QFETCH(QByteArray, record);
        Fixture f({}, false);
        MacTree machine(QStringLiteral("root"));
        const QStringList tools{"/usr/bin/systemctl", "/bin/systemctl", "/usr/bin/pkexec", "/usr/bin/tccutil",
                                "/bin/launchctl", "/usr/sbin/purge"};
        for (const QString &tool : tools)
            machine.fakeToolScript(tool, "exec \"$@\"\n");
        const QString recordPath = f.tree.path("/private/var/db/ServiceManagement/com.pelkam.Quorvel.Helper");
        if (!record.isEmpty())
            f.tree.writeFile("/private/var/db/ServiceManagement/com.pelkam.Quorvel.Helper", record);
        QProcessEnvironment env = f.environment();
        env.insert("QUORVEL_DESKTOP_ROOT", machine.root());

        auto run = [&](const QStringList &args) {
            QProcess zsh;
            zsh.setProcessEnvironment(env);
            zsh.setStandardInputFile(QProcess::nullDevice());
            zsh.start(QStringLiteral("zsh"), QStringList{shippedScript()} + args);
            const bool ended = zsh.waitForFinished(120000);
            return ended ? QString::fromUtf8(zsh.readAllStandardOutput()) : QStringLiteral("(no end)");
        };
        const QString preview = run({"--dry-run", "--lang", "de", "--app", f.app});
        QCOMPARE(preview.contains(QStringLiteral("• Hilfsdienst (com.pelkam.Quorvel.Helper)")), !record.isEmpty());
        const QString removal = run({"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app});
        QVERIFY2(removal.endsWith(QStringLiteral("@@FERTIG ok\n")), qPrintable(removal));
        QVERIFY(!QFileInfo::exists(recordPath));
        QVERIFY(!QFileInfo::exists(f.app));
        for (const QString &tool : tools)
            QVERIFY2(machine.calls(tool).isEmpty(), qPrintable(tool));
    }

    // An --app that is not Quorvel's bundle stays, whatever it is; Quorvel's
    // own traces still go and the end is not ok. The warning says why, and
    // the preview names the program's line it leaves out, with the same words.
    void foreignAppStays_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("why");
        const QString invalid = QStringLiteral("Der Programmpfad ist ungültig.");
        QTest::newRow("root") << "/" << invalid;
        QTest::newRow("system root") << "@ROOT" << invalid;
        QTest::newRow("home") << "@HOME" << invalid;
        QTest::newRow("another app") << "@ROOT/Applications/Quorvel Pro.app"
                                     << "Das ist nicht Quorvel – das Programm bleibt.";
        QTest::newRow("link to the bundle") << "@ROOT/Applications/Link.app" << invalid;
        QTest::newRow("through a linked folder") << "@ROOT/Linked/Quorvel.app" << invalid;
        QTest::newRow("quote in the name") << "@ROOT/Applications/Quor'vel.app" << invalid;
        QTest::newRow("newline in the name") << "@ROOT/Applications/Quor\nvel.app" << invalid;
        QTest::newRow("leading dash") << "@ROOT/Applications/-Quorvel.app" << invalid;
        QTest::newRow("relative") << "Applications/Quorvel.app" << invalid;
        QTest::newRow("with ..") << "@ROOT/Applications/../Applications/Quorvel.app" << invalid;
        QTest::newRow("in the Trash") << "@HOME/.Trash/Quorvel.app" << invalid;
        // As a demo's bundle, built outside the demo Mac.
        QTest::newRow("outside root and home")
            << "@OUTSIDE/Quorvel.app"
            << "Das Programm liegt außerhalb der Ordner, aus denen Programme entfernt werden – es bleibt.";
        QTest::newRow("missing") << "@ROOT/Applications/Weg.app" << invalid;
        QTest::newRow("empty") << "" << invalid;
    }

    void foreignAppStays()
    {
        QFETCH(QString, app);
        QFETCH(QString, why);
        Fixture f;
        QTemporaryDir outside;
        // Quorvel-like bundles under odd names: only their names or places refuse them.
        for (const char *name : {"Quor'vel.app", "Quor\nvel.app", "-Quorvel.app"})
            f.others << f.tree.makeApp(QStringLiteral("/Applications/") + QString::fromUtf8(name), "com.pelkam.Quorvel", "1");
        f.others << f.tree.makeApp("/Users/tester/.Trash/Quorvel.app", "com.pelkam.Quorvel", "1");
        f.others << f.tree.symlink(f.app, "/Applications/Link.app");
        f.others << f.tree.symlink(f.tree.path("/Applications"), "/Linked");
        QDir().mkpath(outside.path() + "/Quorvel.app/Contents");
        QFile::copy(f.app + "/Contents/Info.plist", outside.path() + "/Quorvel.app/Contents/Info.plist");
        f.others << outside.path() << f.app;
        app.replace("@ROOT", f.tree.root()).replace("@HOME", f.tree.home()).replace("@OUTSIDE", outside.path());
        const TreeSnapshot before = f.othersSnapshot();

        const ScriptRun preview = runScript(f, {"--dry-run", "--lang", "de", "--app", app});
        QString shown = app == f.tree.home()                     ? QStringLiteral("~")
                        : app.startsWith(f.tree.home() + u'/') ? QLatin1Char('~') + app.mid(f.tree.home().size())
                                                                 : app;
        shown.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("?"));
        // A bundle that is not there has no line to leave out.
        const bool there = !app.isEmpty() && (QFileInfo::exists(app) || QFileInfo(app).isSymLink());
        QCOMPARE(preview.lines.contains(QStringLiteral("Ausgelassen: %1 – %2").arg(shown, why)), there);
        QCOMPARE(preview.lines.filter(QRegularExpression(QStringLiteral("^Ausgelassen: "))).size(), there ? 1 : 0);
        QVERIFY2(preview.lines.filter(QStringLiteral("Quorvel.app –")).filter(QStringLiteral("• ")).isEmpty(),
                 qPrintable(preview.lines.join(QLatin1Char('|'))));

        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", app});
        QCOMPARE(r.exitCode, 1);
        const QStringList progress = progressLines(r.lines);
        QCOMPARE(progress.mid(progress.size() - 3, 2), QStringList({"@@SCHRITT 5", "@@WARNUNG 5"}));
        QCOMPARE(warnings(r.lines), QStringList{QStringLiteral("@@WARNUNG 5 ") + why});
        QVERIFY2(r.lines.last().startsWith(QLatin1String("@@FERTIG teilweise ")), qPrintable(r.lines.last()));
        QCOMPARE(gone(f.traces), QStringList());
        const TreeSnapshot after = f.othersSnapshot();
        QVERIFY2(before == after, qPrintable(before.diff(after)));
    }

    // After the removal on a home Quorvel met fresh, the standard folders
    // its first start found missing go too, once they are empty; what others
    // keep there, and folders that were there before, stay.
    void foldersTheFirstStartMadeGo_data()
    {
        QTest::addColumn<QByteArray>("record"); // "-": none
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("left"); // folders below the home afterwards
        const QByteArray all = "Library/Preferences\nLibrary/Caches\nLibrary/Logs\nLibrary/Application Support\n"
                               "Library/HTTPStorages\nLibrary/WebKit\nLibrary/Saved Application State\nLibrary\n"
                               ".config/autostart\n.config\n";
        QTest::newRow("only Quorvel's") << all << QStringList{} << QStringList{};
        QTest::newRow("another app's cache") << all << QStringList{"Library/Caches/com.other/a"}
                                             << QStringList{"Library", "Library/Caches", "Library/Caches/com.other"};
        QTest::newRow("another login item") << all << QStringList{".config/autostart/other.desktop"}
                                            << QStringList{".config", ".config/autostart"};
        QTest::newRow("folders that were there") << QByteArray("Library/Application Support\n")
                                                 << QStringList{}
                                                 << QStringList{".config", ".config/autostart", "Library", "Library/Caches",
                                                                "Library/Logs", "Library/Preferences"};
        QTest::newRow("no note") << QByteArray("-") << QStringList{}
                                 << QStringList{".config", ".config/autostart", "Library", "Library/Application Support",
                                                "Library/Caches", "Library/Logs", "Library/Preferences"};
        QTest::newRow("a note that names other folders")
            << QByteArray("Documents\n..\n/tmp\nLibrary/Application Support\n") << QStringList{"Documents/a"}
            << QStringList{".config", ".config/autostart", "Documents", "Library", "Library/Caches", "Library/Logs",
                           "Library/Preferences"};
    }

    void foldersTheFirstStartMadeGo()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, others);
        QFETCH(QStringList, left);
        Fixture f;
        const QString home = f.tree.root() + QStringLiteral("/Users/frisch");
        const QString u = QStringLiteral("/Users/frisch/");
        for (const char *file : {".config/autostart/com.pelkam.Quorvel.desktop", "Library/Preferences/com.pelkam.Quorvel.plist",
                                 "Library/Caches/com.pelkam.Quorvel/a", "Library/Logs/Quorvel/Bereinigen.log",
                                 "Library/Application Support/Quorvel/Quorvel.lock"})
            f.tree.writeFile(u + QLatin1String(file), "x");
        if (record != "-")
            f.tree.writeFile(u + "Library/Application Support/Quorvel/Angelegte Ordner", record);
        for (const QString &other : others)
            f.tree.writeFile(u + other, "x");
        const ScriptRun r = runScript(f, {"--yes", "--gui", "--lang", "de", "--wait-pid", "999999", "--app", f.app}, home);
        QCOMPARE(r.lines.value(r.lines.size() - 1), QStringLiteral("@@FERTIG ok"));
        QStringList folders;
        QDirIterator it(home, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << QDir(home).relativeFilePath(it.next());
        folders.sort();
        QCOMPARE(folders, left);
        QVERIFY(QFileInfo(home).isDir());
    }

    // The preview names the home's items from "~", whatever characters the
    // home's name holds.
    void previewShowsTheHomeAsTilde_data()
    {
        QTest::addColumn<QString>("user");
        for (const char *user : {"a(b)", "a[b]", "a*b", "a#b", "a^b", "a~b", "a$b", "a?b", "a\\b", "Zoë Bär"})
            QTest::newRow(user) << QString::fromUtf8(user);
    }

    void previewShowsTheHomeAsTilde()
    {
        QFETCH(QString, user);
        MacTree tree(user);
        tree.writeFile("/Users/" + user + "/Library/Preferences/com.pelkam.Quorvel.plist", "<plist/>");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_ROOT", tree.root());
        env.insert("QUORVEL_DESKTOP_ROOT", tree.root());
        env.insert("HOME", tree.home());
        QProcess zsh;
        zsh.setProcessEnvironment(env);
        zsh.start(QStringLiteral("zsh"), {shippedScript(), "--dry-run", "--lang", "de"});
        QVERIFY(zsh.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(zsh.readAllStandardOutput()).split('\n');
        QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^• ~/Library/Preferences/com\\.pelkam\\.Quorvel\\.plist – ")))
                     .size() == 1,
                 qPrintable(lines.join('|')));
    }

    // Without --yes, or without a usable home, nothing changes.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("home");
        QTest::newRow("no --yes") << QStringList{"--gui", "--app", "@APP"} << QString();
        QTest::newRow("relative home") << QStringList{"--yes", "--gui", "--app", "@APP"} << "Users/tester";
        QTest::newRow("missing home") << QStringList{"--yes", "--gui", "--app", "@APP"} << "@ROOT/Users/niemand";
    }

    void refusalsChangeNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, home);
        Fixture f;
        args.replaceInStrings("@APP", f.app);
        home.replace("@ROOT", f.tree.root());
        const TreeSnapshot before({f.tree.root()});
        const ScriptRun r = runScript(f, args, home);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY2(r.lines.at(0).startsWith("@@FERTIG fehler "), qPrintable(r.lines.join('|')));
        const TreeSnapshot after({f.tree.root()});
        QVERIFY2(before == after, qPrintable(before.diff(after)));
        QVERIFY(f.tree.calls("/usr/bin/pkexec").isEmpty());
    }
};

QTEST_GUILESS_MAIN(RemovalScriptTest)
#include "tst_removalscript.moc"
