// Update install: UpdateInstaller::install fetches a stored zip of Bench.app
// 2.0 (incompressible payload, Ed25519-signed) from the tests' HTTPS server on
// 127.0.0.1 (throw-away CA) and puts it in place of a Bench.app 1.0 of the
// same size in a Mac tree with stand-ins for codesign and spctl (direct route): the
// whole run with download, signature, extraction, backup, swap-in and check.
// The reference takes the same file from the same server with
// `curl --cacert <CA> -o`, `sha256sum` and `mv`. Server, run and reference are
// processes of their own; the run samples its own RssAnon every 10 ms. Five
// interleaved rounds at 20 MB and at 200 MB, medians. After each timed run
// the result (the trees in /Applications, the Trash and the backup store, the
// backup record, the outcome, the steps and every check tool's call) is
// reduced to a digest; a digest that differs from the stored one
// (bench/golden/update-install.digest) fails the benchmark. The last line
// carries the worse of both sizes' ratios.

#include "BenchFigures.h"
#include "UpdateInstallWorld.h"

#include "Defaults.h"
#include "FdWalk.h"
#include "InstallRun.h"
#include "UpdateSafety.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"
#include "update-install/InstallFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <sodium.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace BenchFigures;
using namespace UpdateInstallWorld;

namespace {

// Runs one program in three roles, chosen by the first argument: the benchmark itself, the
// download server and a single timed install. The benchmark prepares the data, starts the server,
// then starts one install and one reference process per size and round. A child reports through
// tagged lines on stdout, which runProcess() parses into a Run, and main() gathers the Runs per
// size in Figures. Then the digests are compared and the medians printed. The server writes its CA
// file before it prints its port, so both clients find the file once main() knows the port. Failed
// runs and differing digests set the exit status.
constexpr int rounds = 5;
// Each size is also the key of its archive, its Figures and its stored digest. Keep the list
// ascending, because main() takes the first entry as the small run and the last as the large one.
const QList<int> sizesMb = {20, 200};

// Keeps the highest RssAnon seen, reading it every 10 ms until stopped.
class AnonSampler
{
public:
    AnonSampler()
        : m_thread([this] {
              // Sampling needs a thread of its own because install() keeps the calling thread busy
              // until it returns. A peak between two readings can be missed by up to one pause of
              // 10 ms.
              while (!m_stop) {
                  const double anon = statusMb("RssAnon");
                  double seen = m_peak;
                  // A failed exchange loads the stored peak into seen, so the loop tries again
                  // only while the new reading is still higher. The weak form may also fail for no
                  // reason, which the loop absorbs.
                  while (anon > seen && !m_peak.compare_exchange_weak(seen, anon)) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~AnonSampler() { stop(); }
    double stop()
    {
        // Joining waits for the thread's current sleep, up to about 10 ms. The joinable() test
        // lets the destructor call stop() again after an explicit call, and the last reading
        // covers the time since the final sample.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return std::max(m_peak.load(), statusMb("RssAnon"));
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_peak{0};
    // Declared last because members are initialised in this order: the thread starts at once and
    // reads both atomics, so they must exist before it.
    std::thread m_thread;
};

// The server process: both archives from memory, as the tests' server serves
// a download. Prints the port once it listens and serves until ended.
int serve(const QString &data)
{
    HttpsFixture server({});
    // The CA file has to be in place before the port is printed, as the clients read it without
    // waiting. Returning here closes stdout, which ends main()'s wait for the port.
    if (!server.isValid() || !writeFile(data + QStringLiteral("/ca.pem"), server.caPem()))
        return 2;
    // All archives are loaded before the port is announced, so reading them from disk falls into
    // no timed run. The handler refers to this hash, which lives until the event loop ends.
    QHash<QString, QByteArray> files;
    for (const int mb : sizesMb)
        files.insert(QStringLiteral("/Bench-%1.zip").arg(mb), readFile(archive(data, mb)));
    server.setHandler([&](const HttpsFixture::Hit &hit) {
        const auto it = files.constFind(hit.target);
        return it == files.cend() ? HttpsFixture::Answer{404, "missing"} : HttpsFixture::Answer{200, *it};
    });
    std::printf("PORT %d\n", int(server.httpsPort()));
    // Stdout is a pipe here and therefore fully buffered. Without the flush the port line would
    // stay in the buffer while exec() runs, and main() would wait in vain.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The stand-ins for codesign and spctl: they pass and note their arguments,
// as the tests' fake tools do, but in one shell process with builtins only.
// The tests' recording pipes every argument through base64, six processes
// more a call, which a real tool does not cost.
const QString kCodesign = QStringLiteral("/usr/bin/codesign");
const QString kSpctl = QStringLiteral("/usr/sbin/spctl");

QString standInLog(const MacTree &tree, const QString &tool)
{
    return tree.root() + QStringLiteral("/stand-in-") + QFileInfo(tool).fileName() + QStringLiteral(".log");
}

bool makeStandIn(const MacTree &tree, const QString &tool)
{
    const QString path = tree.path(tool);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Each call adds one line: C, then every argument with the byte 0x1f before it. A call with -v
    // and X gives C, 0x1f, -v, 0x1f, X. The log path stands in single quotes and so must not
    // contain one, and an argument with a line break would split its record.
    const QByteArray script = "#!/bin/sh\n{ printf C; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; printf '\\n'; } >> '"
        + QFile::encodeName(standInLog(tree, tool)) + "'\nexit 0\n";
    return writeFile(path, script)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

QList<QStringList> standInCalls(const MacTree &tree, const QString &tool)
{
    QList<QStringList> calls;
    // Dropping the C leaves a leading separator, whose empty part is skipped, and so are empty
    // arguments. A call without arguments still counts, as an empty list.
    for (const QByteArray &line : readFile(standInLog(tree, tool)).split('\n'))
        if (line.startsWith('C'))
            calls << QString::fromUtf8(line.mid(1)).split(QChar(0x1f), Qt::SkipEmptyParts);
    return calls;
}

// One line per item below `folder` in name order: type, mode, size and a
// hash of the contents (files) or the target (links). Times are left out.
QStringList treeFacts(const QString &label, const QString &folder)
{
    QStringList paths;
    // Hidden and System also bring in dot files, broken links and special files, which would
    // otherwise be missing from the digest unnoticed. Links are listed but not followed into their
    // targets.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The iterator returns entries in whatever order the file system has them, so without sorting
    // two equal trees could give different digests.
    paths.sort();
    QStringList facts;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (const QString &path : paths) {
        struct stat st {};
        // lstat describes a link itself, where stat would describe its target and fail on a broken
        // link.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            facts << label + path.mid(folder.size()) + QStringLiteral(" gone");
            continue;
        }
        // The three values are filled in one pass and %4 stays open for the branches below. The
        // mode is octal with the type bits, so a file with rights 644 shows 100644 and a folder
        // with rights 755 shows 40755.
        QString line = QStringLiteral("%1%2 %3 %4").arg(label, path.mid(folder.size()), QString::number(st.st_mode, 8));
        if (S_ISREG(st.st_mode)) {
            crypto_generichash_state state;
            // Unkeyed, with 32 bytes of output; the length has to agree with the buffer handed to
            // crypto_generichash_final().
            crypto_generichash_init(&state, nullptr, 0, 32);
            QFile f(path);
            bool read = f.open(QIODevice::ReadOnly);
            for (qint64 n = 0; read && (n = f.read(chunk.data(), chunk.size())) > 0;)
                crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(chunk.constData()), size_t(n));
            unsigned char hash[32];
            crypto_generichash_final(&state, hash, sizeof hash);
            line = line.arg(QStringLiteral("%1 %2").arg(st.st_size).arg(
                read ? QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex())
                     : QStringLiteral("unreadable")));
        } else if (S_ISLNK(st.st_mode)) {
            line = line.arg(QStringLiteral("-> ") + QFile::symLinkTarget(path));
        } else {
            // Folders and special files get no size, because the size of a folder depends on the
            // file system and not on what was installed.
            line = line.arg(QString());
        }
        facts << line;
    }
    return facts;
}

// Everything the run left behind that the next version of the code must
// leave the same, with the tree's and the run's own random names replaced.
QStringList resultFacts(const MacTree &tree, const UpdateInstaller::Outcome &outcome,
                        const QList<UpdateInstaller::Step::Kind> &steps, const QString &temp)
{
    QStringList facts;
    facts << QStringLiteral("outcome %1 version=%2 verification=%3 message=%4")
                 .arg(int(outcome.kind))
                 .arg(outcome.version)
                 .arg(outcome.verificationFailed)
                 .arg(outcome.message);
    // Kinds enter the digest as enum numbers, like the outcome's kind above. Inserting or
    // reordering enumerators therefore changes the digest even when the install behaves the same.
    QStringList kinds;
    for (const UpdateInstaller::Step::Kind kind : steps)
        kinds << QString::number(int(kind));
    facts << QStringLiteral("steps ") + kinds.join(u' ');
    facts << treeFacts(QStringLiteral("Applications"), tree.path(QStringLiteral("/Applications")));
    facts << treeFacts(QStringLiteral("Trash"), tree.home() + QStringLiteral("/.Trash"));
    const QString store = UpdateSafety::root();
    // The space at the end of the pattern is the one before the mode, so just the file of exactly
    // this name is left out. Its other contents come back through the backup line below.
    for (const QString &line : treeFacts(QStringLiteral("Backups"), store))
        if (!line.contains(QStringLiteral("/sicherung.json "))) // holds the date
            facts << line;
    if (const std::optional<UpdateSafety::Backup> b = UpdateSafety::existingBackup(UpdateInstallWorld::bundleID))
        facts << QStringLiteral("backup %1 %2 %3 %4 %5 %6 %7")
                     .arg(b->name, b->version.value_or(QStringLiteral("-")), b->build.value_or(QStringLiteral("-")),
                          QString(b->originalPath).replace(tree.root(), QStringLiteral("<root>")))
                     .arg(b->entries)
                     .arg(b->bytes)
                     .arg(b->signatureValid);
    else
        facts << QStringLiteral("no backup");
    // Counts what lies in the temporary folder now. main() empties that folder once before the
    // rounds, so a work folder left by one run is counted by later runs too and their digests
    // differ.
    facts << QStringLiteral("work folders left: %1")
                 .arg(QDir(temp).entryList({QStringLiteral("Quorvel-Update-*")}, QDir::AllEntries | QDir::Hidden).size());
    // Which checks ran on what, however independent ones were interleaved.
    static const QRegularExpression work(QStringLiteral("Quorvel-Update-[0-9A-F-]{36}"));
    QStringList calls;
    // The root is replaced before the temporary folder: where the tree lies below that folder, the
    // other order would break up the root's path and leave its random part in the digest.
    for (const QString &tool : {kCodesign, kSpctl})
        for (const QStringList &call : standInCalls(tree, tool))
            calls << tool + u' '
                    + call.join(u' ').replace(tree.root(), QStringLiteral("<root>")).replace(temp, QStringLiteral("<temp>"))
                          .replace(work, QStringLiteral("<work>"));
    // Sorting keeps duplicates, so a check that runs twice where it ran once still changes the
    // digest.
    calls.sort();
    return facts + calls;
}

// The path has to match the keys serve() builds for its files, otherwise the server answers 404.
QUrl address(quint16 port, int mb) { return QUrl(QStringLiteral("https://127.0.0.1:%1/Bench-%2.zip").arg(port).arg(mb)); }

// One install over a fresh Bench.app 1.0; prints the time of the run alone.
int runOurs(const QString &data, int mb, quint16 port)
{
    MacTree tree;
    tree.activate();
    Defaults::resetShared();
    Defaults::shared().setValue(QStringLiteral("updateTrustedCertificates"), readFile(data + QStringLiteral("/ca.pem")));
    // A failed set-up ends without a digest line. The caller sees the exit code 1 and keeps this
    // output as the failure text.
    if (!makeStandIn(tree, kCodesign) || !makeStandIn(tree, kSpctl)) {
        std::printf("FAILED setup\n");
        return 1;
    }
    FdWalk::Error error;
    const QString source = installedTemplate(data, mb);
    const FdWalk::Fd from = FdWalk::openDirectory(QFileInfo(source).absolutePath(), false, &error);
    const FdWalk::Fd into = FdWalk::openDirectory(tree.path(QStringLiteral("/Applications")), false, &error);
    // The copy is tried only with both folders open, and a result that tests true means it failed.
    // The template's last path component must be Bench.app, since its parent is opened and that
    // name is copied from it.
    if (!from.valid() || !into.valid()
        || FdWalk::copyTree(from.get(), QStringLiteral("Bench.app"), into.get(), QStringLiteral("Bench.app"), source)) {
        std::printf("FAILED setup\n");
        return 1;
    }
    const QString installed = tree.path(QStringLiteral("/Applications/Bench.app"));

    // Filled by hand in place of an update check. The key, the signature and the archive's length
    // are read here, before the timer starts.
    UpdateInfo info;
    info.app = *InstalledApp::fromBundle(installed);
    info.mechanism = UpdateMechanism::sparkle(std::nullopt, QString::fromLatin1(readFile(data + QStringLiteral("/key.pub"))));
    info.latestVersion = QStringLiteral("2.0");
    SparkleItem item;
    item.downloadURL = address(port, mb);
    item.length = QFileInfo(archive(data, mb)).size();
    item.edSignature = QString::fromLatin1(readFile(archive(data, mb) + QStringLiteral(".sig")));
    info.sparkleItem = item;

    ::sync(); // the set-up's writes are not the run's
    // Taken before the sampler's thread exists. It is printed as BASE for a reader of the raw
    // output; runProcess() does not pick it up.
    const double before = statusMb("RssAnon");
    AnonSampler sampler;
    QElapsedTimer timer;
    // When each stage began: the download, then proof and extraction, backup,
    // replacement, check.
    QList<double> marks;
    QList<UpdateInstaller::Step::Kind> kinds;
    // Only a change of kind sets a mark, so repeated progress reports within a stage add nothing.
    // The digest thus does not depend on how many reports a download produced.
    const auto step = [&](const UpdateInstaller::Step &s) {
        if (kinds.isEmpty() || s.kind != kinds.constLast()) {
            marks << timer.nsecsElapsed() / 1e6;
            kinds << s.kind;
        }
    };
    timer.start();
    const UpdateInstaller::Outcome outcome = UpdateInstaller::install(info, false, false, step, {});
    // Read before the sampler is stopped, because waiting for its thread would add up to 10 ms to
    // the result.
    const double ms = timer.nsecsElapsed() / 1e6;
    const double peak = sampler.stop();
    // The reported outcome alone is not enough: the bundle on disk must carry the new version as
    // well.
    const bool ok = outcome.kind == UpdateInstaller::Outcome::Kind::installed && versionAt(installed) == u"2.0";
    // VmHWM is read before resultFacts() hashes the trees, so the memory used for checking is not
    // charged to the install. The tags must stay in step with runProcess().
    std::printf("MS %.1f\nANON %.1f\nHWM %.1f\nBASE %.1f\nSTAGES", ms, peak, statusMb("VmHWM"), before);
    // The end time closes the last stage. Marks at 5, 900 and 1500 ms with an end at 2000 ms print
    // 895, 600 and 500; the first 5 ms belong to no stage, so the sum can fall short of the total.
    marks << ms;
    for (qsizetype i = 1; i < marks.size(); ++i)
        std::printf(" %.1f", marks[i] - marks[i - 1]);
    std::printf("\n");
    if (!ok)
        std::printf("FAILED %s\n", qUtf8Printable(outcome.message));
    const QStringList facts = resultFacts(tree, outcome, kinds, QDir::tempPath());
    for (const QString &fact : facts)
        std::printf("FACT %s\n", qUtf8Printable(fact));
    unsigned char digest[32];
    const QByteArray all = facts.join(u'\n').toUtf8();
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(all.constData()), size_t(all.size()),
                       nullptr, 0);
    std::printf("DIGEST %s\n", QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex().constData());
    return ok ? 0 : 1;
}

// The result of one child process. The reference prints no tagged lines, so it sets just the time,
// the success flag and the output.
struct Run
{
    QList<double> stages;
    double ms = 0;
    double anonMb = 0;
    double hwmMb = 0;
    bool ok = false;
    QByteArray output;
    QByteArray digest;
    QList<QByteArray> facts;
};

Run runProcess(const QString &program, const QStringList &args, const QString &temp)
{
    ::sync();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QDir::tempPath() follows TMPDIR on Unix, which puts the child's temporary files into the
    // folder main() prepared.
    env.insert(QStringLiteral("TMPDIR"), temp);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    Run run;
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    // There is no time limit, so a child that hangs holds up the whole benchmark. Waiting also
    // drains the pipe, so a long fact list cannot block the child.
    p.waitForFinished(-1);
    run.ms = timer.nsecsElapsed() / 1e6;
    run.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    run.output = p.readAll();
    for (const QByteArray &line : run.output.split('\n')) {
        // Replaces the wall time measured above, so an install's time leaves out process start and
        // set-up. The reference prints no such line and keeps its wall time, including the start
        // of the shell and its tools.
        if (line.startsWith("MS "))
            run.ms = line.mid(3).toDouble();
        else if (line.startsWith("ANON "))
            run.anonMb = line.mid(5).toDouble();
        else if (line.startsWith("HWM "))
            run.hwmMb = line.mid(4).toDouble();
        else if (line.startsWith("DIGEST "))
            run.digest = line.mid(7).trimmed();
        else if (line.startsWith("FACT "))
            run.facts << line.mid(5);
        else if (line.startsWith("STAGES "))
            for (const QByteArray &word : line.mid(7).split(' '))
                run.stages << word.toDouble();
    }
    return run;
}

struct Figures
{
    QList<double> ours, reference, anon, hwm;
    QList<QList<double>> stages; // per stage, per round
    // Counts failed installs and failed references together; the text below is kept from the first
    // of them.
    int failed = 0;
    QByteArray firstFailure;
    QByteArray digest;  // of the first run
    QList<QByteArray> facts;
    int otherDigests = 0; // runs whose digest differs from the first
};

// "<mb> <digest>" lines.
QMap<int, QByteArray> readGolden(const QString &path)
{
    QMap<int, QByteArray> golden;
    for (const QByteArray &line : readFile(path).split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        // Lines without exactly two words are skipped, and if a size appears twice the later line
        // wins.
        if (words.size() == 2)
            golden.insert(words[0].toInt(), words[1]);
    }
    return golden;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    // The child roles leave here, ahead of the clean-up below, which would otherwise delete the
    // folder the running benchmark is using.
    if (mode == u"--serve")
        return serve(args.value(2));
    if (mode == u"--ours")
        return runOurs(args.value(2), args.value(3).toInt(), quint16(args.value(4).toUInt()));

    QTextStream cout(stdout);
    const QString data = args.size() > 1 ? args.at(1) : QDir::currentPath() + QStringLiteral("/bench-data/update-install");
    const QString marker = data + u'/' + generatedMarker;
    // The marker is written after generation succeeded, so an interrupted one is started over. A
    // folder without the marker is deleted whole: the argument must name a folder that belongs to
    // the benchmark alone.
    if (!QFile::exists(marker)) {
        QDir(data).removeRecursively();
        cout << "generating Bench.app 1.0 and the signed zip of 2.0 at 20 and 200 MB under " << data << " …" << Qt::endl;
        if (!generate(data, sizesMb)) {
            cout << "the data could not be generated" << Qt::endl;
            return 1;
        }
        writeFile(marker, "1");
    }
    // Work folders, Mac trees and the reference's files on the data's volume.
    const QString temp = data + QStringLiteral("/tmp");
    QDir(temp).removeRecursively();
    QDir().mkpath(temp);
    const QString self = QCoreApplication::applicationFilePath();

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(self, {QStringLiteral("--serve"), data});
    quint16 port = 0;
    // Each wait allows 120 s, since the server loads all archives first. It returns false as soon
    // as the server ends, which leaves the port at 0.
    while (!port && server.waitForReadyRead(120'000)) {
        const QList<QByteArray> words = server.readAllStandardOutput().trimmed().split(' ');
        if (words.value(0) == "PORT")
            port = quint16(words.value(1).toUInt());
    }
    if (!port) {
        cout << "the server did not start" << Qt::endl;
        return 1;
    }
    const QString ca = data + QStringLiteral("/ca.pem");

    QMap<int, Figures> figures;
    for (int round = 0; round < rounds; ++round) {
        for (const int mb : sizesMb) {
            Figures &f = figures[mb];
            const Run ours = runProcess(self, {QStringLiteral("--ours"), data, QString::number(mb), QString::number(port)}, temp);
            // The counter goes up only when the run failed, and the text is stored only while it
            // was still 0. A second failure raises it from 1 to 2 and keeps the first text.
            if (!ours.ok && !f.failed++)
                f.firstFailure = ours.output.trimmed();
            f.ours << ours.ms;
            f.anon << ours.anonMb;
            f.hwm << ours.hwmMb;
            // The list only grows. If one run reached five stages and a later one stopped after
            // two, the last three keep the values of the runs that got there.
            f.stages.resize(std::max(f.stages.size(), ours.stages.size()));
            for (qsizetype i = 0; i < ours.stages.size(); ++i)
                f.stages[i] << ours.stages[i];
            // A run that printed no digest leaves this empty, and the next run that prints one
            // becomes the standard for the rest.
            if (f.digest.isEmpty()) {
                f.digest = ours.digest;
                f.facts = ours.facts;
            } else if (ours.digest != f.digest) {
                ++f.otherDigests;
            }

            const QString folder = temp + QStringLiteral("/reference");
            QDir(folder).removeRecursively();
            QDir().mkpath(folder + QStringLiteral("/download"));
            QDir().mkpath(folder + QStringLiteral("/Applications"));
            // After the script, sh takes the next word as $0 and the following ones as $1 to $3,
            // so paths with spaces need no further quoting. The chain stops at the first command
            // that fails.
            const Run reference = runProcess(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("curl -s --cacert \"$1\" -o \"$2/download/Bench.zip\" \"$3\" && sha256sum \"$2/download/Bench.zip\" >/dev/null"
                                " && mv \"$2/download/Bench.zip\" \"$2/Applications/Bench.zip\""),
                 QStringLiteral("reference"), ca, folder, address(port, mb).toString()},
                temp);
            // curl without --fail exits with 0 even on a 404, so the size is what shows that the
            // archive arrived.
            const bool complete = QFileInfo(folder + QStringLiteral("/Applications/Bench.zip")).size()
                == QFileInfo(archive(data, mb)).size();
            if ((!reference.ok || !complete) && !f.failed++)
                f.firstFailure = "reference: " + reference.output.trimmed();
            f.reference << reference.ms;
            QDir(folder).removeRecursively();
        }
    }
    server.terminate();
    server.waitForFinished(10'000);
    QDir(temp).removeRecursively();

    // The result must be the one the previous code gave on the same world.
    const QString goldenPath = QStringLiteral(QUORVEL_BENCH_GOLDEN_DIR "/update-install.digest");
    const bool writeGolden = qEnvironmentVariable("QUORVEL_BENCH_GOLDEN") == u"write";
    // Read in write mode too, so digests stored for sizes that are not measured here survive the
    // rewrite.
    QMap<int, QByteArray> golden = readGolden(goldenPath);
    int differences = 0;
    for (const int mb : sizesMb) {
        const Figures &f = figures[mb];
        // Here the runs disagree among themselves, which is counted in write mode as well. The
        // comparison with the stored digest uses the first run alone.
        if (f.otherDigests) {
            ++differences;
            cout << QStringLiteral("RESULT DIFFERS: %1 MB: %2 runs left another result than the first\n").arg(mb).arg(f.otherDigests);
        }
        if (writeGolden) {
            golden.insert(mb, f.digest);
            continue;
        }
        if (f.digest != golden.value(mb)) {
            ++differences;
            cout << QStringLiteral("RESULT DIFFERS from %1 at %2 MB: digest %3, stored %4; the run left:\n")
                        .arg(goldenPath).arg(mb).arg(QString::fromLatin1(f.digest), QString::fromLatin1(golden.value(mb, "none")));
            // A digest cannot say what changed, so the facts behind it are listed for comparison
            // with those of another run.
            for (const QByteArray &fact : f.facts)
                cout << "  " << fact << "\n";
        }
    }
    if (writeGolden) {
        QByteArray text;
        // The map runs in key order, so the file keeps ascending sizes however the digests were
        // inserted.
        for (auto it = golden.cbegin(); it != golden.cend(); ++it)
            text += QByteArray::number(it.key()) + ' ' + it.value() + '\n';
        QDir().mkpath(QFileInfo(goldenPath).absolutePath());
        if (!writeFile(goldenPath, text))
            ++differences;
        cout << "golden digests written to " << goldenPath << "\n";
    }

    cout << "cores: " << QThread::idealThreadCount() << "\n";
    for (const int mb : sizesMb) {
        const Figures &f = figures[mb];
        const double ours = median(f.ours), reference = median(f.reference);
        cout << QStringLiteral("%1 MB: install %2 ms, curl + sha256sum + mv %3 ms, ratio %4; VmHWM %5 MB, peak RssAnon %6 MB\n")
                    .arg(mb).arg(ours, 0, 'f', 0).arg(reference, 0, 'f', 0).arg(ours / reference, 0, 'f', 2)
                    .arg(highest(f.hwm), 0, 'f', 1).arg(highest(f.anon), 0, 'f', 1);
        // Names are matched to stages by position alone. If the install reports its steps in
        // another order or adds one, this list has to follow; stages beyond the fifth are not
        // printed.
        const QStringList names = {QStringLiteral("download"), QStringLiteral("signature, extraction, bundle checks"),
                                   QStringLiteral("backup"), QStringLiteral("replacement"), QStringLiteral("check")};
        QStringList parts;
        for (qsizetype i = 0; i < f.stages.size() && i < names.size(); ++i)
            parts << QStringLiteral("%1 %2").arg(names[i]).arg(median(f.stages[i]), 0, 'f', 0);
        cout << "  stages (ms, medians): " << parts.join(QStringLiteral(", ")) << "\n";
        if (f.failed)
            cout << "  failed runs: " << f.failed << " (" << f.firstFailure << ")\n";
    }
    const Figures &small = figures[sizesMb.first()], &large = figures[sizesMb.last()];
    const double smallRatio = median(small.ours) / median(small.reference);
    const double largeRatio = median(large.ours) / median(large.reference);
    const double ratio = std::max(smallRatio, largeRatio);
    const double peak = highest(large.anon);
    // Shows whether memory grows with the archive: peaks of 45 MB at 200 MB and 38 MB at 20 MB
    // give 7. Holding the whole zip in memory would show up as roughly 180.
    const double growth = peak - highest(small.anon);
    // The goals are printed for the reader only; missing one does not change the exit status.
    cout << QStringLiteral("goals: ratio ≤ 1.30 at 20 MB (%1) and at 200 MB (%2); at 200 MB peak RssAnon ≤ 64 MB (%3) "
                           "and ≤ 16 MB above the 20 MB run (%4)\n")
                .arg(smallRatio, 0, 'f', 2).arg(largeRatio, 0, 'f', 2).arg(peak, 0, 'f', 1).arg(growth, 0, 'f', 1);
    if (differences)
        cout << "FAILED: the install result differs from the stored one (see above)\n";
    // The figure labelled peak_rss_mb is the highest RssAnon of the large runs, not VmHWM.
    cout << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(peak));
    return small.failed + large.failed + differences == 0 ? 0 : 1;
}
