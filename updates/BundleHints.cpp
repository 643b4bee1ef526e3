/*
 * Reads an application's bundle for signs of where its updates come from. hints() takes addresses
 * from two small files of the bundle, then scans the main executable: links() maps it, linkTexts()
 * finds the address texts, and vendorTokens() supplies the words of which a link's host must
 * contain one to count as the vendor's. From those links come the first update endpoint and the
 * best-scored download page. Results are kept in a process-wide cache behind a mutex, which is
 * taken for the lookup and again for the insert but not held during the reading.
 */
#include "BundleInspector.h"

#include "PropertyList.h"
#include "UpdateSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// cache() hands out a bare reference, so hold this lock for as long as the reference or an
// iterator into it is used.
QMutex cacheLock;
QHash<QString, BundleInspector::Hints> &cache()
{
    static QHash<QString, BundleInspector::Hints> values;
    return values;
}

// A space, double quote, angle bracket or zero byte ends a link; a single quote or closing
// parenthesis does not.
bool isLinkByte(unsigned char c)
{
    static const QByteArray extra("-._~:/?#[]@!$&'()*+,;=%");
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || extra.contains(char(c));
}

bool containsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return text.contains(w); });
}

const QStringList genericWords = {"com", "org", "net", "io", "de", "app", "mac", "macos", "osx", "client", "desktop", "www"};

} // namespace

namespace BundleInspector {

QStringList linkTexts(QByteArrayView bytes)
{
    QStringList found;
    QSet<QByteArray> seen;
    const qsizetype size = bytes.size();
    const char *data = bytes.data();
    qsizetype i = 0;
    while (size >= 9 && i <= size - 9) {
        // Executables run to many megabytes: let the C library find each "http".
        const void *hit = ::memmem(data + i, size_t(size - i), "http", 4);
        if (!hit)
            break;
        i = static_cast<const char *>(hit) - data;
        if (i > size - 9)
            break;
        const QByteArrayView rest = bytes.sliced(i);
        if (!rest.startsWith("http:") && !rest.startsWith("https:")) {
            // An "http" that starts no link, as in "httpd", is stepped over by one byte so that
            // the search moves on.
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && end - i < 300 && isLinkByte(static_cast<unsigned char>(data[end])))
            ++end;
        if (end - i >= 13) {
            const QByteArray run(data + i, end - i);
            if (!seen.contains(run)) {
                seen.insert(run);
                found.append(QString::fromLatin1(run));
            }
        }
        i = end;
    }
    return found;
}

QList<QUrl> links(const QString &executable)
{
    QList<QUrl> result;
    const QFileInfo info(executable);
    // Only a regular file is opened: a FIFO would block the check.
    if (!info.isFile() || info.size() > 299'999'999)
        return result;
    QFile file(executable);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const qint64 size = file.size();
    if (size <= 0)
        return result;
    const uchar *mapped = file.map(0, size);
    if (!mapped)
        return result;
    // linkTexts() copies each run, so the mapping can be released before the texts become URLs.
    const QStringList texts = linkTexts(QByteArrayView(reinterpret_cast<const char *>(mapped), size));
    file.unmap(const_cast<uchar *>(mapped));
    for (const QString &text : texts) {
        // Format placeholders mark a template to be filled in, not a finished address.
        if (text.contains(u"%s") || text.contains(u"%@") || text.contains(u'{'))
            continue;
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.host(QUrl::FullyEncoded).contains(u'.'))
            result.append(url);
    }
    return result;
}

// Takes the second and third part of the identifier and the first word of the name. For
// "com.foobar.desktop.helper" named "Foo-Bar 3" only "foobar" is left: "desktop" is generic and
// "foo" is shorter than 4 characters.
QStringList vendorTokens(const InstalledApp &app)
{
    QStringList tokens;
    const auto keep = [&](const QString &part) {
        if (part.size() >= 4 && !genericWords.contains(part) && !tokens.contains(part))
            tokens.append(part);
    };
    const QStringList idParts = app.bundleID.toLower().split(u'.', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i <= 2 && i < idParts.size(); ++i)
        keep(idParts[i]);
    QStringList nameParts;
    QString current;
    for (const QChar c : app.name.toLower()) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            nameParts.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        nameParts.append(current);
    if (!nameParts.isEmpty())
        keep(nameParts.first());
    return tokens;
}

// The signs of a file download outweigh the update words: a path "/update/app.zip" is refused.
bool isUpdateEndpoint(const QUrl &url)
{
    const QString s = url.toString(QUrl::FullyEncoded).toLower();
    return containsAny(s, {"/update", "update.", "-update", "autoupdate", "/upgrade", "appcast"})
        && !containsAny(s, {"/download", ".dmg", ".zip", ".pkg"});
}

bool isDownloadPage(const QUrl &url)
{
    // A path ending in a slash has no file name and passes this test; "app-2.1" has the extension
    // "1" and does not.
    const QString fileName = QFileInfo(url.path()).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (!QStringList{QString(), "html", "htm", "php"}.contains(extension))
        return false;
    const QString s = url.toString(QUrl::FullyEncoded).toLower();
    if (containsAny(s, {"previous", "older", "archive", "legacy", "history", "beta", "nightly", "preview", "insider",
                        "release-notes", "changelog"}))
        return false;
    if (s.contains(u"%2"))
        return false;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (containsAny(host, {"stats", "api.", "api-", "telemetry", "analytics", "metrics", "track", "crash", "sentry",
                           "log.", "logs."}))
        return false;
    // Segments are compared, not the whole path: "/downloads/mac" passes, "/downloader" only if
    // the host begins with "download.".
    for (const QString &segment : url.path(QUrl::FullyEncoded).toLower().split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"download" || segment == u"downloads" || segment.startsWith(u"download-")
            || segment.endsWith(u"-download"))
            return true;
    }
    return host.startsWith(u"download.");
}

// Mac words weigh more than the scheme: 2 for a Mac address over http, 1 for another over https, 3
// for both together.
int score(const QUrl &url)
{
    const QString s = url.toString(QUrl::FullyEncoded).toLower();
    return (s.contains(u"mac") || s.contains(u"osx") ? 2 : 0) + (url.scheme() == u"https" ? 1 : 0);
}

QUrl secure(const QUrl &url)
{
    if (url.scheme() != u"http")
        return url;
    QUrl upgraded = url;
    upgraded.setScheme(QStringLiteral("https"));
    return upgraded.isValid() ? upgraded : url;
}

Hints hints(const InstalledApp &app)
{
    const QString key = app.url + u'|' + app.version.value_or(QString()) + u'|' + app.buildVersion.value_or(QString());
    {
        QMutexLocker lock(&cacheLock);
        if (const auto it = cache().constFind(key); it != cache().constEnd())
            return *it;
    }
    Hints hints;
    const QString contents = app.url + QStringLiteral("/Contents/");
    hints.electronFeed = electronFeed(contents + QStringLiteral("Resources/app-update.yml"), UpdateSettings::githubBase());
    const QVariantMap info = PropertyList::readDictionary(contents + QStringLiteral("Info.plist")).value_or(QVariantMap());
    const QString keystone = PropertyList::string(info, QStringLiteral("KSUpdateURL"));
    if (const QUrl url(keystone, QUrl::StrictMode); !keystone.isEmpty() && url.isValid() && url.scheme() == u"https")
        hints.keystoneURL = url;
    const QString executable = PropertyList::string(info, QStringLiteral("CFBundleExecutable"));
    const QStringList tokens = vendorTokens(app);
    // A name with a slash could lead out of the MacOS folder, and without tokens no link could
    // match, so the scan is skipped.
    if (!executable.isEmpty() && !executable.contains(u'/') && !tokens.isEmpty()) {
        QList<QUrl> vendorLinks;
        for (const QUrl &url : links(contents + QStringLiteral("MacOS/") + executable)) {
            if (containsAny(url.host(QUrl::FullyEncoded).toLower(), tokens))
                vendorLinks.append(url);
        }
        for (const QUrl &url : vendorLinks) {
            if (isUpdateEndpoint(url)) {
                hints.updateEndpoint = url;
                break;
            }
        }
        QList<QUrl> pages;
        for (const QUrl &url : vendorLinks)
            if (isDownloadPage(url))
                pages.append(url);
        // Stable, so that pages of equal score keep their order in the executable.
        std::stable_sort(pages.begin(), pages.end(), [](const QUrl &a, const QUrl &b) { return score(a) > score(b); });
        if (!pages.isEmpty())
            hints.downloadPage = secure(pages.first());
    }
    // Two threads may have read the same bundle meanwhile; the later insert replaces the earlier.
    // Empty hints are stored too, so that a bundle without any is not scanned again.
    QMutexLocker lock(&cacheLock);
    cache().insert(key, hints);
    return hints;
}

void clearCacheForTesting()
{
    QMutexLocker lock(&cacheLock);
    cache().clear();
}

} // namespace BundleInspector
