/*
 * Builds privileged operations and turns them, the requests that bundle them and the responses to
 * them, into compact JSON and back. An operation is an object with a single case name as key and
 * its fields as value, so the decoder picks the kind first and then reads just the fields of that
 * kind. Decoding checks shape, number ranges and clean text; whether a path, owner or identifier
 * is acceptable is judged separately by HelperPolicy::violation. A failed decode yields nullopt
 * and puts a reason in *error, and one bad operation rejects the whole request.
 */
#include "PrivilegedWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMetaEnum>

#include <limits>

namespace {

using Kind = PrivilegedOp::Kind;

// Covers both ways of missing the single case: no known operation name in the object, or several.
const QString kKeyCountError = QStringLiteral("Invalid number of keys found, expected one.");

// Lets callers pass a null error when they don't want the text. The readers below call this on
// failure only, so *error keeps its old content after a successful decode.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Swift-style quoted text: backslash, quote and every control character are
// escaped, so that the value stays on one line and inside its quotes.
QString quoted(const QString &text)
{
    // The two extra places are for the enclosing quotes; text with escapes grows past the
    // reservation.
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\0': out += QLatin1String("\\0"); break;
        default:
            if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u{%1}").arg(uint(u), 0, 16);
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Renders an owner of 501 as Optional(501) and a missing one as nil. Numbers come out in decimal,
// so a mode of octal 0700 reads Optional(448).
template <typename T>
QString optionalText(const std::optional<T> &v)
{
    return v ? QStringLiteral("Optional(%1)").arg(*v) : QStringLiteral("nil");
}

// --- field readers -------------------------------------------------------

bool readString(const QJsonObject &o, const QString &key, QString *out, QString *error)
{
    // A missing key gives an undefined value rather than an error, which lets absent and null
    // share one message while a wrong type gets another.
    const QJsonValue v = o.value(key);
    if (!v.isString()) {
        setError(error, v.isUndefined() || v.isNull()
                            ? QStringLiteral("No value associated with key \"%1\".").arg(key)
                            : QStringLiteral("Expected to decode String for key \"%1\".").arg(key));
        return false;
    }
    const QString text = v.toString();
    // Text is refused here and not repaired, so a decoded operation holds the very string that was
    // sent. An empty string passes; it is up to the policy to turn down an empty path or
    // identifier.
    if (!PrivilegedOp::isCleanText(text)) {
        setError(error, QStringLiteral("Control character or unpaired surrogate in the value for key \"%1\".").arg(key));
        return false;
    }
    *out = text;
    return true;
}

// A JSON number holding a whole value within [lo, hi]; 1.5, 2^32 for a uint32
// and anything past the 64-bit range fail.
bool readInteger(const QJsonValue &v, const QString &key, qint64 lo, qint64 hi, qint64 *out, QString *error)
{
    if (v.isUndefined() || v.isNull()) {
        setError(error, QStringLiteral("No value associated with key \"%1\".").arg(key));
        return false;
    }
    if (!v.isDouble()) {
        setError(error, QStringLiteral("Expected to decode a number for key \"%1\".").arg(key));
        return false;
    }
    // toInteger returns its argument when the number is not a whole 64-bit value, so asking with
    // two different defaults exposes that case: 1.5 gives 0 and then 1, which differ, while a real
    // 0 gives 0 both times. A single call could not tell a genuine 0 from a failure.
    const qint64 a = v.toInteger(0);
    const qint64 b = v.toInteger(1);
    if (a != b || a < lo || a > hi) {
        setError(error, QStringLiteral("Number for key \"%1\" does not fit.").arg(key));
        return false;
    }
    *out = a;
    return true;
}

// Both ends of the range count: 0 and 4294967295 pass, -1 and 4294967296 fail instead of wrapping
// to another user or group id.
bool readU32(const QJsonObject &o, const QString &key, quint32 *out, QString *error)
{
    qint64 v = 0;
    if (!readInteger(o.value(key), key, 0, std::numeric_limits<quint32>::max(), &v, error))
        return false;
    *out = quint32(v);
    return true;
}

// Absent and null both mean "not given" and succeed. A value that is there but has the wrong type
// or range is an error, so a malformed owner is not silently dropped.
bool readOptionalU32(const QJsonObject &o, const QString &key, std::optional<quint32> *out, QString *error)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        *out = std::nullopt;
        return true;
    }
    qint64 n = 0;
    if (!readInteger(v, key, 0, std::numeric_limits<quint32>::max(), &n, error))
        return false;
    *out = quint32(n);
    return true;
}

// Takes the full signed 64-bit range, negative numbers included. Which modes are permitted is
// decided by HelperPolicy::folderAttributesViolation, not here.
bool readOptionalI64(const QJsonObject &o, const QString &key, std::optional<qint64> *out, QString *error)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        *out = std::nullopt;
        return true;
    }
    qint64 n = 0;
    if (!readInteger(v, key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &n, error))
        return false;
    *out = n;
    return true;
}

// Absent or null: no identity. Present: an object with both numbers.
bool readOptionalIdentity(const QJsonObject &o, const QString &key, std::optional<PrivilegedOp::Identity> *out,
                          QString *error)
{
    // The output is cleared before anything can fail, so a half-read identity is never left
    // behind.
    const QJsonValue v = o.value(key);
    *out = std::nullopt;
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isObject()) {
        setError(error, QStringLiteral("Expected to decode an object for key \"%1\".").arg(key));
        return false;
    }
    const QJsonObject identity = v.toObject();
    // Device and inode are unsigned 64-bit values that travel as signed JSON integers, hence the
    // signed range here. The casts undo each other: an inode of 2^64-1 is written as -1 and
    // becomes 2^64-1 again below.
    constexpr qint64 lo = std::numeric_limits<qint64>::min();
    constexpr qint64 hi = std::numeric_limits<qint64>::max();
    qint64 device = 0;
    qint64 inode = 0;
    if (!readInteger(identity.value(QStringLiteral("device")), QStringLiteral("device"), lo, hi, &device, error)
        || !readInteger(identity.value(QStringLiteral("inode")), QStringLiteral("inode"), lo, hi, &inode, error))
        return false;
    *out = PrivilegedOp::Identity{quint64(device), quint64(inode)};
    return true;
}

// Names the type with its article, ready to be put into "but found %1". An undefined value, such
// as a missing key, reads as "nothing".
QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

} // namespace

// --- PrivilegedOp ----------------------------------------------------------

PrivilegedOp PrivilegedOp::makeDirectory(const QString &path, std::optional<quint32> owner,
                                         std::optional<qint64> permissions)
{
    // The factories store their arguments unchecked. A path with a newline can be built and
    // written to JSON here, but fromJson on the receiving side rejects it.
    PrivilegedOp op(Kind::makeDirectory);
    op.m_path = path;
    op.m_owner = owner;
    op.m_permissions = permissions;
    return op;
}

PrivilegedOp PrivilegedOp::copy(const QString &from, const QString &to)
{
    PrivilegedOp op(Kind::copy);
    op.m_from = from;
    op.m_to = to;
    return op;
}

PrivilegedOp PrivilegedOp::move(const QString &from, const QString &to, std::optional<Identity> expected)
{
    // The identity is the device and inode pair the source is expected to have. Without one the
    // field stays out of the JSON and out of the description.
    PrivilegedOp op(Kind::move);
    op.m_from = from;
    op.m_to = to;
    op.m_expected = expected;
    return op;
}

PrivilegedOp PrivilegedOp::remove(const QString &path)
{
    PrivilegedOp op(Kind::remove);
    op.m_path = path;
    return op;
}

PrivilegedOp PrivilegedOp::removeIfEmpty(const QString &path)
{
    PrivilegedOp op(Kind::removeIfEmpty);
    op.m_path = path;
    return op;
}

PrivilegedOp PrivilegedOp::unlock(const QString &path)
{
    PrivilegedOp op(Kind::unlock);
    op.m_path = path;
    return op;
}

PrivilegedOp PrivilegedOp::setOwner(const QString &path, quint32 uid, quint32 gid)
{
    PrivilegedOp op(Kind::setOwner);
    op.m_path = path;
    op.m_uid = uid;
    op.m_gid = gid;
    return op;
}

PrivilegedOp PrivilegedOp::bootout(const QString &domain, const QString &plist)
{
    // The domain is kept as free text; HelperPolicy::launchPlistViolation accepts just "system"
    // and "user" and matches the property list's folder to it.
    PrivilegedOp op(Kind::bootout);
    op.m_domain = domain;
    op.m_plist = plist;
    return op;
}

PrivilegedOp PrivilegedOp::forgetPackage(const QString &id)
{
    PrivilegedOp op(Kind::forgetPackage);
    op.m_id = id;
    return op;
}

PrivilegedOp PrivilegedOp::purgeMemory() { return PrivilegedOp(Kind::purgeMemory); }
PrivilegedOp PrivilegedOp::deleteLocalSnapshots(const QString &name)
{
    // Expects the full snapshot name. HelperPolicy::snapshotDate later takes the date out of it
    // and refuses any other form.
    PrivilegedOp op(Kind::deleteLocalSnapshots);
    op.m_name = name;
    return op;
}
PrivilegedOp PrivilegedOp::flushDNS() { return PrivilegedOp(Kind::flushDNS); }
PrivilegedOp PrivilegedOp::reindexSpotlight() { return PrivilegedOp(Kind::reindexSpotlight); }
PrivilegedOp PrivilegedOp::verifyStartupDisk() { return PrivilegedOp(Kind::verifyStartupDisk); }

// Gives the existing item that the operation changes in place or takes away, which for a move is
// the source. Other kinds give an empty string even if they carry paths: a copy leaves its source
// as it is, and makeDirectory has no existing item to work on.
QString PrivilegedOp::walkedPath() const
{
    switch (m_kind) {
    case Kind::remove:
    case Kind::removeIfEmpty:
    case Kind::unlock:
    case Kind::setOwner:
        return m_path;
    case Kind::move:
        return m_from;
    default:
        return {};
    }
}

bool PrivilegedOp::isCleanText(const QString &text)
{
    // An unpaired surrogate has no valid UTF-8 form, so it could not survive the trip through JSON
    // unchanged.
    if (!text.isValidUtf16())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Refuses the C0 and C1 control ranges and DEL, tab and newline included. U+2028 and
        // U+2029 are let through, which is why quoted() escapes them itself.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return false;
    }
    return true;
}

// The enumerator names are the wire names: Kind::setOwner travels as "setOwner". Renaming an
// enumerator therefore changes the format, and both ends must agree on it.
QString PrivilegedOp::caseName(Kind kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(kind)));
}

// The reverse of caseName, by exact and case-sensitive comparison: "flushDNS" matches, "flushdns"
// does not. Reading the names from the meta-enum keeps the two directions in step when a kind is
// added.
std::optional<PrivilegedOp::Kind> PrivilegedOp::kindFromCaseName(const QString &name)
{
    const QMetaEnum e = QMetaEnum::fromType<Kind>();
    for (int i = 0; i < e.keyCount(); ++i) {
        if (name == QLatin1String(e.key(i)))
            return Kind(e.value(i));
    }
    return std::nullopt;
}

// One-line readable form of the operation. The texts go through quoted(), and all values of a
// format are handed to one arg() call on purpose: chained calls would replace a "%2" that occurs
// inside a path.
QString PrivilegedOp::description() const
{
    const QString name = caseName();
    switch (m_kind) {
    case Kind::makeDirectory:
        return QStringLiteral("%1(path: %2, owner: %3, permissions: %4)")
            .arg(name, quoted(m_path), optionalText(m_owner), optionalText(m_permissions));
    case Kind::copy:
        return QStringLiteral("%1(from: %2, to: %3)").arg(name, quoted(m_from), quoted(m_to));
    case Kind::move:
        // Prints the identity as device:inode, both unsigned, so large values look different here
        // than in the JSON, where they can be negative.
        if (m_expected)
            return QStringLiteral("%1(from: %2, to: %3, expected: %4:%5)")
                .arg(name, quoted(m_from), quoted(m_to), QString::number(m_expected->device),
                     QString::number(m_expected->inode));
        return QStringLiteral("%1(from: %2, to: %3)").arg(name, quoted(m_from), quoted(m_to));
    case Kind::remove:
    case Kind::removeIfEmpty:
    case Kind::unlock:
        return QStringLiteral("%1(path: %2)").arg(name, quoted(m_path));
    case Kind::setOwner:
        return QStringLiteral("%1(path: %2, uid: %3, gid: %4)")
            .arg(name, quoted(m_path), QString::number(m_uid), QString::number(m_gid));
    case Kind::bootout:
        return QStringLiteral("%1(domain: %2, plist: %3)").arg(name, quoted(m_domain), quoted(m_plist));
    case Kind::forgetPackage:
        return QStringLiteral("%1(id: %2)").arg(name, quoted(m_id));
    case Kind::deleteLocalSnapshots:
        return QStringLiteral("%1(name: %2)").arg(name, quoted(m_name));
    case Kind::purgeMemory:
    case Kind::flushDNS:
    case Kind::reindexSpotlight:
    case Kind::verifyStartupDisk:
        break;
    }
    return name;
}

QJsonObject PrivilegedOp::toJson() const
{
    // Only the fields of the kind at hand are written. Kinds without fields still give an empty
    // object, as in {"flushDNS":{}}, because fromJson insists on an object there.
    QJsonObject fields;
    switch (m_kind) {
    case Kind::makeDirectory:
        fields.insert(QStringLiteral("path"), m_path);
        // Widening to qint64 keeps large ids positive: 4294967295 is written as such and not as
        // -1, which readOptionalU32 would refuse.
        if (m_owner)
            fields.insert(QStringLiteral("owner"), qint64(*m_owner));
        if (m_permissions)
            fields.insert(QStringLiteral("permissions"), *m_permissions);
        break;
    case Kind::copy:
    case Kind::move:
        fields.insert(QStringLiteral("from"), m_from);
        fields.insert(QStringLiteral("to"), m_to);
        // Only the move factory and the move branch of fromJson set an identity, so a copy passes
        // through here without one.
        if (m_expected)
            fields.insert(QStringLiteral("expected"),
                          QJsonObject{{QStringLiteral("device"), qint64(m_expected->device)},
                                      {QStringLiteral("inode"), qint64(m_expected->inode)}});
        break;
    case Kind::remove:
    case Kind::removeIfEmpty:
    case Kind::unlock:
        fields.insert(QStringLiteral("path"), m_path);
        break;
    case Kind::setOwner:
        fields.insert(QStringLiteral("path"), m_path);
        fields.insert(QStringLiteral("uid"), qint64(m_uid));
        fields.insert(QStringLiteral("gid"), qint64(m_gid));
        break;
    case Kind::bootout:
        fields.insert(QStringLiteral("domain"), m_domain);
        fields.insert(QStringLiteral("plist"), m_plist);
        break;
    case Kind::forgetPackage:
        fields.insert(QStringLiteral("id"), m_id);
        break;
    case Kind::deleteLocalSnapshots:
        fields.insert(QStringLiteral("name"), m_name);
        break;
    case Kind::purgeMemory:
    case Kind::flushDNS:
    case Kind::reindexSpotlight:
    case Kind::verifyStartupDisk:
        break;
    }
    return QJsonObject{{caseName(), fields}};
}

std::optional<PrivilegedOp> PrivilegedOp::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        setError(error, QStringLiteral("Expected to decode an operation object but found %1 instead.")
                            .arg(typeName(value)));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();

    // Only members named like a case count; anything else is ignored.
    std::optional<Kind> kind;
    QJsonValue caseValue;
    int caseKeys = 0;
    // Goes through all members instead of stopping at the first match, so that
    // {"copy":{...},"move":{...}} is counted as two and refused. {"remove":{...},"note":1} counts
    // as one and is accepted.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const auto k = kindFromCaseName(it.key())) {
            ++caseKeys;
            kind = k;
            caseValue = it.value();
        }
    }
    // Must come before any use of kind, which holds a value only if at least one case was found.
    if (caseKeys != 1) {
        setError(error, kKeyCountError);
        return std::nullopt;
    }
    // Applies to kinds without fields as well: {"purgeMemory":null} is refused, {"purgeMemory":{}}
    // is accepted.
    if (!caseValue.isObject()) {
        setError(error, QStringLiteral("Expected to decode the fields of %1 but found %2 instead.")
                            .arg(caseName(*kind), typeName(caseValue)));
        return std::nullopt;
    }
    const QJsonObject f = caseValue.toObject();

    // Fields that don't belong to the kind are not looked at and keep their defaults; an "owner"
    // sent with a remove has no effect.
    PrivilegedOp op(*kind);
    bool ok = true;
    switch (*kind) {
    case Kind::makeDirectory:
        // The readers are chained with && so that the first failure ends the reading and its
        // message is the one that stays in *error.
        ok = readString(f, QStringLiteral("path"), &op.m_path, error)
             && readOptionalU32(f, QStringLiteral("owner"), &op.m_owner, error)
             && readOptionalI64(f, QStringLiteral("permissions"), &op.m_permissions, error);
        break;
    case Kind::copy:
        ok = readString(f, QStringLiteral("from"), &op.m_from, error)
             && readString(f, QStringLiteral("to"), &op.m_to, error);
        break;
    case Kind::move:
        ok = readString(f, QStringLiteral("from"), &op.m_from, error)
             && readString(f, QStringLiteral("to"), &op.m_to, error)
             && readOptionalIdentity(f, QStringLiteral("expected"), &op.m_expected, error);
        break;
    case Kind::remove:
    case Kind::removeIfEmpty:
    case Kind::unlock:
        ok = readString(f, QStringLiteral("path"), &op.m_path, error);
        break;
    case Kind::setOwner:
        ok = readString(f, QStringLiteral("path"), &op.m_path, error)
             && readU32(f, QStringLiteral("uid"), &op.m_uid, error)
             && readU32(f, QStringLiteral("gid"), &op.m_gid, error);
        break;
    case Kind::bootout:
        ok = readString(f, QStringLiteral("domain"), &op.m_domain, error)
             && readString(f, QStringLiteral("plist"), &op.m_plist, error);
        break;
    case Kind::forgetPackage:
        ok = readString(f, QStringLiteral("id"), &op.m_id, error);
        break;
    case Kind::deleteLocalSnapshots:
        // Without a name there is nothing to delete: an old "all" request
        // never reads as one.
        ok = readString(f, QStringLiteral("name"), &op.m_name, error);
        break;
    case Kind::purgeMemory:
    case Kind::flushDNS:
    case Kind::reindexSpotlight:
    case Kind::verifyStartupDisk:
        break;
    }
    if (!ok)
        return std::nullopt;
    return op;
}

// --- PrivilegedRequest -----------------------------------------------------

QByteArray PrivilegedRequest::toJson() const
{
    // The array keeps the order of the operations, and an empty list is written as an empty array,
    // which fromJson accepts.
    QJsonArray array;
    for (const PrivilegedOp &op : ops)
        array.append(op.toJson());
    const QJsonObject root{{QStringLiteral("ops"), array}, {QStringLiteral("stopOnError"), stopOnError}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Shared first step of the request and response decoders. An array or other non-object at the top
// level is refused, with a message apart from the one for broken JSON.
static std::optional<QJsonObject> parseObject(const QByteArray &data, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                            .arg(parseError.errorString())
                            .arg(parseError.offset));
        return std::nullopt;
    }
    if (!doc.isObject()) {
        setError(error, QStringLiteral("Expected a JSON object at the top level."));
        return std::nullopt;
    }
    return doc.object();
}

std::optional<PrivilegedRequest> PrivilegedRequest::fromJson(const QByteArray &data, QString *error)
{
    const auto root = parseObject(data, error);
    if (!root)
        return std::nullopt;

    const QJsonValue opsValue = root->value(QStringLiteral("ops"));
    if (!opsValue.isArray()) {
        setError(error, QStringLiteral("Expected an array for key \"ops\" but found %1.").arg(typeName(opsValue)));
        return std::nullopt;
    }
    // There is no default: a request that leaves out stopOnError, or sends 0 or null for it, is
    // refused rather than run with a guessed setting.
    const QJsonValue stopValue = root->value(QStringLiteral("stopOnError"));
    if (!stopValue.isBool()) {
        setError(error, QStringLiteral("Expected a boolean for key \"stopOnError\" but found %1.")
                            .arg(typeName(stopValue)));
        return std::nullopt;
    }

    PrivilegedRequest request;
    request.stopOnError = stopValue.toBool();
    const QJsonArray array = opsValue.toArray();
    request.ops.reserve(array.size());
    // Decodes the whole list before anything is returned, so the caller gets either all operations
    // in their order or none. The message names the problem but not the position of the operation.
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString opError;
        auto op = PrivilegedOp::fromJson(array.at(i), &opError);
        if (!op) {
            setError(error, opError);
            return std::nullopt;
        }
        request.ops.append(std::move(*op));
    }
    return request;
}

// --- PrivilegedResponse ----------------------------------------------------

QByteArray PrivilegedResponse::toJson() const
{
    // One entry per result: null where there is no failure, otherwise the failure text. The nulls
    // must stay in, since "kept" refers to results by position.
    QJsonArray array;
    for (const auto &r : results)
        array.append(r ? QJsonValue(*r) : QJsonValue(QJsonValue::Null));
    QJsonObject object{{QStringLiteral("results"), array}};
    // The key is left out when there is nothing to report; fromJson reads its absence as an empty
    // list.
    if (!kept.isEmpty()) {
        QJsonArray positions;
        for (const qsizetype k : kept)
            positions.append(qint64(k));
        object.insert(QStringLiteral("kept"), positions);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PrivilegedResponse> PrivilegedResponse::fromJson(const QByteArray &data, QString *error)
{
    const auto root = parseObject(data, error);
    if (!root)
        return std::nullopt;
    const QJsonValue resultsValue = root->value(QStringLiteral("results"));
    if (!resultsValue.isArray()) {
        setError(error, QStringLiteral("Expected an array for key \"results\" but found %1.")
                            .arg(typeName(resultsValue)));
        return std::nullopt;
    }
    PrivilegedResponse response;
    const QJsonArray array = resultsValue.toArray();
    response.results.reserve(array.size());
    for (const QJsonValue &v : array) {
        // An empty string is still a string and so counts as a failure without text, not as a
        // success.
        if (v.isNull()) {
            response.results.append(std::nullopt);
        } else if (v.isString()) {
            response.results.append(v.toString());
        } else {
            setError(error, QStringLiteral("Expected a string or null in \"results\" but found %1.").arg(typeName(v)));
            return std::nullopt;
        }
    }
    const QJsonValue keptValue = root->value(QStringLiteral("kept"));
    // Only a missing key is fine here. An explicit null is not undefined, so it falls through to
    // the array check and is refused.
    if (keptValue.isUndefined())
        return response;
    if (!keptValue.isArray()) {
        setError(error, QStringLiteral("Expected an array for key \"kept\" but found %1.").arg(typeName(keptValue)));
        return std::nullopt;
    }
    for (const QJsonValue &v : keptValue.toArray()) {
        // The cast cuts off fractions, so comparing back catches them: 1.5 becomes 1 and differs.
        // With results [null,"a","b"], [1,2] is accepted, while [0] names a success, [3] lies past
        // the end, and [2,1] and [1,1] are not strictly ascending.
        const double d = v.toDouble(-1);
        const qsizetype k = qsizetype(d);
        // Each a failed result's position, ascending, none twice.
        if (!v.isDouble() || double(k) != d || k < 0 || k >= response.results.size() || !response.results.at(k)
            || (!response.kept.isEmpty() && k <= response.kept.last())) {
            setError(error, QStringLiteral("\"kept\" names no failed result."));
            return std::nullopt;
        }
        response.kept.append(k);
    }
    return response;
}

// --- PrivilegedHelperInfo --------------------------------------------------

QString PrivilegedHelperInfo::requirement(const QString &identifier)
{
    // Code signing requirement text with three conditions joined by "and": a certificate chain
    // anchored at Apple, this signing identifier, and the team in the leaf certificate's
    // organizational unit. The identifier is inserted unescaped between quotes, so callers must
    // pass one without quotes or backslashes.
    return QStringLiteral("anchor apple generic and identifier \"") + identifier
           + QStringLiteral("\" and certificate leaf[subject.OU] = \"") + teamID + QLatin1Char('"');
}

#include "moc_PrivilegedWire.cpp"
