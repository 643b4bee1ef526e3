#pragma once

// Shared by the removal-run tests: a Mac tree made current, findings built on
// it, the log of the last run, files made immutable, and a privileged client
// whose password prompt is a stand-in.
#include "fixtures/BuildTree.h"
#include "support/PromptHelper.h"
#include "CleanupItem.h"
#include "Defaults.h"
#include "DiskSize.h"
#include "MacTree.h"
#include "Paths.h"
#include "Privileged.h"
#include "ServiceRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <memory>
#include <sys/stat.h>

class NoHelper : public ServiceRegistration
{
public:
    Status status() const override { return Status::notRegistered; }
    std::optional<QString> registerService() override { return QStringLiteral("nicht verfügbar"); }
    std::optional<QString> unregisterService() override { return std::nullopt; }
    bool openApprovalSettings() override { return false; }
};

struct RunTree
{
    MacTree tree;
    QByteArray previousTmp = qgetenv("TMPDIR");
    QStringList locked;
    QList<QStringList> promptCalls;
    // What the stand-in for the password prompt does with the command line;
    // returns the prompt tool's status (126: dismissed).
    std::function<int(const QString &commandLine)> prompt = [](const QString &) { return 0; };

    RunTree()
    {
        tree.activate();
        Defaults::resetShared();
        QDir().mkpath(temporary());
        qputenv("TMPDIR", temporary().toUtf8());
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
        Privileged::Environment env;
        env.registration = std::make_shared<NoHelper>();
        // Walking steps run the build's helper program, as the app runs its bundle's.
        env.helperProgram = PromptHelper::program();
        env.promptRunner = [this](const QString &tool, const QStringList &args, double) {
            promptCalls << (QStringList{tool} + args);
            const int status = prompt(args.value(2));
            // A line that ran reports each step as the real command line does.
            QString steps;
            for (int i = 0; status == 0 && i < 16; ++i)
                steps += QStringLiteral("quorvel-step %1 0\n").arg(i);
            return AdminPrompt::ToolResult{status, steps, {}};
        };
        Privileged::setEnvironment(env);
    }
    ~RunTree()
    {
        for (const QString &p : std::as_const(locked))
            if (QFileInfo::exists(p))
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), p});
        Privileged::setEnvironment({});
        qputenv("TMPDIR", previousTmp);
        Defaults::resetShared();
    }

    QString temporary() const { return tree.path(QStringLiteral("/private/var/folders/qv/x1y2/T")); }
    QString home(const QString &relative) const { return tree.userPath(relative); }

    // A folder with two files of 4 KiB below the home.
    QString folder(const QString &relative)
    {
        tree.writeFile(QStringLiteral("/Users/tester/") + relative + QStringLiteral("/a"), QByteArray(4096, 'a'));
        tree.writeFile(QStringLiteral("/Users/tester/") + relative + QStringLiteral("/b"), QByteArray(4096, 'b'));
        return home(relative);
    }
    QString file(const QString &relative) { return tree.writeFile(QStringLiteral("/Users/tester/") + relative, "data"); }

    // chattr +i; false where the file system keeps no such flag.
    bool lock(const QString &path)
    {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
            return false;
        locked << path;
        return true;
    }

    void set(const QString &key, const QVariant &value) { Defaults::shared().setValue(key, value); }

    // The lines of the last run, after its start line.
    QStringList lastRun() const
    {
        QFile f(Paths::appLogs() + QStringLiteral("/Bereinigen.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList all = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QStringList out;
        for (const QString &line : all) {
            if (line.startsWith(QLatin1String("=== Bereinigen ")))
                out.clear();
            else if (!line.isEmpty())
                out << line;
        }
        return out;
    }
};

inline bool present(const QString &path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline CleanupItem fileFinding(CleanupCategory category, const QString &url, const QStringList &targets = {})
{
    CleanupItem item;
    item.category = category;
    item.url = url;
    item.title = QFileInfo(url).fileName();
    item.targets = targets;
    for (const QString &p : item.paths())
        item.size += DiskSize::of(p);
    item.status = CleanupItem::Status::safe();
    item.preselected = true;
    return item;
}
