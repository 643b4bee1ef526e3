#pragma once

// Shared by the scanner tests: a Mac tree made current (paths, defaults,
// temporary folder), a context builder and finders over findings.
#include "AppInfo.h"
#include "CleanupScanner.h"
#include "Defaults.h"
#include "FileAge.h"
#include "MacTree.h"
#include "TestFolder.h"

#include <QTest>

#include <sys/stat.h>

struct ScanTree
{
    MacTree tree;
    // Given back before the tree goes: a TMPDIR naming a removed folder
    // leaves later tests without a temporary folder.
    ScopedEnvironment environment;

    ScanTree()
    {
        tree.activate();
        // The package tools and updaters at work are this test's own: other
        // suites on the machine run stand-ins of the same tools.
        tree.ownProcessesOnly();
        Defaults::resetShared();
        // Relative dates and dates in details are German whatever the machine's locale.
        AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));
        QDir().mkpath(temporary());
        environment.set("TMPDIR", temporary().toUtf8());
    }
    ~ScanTree() { Defaults::resetShared(); }

    QString temporary() const { return tree.path(QStringLiteral("/private/var/folders/qv/x1y2/T")); }
    QString home(const QString &relative) const { return tree.userPath(relative); }
    QString file(const QString &relative, const QByteArray &content = QByteArray("data"))
    {
        return tree.writeFile(QStringLiteral("/Users/tester/") + relative, content);
    }
    QString dir(const QString &relative) { return tree.mkdir(QStringLiteral("/Users/tester/") + relative); }
    void set(const QString &key, const QVariant &value) { Defaults::shared().setValue(key, value); }
};

inline InstalledApp installedApp(const QString &url, const QString &name, const QString &id,
                                 const std::optional<QString> &version = std::nullopt)
{
    InstalledApp app;
    app.url = url;
    app.name = name;
    app.bundleID = id;
    app.version = version;
    return app;
}

inline CleanupGuard::OpenFiles openFiles(const QStringList &paths)
{
    QString lsof;
    for (const QString &p : paths)
        lsof += QStringLiteral("p1\nf3\nn") + p + QLatin1Char('\n');
    return CleanupGuard::parseOpenFiles(lsof, true);
}

inline CleanupScanner::Context scanContext(const QList<InstalledApp> &apps = {}, const QStringList &running = {},
                                           const QStringList &open = {}, bool allowProtected = true)
{
    CleanupScanner::Context c;
    c.apps = apps;
    c.running = QSet<QString>(running.begin(), running.end());
    c.openFiles = openFiles(open);
    c.allowProtected = allowProtected;
    return c;
}

inline const CleanupItem *findingAt(const QList<CleanupItem> &items, const QString &url)
{
    for (const CleanupItem &i : items) {
        if (i.url == url)
            return &i;
    }
    return nullptr;
}

inline const CleanupItem *findingTitled(const QList<CleanupItem> &items, const QString &title)
{
    for (const CleanupItem &i : items) {
        if (i.title == title)
            return &i;
    }
    return nullptr;
}

inline QStringList titles(const QList<CleanupItem> &items)
{
    QStringList out;
    for (const CleanupItem &i : items)
        out << i.title;
    return out;
}

inline qint64 allocated(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
}

using Kind = CleanupItem::Status::Kind;

// A column of the current data row, read in place (QFETCH needs a statement).
#define FETCHED(Type, name) (*static_cast<Type *>(QTest::qData(#name, ::qMetaTypeId<Type>())))
