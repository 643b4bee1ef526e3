// Change detection: UpdateCenter::refreshChangedApps over 500 listed
// applications of which none changed, against `xargs cat` of their
// Info.plist files (the least any detection has to read). The center runs on
// the test doubles of its collaborators after one check of all 500; only its
// own reading of the bundles is measured. Interleaved rounds, medians.

#include "BenchFigures.h"
#include "update-center/CenterFakes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>

using namespace BenchFigures;

namespace {

constexpr int appCount = 500;
constexpr int rounds = 11;

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream cout(stdout);

    CenterRig rig;
    QStringList plists;
    for (int i = 0; i < appCount; ++i) {
        const InstalledApp a = rig.app(QStringLiteral("App %1").arg(i, 3, 10, QLatin1Char('0')),
                                       QStringLiteral("com.example.app%1").arg(i), QStringLiteral("1.%1").arg(i),
                                       QString::number(i));
        rig.fakes.installed << a;
        plists << a.url + QStringLiteral("/Contents/Info.plist");
    }
    const QString list = rig.tree.path(QStringLiteral("/private/tmp/plists.txt"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly) || f.write(plists.join(u'\n').toUtf8() + '\n') < 0)
            return 1;
    }
    auto center = rig.make();
    CenterRig::check(*center);
    if (center->results().size() != appCount) {
        cout << "the check listed " << center->results().size() << " applications" << Qt::endl;
        return 1;
    }

    QList<double> ours, reference;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        bool done = false;
        QElapsedTimer timer;
        timer.start();
        center->refreshChangedApps([&] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ours << timer.nsecsElapsed() / 1e6;

        QProcess xargs;
        xargs.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        xargs.start(QStringLiteral("xargs"), {QStringLiteral("-d"), QStringLiteral("\\n"), QStringLiteral("-a"), list,
                                              QStringLiteral("cat")});
        xargs.waitForFinished(-1);
        reference << timer.nsecsElapsed() / 1e6;
        failed += xargs.exitStatus() != QProcess::NormalExit || xargs.exitCode() != 0;
    }
    // Nothing changed, so nothing may have been recorded or checked again.
    const bool quiet = center->recentUpdates().isEmpty() && rig.fakes.checkCalls.size() == 1;

    const double ratio = median(ours) / median(reference);
    cout << "cores: " << QThread::idealThreadCount() << "\n"
         << QStringLiteral("%1 unchanged applications: refreshChangedApps %2 ms, xargs cat of the Info.plist files %3 ms; "
                           "ratio %4 (goal ≤ 5)\n")
                .arg(appCount).arg(median(ours), 0, 'f', 2).arg(median(reference), 0, 'f', 2).arg(ratio, 0, 'f', 2)
         << QStringLiteral("peak RSS %1 MB\n").arg(statusMb("VmHWM"), 0, 'f', 1);
    if (failed || !quiet)
        cout << "failed: " << failed << " reference runs; " << (quiet ? "" : "changes were recorded") << "\n";
    cout << QStringLiteral("ratio=%1 peak_rss_mb=%2\n").arg(ratio, 0, 'f', 2).arg(qRound(statusMb("VmHWM")));
    return failed == 0 && quiet ? 0 : 1;
}
