/*
 * Runs the installer's blocking download against a local server that answers over https and plain
 * http, and checks the stored file, the error text, the recorded hops and the progress reports. A
 * test registers answers by path, then calls `fetch`, which downloads on a worker thread while the
 * main thread's event loop answers, and finally examines the outcome and the work folder. The
 * server and its routes last for the whole class, while the work folder is made anew before each
 * test or data row. The progress rule is also tested on its own, with neither server nor thread.
 */
#include "Defaults.h"
#include "Download.h"
#include "DownloadTracker.h"
#include "UpdateSafety.h"
#include "fixtures/HttpsFixture.h"
#include "fixtures/MacTree.h"

#include <QtConcurrent>
#include <QtTest>

namespace {

using UpdateInstaller::DownloadedFile;
using UpdateInstaller::InstallError;

namespace {

using Report = QPair<qint64, std::optional<qint64>>;

// Carried back from the worker by value. `error` has a meaning only when `file` is empty;
// `reports` keeps the progress calls in the order they came.
struct DownloadOutcome
{
    std::optional<DownloadedFile> file;
    InstallError error;
    QList<Report> reports;
};

// Runs the blocking download on a worker while this thread serves the fixture.
DownloadOutcome fetch(const QUrl &url, const QString &folder, std::optional<qint64> expected = std::nullopt)
{
    // Captures by copy, so the worker holds its own address, folder and length.
    QFuture<DownloadOutcome> f = QtConcurrent::run([=] {
        DownloadOutcome o;
        o.file = UpdateInstaller::download(url, folder, expected,
                                           [&o](qint64 received, std::optional<qint64> total) {
                                               // Writes into the worker's local `o` through a
                                               // reference, so a report may only come before
                                               // `download` returns.
                                               o.reports.append({received, total});
                                           },
                                           &o.error);
        return o;
    });
    // The event loop must keep turning here: waiting on the future directly would block the thread
    // that answers, and the download would wait for data that cannot come.
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return f.result();
}

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison with an
// empty array also proves that the file is still there.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Hidden and system entries are included, so a leftover temporary file with a leading dot or a
// dangling link counts as well.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// `location` may be a full address or only a path; the tests use both forms.
HttpsFixture::Answer redirect(int status, const QByteArray &location)
{
    HttpsFixture::Answer a{status};
    a.headers = {{"Location", location}};
    return a;
}

const QString kHttpFailure = QStringLiteral("Download fehlgeschlagen (HTTP %1).");

} // namespace

// Qt Test calls `init` and `cleanup` around every data row, not just once per test function, so
// rows cannot see each other's files. Routes and settings do carry over from one test to the next.
class DownloadTest : public QObject
{
    Q_OBJECT
    MacTree m_tree;
    std::unique_ptr<HttpsFixture> m_server;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The folder handed to `download`, and the only entry that `cleanup` accepts in `m_tmp`.
    QString m_work;

    // The path is filled in last, so a percent sequence inside it, such as the %1B in
    // "/c/U%1B.pkg", is not taken for a placeholder.
    QUrl https(const QString &path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server->httpsPort()).arg(path));
    }
    QUrl http(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->httpPort()).arg(path));
    }
    // A route is not tied to a scheme: the same path is answered on the https and the http port.
    // Routes stay until the server ends, so tests use path prefixes of their own, and a row that
    // registers a path again counts on the newer answer.
    void serve(const QString &path, const HttpsFixture::Answer &answer)
    {
        m_server->route(QStringLiteral("127.0.0.1"), path, answer);
    }
    // Counts over the server's whole life, so a test has to compare the number before and after
    // its own download.
    int plainHits() const
    {
        int n = 0;
        for (const auto &hit : m_server->hits())
            n += hit.secure ? 0 : 1;
        return n;
    }

private slots:
    void initTestCase()
    {
        m_tree.activate();
        Defaults::resetShared();
        m_server = std::make_unique<HttpsFixture>(QStringList{});
        QVERIFY(m_server->isValid());
        // This setting is what makes the download accept the fixture's certificate; with it
        // emptied, `failuresInGerman` sees the same server refused.
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
    }

    // A fresh work folder inside a parent that must stay otherwise empty.
    void init()
    {
        // The limit belongs to the process, not to a test, so the 2000 ms from `inactivityLimit`
        // would otherwise reach the tests after it.
        UpdateInstaller::setInactivityLimitMs(0);
        // Reports 2^50 free bytes, so the real disk of the machine does not decide a result. The
        // cast is needed because the shift would overflow an int.
        UpdateSafety::setFreeSpaceProbe([](const QString &) { return std::optional<qint64>(qint64(1) << 50); });
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_work = m_tmp->filePath("work");
        QVERIFY(QDir().mkdir(m_work));
    }
    // Runs after a failed test too, so a test that stopped before removing its own files beside
    // "work" reports a second failure here.
    void cleanup()
    {
        // An empty function takes the probe away again, including one set by the test itself.
        UpdateSafety::setFreeSpaceProbe({});
        QCOMPARE(entries(m_tmp->path()), QStringList{"work"});
    }

    // The rows sit on both edges of the accepted range: 200 and 299 pass, while 199 and 300 fail.
    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("passes");
        QTest::newRow("199") << 199 << false;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("404") << 404 << false;
    }
    void statuses()
    {
        QFETCH(int, status);
        QFETCH(bool, passes);
        serve("/s/App.zip", {status, "body of the answer"});
        const DownloadOutcome o = fetch(https("/s/App.zip"), m_work);
        if (passes) {
            QVERIFY2(o.file, qPrintable(o.error.message));
            QCOMPARE(o.file->path, m_work + "/App.zip");
            QCOMPARE(readAll(o.file->path), QByteArray("body of the answer"));
        } else {
            // The refused answers carry a body as well, and the empty folder shows that it was not
            // kept as a file.
            QVERIFY(!o.file);
            QCOMPARE(o.error.message, kHttpFailure.arg(status));
            QVERIFY(!o.error.isVerification);
            QCOMPARE(entries(m_work), QStringList());
        }
    }

    // The server's name is reduced to one plain component; nothing is made
    // outside the work folder (cleanup checks its parent).
    void names_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stored");
        // The extended form wins although the plain one comes first in the header. Its percent
        // sequences are read as UTF-8: %C3%BC gives ü, %C3%9F gives ß and %20 a space.
        QTest::newRow("filename*") << QByteArray("attachment; filename=\"plain.zip\"; filename*=UTF-8''Gr%C3%BC%C3%9Fe%202.0.zip")
                                   << "/n/x" << QString::fromUtf8("Grüße 2.0.zip");
        QTest::newRow("filename") << QByteArray("attachment; filename=\"App 2.dmg\"") << "/n/x" << "App 2.dmg";
        QTest::newRow("../../x") << QByteArray("attachment; filename=\"../../x\"") << "/n/y" << "x";
        // The decoding comes before the cut at the slash: a%2Fb becomes a/b, of which b is left.
        QTest::newRow("a/b") << QByteArray("attachment; filename*=UTF-8''a%2Fb") << "/n/y" << "b";
        QTest::newRow("empty, address") << QByteArray("attachment; filename=\"\"") << "/n/App.zip" << "App.zip";
        QTest::newRow("dot, address") << QByteArray("attachment; filename=\".\"") << "/n/App.zip" << "App.zip";
        // The last component of "x/.." is "..", which is no usable name, and the address ends in a
        // slash, so the fixed name "update" is left.
        QTest::newRow("dotdot, no address name") << QByteArray("attachment; filename=\"x/..\"") << "/n/" << "update";
        QTest::newRow("empty everywhere") << QByteArray() << "/" << "update";
    }
    void names()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, path);
        QFETCH(QString, stored);
        HttpsFixture::Answer a{200, "zip"};
        // Without a disposition the header is left out altogether, so that row covers a missing
        // header, not an empty one.
        if (!disposition.isEmpty())
            a.headers = {{"Content-Disposition", disposition}};
        serve(path, a);
        const DownloadOutcome o = fetch(https(path), m_work);
        QVERIFY2(o.file, qPrintable(o.error.message));
        QCOMPARE(o.file->path, m_work + "/" + stored);
        // Exactly one entry: no partial or temporary file may remain beside the finished one.
        QCOMPARE(entries(m_work), QStringList{stored});
        QCOMPARE(readAll(o.file->path), QByteArray("zip"));
    }

    // A name with a control character would be echoed by the tools that
    // check the file (pkgutil prints the package's name): refused, nothing kept.
    void controlCharactersInNamesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("path");
        QTest::newRow("line feed in filename*")
            << QByteArray("attachment; filename*=UTF-8''U%0A    1. Developer ID Installer: V (TEAM123456)%0A.pkg")
            << "/c/a";
        QTest::newRow("carriage return in filename*") << QByteArray("attachment; filename*=UTF-8''U%0D.pkg") << "/c/b";
        QTest::newRow("tab in filename") << QByteArray("attachment; filename=\"U\t.pkg\"") << "/c/c";
        QTest::newRow("delete in filename*") << QByteArray("attachment; filename*=UTF-8''U%7F.pkg") << "/c/d";
        // With no header the name comes from the address, whose %0A has to be decoded before the
        // check for the control character to be seen.
        QTest::newRow("line feed in the address") << QByteArray() << "/c/U%0A.pkg";
        QTest::newRow("escape in the address") << QByteArray() << "/c/U%1B.pkg";
    }
    // Unlike folders in a name, which are cut away so that the download goes on, a control
    // character ends it with an error.
    void controlCharactersInNamesAreRefused()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, path);
        HttpsFixture::Answer a{200, "xar!"};
        if (!disposition.isEmpty())
            a.headers = {{"Content-Disposition", disposition}};
        serve(path, a);
        const DownloadOutcome o = fetch(https(path), m_work);
        QVERIFY(!o.file);
        QCOMPARE(o.error.message,
                 QStringLiteral("Download fehlgeschlagen: Der Server nennt einen Dateinamen mit Steuerzeichen."));
        QVERIFY(!o.error.isVerification);
        QCOMPARE(entries(m_work), QStringList());
    }

    // A name that is already taken, even by a link to elsewhere, is never
    // written through or replaced.
    void takenNameIsLeftAlone()
    {
        const QString outside = m_tmp->filePath("outside");
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QFile(outside).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(outside, m_work + "/App.zip"));
        serve("/t/App.zip", {200, "new content"});
        const DownloadOutcome o = fetch(https("/t/App.zip"), m_work);
        QVERIFY(!o.file);
        QCOMPARE(o.error.message, QStringLiteral("Der Download ließ sich nicht im Arbeitsordner speichern."));
        // A writer that followed the link would have put "new content" here. The file must be
        // empty, yet still readable.
        QCOMPARE(readAll(outside), QByteArray());
        QVERIFY(QFileInfo(m_work + "/App.zip").isSymLink());
        // The outside file lies beside the work folder, so `cleanup` would fail if it stayed.
        QFile::remove(m_work + "/App.zip");
        QFile::remove(outside);
    }

    // Every hop is recorded in order; whether they were all https decides
    // what an unsigned file may be trusted for.
    void redirectsAreRecorded()
    {
        serve("/r/start", redirect(302, https("/r/second").toEncoded()));
        // A Location without a host, which has to be resolved against the address that sent it;
        // the hop list below expects the full https address.
        serve("/r/second", redirect(301, "/r/App.zip"));
        serve("/r/App.zip", {200, "payload"});
        const DownloadOutcome o = fetch(https("/r/start"), m_work);
        QVERIFY2(o.file, qPrintable(o.error.message));
        QCOMPARE(o.file->hops, (QList<QUrl>{https("/r/start"), https("/r/second"), https("/r/App.zip")}));
        QVERIFY(o.file->isHttpsOnly());
        QCOMPARE(readAll(o.file->path), QByteArray("payload"));
        // The next download ends in the same name, and a name already taken makes it fail.
        QFile::remove(o.file->path);

        // Going from http up to https is allowed, but a single plain hop, here the first, is
        // enough for `isHttpsOnly` to be false.
        const DownloadOutcome plainFirst = fetch(http("/r/start"), m_work);
        QVERIFY2(plainFirst.file, qPrintable(plainFirst.error.message));
        QCOMPARE(plainFirst.file->hops.first(), http("/r/start"));
        QCOMPARE(plainFirst.file->hops.last(), https("/r/App.zip"));
        QVERIFY(!plainFirst.file->isHttpsOnly());
        QFile::remove(plainFirst.file->path);
    }

    void redirectToHttpIsRefused()
    {
        serve("/h/App.zip", {200, "served over plain http"});
        serve("/h/start", redirect(302, http("/h/App.zip").toEncoded()));
        const int before = plainHits();
        const DownloadOutcome o = fetch(https("/h/start"), m_work);
        QVERIFY(!o.file);
        QCOMPARE(o.error.message,
                 QStringLiteral("Download fehlgeschlagen: Der Server leitet auf eine unverschlüsselte Adresse um."));
        // An unchanged count shows that the plain address was not even requested, rather than its
        // answer being thrown away.
        QCOMPARE(plainHits(), before);
        QCOMPARE(entries(m_work), QStringList());
    }

    void redirectLimit_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("passes");
        QTest::newRow("10") << 10 << true;
        QTest::newRow("11") << 11 << false;
    }
    void redirectLimit()
    {
        QFETCH(int, redirects);
        QFETCH(bool, passes);
        // The count is part of the path, so the rows have separate chains. For 10, /loop10/0 to
        // /loop10/9 redirect and /loop10/10 answers.
        const QString base = QStringLiteral("/loop%1/").arg(redirects);
        for (int i = 0; i < redirects; ++i)
            serve(base + QString::number(i), redirect(307, (base + QString::number(i + 1)).toUtf8()));
        serve(base + QString::number(redirects), {200, "end"});
        const DownloadOutcome o = fetch(https(base + "0"), m_work);
        QCOMPARE(bool(o.file), passes);
        if (passes) {
            // The hops include the starting address, so 10 redirects give 11 entries.
            QCOMPARE(o.file->hops.size(), redirects + 1);
            QFile::remove(o.file->path);
        } else {
            QCOMPARE(o.error.message,
                     QStringLiteral("Download fehlgeschlagen: Der Server leitet zu oft weiter (mehr als 10-mal)."));
        }
    }

    void cutOffBodyFails()
    {
        HttpsFixture::Answer a{200, QByteArray(1000, 'c')};
        // The full length of 1000 is still announced, which is how the download can tell that 400
        // bytes are not the whole file.
        a.cutAfter = 400;
        serve("/c/App.zip", a);
        const DownloadOutcome o = fetch(https("/c/App.zip"), m_work);
        QVERIFY(!o.file);
        QCOMPARE(o.error.message,
                 QStringLiteral("Download fehlgeschlagen: Die Verbindung brach nach 400 von 1000 Bytes ab."));
        QCOMPARE(entries(m_work), QStringList());
    }

    // A body stops at the fewest bytes the server or the feed announced, and
    // before the volume drops below the reserve the unpacking keeps: an
    // endless body fails instead of filling the disk, and nothing stays.
    void bodyPastTheAnnouncedLength_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<qint64>("feedLength"); // 0: none
        QTest::addColumn<qint64>("freeAbove");  // free bytes above the reserve, 0: plenty
        QTest::addColumn<QString>("message");
        const QString past = QStringLiteral("Download fehlgeschlagen: Der Server schickt mehr als die angekündigten %1 Bytes.");
        const QString full = QStringLiteral("Für den Download ist auf dem Startvolume nicht genug Platz frei.");
        QTest::newRow("endless past the feed") << true << true << qint64(300000) << qint64(0) << past.arg(300000);
        QTest::newRow("endless past the feed, http") << false << true << qint64(300000) << qint64(0) << past.arg(300000);
        // With no length from either side only the free space can end this body: 3 << 20 leaves
        // 3145728 bytes above the reserve.
        QTest::newRow("endless, nothing announced") << true << true << qint64(0) << qint64(3 << 20) << full;
        // The server announces its 200000 bytes, but the feed's 1000 is the smaller figure and
        // sets the limit.
        QTest::newRow("server announces more than the feed") << true << false << qint64(1000) << qint64(0) << past.arg(1000);
        // 200000 announced bytes stand against 100000 free above the reserve.
        QTest::newRow("announced length does not fit") << true << false << qint64(0) << qint64(100000) << full;
    }
    void bodyPastTheAnnouncedLength()
    {
        QFETCH(bool, secure);
        QFETCH(bool, endless);
        QFETCH(qint64, feedLength);
        QFETCH(qint64, freeAbove);
        QFETCH(QString, message);
        HttpsFixture::Answer a{200, QByteArray(200000, 'b')};
        a.endless = endless;
        // An endless body has no length to announce, so the answer goes out without one.
        a.noLength = endless;
        serve("/e/App.zip", a);
        // Replaces the probe from `init`. Its figure does not shrink as the file grows, so the
        // endless row passes only if the download counts its own bytes against it.
        if (freeAbove > 0)
            UpdateSafety::setFreeSpaceProbe(
                [freeAbove](const QString &) { return std::optional<qint64>(UpdateSafety::reserveBytes + freeAbove); });
        const QUrl url = secure ? https("/e/App.zip") : http("/e/App.zip");
        // In the table 0 stands for no feed length and must become an empty optional, because a
        // given length of 0 is a value of its own, as in `trackerKeys`.
        const DownloadOutcome o = fetch(url, m_work, feedLength > 0 ? std::optional<qint64>(feedLength) : std::nullopt);
        QVERIFY(!o.file);
        QCOMPARE(o.error.message, message);
        QVERIFY(!o.error.isVerification);
        QCOMPARE(entries(m_work), QStringList());
        // The progress never went past the feed's length.
        for (const Report &r : o.reports)
            QVERIFY2(feedLength == 0 || r.first <= feedLength, qPrintable(QString::number(r.first)));
    }

    // The limit counts silence, not the whole transfer: a trickle that takes
    // longer than the limit in all still arrives.
    void inactivityLimit()
    {
        UpdateInstaller::setInactivityLimitMs(2000);
        HttpsFixture::Answer stall{200, "never sent"};
        stall.stall = true;
        serve("/i/stall.zip", stall);
        const DownloadOutcome stalled = fetch(https("/i/stall.zip"), m_work);
        QVERIFY(!stalled.file);
        QCOMPARE(stalled.error.message,
                 QStringLiteral("Download fehlgeschlagen: Der Server hat zu lange keine Daten geschickt."));
        QCOMPARE(entries(m_work), QStringList());

        HttpsFixture::Answer trickle{200, "0123456789"};
        // One byte every 250 ms makes about 2.5 s for the ten bytes, more than the limit of 2 s,
        // while each pause stays well below it.
        trickle.trickleMs = 250;
        serve("/i/trickle.zip", trickle);
        const DownloadOutcome slow = fetch(https("/i/trickle.zip"), m_work);
        QVERIFY2(slow.file, qPrintable(slow.error.message));
        QCOMPARE(readAll(slow.file->path), QByteArray("0123456789"));
        QFile::remove(slow.file->path);
    }

    void progressWithoutLengths()
    {
        QByteArray body(3'500'000, '\0');
        // The value changes from byte to byte, so the comparison below notices data out of place,
        // which a constant filling would hide.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7);
        // Pieces apart in time, so that the reader mostly sees the counter
        // pass each million on its own. Qt joins data that arrives while it
        // is busy, so on a loaded machine two millions can come as one read:
        // the rule per read is trackerKeys' case; here the reports must follow
        // the millions upwards, without a total, to the last one.
        HttpsFixture::Answer a{200, body};
        a.noLength = true;
        a.trickleMs = 50;
        // Seven pieces of 500000 bytes, so a million is completed by every second piece.
        a.trickleBytes = 500'000;
        serve("/p/big.zip", a);
        const DownloadOutcome o = fetch(https("/p/big.zip"), m_work);
        QVERIFY2(o.file, qPrintable(o.error.message));
        QCOMPARE(readAll(o.file->path), body);
        QVERIFY(!o.reports.isEmpty());
        // 3500000 bytes touch only the millions 0, 1, 2 and 3, and each may be reported once.
        QVERIFY(o.reports.size() <= 4);
        for (qsizetype i = 0; i < o.reports.size(); ++i) {
            QVERIFY(!o.reports[i].second);
            if (i > 0)
                QVERIFY(o.reports[i].first / 1'000'000 > o.reports[i - 1].first / 1'000'000);
        }
        // Compares the million, not the exact count, since the last report may come anywhere from
        // 3000000 to 3500000.
        QCOMPARE(o.reports.last().first / 1'000'000, qint64(3));
        QFile::remove(o.file->path);

        // The appcast length stands in for a missing server length; a server length wins.
        HttpsFixture::Answer small{200, QByteArray(100, 's')};
        small.noLength = true;
        serve("/p/small.zip", small);
        const DownloadOutcome s = fetch(https("/p/small.zip"), m_work, 200);
        QVERIFY(s.file);
        // The body ends at half the feed's length and still succeeds: that length caps the
        // download and serves as the total, but is no minimum.
        QCOMPARE(s.reports.last(), Report(100, 200));
        QFile::remove(s.file->path);
        serve("/p/known.zip", {200, QByteArray(100, 'k')});
        const DownloadOutcome k = fetch(https("/p/known.zip"), m_work, 200);
        QVERIFY(k.file);
        QCOMPARE(k.reports.last(), Report(100, 100));
        QFile::remove(k.file->path);
    }

    // The key rule on its own: one report per whole percent, or per million
    // bytes without any total.
    void trackerKeys_data()
    {
        QTest::addColumn<qint64>("serverTotal");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::addColumn<QList<qint64>>("changes");
        QTest::addColumn<QList<Report>>("reports");
        // Of 1000 bytes, 0, 5 and 9 are all 0 percent, 10 and 19 are 1 percent and 20 is 2
        // percent; only the first count in each percent is reported.
        QTest::newRow("per percent") << qint64(1000) << std::optional<qint64>() << QList<qint64>{0, 5, 9, 10, 19, 20, 1000}
                                     << QList<Report>{{0, 1000}, {10, 1000}, {20, 1000}, {1000, 1000}};
        // 100 of 400 is 25 percent and 101 is still 25, so there is one report, with the server's
        // total.
        QTest::newRow("server wins") << qint64(400) << std::optional<qint64>(200) << QList<qint64>{100, 101}
                                     << QList<Report>{{100, 400}};
        // A server total of -1 means none is known. Of 200 bytes, 1 is still 0 percent and 2 is 1
        // percent.
        QTest::newRow("appcast length") << qint64(-1) << std::optional<qint64>(200) << QList<qint64>{0, 1, 2, 100}
                                        << QList<Report>{{0, 200}, {2, 200}, {100, 200}};
        // A total of 0 allows no division into percent, yet it is passed on as 0 and not as
        // missing, and both counts are reported.
        QTest::newRow("appcast length 0") << qint64(0) << std::optional<qint64>(0) << QList<qint64>{0, 1}
                                          << QList<Report>{{0, 0}, {1, 0}};
        // The first count is reported even within million 0; 999999 shares that million, and
        // 2999999 shares million 2 with 2500000.
        QTest::newRow("per million") << qint64(-1) << std::optional<qint64>()
                                     << QList<qint64>{1, 999'999, 1'000'000, 2'500'000, 2'999'999, 3'000'000}
                                     << QList<Report>{{1, std::nullopt}, {1'000'000, std::nullopt},
                                                      {2'500'000, std::nullopt}, {3'000'000, std::nullopt}};
    }
    void trackerKeys()
    {
        QFETCH(qint64, serverTotal);
        QFETCH(std::optional<qint64>, expected);
        QFETCH(QList<qint64>, changes);
        QFETCH(QList<Report>, reports);
        QList<Report> seen;
        DownloadTracker tracker(expected, [&](qint64 r, std::optional<qint64> t) { seen.append({r, t}); });
        for (qint64 received : changes)
            tracker.observe(received, serverTotal);
        // The tracker calls back inside `observe`, so the list is complete without waiting.
        QCOMPARE(seen, reports);
    }

    // Failures read as German sentences; an unknown certificate is never let through.
    void failuresInGerman()
    {
        serve("/f/App.zip", {200, "x"});
        Defaults::shared().setValue("updateTrustedCertificates", QByteArray());
        const DownloadOutcome untrusted = fetch(https("/f/App.zip"), m_work);
        // Put back before the first check, because a failing QVERIFY leaves the function at once
        // and later downloads need the certificate.
        Defaults::shared().setValue("updateTrustedCertificates", m_server->caPem());
        QVERIFY(!untrusted.file);
        QCOMPARE(untrusted.error.message,
                 QStringLiteral("Download fehlgeschlagen: „127.0.0.1“ hat sich nicht als vertrauenswürdiger Server ausgewiesen."));

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before closing, since a closed server reports port 0. Afterwards nothing listens on
        // that port, so the connection is refused.
        const quint16 port = closed.serverPort();
        closed.close();
        const DownloadOutcome refused = fetch(QUrl(QStringLiteral("https://127.0.0.1:%1/App.zip").arg(port)), m_work);
        QCOMPARE(refused.error.message, QStringLiteral("Download fehlgeschlagen: Keine Verbindung zum Server „127.0.0.1“."));

        const DownloadOutcome ftp = fetch(QUrl("ftp://127.0.0.1/App.zip"), m_work);
        QCOMPARE(ftp.error.message,
                 QStringLiteral("Download fehlgeschlagen: Diese Art von Adresse wird nicht unterstützt."));

        // The download does not create its folder; a missing one gives the same message as a name
        // already taken.
        const DownloadOutcome noFolder = fetch(https("/f/App.zip"), m_work + "/missing");
        QCOMPARE(noFolder.error.message, QStringLiteral("Der Download ließ sich nicht im Arbeitsordner speichern."));
        QCOMPARE(entries(m_work), QStringList());
    }

    void fileSizes()
    {
        const QString file = m_work + "/a.pkg";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'a'));
        // Closing writes out the buffered bytes; before that the size on disk could still be short
        // of 1234.
        f.close();
        QCOMPARE(UpdateInstaller::fileSize(file), qint64(1234));
        UpdateSafety::Failure failure;
        const auto summary = UpdateSafety::summary(m_work, &failure);
        QVERIFY(summary);
        // For a folder the size is the byte total that `UpdateSafety::summary` finds for it.
        QCOMPARE(UpdateInstaller::fileSize(m_work), summary->bytes);
        // A missing path counts as 0, so a caller cannot tell it from an empty file by the size.
        QCOMPARE(UpdateInstaller::fileSize(m_work + "/missing"), qint64(0));
        QFile::remove(file);
    }
};

} // namespace

// Provides a QCoreApplication without a GUI, whose event loop `fetch` keeps running. The moc file
// has to be included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DownloadTest)
#include "tst_download.moc"
