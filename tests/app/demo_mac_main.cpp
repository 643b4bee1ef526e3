// Writes the demo Mac machine into the given folder and records six months of
// savings in its savings store; prints its system root, home and temporary
// folder, one a line. With --format: the format number it writes (the
// folder's "format" file says which one a written demo has). Used by
// scripts/run.
#include "Clock.h"
#include "DemoMac.h"
#include "Paths.h"
#include "SavingsCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "Aufruf: quorvel_demo_mac <Zielordner> | --format\n";
        return 2;
    }
    if (app.arguments().at(1) == QLatin1String("--format")) {
        QTextStream(stdout) << DemoMac::format << "\n";
        return 0;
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
    QFile stamp(QDir(app.arguments().at(1)).filePath(QStringLiteral("format")));
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(QByteArray::number(DemoMac::format) + '\n') <= 0) {
        err << "Demo-Mac: " << stamp.fileName() << " nicht geschrieben\n";
        return 1;
    }
    QTextStream(stdout) << layout->root << "\n" << layout->home << "\n" << layout->temporary << "\n";
    return 0;
}
