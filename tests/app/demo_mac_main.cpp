// Writes the demo Mac machine into the given folder and records six months of
// savings in its savings store. Used by scripts/run.
#include "Clock.h"
#include "DemoMac.h"
#include "Paths.h"
#include "SavingsCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "Aufruf: quorvel_demo_mac <Zielordner>\n";
        return 2;
    }
    QString why;
    const auto layout = DemoMac::write(app.arguments().at(1), &why);
    if (!layout) {
        err << "Demo-Mac nicht angelegt: " << why << "\n";
        return 1;
    }
    Paths::setSystemRoot(layout->root);
    Paths::setHome(layout->home);
    QDir().mkpath(Paths::appSupport());
    ManualClock clock(QDateTime::currentDateTimeUtc().addMonths(-7));
    SavingsCenter store(QDir(Paths::appSupport()).filePath(QStringLiteral("Freigegeben.json")), clock);
    for (const DemoMac::Saving &s : DemoMac::savings(QDateTime::currentDateTimeUtc())) {
        clock.setNow(s.date);
        store.add(SavingsCenter::Source(s.source), s.bytes, s.title);
    }
    QTextStream(stdout) << layout->root << "\n" << layout->home << "\n";
    return 0;
}
