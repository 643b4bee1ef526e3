/*
 * Drives two tools that look for processes and offer to end them, and checks the run-time text
 * they show. Each case prepares a child process and settings, starts a run that returns a future,
 * lets it settle, answers the question if one is open, and then compares steps, outcome, summary
 * and log with the expected row. Settings and children must be ready before the run starts,
 * because the scan reads them. Where a child is used, its own fate is checked too, so a right
 * message over a wrong ending still fails.
 */
#include "Child.h"
#include "SuccessGlow.h"
#include "ToolFixture.h"

#include <QTcpServer>
#include <QtTest>

namespace {

using A = DevProcess::Answer;

namespace {

// Binding to port 0 lets the kernel choose a free port, so parallel runs don't collide. The script
// prints the number only after listen(), and flushes it, since Python would otherwise hold back
// output that goes to a pipe.
const char *listenerEndingtools = "import socket,time\n"
                       "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen()\n"
                       "print(s.getsockname()[1], flush=True); time.sleep(600)\n";

// Gives a port nobody listens on: the kernel picks one, and the server closes as it goes out of
// scope. Nothing reserves the number afterwards. If listen fails, the result is 0.
int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

// The ports and hanging-helper tools end to end: real lsof and /proc, our own
// children as the processes, ended through the real ending sequence.
class TestEndingTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<ToolFixture> fx;

    // Replaces the whole list of watched ports and keeps the order given. Call it before
    // handlePorts().
    void watch(const QList<int> &ports)
    {
        QVariantList list;
        for (int p : ports)
            list << p;
        Defaults::shared().setValue(QStringLiteral("developerPorts"), list);
    }

private slots:
    // Qt Test calls this before every data row, not once per function, so listeners, log and
    // question of one row don't reach the next.
    void init() { fx = std::make_unique<ToolFixture>(); }
    void cleanup() { fx.reset(); }

    void ports_data()
    {
        // The row's name in "way" steers the branches in ports(). %P stands for the port, which is
        // known only once the child runs.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing") << "nothing" << QStringList{"Scannen: done alle frei", "Beenden: nothing nicht nötig"}
                                 << "nothing" << "Auf %P hört gerade nichts.";
        QTest::newRow("dry run") << "dry" << QStringList{"Scannen: done %P", "Beenden: nothing Trockenlauf"} << "nothing"
                                 << "Trockenlauf: 1 belegte Ports – es wurde nichts verändert.";
        QTest::newRow("cancel") << "cancel" << QStringList{"Scannen: done %P", "Beenden: skipped"} << "cancelled"
                                << "Abgebrochen – es läuft weiter.";
        QTest::newRow("confirm") << "confirm" << QStringList{"Scannen: done %P", "Beenden: done beendet"} << "ok"
                                 << "Port %P ist frei.";
        // A process that ended by itself has ended: the port is free.
        QTest::newRow("gone before confirm") << "gone" << QStringList{"Scannen: done %P", "Beenden: done beendet"}
                                             << "ok" << "Port %P ist frei.";
        // This summary is only the beginning of the real one; ports() compares it with startsWith.
        QTest::newRow("lsof fails") << "lsofFails" << QStringList{"Scannen: skipped nicht geprüft", "Beenden: skipped"}
                                    << "failed" << "Die Ports ließen sich nicht prüfen. lsof ließ sich nicht starten.";
    }
    void ports()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, steps);
        QFETCH(QString, outcome);
        QFETCH(QString, summary);
        std::unique_ptr<Child> server;
        // Used as it is by the rows without a server; the others overwrite it with the port their
        // child reports.
        int port = freePort();
        if (way != QLatin1String("nothing") && way != QLatin1String("lsofFails")) {
            server = std::make_unique<Child>(QStringList{"python3", "-c", listenerEndingtools}, false, true);
            port = server->line().toInt();
            // toInt() gives 0 for anything that is no number, so a child that failed to start
            // stops the test here.
            QVERIFY(port > 0);
        }
        watch({port});
        if (way == QLatin1String("dry"))
            Defaults::shared().setValue(QStringLiteral("devDryRun"), true);
        if (way == QLatin1String("lsofFails")) {
            // The file exists and may be executed, but its interpreter doesn't exist, so the
            // kernel refuses to start it. That gives a failed start, not an lsof that ran and
            // found nothing.
            const QString fake = fx->tree.writeFile(QStringLiteral("/usr/sbin/lsof"), "#!/nonexistent/sh\n");
            QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }

        const QFuture<void> run = fx->actions->handlePorts();
        // From here the run is either waiting with a question or over; the block below serves the
        // first case, and isFinished() after it holds for both.
        QVERIFY(fx->settle(run));
        if (fx->process->question()) {
            QCOMPARE(fx->process->question()->text,
                     QStringLiteral("„python3“ hört auf Port %1 und wird beendet. Es bekommt zuerst Gelegenheit "
                                    "aufzuräumen; ungesicherte Änderungen können verloren gehen.")
                         .arg(port));
            QCOMPARE(fx->actions->listeners().size(), 1);
            if (way == QLatin1String("gone")) {
                // The target ends by itself while the question is open.
                ::kill(server->pid, SIGKILL);
                // kill() only sends the signal. The child's end has to be seen before the answer
                // goes out, or this row would be the same as "confirm".
                server->endingSignal();
            }
            // Every row that gets a question confirms it, except "cancel".
            QVERIFY(fx->answer(run, way == QLatin1String("cancel") ? A::cancel : A::confirm));
        }
        QVERIFY(run.isFinished());
        // With port 40123, "Scannen: done %P" becomes "Scannen: done 40123".
        steps.replaceInStrings(QStringLiteral("%P"), QString::number(port));
        summary.replace(QLatin1String("%P"), QString::number(port));
        QCOMPARE(fx->steps(), steps);
        QCOMPARE(fx->outcome(), outcome);
        if (way == QLatin1String("lsofFails"))
            QVERIFY2(fx->process->summary().startsWith(summary), qPrintable(fx->process->summary()));
        else
            QCOMPARE(fx->process->summary(), summary);
        QCOMPARE(ToolFixture::logTexts().first(), way == QLatin1String("dry") ? "▶ Ports (Trockenlauf)" : "▶ Ports");
        // The closing log line has the same check mark in every row, the failed and cancelled ones
        // included.
        QCOMPARE(ToolFixture::logTexts().last(), QStringLiteral("✓ Ports: ") + fx->process->summary());
        if (way == QLatin1String("confirm")) {
            // SIGTERM, not SIGKILL: the process got the chance to tidy up that the question
            // promises.
            QCOMPARE(server->endingSignal(), SIGTERM);
            QVERIFY(fx->actions->listeners().isEmpty()); // scanned again after the end
        } else if (server && way != QLatin1String("gone")) {
            // After "cancel" and "dry" the server must still run. "gone" is left out because the
            // test killed it, and the rows without a server have a null pointer.
            QVERIFY(!Pidfd(server->pid, server->startTicks()).isGone());
        }
        QCOMPARE(ToolFixture::saved(), 0);
    }

    // The listener lets go of the port while the question is open and runs
    // on: the port is free, and nothing is ended.
    void portLeftWhileAskingEndsNothing()
    {
        // SIGUSR1 would end a process that doesn't handle it, so the handler is installed before
        // the port is printed: once the test has read the port, the signal can be sent.
        Child server({"python3", "-c",
                      "import signal,socket,time\n"
                      "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen()\n"
                      "def zu(*a):\n    s.close(); print('zu', flush=True)\n"
                      "signal.signal(signal.SIGUSR1, zu)\n"
                      "print(s.getsockname()[1], flush=True)\n"
                      "while True: time.sleep(600)\n"},
                     false, true);
        const int port = server.line().toInt();
        QVERIFY(port > 0);
        watch({port});
        const QFuture<void> run = fx->actions->handlePorts();
        QVERIFY(fx->settle(run));
        QVERIFY(fx->process->question());
        ::kill(server.pid, SIGUSR1);
        // The script closes the socket before it prints "zu", so the port is certainly free when
        // the answer is given.
        QCOMPARE(server.line(), QByteArray("zu"));
        QVERIFY(fx->answer(run, A::confirm));
        QVERIFY(run.isFinished());
        // "done nicht nötig" with outcome "ok" differs both from a real ending ("done beendet")
        // and from a scan that found nothing (outcome "nothing").
        QCOMPARE(fx->steps(), (QStringList{QStringLiteral("Scannen: done %1").arg(port), "Beenden: done nicht nötig"}));
        QCOMPARE(fx->outcome(), QStringLiteral("ok"));
        QCOMPARE(fx->process->summary(), QStringLiteral("Port %1 ist frei.").arg(port));
        QVERIFY(!Pidfd(server.pid, server.startTicks()).isGone());
    }

    // With two busy ports the lower one is the target and the other is named.
    void portsNamesTheOthers()
    {
        // Both children listen at the same time, so their ports differ.
        Child a({"python3", "-c", listenerEndingtools}, false, true);
        Child b({"python3", "-c", listenerEndingtools}, false, true);
        const int pa = a.line().toInt();
        const int pb = b.line().toInt();
        // The higher port goes in first, so a tool that just took the first entry of the list
        // would fail. With 40001 and 40500 the list is 40500, 40001 and the target must be 40001.
        watch({std::max(pa, pb), std::min(pa, pb)});
        const QFuture<void> run = fx->actions->handlePorts();
        QVERIFY(fx->settle(run));
        QVERIFY(fx->process->question());
        QVERIFY(fx->process->question()->text.startsWith(
            QStringLiteral("„python3“ hört auf Port %1 und wird beendet.").arg(std::min(pa, pb))));
        QVERIFY(fx->process->question()->text.endsWith(
            QStringLiteral(" Weitere belegte Ports: %1 (python3).").arg(std::max(pa, pb))));
        QVERIFY(fx->answer(run, A::cancel));
    }

    void helpers_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing") << "nothing" << QStringList{"Scannen: done keine", "Beenden: nothing nicht nötig"}
                                 << "nothing"
                                 << "Es läuft kein Hilfsprogramm, das seit mehr als zehn Minuten ohne Fenster arbeitet.";
        QTest::newRow("dry run") << "dry" << QStringList{"Scannen: done 1 gefunden", "Beenden: nothing Trockenlauf"}
                                 << "nothing" << "Trockenlauf: 1 hängende Helfer – es wurde nichts verändert.";
        QTest::newRow("cancel") << "cancel" << QStringList{"Scannen: done 1 gefunden", "Beenden: skipped"} << "cancelled"
                                << "Abgebrochen – es läuft weiter.";
        QTest::newRow("confirm") << "confirm" << QStringList{"Scannen: done 1 gefunden", "Beenden: done beendet"} << "ok"
                                 << "%M Arbeitsspeicher frei – „node“ wurde beendet.";
        // The memory is still reported as freed; the expected figure is the one measured while the
        // question was open.
        QTest::newRow("gone before confirm") << "gone"
                                             << QStringList{"Scannen: done 1 gefunden", "Beenden: done beendet"} << "ok"
                                             << "%M Arbeitsspeicher frei – „node“ wurde beendet.";
    }
    void helpers()
    {
        QFETCH(QString, way);
        QFETCH(QStringList, steps);
        QFETCH(QString, outcome);
        QFETCH(QString, summary);
        std::unique_ptr<Child> helper;
        if (way != QLatin1String("nothing")) {
            // exec replaces bash with sleep under the same pid, and -a sets its first argument to
            // "node", the name the tool has to show.
            helper = std::make_unique<Child>(QStringList{"bash", "-c", "exec -a node sleep 600"});
            // Until exec has happened the child still shows bash's arguments, so this polls; a
            // scan started too early would see the wrong name.
            QTRY_COMPARE(ProcessTable::arguments(helper->pid).value(0), QStringLiteral("node"));
            // Must be entered before the scan. The rows expect this child to be found although it
            // is seconds old, while the "nothing" text speaks of more than ten minutes.
            fx->ownHelpers << helper->pid;
        }
        if (way == QLatin1String("dry"))
            Defaults::shared().setValue(QStringLiteral("devDryRun"), true);

        const QFuture<void> run = fx->actions->handleHelpers();
        QVERIFY(fx->settle(run));
        qint64 memory = 0;
        if (fx->process->question()) {
            // Copied before the answer, since the list is empty after a confirmed run. Its bytes
            // also fill %M in the summary, so question and summary must name the same figure.
            const DevProcesses::Helper h = fx->actions->helpers().first();
            memory = h.bytes;
            QCOMPARE(fx->process->question()->text,
                     QStringLiteral("„node“ wird beendet – %1 · %2 Arbeitsspeicher · läuft seit 0 Min. Das Programm "
                                    "bekommt zuerst Gelegenheit aufzuräumen.")
                         .arg(h.detail, GlowMath::byteText(h.bytes)));
            if (way == QLatin1String("gone")) {
                ::kill(helper->pid, SIGKILL);
                helper->endingSignal();
            }
            QVERIFY(fx->answer(run, way == QLatin1String("cancel") ? A::cancel : A::confirm));
        }
        QVERIFY(run.isFinished());
        summary.replace(QLatin1String("%M"), GlowMath::byteText(memory));
        QCOMPARE(fx->steps(), steps);
        QCOMPARE(fx->outcome(), outcome);
        QCOMPARE(fx->process->summary(), summary);
        QCOMPARE(ToolFixture::logTexts().last(), QStringLiteral("✓ Hängende Helfer: ") + summary);
        if (way == QLatin1String("confirm")) {
            QCOMPARE(helper->endingSignal(), SIGTERM);
            QVERIFY(fx->actions->helpers().isEmpty());
        } else if (helper && way != QLatin1String("gone")) {
            QVERIFY(!Pidfd(helper->pid, helper->startTicks()).isGone());
        }
    }

    // Below two hours the text gives whole minutes, from there whole hours, both rounded down:
    // 7199 s / 60 is 119.98, so "119 Min."; 14340 s / 3600 is 3.98, so "3 Std.".
    void laufzeit_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59.0 << "0 Min.";
        QTest::newRow("60 s") << 60.0 << "1 Min.";
        QTest::newRow("90 min") << 5400.0 << "90 Min.";
        QTest::newRow("119 min") << 7199.0 << "119 Min.";
        QTest::newRow("2 h") << 7200.0 << "2 Std.";
        QTest::newRow("2 h 59 min") << 10799.0 << "2 Std.";
        QTest::newRow("3 h 59 min") << 14340.0 << "3 Std.";
    }
    void laufzeit()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(DeveloperActions::laufzeit(seconds), text);
    }
};

} // namespace

// No window is needed, so a QCoreApplication is enough. The .moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEndingTools)
#include "tst_endingtools.moc"
