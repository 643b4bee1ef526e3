// Benchmark of the privileged helper's tree work: setOwner and copy of a
// generated tree of 100,000 files through the real QuorvelHelper, its client
// running as nobody, against chown -R and cp -a of the same tree in the same
// run (interleaved rounds, medians). Run as root through scripts/bench-helper.
//
// Prints both times per operation, the ratios, the core count and the
// helper's peak memory, and ends with "ratio=<ours/reference> peak_rss_mb=<n>"
// with the worse of the two ratios: a fast copy must not hide a slow setOwner.
//
// Every tree the helper leaves is checked against a golden digest recorded
// from earlier code on the same generated data (--golden): names, kinds,
// modes, owners, sizes, link targets and, for the copy, contents. A
// difference fails the run; --record-golden writes the file anew.

#include "BenchFigures.h"
#include "HelperConnection.h"
#include "PeerCheck.h"
#include "PrivilegedWire.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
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

// --- golden digest ---------------------------------------------------------

QByteArray ownerName(unsigned id, unsigned client)
{
    return id == 0 ? QByteArray("root") : id == client ? QByteArray("client") : QByteArray::number(id);
}

// One line per item below `top` (the top itself as "."): kind and mode,
// owner and group (root and the client by role, so the digest holds on any
// machine), size of what is not a folder, a link's target, and with
// `contents` a hash of each file's data. Links are never followed.
bool describeTree(const QByteArray &top, const QByteArray &relative, unsigned client, bool contents,
                  QList<QByteArray> *lines)
{
    const QByteArray path = relative.isEmpty() ? top : top + '/' + relative;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    QByteArray line = relative.isEmpty() ? QByteArray(".") : relative;
    line += '\t' + QByteArray::number(st.st_mode, 8) + '\t' + ownerName(st.st_uid, client) + ':'
        + ownerName(st.st_gid, client);
    if (!S_ISDIR(st.st_mode))
        line += '\t' + QByteArray::number(qint64(st.st_size));
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return false;
        line += "\t-> " + target.left(n);
    } else if (S_ISREG(st.st_mode) && contents) {
        QFile file(QFile::decodeName(path));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return false;
        line += '\t' + hash.result().toHex();
    }
    lines->append(line);
    if (!S_ISDIR(st.st_mode))
        return true;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    for (const QByteArray &name : names) {
        if (!describeTree(top, relative.isEmpty() ? name : relative + '/' + name, client, contents, lines))
            return false;
    }
    return true;
}

// The tree's digest, independent of the order the file system lists it in:
// "<sha256> <items>", or empty when the tree could not be read.
QByteArray treeDigest(const QString &top, unsigned client, bool contents)
{
    QList<QByteArray> lines;
    if (!describeTree(enc(top), {}, client, contents, &lines))
        return {};
    std::sort(lines.begin(), lines.end());
    return QCryptographicHash::hash(lines.join('\n'), QCryptographicHash::Sha256).toHex() + ' '
        + QByteArray::number(lines.size());
}

// The recorded digests, one "<key> <sha256> <items>" a line; '#' starts a comment.
class Golden
{
public:
    bool load(const QString &file, QString *error)
    {
        m_file = file;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("no golden digest at %1 (record one with --record-golden)").arg(file);
            return false;
        }
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.isEmpty() || l.startsWith('#'))
                continue;
            const qsizetype space = l.indexOf(' ');
            m_expected.insert(l.left(space), l.mid(space + 1));
        }
        return true;
    }

    void record(const QString &file) { m_file = file, m_recording = true; }

    // True when `digest` is the recorded one for `key` (or is being recorded).
    bool check(const QByteArray &key, const QByteArray &digest)
    {
        if (m_recording && !m_expected.contains(key)) {
            m_order.append(key);
            m_expected.insert(key, digest);
            return !digest.isEmpty();
        }
        const QByteArray expected = m_expected.value(key);
        if (!digest.isEmpty() && digest == expected)
            return true;
        std::fprintf(stderr, "bench_helper: %s differs from the golden digest in %s\n  expected %s\n  got      %s\n",
                     key.constData(), qPrintable(m_file), expected.isEmpty() ? "(none recorded)" : expected.constData(),
                     digest.isEmpty() ? "(tree unreadable)" : digest.constData());
        return false;
    }

    bool save() const
    {
        if (!m_recording)
            return true;
        QFile f(m_file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write("# bench_helper: digests of the trees the helper leaves on the generated data\n"
                "# (<operation>.<even|odd round> <sha256 of the sorted item lines> <items>).\n"
                "# Recorded with --record-golden; the bench fails on any difference.\n");
        for (const QByteArray &key : m_order)
            f.write(key + ' ' + m_expected.value(key) + '\n');
        return true;
    }

private:
    QString m_file;
    bool m_recording = false;
    QList<QByteArray> m_order;
    QHash<QByteArray, QByteArray> m_expected;
};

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
    Bench(QString self, QString helper, QString data, Client client, Golden *golden)
        : m_self(std::move(self)), m_helperExe(std::move(helper)), m_data(std::move(data)), m_client(client)
        , m_golden(golden)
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
            QByteArray ownerDigest;
            if (r % 2 == 0) {
                theirs = tool(QStringLiteral("chown"), {"-R", "0:0", m_tree});
                ours = helper(PrivilegedOp::setOwner(m_tree, m_client.uid, m_client.gid));
                ownerDigest = treeDigest(m_tree, m_client.uid, false);
            } else {
                ours = helper(PrivilegedOp::setOwner(m_tree, 0, 0));
                ownerDigest = treeDigest(m_tree, m_client.uid, false);
                theirs = tool(QStringLiteral("chown"), {"-R", owner, m_tree});
            }
            if (ours < 0 || theirs < 0) {
                stopHelper();
                return false;
            }
            m_ownerOurs << ours;
            m_ownerTheirs << theirs;
            // Each round of a parity starts from the same tree, so ours
            // leaves the same tree in each.
            const QByteArray parity = r % 2 == 0 ? "even" : "odd";
            if (!m_golden->check("setOwner." + parity, ownerDigest)) {
                stopHelper();
                return false;
            }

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
            if (!m_golden->check("copy." + parity, treeDigest(ourCopy, m_client.uid, true)))
                return false;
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
        std::printf("ratio=%.2f peak_rss_mb=%lld\n", qMax(oo / ot, co / ct),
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
    Golden *m_golden;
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
    const QCommandLineOption goldenOption("golden", "The golden digest file the trees are checked against.", "file");
    const QCommandLineOption recordOption("record-golden", "Write the golden digest file from this run.");
    parser.addOptions({helperOption, dataOption, roundsOption, goldenOption, recordOption});
    parser.process(app);
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_helper: needs root (the helper runs as root, its client as %s)\n", kClientUser);
        return 1;
    }
    const passwd *pw = ::getpwnam(kClientUser);
    if (!pw || !parser.isSet(helperOption) || !parser.isSet(dataOption) || !parser.isSet(goldenOption))
        return 1;
    Golden golden;
    QString error;
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    if (parser.isSet(recordOption) && rounds < 2) {
        std::fprintf(stderr, "bench_helper: recording needs at least 2 rounds (odd and even rounds differ)\n");
        return 1;
    }
    if (parser.isSet(recordOption)) {
        golden.record(parser.value(goldenOption));
    } else if (!golden.load(parser.value(goldenOption), &error)) {
        std::fprintf(stderr, "bench_helper: %s\n", qPrintable(error));
        return 1;
    }
    // The modes of the generated tree are part of the digest.
    ::umask(022);
    const QString data = QDir(parser.value(dataOption)).absolutePath();
    QDir().mkpath(data);
    Bench bench(QCoreApplication::applicationFilePath(), QFileInfo(parser.value(helperOption)).absoluteFilePath(),
                data, Client{pw->pw_uid, pw->pw_gid}, &golden);
    if (!bench.prepare()) {
        std::fprintf(stderr, "bench_helper: could not prepare the tree\n");
        return 1;
    }
    std::printf("helper tree work: %d files in %d folders, %d cores\n", kFolders * kFilesPerFolder, kFolders,
                QThread::idealThreadCount());
    if (!bench.run(rounds)) {
        std::fprintf(stderr, "bench_helper: the helper did not start, an operation failed (see helper.log) "
                             "or its result differs from the golden digest\n");
        return 1;
    }
    if (!golden.save()) {
        std::fprintf(stderr, "bench_helper: could not write %s\n", qPrintable(parser.value(goldenOption)));
        return 1;
    }
    bench.report();
    return 0;
}
