// Benchmark of the privileged helper's tree work: setOwner and copy of a
// generated tree of 100,000 files through the real QuorvelHelper, its client
// running as nobody, against chown -R and cp -a of the same tree in the same
// run (interleaved rounds, medians). Run as root through scripts/bench-helper.
//
// Prints both times per operation, the ratios, the core count and the
// helper's peak memory, and ends with "ratio=<ours/reference> peak_rss_mb=<n>"
// for the two operations together.

#include "BenchFigures.h"
#include "HelperConnection.h"
#include "PeerCheck.h"
#include "PrivilegedWire.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolders = 1000; // 10 x 10 x 10
constexpr int kFilesPerFolder = 100;
constexpr const char *kClientUser = "nobody";

struct Client
{
    uid_t uid = 0;
    gid_t gid = 0;
};

QByteArray enc(const QString &p) { return QFile::encodeName(p); }

using BenchFigures::median;

// Client mode: one "run" call as the app makes it; prints the milliseconds it
// took, then whether every operation was done.
int clientRun(const char *socket)
{
    if (!HelperConnection::protectProcess())
        return 3;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray request = in.readAll();
    HelperConnection::Options options;
    options.socketPath = QString::fromLocal8Bit(socket);
    QElapsedTimer timer;
    timer.start();
    const auto reply = HelperConnection::run(request, options);
    const qint64 ms = timer.elapsed();
    const auto response = PrivilegedResponse::fromJson(reply.data);
    bool done = response.has_value();
    if (!done)
        std::fprintf(stderr, "no reply: %s\n", reply.error.toUtf8().constData());
    if (response) {
        for (const auto &r : response->results) {
            if (r) {
                std::fprintf(stderr, "%s\n", r->toUtf8().constData());
                done = false;
            }
        }
    }
    std::printf("%lld %s\n", static_cast<long long>(ms), done ? "done" : "failed");
    return 0;
}

// 1,000 folders three levels deep, 100 files each of 0 to 4 KiB, a link per folder.
bool generate(const QString &top)
{
    const QString marker = top + QStringLiteral("/.complete");
    if (QFileInfo::exists(marker))
        return true;
    QDir(top).removeRecursively();
    std::printf("generating %d files in %s ...\n", kFolders * kFilesPerFolder, qPrintable(top));
    std::fflush(stdout);
    QByteArray pattern(4096, '\0');
    for (int i = 0; i < pattern.size(); ++i)
        pattern[i] = char('a' + i % 26);
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = QStringLiteral("%1/f%2/g%3/h%4").arg(top).arg(d / 100).arg(d / 10 % 10).arg(d % 10);
        if (!QDir().mkpath(folder))
            return false;
        for (int f = 0; f < kFilesPerFolder; ++f) {
            QFile file(QStringLiteral("%1/file%2.dat").arg(folder).arg(f));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(pattern.left((d * kFilesPerFolder + f) * 37 % 4097));
        }
        QFile::link(QStringLiteral("file0.dat"), folder + QStringLiteral("/link"));
    }
    QFile m(marker);
    return m.open(QIODevice::WriteOnly);
}

class Bench
{
public:
    Bench(QString self, QString helper, QString data, Client client)
        : m_self(std::move(self)), m_helperExe(std::move(helper)), m_data(std::move(data)), m_client(client)
    {
        m_root = m_data + QStringLiteral("/root");
        m_caches = m_root + QStringLiteral("/Users/") + QLatin1String(kClientUser) + QStringLiteral("/Library/Caches");
        m_tree = m_caches + QStringLiteral("/tree");
    }

    bool prepare()
    {
        QDir().mkpath(m_caches);
        QFile::remove(m_data + QStringLiteral("/helper.log"));
        removeCopies();
        return generate(m_tree) && ::chown(enc(m_tree).constData(), m_client.uid, m_client.gid) == 0;
    }

    // A helper for one round: the untimed clean-up between rounds may take
    // longer than the helper stays when idle.
    bool startHelper()
    {
        const QString socket = m_data + QStringLiteral("/helper.sock");
        QFile::remove(socket);
        m_helper.setStandardErrorFile(m_data + QStringLiteral("/helper.log"), QIODevice::Append);
        m_helper.start(m_helperExe, {"--socket", socket, "--sysroot", m_root, "--client", m_self, "--log-stderr"});
        for (int i = 0; i < 500 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(20);
        return QFileInfo::exists(socket);
    }

    void stopHelper()
    {
        m_peakKiB = qMax(m_peakKiB, helperPeakKiB());
        m_helper.terminate();
        m_helper.waitForFinished(10000);
    }

    void removeCopies() const
    {
        QProcess::execute(QStringLiteral("rm"), {"-rf", m_caches + QStringLiteral("/copy"),
                                                 m_data + QStringLiteral("/cp-copy")});
    }

    // One request through the helper; milliseconds, or -1 when not all done.
    double helper(const PrivilegedOp &op)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : PeerCheck::injectingVariables())
            env.remove(name);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("setpriv"), {"--reuid=" + QString::number(m_client.uid),
                                            "--regid=" + QString::number(m_client.gid), "--clear-groups", m_self,
                                            "--client-run", m_data + QStringLiteral("/helper.sock")});
        p.write(PrivilegedRequest{{op}, true}.toJson());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const QByteArray output = p.readAllStandardOutput().trimmed();
        const QList<QByteArray> out = output.split(' ');
        if (out.value(1) != "done") {
            std::fprintf(stderr, "helper call: %s %s\n", output.constData(), p.readAllStandardError().constData());
            return -1;
        }
        return out.value(0).toDouble();
    }

    static double tool(const QString &program, const QStringList &args)
    {
        QElapsedTimer timer;
        timer.start();
        const int status = QProcess::execute(program, args);
        return status == 0 ? double(timer.elapsed()) : -1;
    }

    bool run(int rounds)
    {
        const QString owner = QStringLiteral("%1:%2").arg(m_client.uid).arg(m_client.gid);
        const QString ourCopy = m_caches + QStringLiteral("/copy");
        const QString theirCopy = m_data + QStringLiteral("/cp-copy");
        for (int r = 0; r < rounds; ++r) {
            if (!startHelper())
                return false;
            // Both sides change every owner every time; the order alternates.
            // The tree ends each round owned by the client, as a copy needs.
            double ours = 0;
            double theirs = 0;
            if (r % 2 == 0) {
                theirs = tool(QStringLiteral("chown"), {"-R", "0:0", m_tree});
                ours = helper(PrivilegedOp::setOwner(m_tree, m_client.uid, m_client.gid));
            } else {
                ours = helper(PrivilegedOp::setOwner(m_tree, 0, 0));
                theirs = tool(QStringLiteral("chown"), {"-R", owner, m_tree});
            }
            if (ours < 0 || theirs < 0)
                return false;
            m_ownerOurs << ours;
            m_ownerTheirs << theirs;

            if (r % 2 == 0) {
                ours = helper(PrivilegedOp::copy(m_tree, ourCopy));
                theirs = tool(QStringLiteral("cp"), {"-a", m_tree, theirCopy});
            } else {
                theirs = tool(QStringLiteral("cp"), {"-a", m_tree, theirCopy});
                ours = helper(PrivilegedOp::copy(m_tree, ourCopy));
            }
            stopHelper();
            if (ours < 0 || theirs < 0)
                return false;
            m_copyOurs << ours;
            m_copyTheirs << theirs;
            std::printf("round %d: setOwner %.0f ms, chown -R %.0f ms, copy %.0f ms, cp -a %.0f ms\n", r + 1,
                        m_ownerOurs.last(), m_ownerTheirs.last(), m_copyOurs.last(), m_copyTheirs.last());
            std::fflush(stdout);
            removeCopies();
        }
        return true;
    }

    void report()
    {
        const double oo = median(m_ownerOurs), ot = median(m_ownerTheirs);
        const double co = median(m_copyOurs), ct = median(m_copyTheirs);
        const qint64 peakKiB = m_peakKiB;
        std::printf("setOwner (helper) %8.0f ms   chown -R %8.0f ms   ratio %.2f\n", oo, ot, oo / ot);
        std::printf("copy (helper)     %8.0f ms   cp -a    %8.0f ms   ratio %.2f\n", co, ct, co / ct);
        std::printf("cores: %d   helper peak memory: %lld KiB\n", QThread::idealThreadCount(),
                    static_cast<long long>(peakKiB));
        std::printf("ratio=%.2f peak_rss_mb=%lld\n", (oo + co) / (ot + ct),
                    static_cast<long long>((peakKiB + 1023) / 1024));
    }

private:
    qint64 helperPeakKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_helper.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

    QString m_self, m_helperExe, m_data, m_root, m_caches, m_tree;
    Client m_client;
    QProcess m_helper;
    qint64 m_peakKiB = 0;
    QList<double> m_ownerOurs, m_ownerTheirs, m_copyOurs, m_copyTheirs;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--client-run") == 0)
        return clientRun(argv[2]);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption helperOption("helper", "The QuorvelHelper executable.", "path");
    const QCommandLineOption dataOption("data", "Folder for the generated tree.", "path");
    const QCommandLineOption roundsOption("rounds", "Rounds (default 3).", "n", "3");
    parser.addOptions({helperOption, dataOption, roundsOption});
    parser.process(app);
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_helper: needs root (the helper runs as root, its client as %s)\n", kClientUser);
        return 1;
    }
    const passwd *pw = ::getpwnam(kClientUser);
    if (!pw || !parser.isSet(helperOption) || !parser.isSet(dataOption))
        return 1;
    const QString data = QDir(parser.value(dataOption)).absolutePath();
    QDir().mkpath(data);
    Bench bench(QCoreApplication::applicationFilePath(), QFileInfo(parser.value(helperOption)).absoluteFilePath(),
                data, Client{pw->pw_uid, pw->pw_gid});
    if (!bench.prepare()) {
        std::fprintf(stderr, "bench_helper: could not prepare the tree\n");
        return 1;
    }
    std::printf("helper tree work: %d files in %d folders, %d cores\n", kFolders * kFilesPerFolder, kFolders,
                QThread::idealThreadCount());
    if (!bench.run(qMax(1, parser.value(roundsOption).toInt()))) {
        std::fprintf(stderr, "bench_helper: the helper did not start or an operation failed (see helper.log)\n");
        return 1;
    }
    bench.report();
    return 0;
}
