// Serves the demo Mac's update sources on 127.0.0.1 while scripts/run's app
// runs, with the HTTPS server the tests use: appcasts for three apps (one
// with an update, one current, one whose download fails its signature), the
// signed archives, a Homebrew cask index with a few of the demo's apps, a
// release feed for an Electron app and an empty store lookup. Its
// certificate authority and signing key are made once for the demo and kept
// in <demo>/updates; the app trusts the authority through its own setting.
// At each start the demo's apps and settings are pointed at the port it
// got. Prints its address once it serves, then runs until it is ended (also
// when the script that started it goes).
//
//   quorvel_demo_updates <demo folder>   (the folder scripts/run wrote)
#include "DemoMac.h"
#include "DemoMacFindings.h"
#include "Defaults.h"
#include "Paths.h"
#include "PropertyList.h"
#include "fixtures/HttpsFixture.h"
#include "update-install/ArchiveMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <sodium.h>

#include <optional>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// One stream for the whole program, made at its first use. Text stays in its buffer until a flush
// or until the stream is destroyed at a normal exit: the messages before a return from main come
// out by themselves, but code that runs inside the event loop has to flush.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// keyIn fills this by position, so the public key has to stay the first field. A default-made one
// is empty and cannot sign: sign hands libsodium the raw buffer and relies on its holding all 64
// bytes.
struct SigningKey
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    QString sign(const QByteArray &data) const
    {
        unsigned char signature[crypto_sign_BYTES];
        // A detached signature has a fixed length, so no length is asked for (nullptr). Its 64
        // bytes become 88 characters of base64.
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                             size_t(data.size()), reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(signature), sizeof signature).toBase64());
    }
};

// The Ed25519 key kept in `file` (the secret key, which holds the public one
// at its end); made there when missing.
std::optional<SigningKey> keyIn(const QString &file)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray secret = f.readAll();
        // libsodium's secret key is the 32-byte seed followed by the 32-byte public key, so the
        // right half gives the public key back without a second file. A file of another length
        // falls through, and a new key takes its place.
        if (secret.size() == crypto_sign_SECRETKEYBYTES)
            return SigningKey{secret.right(crypto_sign_PUBLICKEYBYTES), secret};
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    // Needs sodium_init first, which main calls before it asks for a key.
    crypto_sign_keypair(pk, sk);
    // QSaveFile puts the file in place only at commit, so a write that breaks off leaves no half
    // key for the next start to read.
    QSaveFile out(file);
    const QByteArray secret(reinterpret_cast<const char *>(sk), sizeof sk);
    if (!out.open(QIODevice::WriteOnly) || out.write(secret) != secret.size() || !out.commit())
        return std::nullopt;
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return SigningKey{QByteArray(reinterpret_cast<const char *>(pk), sizeof pk), secret};
}

// A thin Mach-O header for this machine's processor.
QByteArray nativeExecutable()
{
#if defined(__aarch64__)
    const quint32 cpu = 0x0100000c;
#else
    const quint32 cpu = 0x01000007;
#endif
    // Eight 32-bit words in the machine's own byte order, 32 bytes in all: only the header, with
    // nothing behind it. The u suffixes matter, as the loop's list needs one common type.
    QByteArray file;
    for (quint32 v : {0xfeedfacfu, cpu, 3u, 2u, 0u, 0u, 0u, 0u})
        file.append(reinterpret_cast<const char *>(&v), 4);
    return file;
}

// The same size and seed give the same bytes at each start, and random bytes hardly shrink in a
// zip, so an archive stays about as large as its payload.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // Only whole groups of four bytes are filled. The buffer starts uninitialized, so size has to
    // be a multiple of four, as the 3 MiB and 1 MiB used here are.
    for (qsizetype i = 0; i + 4 <= size; i += 4) {
        const quint32 v = generator.generate();
        memcpy(bytes.data() + i, &v, 4);
    }
    return bytes;
}

QByteArray plistXml(const QVariantMap &dict) { return Defaults::encodePlist(dict, false); }

// One update of a demo app: its bundle as the archive holds it.
struct Release
{
    QString key; // appcast and archive name
    QString appName;
    QString bundleID;
    QString version;
    QString build;
    // Goes unescaped between one pair of list item tags in the appcast. A note can therefore close
    // the item and open another to show two points, as the first release does, but must not
    // contain the end mark of a CDATA section.
    QString notes;
    // Makes appcast sign with the stranger's key. The archive itself is built like the others and
    // its Info.plist still names the vendor's key, so only the signature fails to match.
    bool wrongSignature = false;
};

// What the archives, feeds and settings are made from. main fills it in steps: the downloads
// folder and the two keys first, the port once the server has one. address, archive and appcast
// give usable results only after that.
struct World
{
    quint16 port = 0;
    SigningKey vendor;
    SigningKey stranger; // signs what must be refused
    QString downloads;

    QString address(const QString &path) const { return DemoMac::updateAddress(port, path); }

    // The zip of the release's bundle, written to the downloads folder; empty on failure.
    QString archive(const Release &r) const
    {
        const QString bundle = r.appName + QStringLiteral(".app");
        // The new version carries the same feed address and vendor key that pointApps gives the
        // installed app, so it still asks this server after the update. As the address contains
        // the port, the archives are built anew at each start.
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), r.bundleID},
                               {QStringLiteral("CFBundleName"), r.appName},
                               {QStringLiteral("CFBundleExecutable"), r.appName},
                               {QStringLiteral("CFBundleShortVersionString"), r.version},
                               {QStringLiteral("CFBundleVersion"), r.build},
                               {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
                               {QStringLiteral("CFBundleIconFile"), QStringLiteral("AppIcon")},
                               {QStringLiteral("SUFeedURL"), address(DemoMac::updateFeedKey(r.bundleID))},
                               {QStringLiteral("SUPublicEDKey"), vendor.publicBase64()}};
        // Folders stand before what lies in them. The file in MacOS has the app's name because
        // CFBundleExecutable above names it so.
        const QList<ArchiveItem> items{folder(bundle),
                                       folder(bundle + QStringLiteral("/Contents")),
                                       file(bundle + QStringLiteral("/Contents/Info.plist"), plistXml(info)),
                                       folder(bundle + QStringLiteral("/Contents/MacOS")),
                                       file(bundle + QStringLiteral("/Contents/MacOS/") + r.appName, nativeExecutable()),
                                       folder(bundle + QStringLiteral("/Contents/Resources")),
                                       // The new version keeps the icon the demo drew for the app.
                                       file(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"),
                                            DemoMac::appIcon(r.bundleID)),
                                       // Some weight, so that the download shows its progress.
                                       file(bundle + QStringLiteral("/Contents/Resources/payload.bin"),
                                            noise(3 * 1024 * 1024, qHash(r.bundleID + r.version)))};
        // For example muehle-stift-2.4.zip. appcast and main both take the download's name from
        // this path, so the feed's link and the server's route agree.
        const QString path = downloads + QLatin1Char('/') + r.key + QLatin1Char('-') + r.version + QStringLiteral(".zip");
        return writeArchive(path, true, items) ? path : QString();
    }

    QByteArray appcast(const Release &r, const QString &archivePath) const
    {
        // Reads the archive back from disk, so that the signature and the length describe the very
        // bytes main serves.
        QFile f(archivePath);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QString signature = (r.wrongSignature ? stranger : vendor).sign(bytes);
        const QString url = address(QStringLiteral("downloads/") + QFileInfo(archivePath).fileName());
        // sparkle:version is the build and sparkle:shortVersionString the version people see; both
        // have to equal what archive wrote into the Info.plist. Only the app's name is escaped, so
        // the other values must not contain XML's special characters, apart from the notes in
        // their CDATA section.
        return ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
                "<channel><title>" + r.appName.toHtmlEscaped() + "</title>\n"
                "<item><title>Version " + r.version + "</title>"
                "<pubDate>Mon, 02 Nov 2026 10:00:00 +0000</pubDate>"
                "<sparkle:version>" + r.build + "</sparkle:version>"
                "<sparkle:shortVersionString>" + r.version + "</sparkle:shortVersionString>"
                "<sparkle:minimumSystemVersion>13.0</sparkle:minimumSystemVersion>"
                "<description><![CDATA[<ul><li>" + r.notes + "</li></ul>]]></description>"
                "<enclosure url=\"" + url + "\" length=\"" + QString::number(bytes.size())
                + "\" type=\"application/octet-stream\" sparkle:edSignature=\"" + signature + "\"/></item>\n"
                "</channel></rss>\n").toUtf8();
    }
};

QJsonObject cask(const QString &token, const QString &name, const QString &version, const QString &homepage)
{
    // A cask version can carry a second part after a comma, which does not belong in the file
    // name: 4.33.0,160616 gives docker-4.33.0-universal.dmg, while the version entry below keeps
    // the whole text. Both values go into one arg call, so a percent sign in one is not taken for
    // a placeholder.
    const QString url = QStringLiteral("https://downloads.example/%1/%1-%2-universal.dmg").arg(token, version.section(u',', 0, 0));
    return {{QStringLiteral("token"), token},
            {QStringLiteral("full_token"), token},
            {QStringLiteral("name"), QJsonArray{name}},
            {QStringLiteral("homepage"), homepage},
            {QStringLiteral("url"), url},
            {QStringLiteral("version"), version},
            {QStringLiteral("auto_updates"), false},
            {QStringLiteral("depends_on"), QJsonObject{{QStringLiteral("macos"), QJsonObject{{QStringLiteral(">="), QJsonArray{QStringLiteral("12")}}}}}},
            {QStringLiteral("artifacts"), QJsonArray{QJsonObject{{QStringLiteral("app"), QJsonArray{name + QStringLiteral(".app")}}}}}};
}

QByteArray caskIndex()
{
    // The index is a bare array with one object a cask, without an outer object around it.
    const QJsonArray casks{
        cask(QStringLiteral("firefox"), QStringLiteral("Firefox"), QStringLiteral("129.0.1"), QStringLiteral("https://www.mozilla.org/firefox/")),
        cask(QStringLiteral("visual-studio-code"), QStringLiteral("Visual Studio Code"), QStringLiteral("1.91.1"),
             QStringLiteral("https://code.visualstudio.com/")),
        cask(QStringLiteral("spotify"), QStringLiteral("Spotify"), QStringLiteral("1.2.45.454"), QStringLiteral("https://www.spotify.com/")),
        cask(QStringLiteral("docker"), QStringLiteral("Docker"), QStringLiteral("4.33.0,160616"), QStringLiteral("https://www.docker.com/products/docker-desktop")),
        cask(QStringLiteral("slack"), QStringLiteral("Slack"), QStringLiteral("4.39.95"), QStringLiteral("https://slack.com/")),
    };
    return QJsonDocument(casks).toJson(QJsonDocument::Compact);
}

// Writes YAML by hand, so the indentation and line breaks in the strings are part of the format.
// The file names are relative to the feed, which is why main serves the images in the same folder
// as latest-mac.yml.
QByteArray releaseFeed(const QString &version)
{
    QByteArray files;
    for (const char *arch : {"arm64", "x64"}) {
        const QByteArray name = "Figma-" + version.toUtf8() + "-" + arch + ".dmg";
        // 86 characters and two padding signs make 88, the base64 length of a 64-byte SHA-512
        // digest. The size is the 1024 * 1024 bytes main serves for each image; change both
        // together.
        files += "  - url: " + name + "\n    sha512: " + QByteArray(86, 'a') + "==\n    size: 1048576\n";
    }
    return "version: " + version.toUtf8() + "\nfiles:\n" + files + "path: Figma-" + version.toUtf8()
        + "-x64.dmg\nminimumSystemVersion: 11.0\nreleaseDate: '2026-11-02T10:00:00.000Z'\n";
}

// True also when the file already holds these bytes; it is then left untouched, with its old
// modification time. A file that is missing or cannot be read counts as changed.
bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile in(path);
    if (in.open(QIODevice::ReadOnly) && in.readAll() == bytes)
        return true;
    QSaveFile out(path);
    // A short write ends the chain before commit, and the old file stays as it was.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// Points the demo's apps at this server: their feed addresses and the key
// their archives are signed with, and the Electron app's release feed.
void pointApps(const World &world)
{
    // Matches the address of an earlier start, whatever its port. The replacement has to fit this
    // pattern too, closing slash included, or the next start would not find it again.
    static const QRegularExpression server(QStringLiteral("https://127\\.0\\.0\\.1:\\d+/"));
    const QString base = world.address(QString());
    const QDir applications(Paths::applications());
    for (const QString &name : applications.entryList({QStringLiteral("*.app")}, QDir::Dirs)) {
        const QString contents = applications.filePath(name) + QStringLiteral("/Contents/");
        std::optional<QVariantMap> info = PropertyList::readDictionary(contents + QStringLiteral("Info.plist"));
        // An app without a readable Info.plist is passed over entirely, its release feed included.
        if (!info)
            continue;
        const QString feed = DemoMac::updateFeedKey(PropertyList::string(*info, QStringLiteral("CFBundleIdentifier")));
        if (!feed.isEmpty()) {
            // The change is made on a copy, so that the two dictionaries can be compared.
            // Comparing contents rather than bytes keeps a plist that is merely encoded
            // differently from being rewritten.
            QVariantMap wanted = *info;
            wanted.insert(QStringLiteral("SUFeedURL"), world.address(feed));
            wanted.insert(QStringLiteral("SUPublicEDKey"), world.vendor.publicBase64());
            if (wanted != *info && !writeIfChanged(contents + QStringLiteral("Info.plist"), plistXml(wanted)))
                err() << "demo updates: " << name << " not pointed at the server\n";
        }
        // Looked for in each app, whether or not it has an appcast. Only the server part of the
        // address changes; the path behind it stays.
        QFile yml(contents + QStringLiteral("Resources/app-update.yml"));
        if (yml.open(QIODevice::ReadOnly)) {
            QString text = QString::fromUtf8(yml.readAll());
            // Closed before writeIfChanged opens the file again and replaces it.
            yml.close();
            text.replace(server, base);
            writeIfChanged(yml.fileName(), text.toUtf8());
        }
    }
}

void pointSettings(const World &world, const QByteArray &caPem)
{
    Defaults &defaults = Defaults::shared();
    // The cask and lookup paths have to equal main's routes, which have a leading slash in
    // addition.
    const QList<std::pair<QString, QVariant>> wanted{
        {QStringLiteral("updateTrustedCertificates"), QString::fromLatin1(caPem)},
        {QStringLiteral("updateCaskIndexURL"), world.address(QStringLiteral("api/cask.json"))},
        {QStringLiteral("updateLookupEndpoint"), world.address(QStringLiteral("lookup"))},
        {QStringLiteral("updateGitHubBase"), world.address(QStringLiteral("github"))},
    };
    // Only values that differ are set, so a start with the same port and authority writes nothing
    // here.
    for (const auto &[key, value] : wanted)
        if (defaults.value(key) != value)
            defaults.setValue(key, value);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef __linux__
    // Goes with the script that started it, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        err() << "Aufruf: quorvel_demo_updates <Demo-Ordner>\n";
        return 2;
    }
    const QString demo = QDir(app.arguments().at(1)).absolutePath();
    QFile paths(demo + QStringLiteral("/paths"));
    if (!paths.open(QIODevice::ReadOnly)) {
        err() << "demo updates: no demo Mac in " << demo << "\n";
        return 1;
    }
    // The first line is the system root and the second the home, the order in which
    // quorvel_demo_mac prints them; further lines are ignored. An empty file still gives one
    // entry, hence the test for two.
    const QStringList lines = QString::fromUtf8(paths.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 2 || sodium_init() < 0) {
        err() << "demo updates: " << paths.fileName() << " names no root and home\n";
        return 1;
    }
    // Set before anything asks Paths for a folder, so that pointApps lists the demo's
    // applications.
    Paths::setSystemRoot(lines.at(0));
    Paths::setHome(lines.at(1));

    const QString state = demo + QStringLiteral("/updates");
    World world;
    world.downloads = state + QStringLiteral("/downloads");
    // Also makes the updates folder above it, where keyIn is about to save the keys.
    QDir().mkpath(world.downloads);
    const auto vendor = keyIn(state + QStringLiteral("/vendor.key"));
    const auto stranger = keyIn(state + QStringLiteral("/stranger.key"));
    if (!vendor || !stranger) {
        err() << "demo updates: no signing keys in " << state << "\n";
        return 1;
    }
    world.vendor = *vendor;
    world.stranger = *stranger;

    // Ten years: the demo's app keeps trusting the one authority it was given.
    HttpsFixture server(QStringList{QStringLiteral("localhost")}, state + QStringLiteral("/ca"), 3650);
    if (!server.isValid()) {
        err() << "demo updates: the HTTPS server did not start (openssl, a port on 127.0.0.1)\n";
        return 1;
    }
    // The port is known only once the server runs. Each step that builds an address, from the
    // archives to the settings, has to come after this line.
    world.port = server.httpsPort();

    // The fields follow Release's order: key, name, bundle ID, version, build, notes. The closing
    // true of the last entry sets wrongSignature.
    const QList<Release> releases{
        {QStringLiteral("muehle-stift"), QStringLiteral("Mühle Stift"), QStringLiteral("com.example.muehlestift"),
         QStringLiteral("2.4"), QStringLiteral("240"),
         QStringLiteral("Neue Pinselspitzen und ein schnellerer Export nach PDF.</li><li>Behebt den Absturz beim Öffnen großer Skizzen.")},
        {QStringLiteral("vlc"), QStringLiteral("VLC"), QStringLiteral("org.videolan.vlc"), QStringLiteral("3.0.21"),
         QStringLiteral("3.0.21"), QStringLiteral("Fehlerbehebungen für die Wiedergabe von Untertiteln.")},
        {QStringLiteral("rectangle"), QStringLiteral("Rectangle"), QStringLiteral("com.knollsoft.Rectangle"),
         QStringLiteral("0.81"), QStringLiteral("81"), QStringLiteral("Neue Tastenkürzel für Fensterhälften."), true},
    };
    // Keyed by the request's path with its leading slash and without a query, the form in which
    // the handler looks it up.
    QHash<QString, HttpsFixture::Answer> routes;
    for (const Release &r : releases) {
        const QString archive = world.archive(r);
        if (archive.isEmpty()) {
            err() << "demo updates: the archive of " << r.appName << " was not written\n";
            return 1;
        }
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        // Paced, so that the download's progress shows: about four seconds.
        HttpsFixture::Answer download(200, f.readAll());
        // 16 KiB every 20 ms: the 3 MiB payload makes 192 pieces, which take 3.84 seconds. A
        // change to the payload's size changes this time as well.
        download.trickleMs = 20;
        download.trickleBytes = 16 * 1024;
        routes.insert(QStringLiteral("/downloads/") + QFileInfo(archive).fileName(), download);
        routes.insert(QLatin1Char('/') + DemoMac::updateFeedKey(r.bundleID), {200, world.appcast(r, archive)});
    }
    routes.insert(QStringLiteral("/api/cask.json"), {200, caskIndex()});
    routes.insert(QStringLiteral("/releases/figma/latest-mac.yml"), {200, releaseFeed(QStringLiteral("125.1.4"))});
    // Both names get the same bytes. The version here has to match the one passed to releaseFeed
    // above, since the feed builds its file names from it.
    for (const char *arch : {"arm64", "x64"})
        routes.insert(QStringLiteral("/releases/figma/Figma-125.1.4-%1.dmg").arg(QLatin1String(arch)),
                      {200, noise(1024 * 1024, 9)});
    routes.insert(QStringLiteral("/lookup"), {200, "{\"resultCount\":0,\"results\":[]}"});

    // The handler keeps its own copy of the routes, so they have to be complete by now: a route
    // inserted later would not be served.
    server.setHandler([routes](const HttpsFixture::Hit &hit) {
        // Drops the query, so a lookup for whichever app finds the one /lookup route.
        const QString path = hit.target.section(u'?', 0, 0);
        const HttpsFixture::Answer answer = routes.value(path, HttpsFixture::Answer(404, "not here"));
        err() << hit.method << ' ' << hit.target << ' ' << answer.status << '\n';
        // The program normally ends by a signal, which does not destroy the stream; without this
        // the log lines could stay in the buffer and be lost.
        err().flush();
        return answer;
    });

    // Apps and settings change only after the routes are in place, and both before the address is
    // printed, so whoever waits for that line finds everything ready.
    pointApps(world);
    pointSettings(world, server.caPem());

    // Qt::endl flushes, so a script reading through a pipe gets the line at once.
    QTextStream(stdout) << world.address(QString()) << Qt::endl;
    // The server lives on main's stack and so lasts as long as this loop runs.
    return app.exec();
}
