/*
 * Lays out a throwaway macOS tree on disk in which the search for one app's leftovers meets both
 * items to claim and decoys to leave alone. build() comes first: it creates and activates the
 * tree, sets the writability rule, makes and reads three bundles, writes files and launch items
 * and ends with the fake package tool. The helpers take Mac paths and map them into the tree, so
 * they need it to exist. The writability rule is static state of Leftover that outlives build();
 * the destructor takes it back.
 */
#pragma once

// One rich Mac-like home and /Library for the leftover and removal tests:
// the application "Example Editor" with leftovers of every kind, a second app
// with a longer identifier of the same vendor, an unrelated app, launch items,
// a privileged helper and an installer package (fake pkgutil).

#include "AppRecords.h"
#include "MacTree.h"
#include "Paths.h"

#include <QDir>
#include <QFile>

#include <memory>

// The writability rule is shared by the fixtures of a process: when one of two living fixtures
// ends, the other loses the rule too. A test that reads requiresAdmin has to run before that or
// install the rule again.
struct AppsFixture
{
    // Null until build(); the path and file helpers dereference it without a check.
    std::unique_ptr<MacTree> tree;
    // A copy of the first entry of `all`, so a search gets the app itself among the installed
    // ones.
    InstalledApp editor;
    QList<InstalledApp> all;

    // mid(2) drops the tilde and the slash: "~/Library/Logs" reaches userPath() as "Library/Logs".
    // Other paths have to be absolute as on a Mac.
    QString p(const QString &macPath) const
    {
        if (macPath.startsWith(QLatin1Char('~')))
            return tree->userPath(macPath.mid(2));
        return tree->path(macPath);
    }

    // The /Library of the tree is root's: as CI runs as root, writability is
    // judged by this rule instead of access(2).
    static void installWritability(const QString &root)
    {
        // The tree's root is part of the prefix, so only the system's Library matches; the one
        // under /Users/tester stays writable, as does /Applications. The lambda holds copies of
        // both strings because it is called after this function has returned.
        const QString library = root + QStringLiteral("/Library");
        const QString usr = root + QStringLiteral("/usr");
        Leftover::setWritableCheck([library, usr](const QString &path) {
            return !Paths::isWithin(path, library) && !Paths::isWithin(path, usr);
        });
    }

    void build()
    {
        tree = std::make_unique<MacTree>();
        tree->activate();
        installWritability(tree->root());

        const QString app = tree->makeApp(QStringLiteral("/Applications/Example Editor.app"),
                                          QStringLiteral("com.example.editor"), QStringLiteral("3.0"));
        // The team ties the app to the group container that starts with TEAMEX1. Editor Pro gets
        // no signature, and Other's team makes its container a decoy.
        tree->signApp(app, QStringLiteral("TEAMEX1"));
        // Its identifier begins with the editor's whole identifier, so a plain prefix test would
        // claim Pro's data for the editor.
        const QString pro = tree->makeApp(QStringLiteral("/Applications/Editor Pro.app"),
                                          QStringLiteral("com.example.editor.pro"), QStringLiteral("1.0"));
        const QString other = tree->makeApp(QStringLiteral("/Applications/Other.app"), QStringLiteral("com.other.tool"),
                                            QStringLiteral("1.0"));
        tree->signApp(other, QStringLiteral("TEAMOTHER"));
        // The order counts, as first() below has to be the editor. The result of fromBundle() is
        // dereferenced unchecked, so each bundle must be readable by now.
        for (const QString &a : {app, pro, other})
            all << *InstalledApp::fromBundle(a);
        editor = all.first();

        // The user's Library.
        file("~/Library/Application Support/com.example.editor/state.json", 3000);
        file("~/Library/Application Support/Example Editor/index.db", 5000);
        // "example" is the vendor part of com.example.editor. Only the inner folder with the app's
        // name may be claimed; Unrelated beside it shows that the vendor folder itself stays.
        file("~/Library/Application Support/example/Example Editor/cache.bin", 100);
        file("~/Library/Application Support/example/Unrelated/x", 10);
        file("~/Library/Application Support/com.example.editor.pro/pro.json", 10);
        file("~/Library/Caches/com.example.editor/inner.log", 9000);
        file("~/Library/Preferences/com.example.editor.plist", 200);
        // A decoy: in Preferences the app's name is not enough, only its identifier counts.
        file("~/Library/Preferences/Example Editor.plist", 200);
        file("~/Library/Preferences/com.example.editor.pro.plist", 200);
        file("~/Library/Preferences/ByHost/com.example.editor.ABCD-1234.plist", 100);
        file("~/Library/Containers/com.example.editor/Data/x", 100);
        file("~/Library/Group Containers/TEAMEX1.com.example.shared/x", 100);
        file("~/Library/Group Containers/TEAMOTHER.com.other/x", 100);
        file("~/Library/Saved Application State/com.example.editor.savedState/window", 100);
        file("~/Library/Logs/Example Editor.log", 100);
        file("~/Library/Logs/DiagnosticReports/Example Editor-2026-01-02-101010.ips", 100);
        // The name would do, but the ending is not that of a crash report.
        file("~/Library/Logs/DiagnosticReports/Example Editor-2026.txt", 100);
        file("~/Library/Logs/DiagnosticReports/Other-2026-01-02.ips", 100);
        file("~/Library/HTTPStorages/com.example.editor.binarycookies", 100);
        file("~/Library/Application Scripts/com.example.editor/script.scpt", 100);
        file("~/Library/Application Support/com.apple.something/x", 10);
        launchItem("~/Library/LaunchAgents/com.example.editor.agent.plist", "com.example.editor.agent",
                   "<key>Program</key><string>/Applications/Example Editor.app/Contents/MacOS/agent</string>");
        launchItem("~/Library/LaunchAgents/org.unrelated.plist", "org.unrelated",
                   "<key>Program</key><string>/usr/bin/true</string>");

        // The system's Library.
        file("/Library/Application Support/Example Editor/shared.dat", 100);
        // Neither label nor path names the editor; the associated identifier alone links this
        // daemon to it. Its first argument then leads on to the helper written next.
        launchItem("/Library/LaunchDaemons/com.example.helperd.plist", "com.example.helperd",
                   "<key>ProgramArguments</key><array><string>/Library/PrivilegedHelperTools/com.example.helperd</string>"
                   "</array><key>AssociatedBundleIdentifiers</key><array><string>com.example.editor</string></array>");
        file("/Library/PrivilegedHelperTools/com.example.helperd", 4000);
        // The program lies inside the editor, yet the com.apple label keeps the item off the list.
        launchItem("/Library/LaunchDaemons/com.apple.editorthing.plist", "com.apple.editorthing",
                   "<key>Program</key><string>/Applications/Example Editor.app/Contents/MacOS/x</string>");
        // The label pretends to be the editor's, but the program belongs to Other.app, and that
        // decides.
        launchItem("/Library/LaunchAgents/com.other.tool.agent.plist", "com.example.editor.sneaky",
                   "<key>Program</key><string>/Applications/Other.app/Contents/MacOS/agent</string>");

        // The installer package: files in a folder of its own, in a shared
        // vendor folder that also holds data the app wrote, a framework, a
        // loose file and one inside a folder already found by name.
        file("/Library/Application Support/ExampleShared/package.bin", 100);
        // Missing from the package's file list on purpose: this one file lowers the folder from
        // "receipt" to "likely".
        file("/Library/Application Support/ExampleShared/written-by-app.json", 100);
        file("/Library/Application Support/ExampleTools/tool.bin", 100);
        file("/Library/Frameworks/ExampleKit.framework/ExampleKit", 100);
        file("/Library/Frameworks/libexample.dylib", 100);
        file("/Library/Application Support/Example Editor/pkgfile", 100);
        file("/usr/local/bin/example-editor-cli", 100);
        // Both its name and the receipt point to this log; the golden list expects it once, among
        // the logs, with the receipt as reason.
        file("/Library/Logs/Example Editor.log", 100);
        pkgutil({});
    }

    // The fake pkgutil: package list, info, files; `forgotten` makes
    // --pkg-info fail (exit 1) as after a successful forget.
    void pkgutil(const QByteArray &pkgInfoBody)
    {
        // Paths are relative to the volume and install location "/", hence without a leading
        // slash. Each has to match a file that build() writes.
        const QByteArray files =
            "Applications/Example Editor.app/Contents/Info.plist\n"
            "Library/Application Support/ExampleShared/package.bin\n"
            "Library/Application Support/ExampleTools/tool.bin\n"
            "Library/Frameworks/ExampleKit.framework/ExampleKit\n"
            "Library/Frameworks/libexample.dylib\n"
            "Library/Application Support/Example Editor/pkgfile\n"
            "usr/local/bin/example-editor-cli\n"
            "Library/Logs/Example Editor.log\n";
        // Folders the package claims as its own. Shared parents such as Library/Frameworks are
        // left out, so no receipt speaks for them.
        const QByteArray dirs =
            "Applications/Example Editor.app\nApplications/Example Editor.app/Contents\n"
            "Library/Application Support/ExampleShared\nLibrary/Application Support/ExampleTools\n"
            "Library/Frameworks/ExampleKit.framework\nLibrary/Application Support/Example Editor\n";
        const QByteArray info = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>pkgid</key>"
                                "<string>com.example.editor.pkg</string><key>volume</key><string>/</string>"
                                "<key>install-location</key><string>/</string></dict></plist>";
        // An empty pkgInfoBody turns into "exit 1"; other text is pasted in as shell code. The
        // lists and the plist stand between single quotes and therefore must not contain one.
        // --files ignores the package name and looks only at the third argument.
        QByteArray body = "case \"$1\" in\n"
                          "--pkgs) printf 'com.apple.pkg.Core\\ncom.example.editor.pkg\\ncom.unrelated.pkg\\n' ;;\n"
                          "--pkg-info-plist) [ \"$2\" = com.example.editor.pkg ] && printf '%s' '" + info + "' ;;\n"
                          "--files) if [ \"$3\" = --only-dirs ]; then printf '%s' '" + dirs + "'; else printf '%s' '"
                          + files + "'; fi ;;\n"
                          "--pkg-info) " + (pkgInfoBody.isEmpty() ? QByteArray("exit 1") : pkgInfoBody) + " ;;\n"
                          "--forget) exit 0 ;;\n"
                          "esac\n";
        tree->fakeToolScript(QStringLiteral("/usr/sbin/pkgutil"), body);
    }

    QString file(const QString &macPath, int bytes)
    {
        const QString path = p(macPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // Opening for writing empties a file that is already there. If it cannot be opened,
        // nothing is written and the path is returned all the same.
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(bytes, 'x'));
        return path;
    }

    // Label and body go in as raw XML, so they must already be escaped, and body must not bring a
    // Label of its own.
    void launchItem(const QString &macPath, const QString &label, const QByteArray &body)
    {
        const QString path = p(macPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>" + label.toUtf8()
                    + "</string>" + body + "</dict></plist>");
    }

    // The rule holds paths of this tree, which goes away with the fixture.
    ~AppsFixture() { Leftover::setWritableCheck({}); }
};
