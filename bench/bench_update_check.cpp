// Update check: UpdateChecker::check over 300 generated applications (100
// appcast, 60 store in two lookups, 40 Electron feeds, 100 through a 7,000-cask
// index of over 20 MB; 150 of them with a download page that is probed)
// against a local HTTPS server that answers after 20 ms, with a cold index
// cache. The reference makes the same requests (method, address and user
// agent from the server's log) with `curl --parallel --parallel-max 6` and
// with a plain Qt loop keeping six in flight. Server, checker and references
// run as processes of their own, so each peak memory is its own. Interleaved
// rounds, medians; then the same without the delay.

#include "Defaults.h"
#include "HomebrewIndex.h"
#include "Paths.h"
#include "UpdateChecker.h"
#include "fixtures/HttpsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int appCount = 300;
constexpr int caskCount = 7000;
constexpr int vendorCount = 15;
constexpr int rounds = 3;

enum class Group { appcast, store, electron, cask };

Group groupOf(int i)
{
    return i < 100 ? Group::appcast : i < 160 ? Group::store : i < 200 ? Group::electron : Group::cask;
}

// 50 appcast, 30 Electron and 70 cask applications name a download page.
bool hasPage(int i) { return i < 50 || (i >= 160 && i < 190) || (i >= 200 && i < 270); }

QString appName(int i) { return QStringLiteral("Bench App %1").arg(i, 3, 10, QLatin1Char('0')); }
QString vendor(int i) { return QStringLiteral("vendor%1").arg(i % vendorCount, 2, 10, QLatin1Char('0')); }
QString bundleID(int i) { return QStringLiteral("com.%1.app%2").arg(vendor(i)).arg(i, 3, 10, QLatin1Char('0')); }

QStringList hosts()
{
    QStringList list = {"itunes.store.example", "formulae.brew.example", "feeds.appcast.example",
                        "releases.electron.example"};
    for (int v = 0; v < vendorCount; ++v)
        list << QStringLiteral("www.%1.example").arg(vendor(v));
    return list;
}

QByteArray hex(QRandomGenerator &rng, int chars)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray out(chars, '0');
    for (char &c : out)
        c = digits[rng.bounded(16)];
    return out;
}

QByteArray prose(QRandomGenerator &rng, int bytes)
{
    static const char *words[] = {"update", "fixes", "improves", "the", "window", "sync", "faster", "export",
                                  "crash", "when", "opening", "large", "files", "and", "settings", "menu"};
    QByteArray out;
    while (out.size() < bytes)
        out += QByteArray(words[rng.bounded(16)]) + ' ';
    return out;
}

// ------------------------------------------------------------ data on disk

QByteArray infoPlist(int i)
{
    QByteArray keys = "<key>CFBundleIdentifier</key><string>" + bundleID(i).toUtf8()
        + "</string><key>CFBundleName</key><string>" + appName(i).toUtf8()
        + "</string><key>CFBundleExecutable</key><string>" + appName(i).toUtf8()
        + "</string><key>CFBundleShortVersionString</key><string>1.0</string>"
          "<key>CFBundleVersion</key><string>100</string>";
    if (groupOf(i) == Group::appcast)
        keys += "<key>SUFeedURL</key><string>https://feeds.appcast.example/app" + QByteArray::number(i)
            + "/appcast.xml</string><key>SUPublicEDKey</key><string>bJ1Zs1pE0bI6hRZxqsbaQ6PBbmpRPPNJ1u1IoTMmzME=</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + keys + "</dict></plist>\n";
}

// A main executable of 128 KB to 1 MB of machine-code-like bytes with the
// strings a real one carries, and the vendor's download page where it has one.
QByteArray executable(int i)
{
    QRandomGenerator rng(1000 + i);
    QByteArray bytes(128 * 1024 + rng.bounded(896 * 1024), '\0');
    for (qsizetype k = 0; k + 4 <= bytes.size(); k += 4) {
        const quint32 word = rng.generate();
        memcpy(bytes.data() + k, &word, 4);
    }
    QList<QByteArray> strings = {"http://www.apple.com/DTDs/PropertyList-1.0.dtd", "https://www.apple.com/appleca/0",
                                 "http://crl.apple.com/root.crl", "https://api." + vendor(i).toUtf8() + ".example/v2/events"};
    if (hasPage(i))
        strings << "https://www." + vendor(i).toUtf8() + ".example/download/app" + QByteArray::number(i) + "/";
    for (const QByteArray &s : strings) {
        const qsizetype at = rng.bounded(int(bytes.size() - s.size() - 2)) + 1;
        bytes[at - 1] = '\0';
        memcpy(bytes.data() + at, s.constData(), s.size());
        bytes[at + s.size()] = '\0';
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void generate(const QString &root)
{
    for (int i = 0; i < appCount; ++i) {
        const QString bundle = root + QStringLiteral("/Applications/") + appName(i) + QStringLiteral(".app/Contents/");
        writeFile(bundle + QStringLiteral("Info.plist"), infoPlist(i));
        writeFile(bundle + QStringLiteral("MacOS/") + appName(i), executable(i));
        if (groupOf(i) == Group::store)
            writeFile(bundle + QStringLiteral("_MASReceipt/receipt"), QByteArray(4096, 'r'));
        if (groupOf(i) == Group::electron)
            writeFile(bundle + QStringLiteral("Resources/app-update.yml"),
                      "owner: vendor\nrepo: app\nprovider: generic\nurl: https://releases.electron.example/app"
                          + QByteArray::number(i) + "\nupdaterCacheDirName: app-updater\n");
    }
    QDir().mkpath(root + QStringLiteral("/Users/bench/Library/Caches"));
}

// ------------------------------------------------------------ server answers

QByteArray appcast(int i)
{
    QRandomGenerator rng(2000 + i);
    QByteArray items;
    for (int k = 9; k >= 0; --k) {
        const QByteArray shortVersion = "2.0." + QByteArray::number(k);
        items += "<item><title>Version " + shortVersion + "</title><pubDate>Mon, 0" + QByteArray::number(k % 9 + 1)
            + " Jun 2026 10:00:00 +0000</pubDate><sparkle:version>" + QByteArray::number(200 + k)
            + "</sparkle:version><sparkle:shortVersionString>" + shortVersion
            + "</sparkle:shortVersionString><sparkle:minimumSystemVersion>11.0</sparkle:minimumSystemVersion>"
              "<description><![CDATA[<ul><li>" + prose(rng, 1200) + "</li></ul>]]></description>"
              "<enclosure url=\"https://feeds.appcast.example/app" + QByteArray::number(i) + "/App-" + shortVersion
            + ".zip\" length=\"" + QByteArray::number(40'000'000 + rng.bounded(9'000'000))
            + "\" type=\"application/octet-stream\" sparkle:edSignature=\"" + hex(rng, 86) + "==\"/></item>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>App</title>\n"
        + items + "</channel></rss>\n";
}

QByteArray electronFeed(int i)
{
    QRandomGenerator rng(3000 + i);
    const QByteArray v = "3.1." + QByteArray::number(i);
    QByteArray files;
    for (const char *file : {"-arm64.dmg", "-x64.dmg", "-arm64-mac.zip", "-mac.zip"})
        files += "  - url: App-" + v + file + "\n    sha512: " + hex(rng, 86) + "==\n    size: "
            + QByteArray::number(90'000'000 + rng.bounded(9'000'000)) + "\n";
    return "version: " + v + "\nfiles:\n" + files + "path: App-" + v + "-arm64-mac.zip\nsha512: " + hex(rng, 86)
        + "==\nreleaseDate: '2026-10-01T10:00:00.000Z'\n";
}

QByteArray storeAnswer(const QStringList &ids)
{
    QByteArray results;
    for (const QString &id : ids) {
        const int i = id.section(QLatin1String(".app"), 1).toInt();
        QRandomGenerator rng(4000 + i);
        if (!results.isEmpty())
            results += ',';
        results += "{\"kind\":\"mac-software\",\"bundleId\":\"" + id.toUtf8() + "\",\"trackId\":"
            + QByteArray::number(1'400'000'000 + i) + ",\"trackName\":\"" + appName(i).toUtf8()
            + "\",\"version\":\"2.0\",\"minimumOsVersion\":\"12.0\",\"price\":0,\"currency\":\"EUR\","
              "\"artworkUrl512\":\"https://is1.example/image/" + hex(rng, 32) + "/512x512bb.png\",\"description\":\""
            + prose(rng, 1500) + "\",\"releaseNotes\":\"" + prose(rng, 600) + "\"}";
    }
    return "{\"resultCount\":" + QByteArray::number(ids.size()) + ",\"results\":[" + results + "]}";
}

// About 3 KB a cask like the real catalogue; the first 100 belong to the
// cask applications, newer than installed and universal.
QByteArray caskIndex()
{
    QRandomGenerator rng(5);
    QByteArray out = "[";
    out.reserve(26 * 1024 * 1024);
    for (int k = 0; k < caskCount; ++k) {
        const bool ours = k < 100;
        const QByteArray token = ours ? "bench-app-" + QByteArray::number(200 + k) : "cask-thing-" + QByteArray::number(k);
        const QByteArray app = ours ? appName(200 + k).toUtf8() : "Cask Thing " + QByteArray::number(k);
        const QByteArray version = ours ? "2.5.0" : QByteArray::number(rng.bounded(30)) + "." + QByteArray::number(rng.bounded(20));
        const QByteArray host = "downloads.example-" + token + ".com";
        QByteArray variations;
        for (const char *os : {"arm64_tahoe", "arm64_sequoia", "arm64_sonoma", "arm64_ventura", "arm64_monterey",
                               "arm64_big_sur", "sequoia", "sonoma", "ventura", "monterey", "big_sur"}) {
            const bool arm = QByteArray(os).startsWith("arm64");
            variations += QByteArray(variations.isEmpty() ? "" : ",") + "\"" + os + "\":{\"url\":\"https://" + host
                + "/releases/" + token + "-" + version + (arm ? "-arm64" : "-x86_64") + ".dmg\",\"sha256\":\""
                + hex(rng, 64) + "\"}";
        }
        if (k)
            out += ",\n";
        out += "{\"token\":\"" + token + "\",\"full_token\":\"" + token + "\",\"old_tokens\":[],\"tap\":\"homebrew/cask\","
               "\"name\":[\"" + app + "\"],\"desc\":\"" + prose(rng, 60).trimmed() + "\",\"homepage\":\"https://www.example-"
            + token + ".com/\",\"url\":\"https://" + host + "/releases/" + token + "-" + version
            + "-universal.dmg\",\"url_specs\":{\"verified\":\"" + host + "/\"},\"version\":\"" + version
            + "\",\"autobump\":true,\"skip_livecheck\":false,\"installed\":null,\"installed_time\":null,"
              "\"bundle_version\":null,\"bundle_short_version\":null,\"outdated\":false,\"sha256\":\"" + hex(rng, 64)
            + "\",\"artifacts\":[{\"uninstall\":[{\"quit\":\"com.example." + token + "\"}]},{\"app\":[\"" + app
            + ".app\"]},{\"zap\":[{\"trash\":[\"~/Library/Application Support/" + app + "\",\"~/Library/Caches/com.example."
            + token + "\",\"~/Library/Preferences/com.example." + token + ".plist\",\"~/Library/Saved Application State/com.example."
            + token + ".savedState\",\"~/Library/Logs/" + app + "\"]}]}],\"caveats\":null,\"depends_on\":{\"macos\":{\">=\":[\"11\"]}},"
              "\"conflicts_with\":null,\"container\":null,\"rename\":[],\"auto_updates\":" + (ours ? "false" : "true")
            + ",\"deprecated\":false,\"deprecation_date\":null,\"deprecation_reason\":null,\"disabled\":false,"
              "\"disable_date\":null,\"disable_reason\":null,\"tap_git_head\":\"" + hex(rng, 40)
            + "\",\"languages\":[],\"ruby_source_path\":\"Casks/" + token.left(1) + "/" + token
            + ".rb\",\"ruby_source_checksum\":{\"sha256\":\"" + hex(rng, 64) + "\"},\"variations\":{" + variations + "}}";
    }
    return out + "]\n";
}

HttpsFixture::Answer answer(const HttpsFixture::Hit &hit, const QByteArray &index)
{
    const QString path = hit.target.section(u'?', 0, 0);
    if (hit.host == u"itunes.store.example" && path == u"/lookup")
        return {200, storeAnswer(QUrlQuery(QUrl(hit.target).query()).queryItemValue(QStringLiteral("bundleId")).split(u','))};
    if (hit.host == u"formulae.brew.example" && path == u"/api/cask.json")
        return {200, index};
    if (hit.host == u"feeds.appcast.example" && path.endsWith(u"/appcast.xml"))
        return {200, appcast(path.section(u'/', 1, 1).mid(3).toInt())};
    if (hit.host == u"releases.electron.example" && path.endsWith(u"/latest-mac.yml"))
        return {200, electronFeed(path.section(u'/', 1, 1).mid(3).toInt())};
    if (hit.host.startsWith(u"www.vendor") && path.startsWith(u"/download/"))
        return {200, "<html>download</html>"};
    return {404, "missing"};
}

// The server process: prints the proxy port once it listens, logs every
// request as "method TAB address TAB user agent" and serves until killed.
int serve(int delayMs, const QString &logPath, const QString &caPath)
{
    HttpsFixture server(hosts());
    if (!server.isValid())
        return 2;
    const QByteArray index = caskIndex();
    QFile log(logPath);
    if (!writeFile(caPath, server.caPem()) || !log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    server.setHandler([&](const HttpsFixture::Hit &hit) {
        log.write(hit.method + '\t' + "https://" + hit.host.toUtf8() + hit.target.toUtf8() + '\t' + hit.userAgent + '\n');
        log.flush();
        HttpsFixture::Answer a = answer(hit, index);
        a.delayMs = delayMs;
        return a;
    });
    server.installProxy();
    std::printf("PORT %d INDEX %lld\n", int(QNetworkProxy::applicationProxy().port()), qint64(index.size()));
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

// ------------------------------------------------------------ the measured runs

// The peak resident size of this process's own memory (not what a parent
// left in the rusage figures before exec), in MB.
double ownPeakMb(pid_t pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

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
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name))
        if (const auto app = InstalledApp::fromBundle(folder + QLatin1Char('/') + name))
            apps << *app;
    const MacFacts mac{true, *VersionNumber::parse(QStringLiteral("15.1")), QStringLiteral("sequoia")};

    QElapsedTimer timer;
    timer.start();
    const QList<UpdateInfo> results = UpdateChecker::check(apps, {}, mac);
    const double ms = timer.nsecsElapsed() / 1e6;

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
    std::printf("MS %.1f\nPEAK %.1f\nRESULTS %lld pages=%d %s\n", ms, ownPeakMb(), qint64(results.size()), pages,
                qPrintable(summary.join(u' ')));
    return 0;
}

struct Logged
{
    QByteArray method, url, userAgent;
};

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

int runQtLoop(const QString &requestsPath, quint16 proxyPort, const QString &caPath)
{
    QFile ca(caPath);
    ca.open(QIODevice::ReadOnly);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
    const QList<Logged> requests = readLog(requestsPath, 0);

    QNetworkAccessManager manager;
    QEventLoop loop;
    qsizetype next = 0, done = 0, failed = 0;
    QString firstError;
    std::function<void()> startNext = [&] {
        const Logged &r = requests[next++];
        QNetworkRequest request{QUrl(QString::fromUtf8(r.url))};
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromUtf8(r.userAgent));
        QNetworkReply *reply = r.method == "HEAD" ? manager.head(request)
            : r.method == "GET"                   ? manager.get(request)
                                                  : manager.sendCustomRequest(request, r.method);
        QObject::connect(reply, &QIODevice::readyRead, reply, [reply] { reply->readAll(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->readAll();
            if (reply->error() != QNetworkReply::NoError && !failed++)
                firstError = reply->url().toString() + QStringLiteral(": ") + reply->errorString();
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
    if (!requests.isEmpty())
        loop.exec();
    std::printf("MS %.1f\nPEAK %.1f\nFAILED %lld %s\n", timer.nsecsElapsed() / 1e6, ownPeakMb(), qint64(failed),
                qPrintable(firstError));
    return 0;
}

// ------------------------------------------------------------ the conductor

struct Run
{
    double ms = 0;     // as the child measured it, else wall time
    double rssMb = 0;  // the child's own peak
    QByteArray output;
    int status = -1;
};

Run spawnAndWait(const QStringList &command, const QString &outputPath)
{
    Run run;
    QList<QByteArray> bytes;
    for (const QString &a : command)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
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
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        run.rssMb = std::max(run.rssMb, ownPeakMb(pid));
        ::usleep(2000);
    }
    run.ms = timer.nsecsElapsed() / 1e6;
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

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

struct Server
{
    QProcess process;
    quint16 port = 0;
    qint64 indexBytes = 0;
};

bool startServer(Server &server, const QString &self, int delayMs, const QString &data)
{
    server.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.process.start(self, {QStringLiteral("--serve"), QString::number(delayMs), data + QStringLiteral("/server.log"),
                                data + QStringLiteral("/ca.pem")});
    while (server.process.waitForReadyRead(120'000)) {
        const QList<QByteArray> words = server.process.readAllStandardOutput().trimmed().split(' ');
        if (words.value(0) == "PORT") {
            server.port = quint16(words.value(1).toUInt());
            server.indexBytes = words.value(3).toLongLong();
            return server.port != 0;
        }
    }
    return false;
}

struct Figures
{
    QList<double> ours, curl, qt, oursRss, curlRss, qtRss;
    int requests = 0, heads = 0, indexLoads = 0, failedRuns = 0;
    qint64 indexBytes = 0;
    QByteArray results;
};

Figures measure(const QString &self, const QString &data, int delayMs)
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
        const qint64 before = QFileInfo(log).size();
        const Run ours = spawnAndWait({self, QStringLiteral("--ours"), data + QStringLiteral("/root"), port, ca},
                                      data + QStringLiteral("/ours.out"));
        const QList<Logged> made = readLog(log, before);
        f.failedRuns += ours.status != 0;
        f.ours << ours.ms;
        f.oursRss << ours.rssMb;
        f.results = ours.output.mid(ours.output.indexOf("RESULTS ") + 8).trimmed();
        f.requests = int(made.size());
        f.heads = int(std::count_if(made.begin(), made.end(), [](const Logged &l) { return l.method == "HEAD"; }));
        f.indexLoads = std::max(f.indexLoads, int(std::count_if(made.begin(), made.end(), [](const Logged &l) {
                                                  return l.url.endsWith("/api/cask.json");
                                              })));
        // The same requests for the references.
        QFile r(requests), c(curlConfig);
        r.open(QIODevice::WriteOnly);
        c.open(QIODevice::WriteOnly);
        for (const Logged &l : made) {
            r.write(l.method + '\t' + l.url + '\t' + l.userAgent + '\n');
            if (&l != &made.first())
                c.write("next\n");
            c.write("url = \"" + l.url + "\"\noutput = \"/dev/null\"\nuser-agent = \"" + l.userAgent + "\"\nproxy = \"http://127.0.0.1:"
                    + port.toLatin1() + "\"\ncacert = \"" + QFile::encodeName(ca) + "\"\nsilent\n"
                    + (l.method == "HEAD" ? "head\n" : ""));
        }
        r.close();
        c.close();
        const Run curl = spawnAndWait({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                                       QStringLiteral("6"), QStringLiteral("-K"), curlConfig},
                                      data + QStringLiteral("/curl.out"));
        f.failedRuns += curl.status != 0;
        f.curl << curl.ms;
        f.curlRss << curl.rssMb;
        const Run qt = spawnAndWait({self, QStringLiteral("--qtloop"), requests, port, ca}, data + QStringLiteral("/qt.out"));
        f.failedRuns += qt.status != 0 || !qt.output.contains("FAILED 0");
        f.qt << qt.ms;
        f.qtRss << qt.rssMb;
    }
    server.process.terminate();
    server.process.waitForFinished(10'000);
    f.indexBytes = server.indexBytes;
    return f;
}

} // namespace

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
    const QString marker = data + QStringLiteral("/generated");
    if (!QFile::exists(marker)) {
        QDir(data).removeRecursively();
        cout << "generating " << appCount << " applications under " << data << " …" << Qt::endl;
        generate(data + QStringLiteral("/root"));
        writeFile(marker, "1");
    }
    QFile::remove(data + QStringLiteral("/server.log"));
    const QString self = QCoreApplication::applicationFilePath();

    const Figures slow = measure(self, data, 20);
    const Figures fast = measure(self, data, 0);
    if (slow.ours.isEmpty() || fast.ours.isEmpty()) {
        cout << "the server did not start" << Qt::endl;
        return 1;
    }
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
    const double ratio = line("delay 20 ms", slow);
    line("delay 0 ms", fast);
    const auto highest = [](const QList<double> &values) { return *std::max_element(values.begin(), values.end()); };
    const double peak = highest(slow.oursRss + fast.oursRss);
    cout << QStringLiteral("peak RSS: ours %1 MB (goal < 300), curl %2 MB, Qt loop %3 MB\n")
                .arg(peak, 0, 'f', 1)
                .arg(highest(slow.curlRss + fast.curlRss), 0, 'f', 1)
                .arg(highest(slow.qtRss + fast.qtRss), 0, 'f', 1)
         << QStringLiteral("goals: ≤ 2.0× the faster, peak RSS < 300 MB, index once\n");
    if (slow.failedRuns + fast.failedRuns)
        cout << "failed runs: " << slow.failedRuns + fast.failedRuns << "\n";
    cout << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(peak));
    return slow.failedRuns + fast.failedRuns == 0 && slow.indexLoads == 1 ? 0 : 1;
}
