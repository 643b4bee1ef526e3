#include "RunningApplications.h"

#include "PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RunningApplications {

namespace {

struct BundleFacts
{
    QString bundleID;
    QString name;
};

BundleFacts readBundle(const QString &bundlePath)
{
    BundleFacts facts;
    const auto info = PropertyList::readDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"), 1 << 20);
    if (info) {
        facts.bundleID = PropertyList::string(*info, QStringLiteral("CFBundleIdentifier"));
        facts.name = PropertyList::string(*info, QStringLiteral("CFBundleDisplayName"));
        if (facts.name.isEmpty())
            facts.name = PropertyList::string(*info, QStringLiteral("CFBundleName"));
    }
    if (facts.name.isEmpty())
        facts.name = QFileInfo(bundlePath).completeBaseName();
    return facts;
}

QString executableOf(const QByteArray &procEntry)
{
    const QByteArray link = "/proc/" + procEntry + "/exe";
    QByteArray buffer(4096, '\0');
    const ssize_t n = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
    // The kernel marks a replaced or removed executable.
    if (buffer.endsWith(" (deleted)"))
        buffer.chop(10);
    return QFile::decodeName(buffer);
}

} // namespace

QString bundleOf(const QString &executablePath)
{
    static const QLatin1StringView marker(".app/Contents/MacOS/");
    const qsizetype at = executablePath.lastIndexOf(marker);
    if (at <= 0 || executablePath.indexOf(QLatin1Char('/'), at + marker.size()) >= 0
        || at + marker.size() >= executablePath.size())
        return {};
    return executablePath.left(at + 4);
}

QList<Process> processes()
{
    QList<Process> out;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return out;
    const uid_t me = ::getuid();
    QHash<QString, BundleFacts> bundles;
    while (const dirent *entry = ::readdir(proc)) {
        const QByteArray name(entry->d_name);
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric)
            continue;
        struct stat st{};
        if (::stat(("/proc/" + name).constData(), &st) != 0 || st.st_uid != me)
            continue;
        const QString exe = executableOf(name);
        if (exe.isEmpty())
            continue;
        Process p;
        p.pid = pid;
        p.executablePath = exe;
        p.bundlePath = bundleOf(exe);
        if (!p.bundlePath.isEmpty()) {
            auto it = bundles.find(p.bundlePath);
            if (it == bundles.end())
                it = bundles.insert(p.bundlePath, readBundle(p.bundlePath));
            p.bundleID = it->bundleID;
            p.name = it->name;
        }
        out << p;
    }
    ::closedir(proc);
    std::sort(out.begin(), out.end(), [](const Process &a, const Process &b) { return a.pid < b.pid; });
    return out;
}

QList<Process> applications()
{
    QList<Process> out;
    for (const Process &p : processes()) {
        if (p.isApplication())
            out << p;
    }
    return out;
}

} // namespace RunningApplications
