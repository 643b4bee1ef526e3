// Update check: UpdateChecker::check over 300 generated applications (100
// appcast, 60 store in two lookups, 40 Electron feeds, 100 through a 7,000-cask
// index of over 20 MB; 150 of them with a download page that is probed)
// against a local HTTPS server that answers after 20 ms, with a cold index
// cache. The reference makes the same requests (method, address and user
// agent from the server's log) with `curl --parallel --parallel-max 6` and
// with a plain Qt loop keeping six in flight. Server, checker and references
// run as processes of their own, so each peak memory is its own. Interleaved
// rounds, medians; then the same without the delay. Every check's results
// must equal the golden digest (bench/golden/update-check.digest, made from
// the code before any speed work): a faster check that answers differently
// fails the run.

#include "BenchFigures.h"
#include "Defaults.h"
#include "HomebrewIndex.h"
#include "Paths.h"
#include "UpdateChecker.h"
#include "UpdateCheckWorld.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawnp, so that the children run with the bench's own environment.
extern char **environ;

using namespace UpdateCheckWorld;
using BenchFigures::median;

namespace {

// Rounds per delay. main() measures two delays, so one run makes six checks, printed as 2 *
// rounds.
constexpr int rounds = 3;

// The server process: prints the proxy port once it listens, logs every
// request as "method TAB address TAB user agent" and serves until killed.
int serve(int delayMs, const QString &logPath, const QString &caPath)
{
    HttpsFixture server(hosts());
    if (!server.isValid())
        return 2;
    const QByteArray index = caskIndex();
    // Opened for appending, because the servers for the two delays write to the same log one after
    // the other and measure() finds its part by file offset.
    QFile log(logPath);
    if (!writeFile(caPath, server.caPem()) || !log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    // The handler refers to locals of this function; they stay valid because exec() below does not
    // return while the server is serving.
    server.setHandler([&](const HttpsFixture::Hit &hit) {
        log.write(hit.method + '\t' + "https://" + hit.host.toUtf8() + hit.target.toUtf8() + '\t' + hit.userAgent + '\n');
        // measure() reads the log as soon as a check has ended, while this process still runs, so
        // no line may stay in the buffer.
        log.flush();
        HttpsFixture::Answer a = answer(hit, index);
        a.delayMs = delayMs;
        return a;
    });
    server.installProxy();
    // startServer() splits this line at blanks and takes words 1 and 3, so its layout must change
    // in both places. The certificate file is already written by now, so the processes started
    // afterwards can read it.
    std::printf("PORT %d INDEX %lld\n", int(QNetworkProxy::applicationProxy().port()), qint64(index.size()));
    // Standard output is a pipe here and fully buffered; without the flush the line would stay in
    // this process and the parent would wait in vain.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

void useServer(quint16 proxyPort, const QString &caPath)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    QFile ca(caPath);
    ca.open(QIODevice::ReadOnly);
    Defaults::shared().setValue(QStringLiteral("updateTrustedCertificates"), ca.readAll());
}

// The peak resident size of a process's own memory (not what a parent left
// in the rusage figures before exec), in MB.
double ownPeakMb(pid_t pid = 0) { return BenchFigures::statusMb("VmHWM", pid); }

// Escapes the characters that separate fields and lines, so that a value cannot shift the columns
// of a result line. The backslash goes first: were the tab replaced before it, the backslash of
// the new escape would be doubled as well.
QString plain(QString value)
{
    return value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
}

// A missing value is written as a dash, so each field keeps its place in the line.
QString text(const std::optional<QString> &value) { return value ? plain(*value) : QStringLiteral("-"); }

QString text(const std::optional<QUrl> &url) { return url ? plain(url->toString(QUrl::FullyEncoded)) : QStringLiteral("-"); }

// Writes the enumerator's name instead of its number, so that reordering an enum does not change
// the digest. The enum must be registered with Qt's meta-object system, or this does not compile.
template <typename E>
QString name(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// Everything the checker reports for one application, on one line; the
// bundle path relative to the generated root.
QString resultLine(const UpdateInfo &r, const QString &root)
{
    const UpdateMechanism &m = r.mechanism;
    // The order and number of these fields are part of the golden digest. Adding, removing or
    // moving one changes the hash of every application, so the golden file has to be written anew.
    QStringList f = {plain(r.app.url.mid(root.size())), plain(r.app.name), plain(r.app.bundleID), text(r.app.version),
                     text(r.app.buildVersion), name(m.kind), text(m.feed), text(m.publicKey), plain(m.name),
                     plain(m.managerID), name(r.status.kind), plain(r.status.reason), name(r.source),
                     text(r.latestVersion), text(r.storeURL), text(r.homepage), text(r.downloadPage),
                     text(r.directDownload), text(r.releaseNotesURL), text(r.note)};
    // An appcast item adds fifteen fields, its absence a single one. The line's length therefore
    // varies, which does no harm because lines are only hashed or compared whole.
    if (const auto &i = r.sparkleItem)
        f << text(i->title) << text(i->version) << text(i->shortVersion) << text(i->channel)
          << text(i->minimumSystemVersion) << text(i->maximumSystemVersion) << text(i->downloadURL)
          << (i->length ? QString::number(*i->length) : QStringLiteral("-")) << text(i->edSignature)
          << text(i->installationType) << text(i->os) << text(i->hardwareRequirements) << text(i->releaseNotesURL)
          << text(i->infoURL) << QString::number(i->isInformational);
    else
        f << QStringLiteral("no item");
    f << (r.pending ? plain(r.pending->version) + u'/' + plain(r.pending->source) : QStringLiteral("-"));
    // The action is worked out from the other values, so recording it also catches a change in
    // that logic when the stored fields stay the same.
    const auto action = r.action();
    f << (action ? name(action->kind) + u' ' + plain(action->url.toString(QUrl::FullyEncoded)) : QStringLiteral("-"));
    return f.join(u'\t');
}

// The golden digest: "bundle path TAB first 16 hex digits of the SHA-256 of
// its result line", one application a line, sorted, so that the order in
// which results come does not matter.
QStringList digestLines(const QList<UpdateInfo> &results, const QString &root)
{
    // The path stays readable in front of the hash, which lets main() name the applications that
    // differ.
    QStringList lines;
    for (const UpdateInfo &r : results)
        lines << r.app.url.mid(root.size()) + u'\t'
                + QString::fromLatin1(QCryptographicHash::hash(resultLine(r, root).toUtf8(), QCryptographicHash::Sha256)
                                          .toHex()
                                          .left(16));
    lines.sort();
    return lines;
}

// The process that is measured as "ours". It reports through lines on standard output: MS and PEAK
// are read by spawnAndWait(), DIGEST by digestOf() and RESULTS by measure().
int runOurs(const QString &root, quint16 proxyPort, const QString &caPath)
{
    Paths::setSystemRoot(root);
    Paths::setHome(root + QStringLiteral("/Users/bench"));
    useServer(proxyPort, caPath);
    Defaults::shared().setValue(QStringLiteral("updateLookupEndpoint"), QStringLiteral("https://itunes.store.example/lookup"));
    Defaults::shared().setValue(QStringLiteral("updateCaskIndexURL"), QStringLiteral("https://formulae.brew.example/api/cask.json"));
    QFile::remove(HomebrewIndex::cacheFile()); // cold
    QList<InstalledApp> apps;
    const QString folder = root + QStringLiteral("/Applications");
    // The bundles are read before the timer starts, so this work is not in the time. A folder from
    // which no application can be made is skipped, and main() compares the number of digest lines
    // with appCount only when writing a golden file.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name))
        if (const auto app = InstalledApp::fromBundle(folder + QLatin1Char('/') + name))
            apps << *app;
    // Fixed facts about the Mac keep the results independent of the machine the bench runs on.
    const MacFacts mac{true, *VersionNumber::parse(QStringLiteral("15.1")), QStringLiteral("sequoia")};

    QElapsedTimer timer;
    timer.start();
    const QList<UpdateInfo> results = UpdateChecker::check(apps, {}, mac);
    const double ms = timer.nsecsElapsed() / 1e6;

    // QMap iterates in key order, so the summary line is the same whatever order the results come
    // in.
    QMap<QString, int> kinds;
    for (const UpdateInfo &r : results)
        ++kinds[UpdateInfo::rawValue(r.source) + QLatin1Char('/')
                + QString::fromLatin1(QMetaEnum::fromType<UpdateInfo::StatusKind>().valueToKey(int(r.status.kind)))];
    QStringList summary;
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
        summary << it.key() + QLatin1Char('=') + QString::number(it.value());
    int pages = 0;
    for (const UpdateInfo &r : results)
        pages += r.downloadPage.has_value();
    // The peak is taken before the digest and the full result lines are built, which keeps their
    // memory out of the figure.
    std::printf("MS %.1f\nPEAK %.1f\n", ms, ownPeakMb());
    for (const QString &line : digestLines(results, root))
        std::printf("DIGEST %s\n", qPrintable(line));
    QStringList full;
    for (const UpdateInfo &r : results)
        full << resultLine(r, root);
    full.sort();
    // Lands in the data folder beside the root. Every check overwrites it, so after a run it holds
    // the result lines of the last one.
    writeFile(root + QStringLiteral("/../results.txt"), full.join(u'\n').toUtf8() + '\n');
    std::printf("RESULTS %lld pages=%d %s\n", qint64(results.size()), pages, qPrintable(summary.join(u' ')));
    return 0;
}

struct Logged
{
    QByteArray method, url, userAgent;
};

// Reads the requests logged from byte offset `from` on. A piece without exactly three fields is
// dropped, which includes the empty one after the final newline. A file that cannot be opened
// gives an empty list.
QList<Logged> readLog(const QString &path, qint64 from)
{
    QFile f(path);
    QList<Logged> out;
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 3)
            out << Logged{parts[0], parts[1], parts[2]};
    }
    return out;
}

// The plain Qt reference: replays the requests that measure() wrote to a file, without any of the
// checker's logic. Failed requests do not change its exit code; they are reported in the FAILED
// line, which measure() tests.
int runQtLoop(const QString &requestsPath, quint16 proxyPort, const QString &caPath)
{
    QFile ca(caPath);
    ca.open(QIODevice::ReadOnly);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The fixture's CA is added to the default ones, as its certificates would otherwise not be
    // accepted.
    tls.addCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
    const QList<Logged> requests = readLog(requestsPath, 0);

    QNetworkAccessManager manager;
    QEventLoop loop;
    qsizetype next = 0, done = 0, failed = 0;
    QString firstError;
    // Starts one request, and its finished handler starts the next, which keeps six in flight
    // while any are left. With ten requests, six start at once, the first four to finish start the
    // other four, and the tenth to finish ends the loop. It is a std::function because the lambda
    // calls itself.
    std::function<void()> startNext = [&] {
        const Logged &r = requests[next++];
        QNetworkRequest request{QUrl(QString::fromUtf8(r.url))};
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromUtf8(r.userAgent));
        QNetworkReply *reply = r.method == "HEAD" ? manager.head(request)
            : r.method == "GET"                   ? manager.get(request)
                                                  : manager.sendCustomRequest(request, r.method);
        // The body is discarded as it arrives; otherwise the reply would hold the whole cask index
        // in memory and raise this reference's peak.
        QObject::connect(reply, &QIODevice::readyRead, reply, [reply] { reply->readAll(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->readAll();
            // The counter goes up on each error, but only the first finds it at 0, so firstError
            // keeps the first message.
            if (reply->error() != QNetworkReply::NoError && !failed++)
                firstError = reply->url().toString() + QStringLiteral(": ") + reply->errorString();
            // The reply is still emitting its signal here, so it must not be deleted directly.
            reply->deleteLater();
            if (++done == requests.size())
                loop.quit();
            else if (next < requests.size())
                startNext();
        });
    };
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < 6 && next < requests.size(); ++k)
        startNext();
    // With no requests nothing would ever call quit(), and exec() would not return.
    if (!requests.isEmpty())
        loop.exec();
    std::printf("MS %.1f\nPEAK %.1f\nFAILED %lld %s\n", timer.nsecsElapsed() / 1e6, ownPeakMb(), qint64(failed),
                qPrintable(firstError));
    return 0;
}

struct Run
{
    double ms = 0;     // as the child measured it, else wall time
    double rssMb = 0;  // the child's own peak
    QByteArray output;
    // Stays -1 when the process could not be started, which measure() counts as a failed run.
    int status = -1;
};

// Runs a command to its end with its output in a file, and returns time, peak memory, output and
// exit status. A file is used instead of a pipe because the parent reads nothing while it waits,
// and a full pipe would block the child.
Run spawnAndWait(const QStringList &command, const QString &outputPath)
{
    Run run;
    QList<QByteArray> bytes;
    for (const QString &a : command)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    // argv only points into `bytes`, so that list must stay alive and unchanged until the spawn
    // call is done.
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = QFile::encodeName(outputPath);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so any value but 0 is a failure. It searches
    // PATH, which is how plain "curl" is found.
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    // rusage would count the parent's own peak, which the child inherits at
    // exec: read the child's high-water mark until it is gone instead.
    int status = 0;
    struct rusage usage{};
    for (;;) {
        const pid_t r = ::wait4(pid, &status, WNOHANG, &usage);
        // wait4 returns 0 while the child runs. An interrupted call is simply repeated; any other
        // error ends the loop, since there is nothing left to wait for.
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        // For curl, which prints no PEAK line, these readings every 2 ms are the only source of
        // the memory figure.
        run.rssMb = std::max(run.rssMb, ownPeakMb(pid));
        ::usleep(2000);
    }
    // Wall time from before the spawn, so it includes the start of the process and up to one
    // polling pause. It stands for curl; the bench's own child modes replace it with their MS
    // line.
    run.ms = timer.nsecsElapsed() / 1e6;
    // Follows the shell's convention: an exit code of 3 stays 3, and death by signal 9 becomes
    // 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    QFile f(outputPath);
    if (f.open(QIODevice::ReadOnly))
        run.output = f.readAll();
    for (const QByteArray &line : run.output.split('\n'))
        if (line.startsWith("MS "))
            run.ms = line.mid(3).toDouble();
        else if (line.startsWith("PEAK "))
            run.rssMb = std::max(run.rssMb, line.mid(5).toDouble());
    return run;
}

struct Server
{
    QProcess process;
    quint16 port = 0;
    qint64 indexBytes = 0;
};

// Starts this same program in its --serve mode and waits for the PORT line. It returns false when
// no output comes for two minutes, when the process ends first or when the port is 0.
bool startServer(Server &server, const QString &self, int delayMs, const QString &data)
{
    server.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.process.start(self, {QStringLiteral("--serve"), QString::number(delayMs), data + QStringLiteral("/server.log"),
                                data + QStringLiteral("/ca.pem")});
    while (server.process.waitForReadyRead(120'000)) {
        const QList<QByteArray> words = server.process.readAllStandardOutput().trimmed().split(' ');
        // A line such as "PORT 40123 INDEX 21000000" splits into four words; value() gives an
        // empty word where one is missing, which converts to 0.
        if (words.value(0) == "PORT") {
            server.port = quint16(words.value(1).toUInt());
            server.indexBytes = words.value(3).toLongLong();
            return server.port != 0;
        }
    }
    return false;
}

// The figures for one delay. The lists get one entry per round, while requests and heads are those
// of the last round and indexLoads is the highest of all rounds.
struct Figures
{
    QList<double> ours, curl, qt, oursRss, curlRss, qtRss;
    int requests = 0, heads = 0, indexLoads = 0, failedRuns = 0;
    qint64 indexBytes = 0;
    QByteArray results;
    QStringList digest;    // of the first check that differs from the golden one, else of the first
    int differingRuns = 0; // checks whose results differ from the golden digest
    bool agree = true;     // all checks gave the same results
    // The digest of round 0, against which `agree` compares the later rounds.
    QStringList first;
};

QStringList digestOf(const QByteArray &output)
{
    QStringList lines;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("DIGEST "))
            lines << QString::fromUtf8(line.mid(7));
    return lines;
}

// Measures one delay against a server of its own: each round runs the check, extracts from the log
// what it requested, and replays that with curl and the Qt loop. If the server does not start, the
// lists stay empty, which is how main() notices.
Figures measure(const QString &self, const QString &data, int delayMs, const QStringList &golden)
{
    Figures f;
    Server server;
    if (!startServer(server, self, delayMs, data)) {
        ++f.failedRuns;
        return f;
    }
    const QString log = data + QStringLiteral("/server.log");
    const QString ca = data + QStringLiteral("/ca.pem");
    const QString port = QString::number(server.port);
    const QString requests = data + QStringLiteral("/requests.tsv");
    const QString curlConfig = data + QStringLiteral("/curl.config");
    for (int round = 0; round < rounds; ++round) {
        // The references' requests land in the same log, so the size before each check marks where
        // that check's own lines begin.
        const qint64 before = QFileInfo(log).size();
        const Run ours = spawnAndWait({self, QStringLiteral("--ours"), data + QStringLiteral("/root"), port, ca},
                                      data + QStringLiteral("/ours.out"));
        const QList<Logged> made = readLog(log, before);
        f.failedRuns += ours.status != 0;
        f.ours << ours.ms;
        f.oursRss << ours.rssMb;
        f.results = ours.output.mid(ours.output.indexOf("RESULTS ") + 8).trimmed();
        const QStringList digest = digestOf(ours.output);
        if (round == 0)
            f.first = digest;
        f.agree = f.agree && digest == f.first;
        // Tested before the counter below goes up, so the first differing digest is still stored
        // and later rounds leave it alone. If only the second of three rounds differs, its digest
        // is the one kept.
        if (!f.differingRuns)
            f.digest = digest;
        f.differingRuns += digest != golden;
        f.requests = int(made.size());
        f.heads = int(std::count_if(made.begin(), made.end(), [](const Logged &l) { return l.method == "HEAD"; }));
        // The maximum over the rounds, so that a single check fetching the index twice shows in
        // the result.
        f.indexLoads = std::max(f.indexLoads, int(std::count_if(made.begin(), made.end(), [](const Logged &l) {
                                                  return l.url.endsWith("/api/cask.json");
                                              })));
        // The same requests for the references.
        QFile r(requests), c(curlConfig);
        r.open(QIODevice::WriteOnly);
        c.open(QIODevice::WriteOnly);
        for (const Logged &l : made) {
            r.write(l.method + '\t' + l.url + '\t' + l.userAgent + '\n');
            // "next" begins a new set of options for curl and forgets the previous one, so each
            // block repeats proxy, certificate and user agent. The first block needs no separator.
            if (&l != &made.first())
                c.write("next\n");
            c.write("url = \"" + l.url + "\"\noutput = \"/dev/null\"\nuser-agent = \"" + l.userAgent + "\"\nproxy = \"http://127.0.0.1:"
                    + port.toLatin1() + "\"\ncacert = \"" + QFile::encodeName(ca) + "\"\nsilent\n"
                    + (l.method == "HEAD" ? "head\n" : ""));
        }
        // Closing writes out what is still buffered; both files must be complete before the
        // references read them.
        r.close();
        c.close();
        const Run curl = spawnAndWait({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                                       QStringLiteral("6"), QStringLiteral("-K"), curlConfig},
                                      data + QStringLiteral("/curl.out"));
        f.failedRuns += curl.status != 0;
        f.curl << curl.ms;
        f.curlRss << curl.rssMb;
        const Run qt = spawnAndWait({self, QStringLiteral("--qtloop"), requests, port, ca}, data + QStringLiteral("/qt.out"));
        // The loop exits with 0 even when requests fail, so its FAILED count has to be 0 as well.
        f.failedRuns += qt.status != 0 || !qt.output.contains("FAILED 0");
        f.qt << qt.ms;
        f.qtRss << qt.rssMb;
    }
    // The server runs until it is told to stop. Waiting for its end keeps it from overlapping with
    // the server for the next delay.
    server.process.terminate();
    server.process.waitForFinished(10'000);
    f.indexBytes = server.indexBytes;
    return f;
}

} // namespace

// Without a mode this is the bench itself, which starts this same program again as server, checker
// and Qt loop through the three modes below. It prepares the data, reads the golden digest,
// measures both delays and prints the comparison.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == u"--serve")
        return serve(args.value(2).toInt(), args.value(3), args.value(4));
    if (mode == u"--ours")
        return runOurs(args.value(2), quint16(args.value(3).toUInt()), args.value(4));
    if (mode == u"--qtloop")
        return runQtLoop(args.value(2), quint16(args.value(3).toUInt()), args.value(4));

    QTextStream cout(stdout);
    const QString data = args.size() > 1 ? args.at(1) : QDir::currentPath() + QStringLiteral("/bench-data/update-check");
    // Written only after generate() has returned, so a run interrupted while generating starts
    // over with an empty folder. Later runs reuse the applications.
    const QString marker = data + QStringLiteral("/generated");
    if (!QFile::exists(marker)) {
        QDir(data).removeRecursively();
        cout << "generating " << appCount << " applications under " << data << " …" << Qt::endl;
        generate(data + QStringLiteral("/root"));
        writeFile(marker, "1");
    }
    // The servers append, so the log of an earlier run would otherwise keep growing.
    QFile::remove(data + QStringLiteral("/server.log"));
    const QString self = QCoreApplication::applicationFilePath();
    // The golden digest; QUORVEL_WRITE_GOLDEN=1 writes it from this run
    // (only ever from code whose results are known to be right).
    const QString goldenPath = args.value(2);
    // In this mode a missing golden file is no error, as it is about to be created.
    const bool writeGolden = qEnvironmentVariableIntValue("QUORVEL_WRITE_GOLDEN") == 1;
    QStringList golden;
    if (goldenPath.isEmpty()) {
        cout << "usage: bench_update_check <data folder> <golden digest file>" << Qt::endl;
        return 1;
    }
    if (QFile g(goldenPath); g.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : g.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                golden << QString::fromUtf8(line);
    } else if (!writeGolden) {
        cout << "golden digest missing: " << goldenPath << Qt::endl;
        return 1;
    }

    // One after the other, never side by side: both use the same data folder, log and output
    // files.
    const Figures slow = measure(self, data, 20, golden);
    const Figures fast = measure(self, data, 0, golden);
    if (slow.ours.isEmpty() || fast.ours.isEmpty()) {
        cout << "the server did not start" << Qt::endl;
        return 1;
    }
    if (writeGolden) {
        // A digest is only written when all rounds at both delays gave the same lines and there is
        // one for each generated application.
        if (!slow.agree || !fast.agree || slow.digest != fast.digest || slow.digest.size() != appCount) {
            cout << "the checks of this run disagree among themselves: no golden digest written" << Qt::endl;
            return 1;
        }
        // The two header lines begin with "#", which the reader above skips.
        writeFile(goldenPath, "# bench_update_check: per application its bundle path and the first 16 hex digits of\n"
                              "# the SHA-256 of everything the update check reports for it (resultLine).\n"
                              + slow.digest.join(u'\n').toUtf8() + '\n');
        cout << "golden digest written: " << goldenPath << Qt::endl;
        golden = slow.digest;
    }
    // Names the applications whose results differ from the golden ones.
    const auto differences = [&](const Figures &f) {
        // Takes the lines found on one side only. An application whose result changed appears
        // twice, with its old and its new hash, so its name is added once; one that is missing or
        // extra appears a single time.
        QStringList names;
        const QSet<QString> expected(golden.begin(), golden.end()), got(f.digest.begin(), f.digest.end());
        for (const QString &line : (got - expected) + (expected - got))
            if (const QString name = line.section(u'\t', 0, 0); !names.contains(name))
                names << name;
        names.sort();
        return names;
    };
    // Prints one delay's medians and returns the ratio to the faster reference. With 330 ms
    // against 300 ms for curl and 400 ms for the Qt loop, that is 1.10.
    const auto line = [&](const char *title, const Figures &f) {
        const double ours = median(f.ours), curl = median(f.curl), qt = median(f.qt);
        const double ratio = ours / std::min(curl, qt);
        cout << QStringLiteral("%1: ours %2 ms, curl --parallel %3 ms, Qt loop %4 ms; ours/faster %5\n")
                    .arg(QLatin1String(title)).arg(ours, 0, 'f', 0).arg(curl, 0, 'f', 0).arg(qt, 0, 'f', 0)
                    .arg(ratio, 0, 'f', 2);
        return ratio;
    };
    cout << "cores: " << QThread::idealThreadCount() << "\n"
         << QStringLiteral("apps: %1 (100 appcast, 60 store, 40 Electron feeds, 100 through an index of %2 casks, "
                           "%3 MB; 150 download pages)\n")
                .arg(appCount).arg(caskCount).arg(slow.indexBytes / 1e6, 0, 'f', 1)
         << QStringLiteral("requests per check: %1 (%2 HEAD); index fetched %3 time(s) per check\n")
                .arg(slow.requests).arg(slow.heads).arg(slow.indexLoads)
         << "results: " << slow.results << "\n";
    // The main figure is the worse of the two delays.
    const double slowRatio = line("delay 20 ms", slow);
    const double ratio = std::max(slowRatio, line("delay 0 ms", fast));
    // Needs a list that is not empty. The early return above ensures it, because a round that adds
    // a time to `ours` adds an entry to every other list too.
    const auto highest = [](const QList<double> &values) { return *std::max_element(values.begin(), values.end()); };
    const double peak = highest(slow.oursRss + fast.oursRss);
    cout << QStringLiteral("peak RSS: ours %1 MB (goal < 64), curl %2 MB, Qt loop %3 MB\n")
                .arg(peak, 0, 'f', 1)
                .arg(highest(slow.curlRss + fast.curlRss), 0, 'f', 1)
                .arg(highest(slow.qtRss + fast.qtRss), 0, 'f', 1)
         << QStringLiteral("goals: ≤ 1.1× the faster at both delays, peak RSS < 64 MB, index once, results as golden\n");
    if (slow.failedRuns + fast.failedRuns)
        cout << "failed runs: " << slow.failedRuns + fast.failedRuns << "\n";
    // When a golden file is written, the rounds were compared with the old or an empty list, so
    // their count of differences means nothing.
    const int differing = writeGolden ? 0 : slow.differingRuns + fast.differingRuns;
    if (differing) {
        // Shows the first differing check, from the delayed measurement if that has one, otherwise
        // from the one without delay.
        const QStringList names = differences(slow.differingRuns ? slow : fast);
        cout << "RESULTS DIFFER from the golden digest in " << differing << " of " << 2 * rounds
             << " checks; applications: " << names.mid(0, 10).join(QStringLiteral(", "))
             << (names.size() > 10 ? QStringLiteral(" … (%1 in all)").arg(names.size()) : QString())
             << "\n(full result lines of the last check: " << data << "/results.txt)" << Qt::endl;
    }
    if (!differing)
        cout << "results: equal to the golden digest in all " << 2 * rounds << " checks\n";
    cout << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(peak));
    // Failed runs, differing results and the number of index fetches in the delayed measurement
    // decide the exit code; the goals for time and memory are only printed.
    return slow.failedRuns + fast.failedRuns == 0 && slow.indexLoads == 1 && !differing ? 0 : 1;
}
