/*
 * Writes 300 app bundles to disk and makes up, request by request, what the update services say
 * about them. What is known of an app follows from its index, 0 to 299: groupOf() picks its update
 * source, the name helpers its paths and ids, and a seed its filler bytes. answer() goes the other
 * way, reading the index back out of a path or bundle id and rebuilding the reply, so no state is
 * kept between requests and their order does not matter. The formats written into the bundles and
 * those parsed in answer() and storeAnswer() must therefore change together.
 */
#include "UpdateCheckWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <cstring>

namespace UpdateCheckWorld {

namespace {

// Apps share vendors in turn: 0, 15 and 30 all belong to vendor00, which makes 20 apps per vendor.
// hosts() counts to the same number, so each download host is admitted.
constexpr int vendorCount = 15;

// The group decides which marks generate() leaves in a bundle, and through them which service has
// something to say about it.
enum class Group { appcast, store, electron, cask };

Group groupOf(int i)
{
    // The limits are fixed: 99 is still appcast, 100 store, 160 electron, 200 cask. hasPage() and
    // caskIndex() repeat these numbers, so moving a limit means changing them as well.
    return i < 100 ? Group::appcast : i < 160 ? Group::store : i < 200 ? Group::electron : Group::cask;
}

// 50 appcast, 30 Electron and 70 cask applications name a download page.
bool hasPage(int i) { return i < 50 || (i >= 160 && i < 190) || (i >= 200 && i < 270); }

QString appName(int i) { return QStringLiteral("Bench App %1").arg(i, 3, 10, QLatin1Char('0')); }

QString vendor(int i) { return QStringLiteral("vendor%1").arg(i % vendorCount, 2, 10, QLatin1Char('0')); }

// App 17 becomes com.vendor02.app017, since 17 % 15 is 2. storeAnswer() takes the index from the
// part after ".app", so that text must occur once in the id.
QString bundleID(int i) { return QStringLiteral("com.%1.app%2").arg(vendor(i)).arg(i, 3, 10, QLatin1Char('0')); }

QByteArray hex(QRandomGenerator &rng, int chars)
{
    static const char digits[] = "0123456789abcdef";
    // The zeros just give the array its length; each one is overwritten.
    QByteArray out(chars, '0');
    for (char &c : out)
        c = digits[rng.bounded(16)];
    return out;
}

// Stops at the first word that reaches `bytes`, so the text ends in a space and may run over by up
// to 8 characters. The words hold no quotes, brackets or backslashes, so callers put them into
// JSON and CDATA without escaping. The 16 in the draw is the length of the list.
QByteArray prose(QRandomGenerator &rng, int bytes)
{
    static const char *words[] = {"update", "fixes", "improves", "the", "window", "sync", "faster", "export",
                                  "crash", "when", "opening", "large", "files", "and", "settings", "menu"};
    QByteArray out;
    while (out.size() < bytes)
        out += QByteArray(words[rng.bounded(16)]) + ' ';
    return out;
}

QByteArray infoPlist(int i)
{
    // Version 1.0, build 100, is what each app has installed; the versions offered further down
    // are all higher, so there is an update to find.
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
    // Works in whole words of four bytes, so when the length is no multiple of four the last one
    // to three bytes stay zero.
    for (qsizetype k = 0; k + 4 <= bytes.size(); k += 4) {
        const quint32 word = rng.generate();
        memcpy(bytes.data() + k, &word, 4);
    }
    QList<QByteArray> strings = {"http://www.apple.com/DTDs/PropertyList-1.0.dtd", "https://www.apple.com/appleca/0",
                                 "http://crl.apple.com/root.crl", "https://api." + vendor(i).toUtf8() + ".example/v2/events"};
    // Added last and therefore written last: places are drawn at random and may overlap, but
    // nothing can overwrite the download page.
    if (hasPage(i))
        strings << "https://www." + vendor(i).toUtf8() + ".example/download/app" + QByteArray::number(i) + "/";
    for (const QByteArray &s : strings) {
        // Leaves room for a zero byte on both sides: the string starts at 1 at the earliest, and
        // its closing zero stays inside the array. The zeros set it off from the random bytes, so
        // a search for printable runs finds it without stray characters attached.
        const qsizetype at = rng.bounded(int(bytes.size() - s.size() - 2)) + 1;
        bytes[at - 1] = '\0';
        memcpy(bytes.data() + at, s.constData(), s.size());
        bytes[at + s.size()] = '\0';
    }
    return bytes;
}

QByteArray appcast(int i)
{
    QRandomGenerator rng(2000 + i);
    QByteArray items;
    // Newest first: 2.0.9 with build 209 leads and 2.0.0 with build 200 ends the feed.
    for (int k = 9; k >= 0; --k) {
        // In the date below, k % 9 + 1 stays within 1 to 9, so that it fits behind the literal 0
        // as a two-digit day. The signature is 86 random hex digits and "==", which has the length
        // of 64 bytes in Base64 but signs nothing.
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
    // The app's index is the last part of the version, so app 165 is offered 3.1.165 and a reply
    // can be told from another app's.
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
        // toInt() reads decimal, so the padded "017" gives 17 and not an octal number.
        const int i = id.section(QLatin1String(".app"), 1).toInt();
        // Seeding per app keeps an entry the same whichever other ids are asked for in the same
        // request.
        QRandomGenerator rng(4000 + i);
        if (!results.isEmpty())
            results += ',';
        // 1,400,000,000 plus the index still fits a 32-bit int.
        results += "{\"kind\":\"mac-software\",\"bundleId\":\"" + id.toUtf8() + "\",\"trackId\":"
            + QByteArray::number(1'400'000'000 + i) + ",\"trackName\":\"" + appName(i).toUtf8()
            + "\",\"version\":\"2.0\",\"minimumOsVersion\":\"12.0\",\"price\":0,\"currency\":\"EUR\","
              "\"artworkUrl512\":\"https://is1.example/image/" + hex(rng, 32) + "/512x512bb.png\",\"description\":\""
            + prose(rng, 1500) + "\",\"releaseNotes\":\"" + prose(rng, 600) + "\"}";
    }
    // Each requested id got an entry, so the count of ids is the count of results.
    return "{\"resultCount\":" + QByteArray::number(ids.size()) + ",\"results\":[" + results + "]}";
}

} // namespace

QStringList hosts()
{
    // These are the names answer() compares against; a service added there needs its host here
    // too. The api hosts placed in the executables are not listed.
    QStringList list = {"itunes.store.example", "formulae.brew.example", "feeds.appcast.example",
                        "releases.electron.example"};
    for (int v = 0; v < vendorCount; ++v)
        list << QStringLiteral("www.%1.example").arg(vendor(v));
    return list;
}

// Creates missing parent folders, so callers can write into a bundle that does not exist yet.
// Gives false when the file cannot be opened or is written short.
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
        // The file name has to equal CFBundleExecutable in the plist, and both come from
        // appName().
        writeFile(bundle + QStringLiteral("MacOS/") + appName(i), executable(i));
        // The receipt is mere filler, so it can tell a store app by its presence but not by its
        // content.
        if (groupOf(i) == Group::store)
            writeFile(bundle + QStringLiteral("_MASReceipt/receipt"), QByteArray(4096, 'r'));
        if (groupOf(i) == Group::electron)
            writeFile(bundle + QStringLiteral("Resources/app-update.yml"),
                      "owner: vendor\nrepo: app\nprovider: generic\nurl: https://releases.electron.example/app"
                          + QByteArray::number(i) + "\nupdaterCacheDirName: app-updater\n");
    }
    QDir().mkpath(root + QStringLiteral("/Users/bench/Library/Caches"));
}

// About 3 KB a cask like the real catalogue; the first 100 belong to the
// cask applications, newer than installed and universal.
QByteArray caskIndex()
{
    QRandomGenerator rng(5);
    QByteArray out = "[";
    // Reserves room for the whole catalogue, so that appending 7000 casks does not copy a growing
    // array again and again.
    out.reserve(26 * 1024 * 1024);
    for (int k = 0; k < caskCount; ++k) {
        // The first 100 casks map to apps 200 to 299: cask 0 is bench-app-200 and names Bench App
        // 200.app. The others are called Cask Thing and match no generated bundle.
        const bool ours = k < 100;
        const QByteArray token = ours ? "bench-app-" + QByteArray::number(200 + k) : "cask-thing-" + QByteArray::number(k);
        const QByteArray app = ours ? appName(200 + k).toUtf8() : "Cask Thing " + QByteArray::number(k);
        const QByteArray version = ours ? "2.5.0" : QByteArray::number(rng.bounded(30)) + "." + QByteArray::number(rng.bounded(20));
        const QByteArray host = "downloads.example-" + token + ".com";
        QByteArray variations;
        for (const char *os : {"arm64_tahoe", "arm64_sequoia", "arm64_sonoma", "arm64_ventura", "arm64_monterey",
                               "arm64_big_sur", "sequoia", "sonoma", "ventura", "monterey", "big_sur"}) {
            // Picks the file suffix: the system names starting with arm64 get an Apple silicon
            // download, the rest an Intel one.
            const bool arm = QByteArray(os).startsWith("arm64");
            variations += QByteArray(variations.isEmpty() ? "" : ",") + "\"" + os + "\":{\"url\":\"https://" + host
                + "/releases/" + token + "-" + version + (arm ? "-arm64" : "-x86_64") + ".dmg\",\"sha256\":\""
                + hex(rng, 64) + "\"}";
        }
        // The comma goes before each cask but the first, since JSON allows none after the last.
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
    // The query is cut off first, because the comparisons below look at the bare path.
    const QString path = hit.target.section(u'?', 0, 0);
    // One lookup may carry several ids, separated by commas; storeAnswer() answers them in one
    // reply.
    if (hit.host == u"itunes.store.example" && path == u"/lookup")
        return {200, storeAnswer(QUrlQuery(QUrl(hit.target).query()).queryItemValue(QStringLiteral("bundleId")).split(u','))};
    if (hit.host == u"formulae.brew.example" && path == u"/api/cask.json")
        return {200, index};
    // For /app42/appcast.xml, section 1 is "app42" and mid(3) leaves "42". The Electron branch
    // reads its path the same way.
    if (hit.host == u"feeds.appcast.example" && path.endsWith(u"/appcast.xml"))
        return {200, appcast(path.section(u'/', 1, 1).mid(3).toInt())};
    if (hit.host == u"releases.electron.example" && path.endsWith(u"/latest-mac.yml"))
        return {200, electronFeed(path.section(u'/', 1, 1).mid(3).toInt())};
    if (hit.host.startsWith(u"www.vendor") && path.startsWith(u"/download/"))
        return {200, "<html>download</html>"};
    // Any other host or path ends here, so a request the benchmark does not foresee shows up as a
    // 404.
    return {404, "missing"};
}

} // namespace UpdateCheckWorld
