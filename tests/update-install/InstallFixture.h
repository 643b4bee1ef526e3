#pragma once

// A Mac tree with the privileged world around it: a stand-in helper on a
// socket that really performs the operations (through the same command lines
// the prompt runs), a registration that says whether it is enabled, and a
// password prompt that runs its line through the real sh or is dismissed.

#include "support/MountCases.h"
#include "AppRecords.h"
#include "Defaults.h"
#include "Privileged.h"
#include "PrivilegedShellCommand.h"
#include "Restore.h"
#include "Shell.h"
#include "VolumeBounds.h"

#include "BuildTree.h"
#include "support/PromptHelper.h"
#include "UnixSocket.h"
#include "fixtures/MacTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

class StageHelper
{
public:
    // What the helper does with a request: answer, or take it and close the
    // connection without a word, after running it or before.
    enum class Reply { answer, silentAfterRun, silentBeforeRun };

    explicit StageHelper(const QString &path)
    {
        m_fd = UnixSocket::listenAt(path);
        m_ok = m_fd >= 0;
        m_thread = std::thread([this] { loop(); });
    }
    ~StageHelper()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    bool ok() const { return m_ok; }

    // An operation for which this answers: it fails (not run), or the request
    // holding it gets `reply`.
    std::function<bool(const PrivilegedOp &)> fails;
    std::function<bool(const PrivilegedOp &)> unanswered;
    Reply silence = Reply::silentAfterRun;
    // An operation that it answers as kept for a mount, with this reason
    // (not run).
    std::function<std::optional<QString>(const PrivilegedOp &)> keeps;

    QList<QList<PrivilegedOp>> requests() const
    {
        QMutexLocker l(&m_mutex);
        return m_requests;
    }

private:
    static bool readN(int fd, char *buf, size_t n)
    {
        while (n > 0) {
            const ssize_t r = ::read(fd, buf, n);
            if (r <= 0)
                return false;
            buf += r;
            n -= size_t(r);
        }
        return true;
    }
    static void writeAll(int fd, const QByteArray &data)
    {
        ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
    }
    void loop()
    {
        for (;;) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            serve(c);
            ::close(c);
        }
    }
    void serve(int c)
    {
        writeAll(c, "ready\n");
        QByteArray method;
        char ch = 0;
        while (readN(c, &ch, 1) && ch != '\n')
            method += ch;
        char header[4];
        if (method != "run" || !readN(c, header, 4))
            return;
        QByteArray payload(qsizetype(qFromBigEndian<quint32>(header)), '\0');
        if (!readN(c, payload.data(), size_t(payload.size())))
            return;
        const std::optional<PrivilegedRequest> request = PrivilegedRequest::fromJson(payload);
        if (!request)
            return;
        {
            QMutexLocker l(&m_mutex);
            m_requests.append(request->ops);
        }
        const bool quiet = unanswered
            && std::any_of(request->ops.cbegin(), request->ops.cend(), [&](const PrivilegedOp &op) { return unanswered(op); });
        if (quiet && silence == Reply::silentBeforeRun)
            return;
        Privileged::Results results;
        QList<qsizetype> kept;
        bool stopped = false;
        for (const PrivilegedOp &op : request->ops) {
            if (stopped) {
                results << QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)");
                continue;
            }
            if (const std::optional<QString> reason = keeps ? keeps(op) : std::nullopt) {
                kept << results.size();
                results << reason;
                stopped = request->stopOnError;
                continue;
            }
            bool done = !(fails && fails(op));
            if (done) {
                const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), QStringLiteral("/bin/sh"),
                                                       {QStringLiteral("-c"), Privileged::shellCommand(op)}, 120);
                done = r.status == 0;
            }
            results << (done ? std::nullopt : std::optional<QString>(QStringLiteral("Fehlgeschlagen")));
            stopped = !done && request->stopOnError;
        }
        if (quiet)
            return;
        const QByteArray body = PrivilegedResponse{results, kept}.toJson();
        char size[4];
        qToBigEndian<quint32>(quint32(body.size()), size);
        writeAll(c, QByteArray(size, 4) + body);
    }

    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<QList<PrivilegedOp>> m_requests;
};

class PrivilegedWorld
{
public:
    enum class Route { direct, helper, prompt };
    enum class Prompt { runs, dismissed };

    PrivilegedWorld()
    {
        tree.activate();
        const QString bundle = tree.mkdir(QStringLiteral("/Applications/Quorvel.app"));
        for (const char *file : {"plist", "service", "socket"})
            tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                           + QLatin1String(file));
        const QString exe = tree.writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper"),
                                           "#!/bin/sh\n");
        QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
        helper = std::make_unique<StageHelper>(sockets.path() + QStringLiteral("/h.sock"));
        registration = std::make_shared<Registration>();

        Privileged::Environment env;
        env.bundlePath = bundle;
        env.registration = registration;
        env.helper.socketPath = sockets.path() + QStringLiteral("/h.sock");
        env.helper.trust = [](const HelperConnection::PeerIdentity &) { return true; };
        env.helper.timeoutSeconds = 120;
        env.helper.admitTimeoutSeconds = 120;
        const QString home = tree.home();
        const QString root = tree.root();
        env.policy = [home, root] {
            return std::optional<HelperPolicy>(HelperPolicy(quint32(::getuid()), quint32(::getgid()), home, root));
        };
        // Walking steps run the build's helper program, as the app runs its bundle's.
        env.helperProgram = PromptHelper::program();
        env.promptRunner = [this](const QString &tool, const QStringList &args, double) {
            {
                QMutexLocker l(&lock);
                promptLines << args.value(2);
            }
            Q_UNUSED(tool)
            if (prompt == Prompt::dismissed)
                return AdminPrompt::ToolResult{126, {}, QStringLiteral("Error executing command as another user: Request dismissed")};
            // pkexec's place: the line goes to the real sh as it is.
            const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), 120);
            return AdminPrompt::ToolResult{r.status, r.output, r.error};
        };
        Privileged::setEnvironment(env);
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
        Leftover::setWritableCheck({});
    }
    ~PrivilegedWorld()
    {
        Leftover::setWritableCheck({});
        Privileged::setEnvironment({});
    }

    bool isValid() const { return tree.isValid() && sockets.isValid() && helper->ok(); }

    // Direct: everything writable. Otherwise the folder `locked` is not, and
    // the helper is enabled or not.
    void setRoute(Route route, const QString &locked)
    {
        registration->current = route == Route::helper ? ServiceRegistration::Status::enabled
                                                       : ServiceRegistration::Status::requiresApproval;
        if (route == Route::direct) {
            Leftover::setWritableCheck({});
            return;
        }
        const QString folder = QDir::cleanPath(locked);
        Leftover::setWritableCheck([folder](const QString &path) {
            const QString p = QDir::cleanPath(path);
            return p != folder && !p.startsWith(folder + QLatin1Char('/'));
        });
    }

    // A fault by name, on the stage `stageOp` picks: "fails:…" (the helper
    // reports failure), "doneSilently:…" / "silent:…" (no reply, after or
    // before running it), "dismissed" (the prompt), "trashIsFile".
    void inject(const QString &fault, const std::function<bool(const PrivilegedOp &)> &stageOp)
    {
        if (fault.startsWith(QLatin1String("fails:")))
            helper->fails = stageOp;
        if (fault.startsWith(QLatin1String("doneSilently:")) || fault.startsWith(QLatin1String("silent:"))) {
            helper->unanswered = stageOp;
            helper->silence = fault.startsWith(QLatin1String("silent:")) ? StageHelper::Reply::silentBeforeRun
                                                                         : StageHelper::Reply::silentAfterRun;
        }
        if (fault == QLatin1String("dismissed"))
            prompt = Prompt::dismissed;
        if (fault == QLatin1String("trashIsFile")) {
            QDir(tree.path(QStringLiteral("/Users/tester/.Trash"))).removeRecursively();
            tree.writeFile(QStringLiteral("/Users/tester/.Trash"), "not a folder");
        }
    }

    // A stand-in for a tool that fails (or does nothing, with `onFailure`
    // "exit 0") for one source path, and otherwise does the real work.
    void failingTool(const QString &macTool, const QString &realTool, const QString &source,
                     const QByteArray &onFailure = "exit 1\n")
    {
        tree.fakeToolScript(macTool, "if [ \"$2\" = '" + source.toUtf8() + "' ]; then " + onFailure + "fi\nexec "
                                         + realTool.toUtf8() + " \"$@\"\n");
    }

    // The helper program of the password way, failing (`onFailure`, shell)
    // for a move from `source` and else the build's own; it stands where a
    // shell line once ran mv.
    void failingHelper(const QString &source, const QByteArray &onFailure = "exit 1\n")
    {
        const QString script = tree.writeFile(QStringLiteral("/usr/local/quorvel-test/QuorvelHelper"),
                                              "#!/bin/sh\nrequest=$(printf '%s' \"$2\" | /usr/bin/base64 -d)\n"
                                              "case \"$request\" in *'\"move\":{'*'\"from\":\"" + source.toUtf8() + "\"'*) "
                                              + onFailure + ";; esac\nexec '" + PromptHelper::program().toUtf8()
                                              + "' \"$@\"\n");
        ::chmod(QFile::encodeName(script).constData(), 0755);
        Privileged::Environment env = Privileged::environment();
        env.helperProgram = script;
        Privileged::setEnvironment(env);
    }

    // The stand-in helper keeps from a move what the installed helper keeps:
    // an item at or below which something is mounted, named by its place here.
    void helperKeepsMounts()
    {
        helper->keeps = [](const PrivilegedOp &op) -> std::optional<QString> {
            if (op.kind() != PrivilegedOp::Kind::move)
                return std::nullopt;
            const QStringList mounts = VolumeBounds::mountsAtOrBelow(op.from());
            if (mounts.isEmpty())
                return std::nullopt;
            const QString mount = QDir::cleanPath(mounts.first());
            return VolumeBounds::keptForMountText(op.from(), mount == QDir::cleanPath(op.from()) ? op.from() : mount);
        };
    }

    QStringList lines() const
    {
        QMutexLocker l(&lock);
        return promptLines;
    }

    // The names in the user's Trash.
    QStringList trash() const
    {
        return QDir(tree.path(QStringLiteral("/Users/tester/.Trash")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }

    class Registration : public ServiceRegistration
    {
    public:
        Status status() const override { return current; }
        std::optional<QString> registerService() override { return std::nullopt; }
        std::optional<QString> unregisterService() override { return std::nullopt; }
        bool openApprovalSettings() override { return true; }
        Status current = Status::requiresApproval;
    };

    MacTree tree;
    QTemporaryDir sockets{QStringLiteral("/tmp/qvr-XXXXXX")};
    std::unique_ptr<StageHelper> helper;
    std::shared_ptr<Registration> registration;
    Prompt prompt = Prompt::runs;
    mutable QMutex lock;
    QStringList promptLines;
};

// A thin Mach-O executable for this machine's processor: the post-install
// check accepts it as runnable here.
inline QByteArray nativeExecutable()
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

// An application the post-install check passes: Info.plist, a native
// executable and some content of `payload` bytes.
inline QString makeRunnableApp(MacTree &tree, const QString &macPath, const QString &bundleID, const QString &version,
                               const QString &build = QStringLiteral("1"), const QByteArray &payload = "data")
{
    const QString app = tree.makeApp(macPath, bundleID, version, build);
    QFile exe(app + QStringLiteral("/Contents/MacOS/") + QFileInfo(app).completeBaseName());
    if (exe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        exe.write(nativeExecutable());
    exe.close();
    tree.writeFile(macPath + QStringLiteral("/Contents/Resources/payload-") + version, payload);
    return app;
}

// The version an Info.plist at `app` names, empty when none.
inline QString versionAt(const QString &app)
{
    QFile f(app + QStringLiteral("/Contents/Info.plist"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype k = text.indexOf(QStringLiteral("<key>CFBundleShortVersionString</key>"));
    const qsizetype a = text.indexOf(QStringLiteral("<string>"), k);
    const qsizetype b = text.indexOf(QStringLiteral("</string>"), a);
    return k < 0 || a < 0 || b < 0 ? QString() : text.mid(a + 8, b - a - 8);
}

// Every hidden staging item left next to applications in `folder`.
inline QStringList stagingLeft(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.quorvel-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// An Ed25519 key pair and signatures made by openssl, so the check is
// measured against an implementation other than its own.
// The columns "route" and "mountCase": each privileged route with a mount
// inside the target and one on it, for stages whose outcome must not depend
// on the route.
inline void addRouteAndMountRows()
{
    using Route = PrivilegedWorld::Route;
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("mountCase");
    const std::pair<const char *, Route> routes[] = {{"helper", Route::helper}, {"prompt", Route::prompt}};
    const std::pair<const char *, MountCase::Kind> mounts[] = {
        {"tmpfs inside", MountCase::tmpfsInside},
        {"bind inside", MountCase::bindInside},
        {"bind on it", MountCase::bindOnTarget},
    };
    for (const auto &[routeName, route] : routes) {
        for (const auto &[mountName, kind] : mounts)
            QTest::addRow("%s: %s", routeName, mountName) << int(route) << int(kind);
    }
}

class Signer
{
public:
    bool isValid() const { return m_valid; }
    QString publicKey() const { return m_publicKey; }
    QByteArray rawPublicKey() const { return m_raw; }

    Signer()
    {
        if (!m_dir.isValid() || !openssl({"genpkey", "-algorithm", "ed25519", "-out", "key.pem"})
            || !openssl({"pkey", "-in", "key.pem", "-pubout", "-outform", "DER", "-out", "pub.der"}))
            return;
        QFile der(m_dir.filePath("pub.der"));
        if (!der.open(QIODevice::ReadOnly))
            return;
        m_raw = der.readAll().right(32);
        m_publicKey = QString::fromLatin1(m_raw.toBase64());
        m_valid = m_raw.size() == 32;
    }
    QString sign(const QString &file)
    {
        const QString out = m_dir.filePath("sig");
        QFile::remove(out);
        if (!openssl({"pkeyutl", "-sign", "-rawin", "-inkey", "key.pem", "-in", file, "-out", out}))
            return {};
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toBase64()) : QString();
    }

private:
    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start("openssl", args);
        return p.waitForFinished(60'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    QByteArray m_raw;
    QString m_publicKey;
    bool m_valid = false;
};
