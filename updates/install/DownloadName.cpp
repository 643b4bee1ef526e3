/*
 * Picks the name a download is stored under and checks the scheme of its hops. A name from the
 * server's header is tried first, then the final address, then the requested one. Each candidate
 * is cut down to a single path component, and one that comes out empty passes the turn to the
 * next, so the result is never empty.
 */
#include "Download.h"

#include <QByteArrayList>

namespace UpdateInstaller {

namespace {

// The parameters of a Content-Disposition value, names lower-cased; quoted
// strings unescaped; the first of each name wins.
QList<QPair<QByteArray, QByteArray>> parameters(const QByteArray &header)
{
    QList<QPair<QByteArray, QByteArray>> result;
    qsizetype i = header.indexOf(';');
    while (i >= 0 && i < header.size()) {
        ++i; // past ';'
        const qsizetype eq = header.indexOf('=', i);
        const qsizetype semi = header.indexOf(';', i);
        // A piece without "=" before the next ";", such as the bare word in "attachment; foo;
        // filename=x", is skipped. With no ";" left, i becomes -1 and the loop ends.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            i = semi;
            continue;
        }
        const QByteArray name = header.mid(i, eq - i).trimmed().toLower();
        qsizetype at = eq + 1;
        while (at < header.size() && (header[at] == ' ' || header[at] == '\t'))
            ++at;
        QByteArray value;
        if (at < header.size() && header[at] == '"') {
            ++at;
            while (at < header.size() && header[at] != '"') {
                if (header[at] == '\\' && at + 1 < header.size())
                    ++at;
                value += header[at++];
            }
            // The search starts at the closing quote, so a ";" inside the quotes stays part of the
            // value.
            i = header.indexOf(';', at);
        } else {
            const qsizetype end = header.indexOf(';', at);
            value = header.mid(at, end < 0 ? -1 : end - at).trimmed();
            i = end;
        }
        result.append({name, value});
    }
    return result;
}

// RFC 8187: charset'language'percent-encoded bytes.
std::optional<QString> extendedValue(const QByteArray &value)
{
    const QByteArrayList parts = value.split('\'');
    // "UTF-8''My%20App.dmg" splits into "UTF-8", an empty language and "My%20App.dmg"; an
    // apostrophe too many or too few rejects the value.
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(parts[2]);
    const QByteArray charset = parts[0].toLower();
    if (charset == "utf-8")
        return QString::fromUtf8(bytes);
    if (charset == "iso-8859-1")
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

std::optional<QString> suggestedName(const QByteArray &contentDisposition)
{
    std::optional<QString> plain;
    for (const auto &[name, value] : parameters(contentDisposition)) {
        if (name == "filename*") {
            // Returning at once lets filename* win even when a plain filename came before it. One
            // that cannot be decoded is passed over and leaves the plain name in play.
            if (auto decoded = extendedValue(value))
                return decoded;
        } else if (name == "filename" && !plain) {
            plain = QString::fromUtf8(value);
        }
    }
    return plain;
}

// What is left after the last separator: a server's "../../x" or "a/b" must
// not name a place outside the work folder. A NUL would cut the name short.
QString plainComponent(const QString &name)
{
    // "../../x" becomes "x", while "a/" becomes empty and so drops out as a candidate.
    QString last = name.section(QLatin1Char('/'), -1);
    last = last.section(QChar(0), -1);
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    return last;
}

} // namespace

QString storedFileName(const QByteArray &contentDisposition, const QUrl &finalUrl, const QUrl &requested)
{
    const std::optional<QString> candidates[] = {
        suggestedName(contentDisposition),
        finalUrl.fileName(QUrl::FullyDecoded),
        requested.fileName(QUrl::FullyDecoded),
    };
    for (const std::optional<QString> &candidate : candidates) {
        if (!candidate)
            continue;
        const QString name = plainComponent(*candidate);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("update");
}

bool DownloadedFile::isHttpsOnly() const
{
    // Without a recorded hop there is no evidence of https, so the answer is no.
    if (hops.isEmpty())
        return false;
    for (const QUrl &hop : hops) {
        if (hop.scheme().toLower() != QLatin1String("https"))
            return false;
    }
    return true;
}

} // namespace UpdateInstaller
