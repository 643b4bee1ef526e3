/*
 * Checks a JSON array of objects as it arrives in pieces and hands on the entries that may name a
 * wanted application. add() walks the array and its commas and gives the bytes of an entry to
 * entryBytes(), which tracks the current token, the syntax expected next and a stack of open
 * levels. Progress lives in members, so a piece may end anywhere, even inside an escape or a UTF-8
 * sequence. The keys and names passed on the way set m_mayMatter, and finishEntry() parses the
 * collected entry when it is set. The caller feeds the pieces in order and then asks finish().
 */
#include "CaskIndexReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// QJsonDocument's white space: no form feed, no vertical tab.
bool isJsonSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Deliberately loose: it finds where a number ends, not whether it is one. "1-2" is collected
// whole and then refused by endOfNumber().
bool isNumberByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// QJsonDocument refuses nesting deeper than this, the catalogue array counting as one.
constexpr size_t deepestEntry = 1023;
// Longer than both keys looked for ("artifacts" has 9 bytes), so a key cut off at this bound can
// never be mistaken for one of them.
constexpr size_t longestKey = 16;
// A real entry is a few kilobytes, and all entries of the wanted applications
// together well under a megabyte: the bounds keep a hostile catalogue (one
// endless entry, millions of entries naming one application) from building
// more than a few dozen megabytes.
constexpr size_t largestEntry = 4 * 1024 * 1024;
// Room for exactly four entries of the largest size; the total over the whole catalogue counts,
// not that of one piece.
constexpr size_t mostKeptBytes = 16 * 1024 * 1024;
constexpr int mostKeptEntries = 10'000;

} // namespace

CaskIndexReader::CaskIndexReader(std::optional<QSet<QString>> wanted, EntryHandler onEntry)
    : m_wanted(std::move(wanted)), m_onEntry(std::move(onEntry))
{
    // The longest wanted name bounds how much of a name startString() lets the scanner keep.
    // Without a wanted set it stays 0, as no names are compared then.
    if (m_wanted)
        for (const QString &name : std::as_const(*m_wanted))
            m_longestWanted = std::max(m_longestWanted, name.size());
}

// Returns false so that callers can write `return fail(...)`. The state is final: add() answers
// false from here on.
bool CaskIndexReader::fail(const char *why)
{
    // The first reason stays; a later call must not replace it.
    if (m_state != State::failed)
        m_error = QString::fromLatin1(why);
    m_state = State::failed;
    m_entry.clear();
    // clear() alone would keep the buffer's capacity, which may be megabytes, for as long as the
    // reader lives.
    m_entry.shrink_to_fit();
    return false;
}

bool CaskIndexReader::add(QByteArrayView piece)
{
    const char *p = piece.data();
    const char *const end = p + piece.size();
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        switch (m_state) {
        case State::failed: return false;
        case State::start:
            // A byte order mark only at the very beginning, as QJsonDocument allows it.
            if (c == 0xEF) {
                m_state = State::bom;
                m_bomSeen = 1;
                ++p;
            } else {
                // The byte is not consumed: the loop reads it again under the new state, which
                // skips it as white space or demands '['.
                m_state = State::beforeArray;
            }
            continue;
        case State::bom:
            if (c != (m_bomSeen == 1 ? 0xBB : 0xBF))
                return fail("not JSON");
            ++p;
            if (++m_bomSeen == 3)
                m_state = State::beforeArray;
            continue;
        case State::beforeArray:
            if (isJsonSpace(c)) {
                ++p;
                continue;
            }
            if (c != '[')
                return fail("not a JSON array");
            ++p;
            m_state = State::firstEntry;
            continue;
        case State::firstEntry:
        case State::nextEntry:
            if (isJsonSpace(c)) {
                ++p;
                continue;
            }
            // "[]" is a whole, empty catalogue, but "[{},]" is not: after a comma the state is
            // nextEntry, and ']' falls through to the refusal below.
            if (c == ']' && m_state == State::firstEntry) {
                ++p;
                m_state = State::afterArray;
                continue;
            }
            if (c != '{')
                return fail(c == ']' ? "an entry is missing after a comma" : "an entry is not an object");
            m_entry.clear();
            // The entry's own brace is level 1 and starts the path to the names. It is consumed
            // here, so entryBytes() begins with what follows it.
            m_levels.assign(1, Level{true, true});
            m_expect = Expect::keyOrEnd;
            m_token = Token::none;
            // Without a wanted set each entry matters from the start. Otherwise the flag is raised
            // during the scan and is not lowered again before the next entry.
            m_mayMatter = !m_wanted;
            m_state = State::entry;
            m_entry.push_back('{');
            ++p;
            continue;
        case State::entry: {
            const char *const begin = p;
            const bool ok = entryBytes(p, end);
            if (!ok)
                return false;
            // Copies what entryBytes() consumed, in one go. An entry spread over several pieces is
            // joined here, so the full parse later sees it in one block.
            m_entry.append(begin, size_t(p - begin));
            if (m_entry.size() > largestEntry)
                return fail("an entry is larger than 4 MiB");
            // No open level means that the closing brace was just consumed. With levels still open
            // the piece has run out, and the next one goes on in the same state.
            if (m_levels.empty()) {
                if (!finishEntry())
                    return false;
                m_state = State::afterEntry;
            }
            continue;
        }
        case State::afterEntry:
            if (isJsonSpace(c)) {
                ++p;
                continue;
            }
            if (c == ',')
                m_state = State::nextEntry;
            else if (c == ']')
                m_state = State::afterArray;
            else
                return fail("a comma is missing between entries");
            ++p;
            continue;
        case State::afterArray:
            if (!isJsonSpace(c))
                return fail("garbage after the catalogue");
            ++p;
            continue;
        }
    }
    return m_state != State::failed;
}

bool CaskIndexReader::finish()
{
    if (m_state == State::afterArray)
        return true;
    // Covers a stream that ended inside the array as well as one that brought no bytes. After a
    // failure the earlier reason is left as it is.
    if (m_state != State::failed)
        fail("the catalogue is cut short");
    return false;
}

// Reads the entry's bytes from `p` until the entry ends or the piece does.
bool CaskIndexReader::entryBytes(const char *&p, const char *const end)
{
    while (p < end && !m_levels.empty()) {
        auto c = static_cast<unsigned char>(*p);
        switch (m_token) {
        case Token::string: {
            // Most of the catalogue is plain text inside strings: one tight run.
            const char *const run = p;
            while (p < end) {
                c = static_cast<unsigned char>(*p);
                if (c == '"' || c == '\\' || c >= 0x80)
                    break;
                ++p;
            }
            // Keeps at most one byte more than the limit, which is how an overlong text is told
            // from one that just fits. With a limit of 11, "example.app" is kept whole, while a
            // longer name stops at 12 bytes and endOfString() skips the lookup.
            if (m_keepText && m_text.size() <= m_textLimit)
                m_text.append(run, std::min(size_t(p - run), m_textLimit + 1 - m_text.size()));
            // The token stays a string, so the next piece continues in the middle of the text.
            if (p == end)
                return true;
            ++p;
            if (c == '"') {
                if (!endOfString())
                    return false;
                continue;
            }
            m_plain = false;
            if (c == '\\') {
                m_token = Token::escape;
                continue;
            }
            // The lead byte of a UTF-8 sequence: overlong forms, surrogates
            // and values above U+10FFFF are refused, as QJsonDocument does.
            m_low = 0x80;
            m_high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF)
                m_pending = 1;
            else if (c >= 0xE0 && c <= 0xEF)
                m_pending = 2, m_low = c == 0xE0 ? 0xA0 : 0x80, m_high = c == 0xED ? 0x9F : 0xBF;
            else if (c >= 0xF0 && c <= 0xF4)
                m_pending = 3, m_low = c == 0xF0 ? 0x90 : 0x80, m_high = c == 0xF4 ? 0x8F : 0xBF;
            else
                return fail("invalid UTF-8 in a string");
            m_token = Token::utf8;
            continue;
        }
        case Token::utf8:
            if (c < m_low || c > m_high)
                return fail("invalid UTF-8 in a string");
            ++p;
            // Only the first continuation byte has a narrowed range. After E0 it must be A0 to BF,
            // which rules out overlong forms, but the byte after that may again be 80 to BF.
            m_low = 0x80;
            m_high = 0xBF;
            if (--m_pending == 0)
                m_token = Token::string;
            continue;
        case Token::escape:
            // QJsonDocument takes any single byte after the backslash; only \u wants four hex digits.
            ++p;
            if (c == 'u') {
                m_pending = 4;
                m_token = Token::unicode;
            } else {
                m_token = Token::string;
            }
            continue;
        case Token::unicode:
            if (!isHexDigit(c))
                return fail("invalid escape sequence");
            ++p;
            if (--m_pending == 0)
                m_token = Token::string;
            continue;
        case Token::literal:
            if (c != static_cast<unsigned char>(*m_literal))
                return fail("invalid value");
            ++p;
            // m_literal points at the rest of the word, so "true" may be split between pieces. In
            // "truex" the word ends here, and the x is refused as a missing comma.
            if (!*++m_literal) {
                m_token = Token::none;
                m_expect = Expect::afterValue;
            }
            continue;
        case Token::number:
            if (isNumberByte(c)) {
                m_number.append(char(c));
                ++p;
                continue;
            }
            // A number has no end mark of its own; the first byte that cannot belong to it ends
            // it. Since an entry closes with a brace, no number can still be open when the entry
            // ends.
            if (!endOfNumber())
                return false;
            continue; // `c` is read again as what follows the number
        case Token::none: break;
        }

        if (isJsonSpace(c)) {
            ++p;
            continue;
        }
        Level &top = m_levels.back();
        switch (m_expect) {
        case Expect::keyOrEnd:
            if (c == '}') {
                ++p;
                closeLevel();
                continue;
            }
            [[fallthrough]];
        case Expect::key:
            // Reached from both states: "{1" has no key at all, while in {"a":1,} the brace comes
            // after a comma, where an object may no longer end.
            if (c != '"')
                return fail(m_expect == Expect::key ? "a key is missing after a comma" : "an object has no key");
            ++p;
            startString(true);
            continue;
        case Expect::colon:
            if (c != ':')
                return fail("a colon is missing after a key");
            ++p;
            m_expect = Expect::value;
            continue;
        case Expect::valueOrEnd:
            if (c == ']') {
                ++p;
                closeLevel();
                continue;
            }
            [[fallthrough]];
        case Expect::value:
            if (c == '"') {
                ++p;
                startString(false);
            } else if (c == '{' || c == '[') {
                // Tested before the level is added: with 1023 levels open, the next bracket is
                // refused.
                if (m_levels.size() >= deepestEntry)
                    return fail("nested too deeply");
                ++p;
                openLevel(c == '{');
            } else if (c == 't' || c == 'f' || c == 'n') {
                ++p;
                m_literal = c == 't' ? "rue" : c == 'f' ? "alse" : "ull";
                m_token = Token::literal;
            } else {
                // Anything else must be a number; QJsonDocument decides which spellings count.
                m_number.clear();
                // The byte is not consumed, so the number branch judges it next. A stray letter
                // leaves m_number empty, and endOfNumber() refuses it.
                m_token = Token::number;
            }
            continue;
        case Expect::afterValue:
            if (c == ',') {
                ++p;
                // After a comma the variants that allow an end are not used, which is what refuses
                // trailing commas. In [1,] the ']' is taken for a value and ends as an invalid
                // number.
                m_expect = top.isObject ? Expect::key : Expect::value;
                continue;
            }
            if (c == (top.isObject ? '}' : ']')) {
                ++p;
                closeLevel();
                continue;
            }
            return fail("a comma is missing");
        }
    }
    return true;
}

void CaskIndexReader::openLevel(bool isObject)
{
    // The way to the application names: entry {"artifacts": [ {"app": [ names
    const Level &parent = m_levels.back();
    // The depth the new level will have. In {"artifacts":[{"app":["X.app"]}]} the entry is 1, the
    // artifacts array 2, the artifact object 3 and the app array 4. A level is on the path only if
    // its parent is, so an "app" array elsewhere does not count.
    const size_t depth = m_levels.size() + 1;
    bool onPath = false;
    if (parent.onPath) {
        if (depth == 2)
            onPath = !isObject && parent.keyMatch == 1;
        else if (depth == 3)
            onPath = isObject;
        else if (depth == 4)
            onPath = !isObject && parent.keyMatch == 2;
    }
    // The push may move the vector's storage, so `parent` must not be used after it.
    m_levels.push_back(Level{isObject, onPath});
    m_expect = isObject ? Expect::keyOrEnd : Expect::valueOrEnd;
}

void CaskIndexReader::closeLevel()
{
    m_levels.pop_back();
    // The closed object or array was itself a value of the level around it. When the entry's own
    // level closes, this has no effect, as the next entry sets m_expect anew.
    m_expect = Expect::afterValue;
}

void CaskIndexReader::startString(bool isKey)
{
    m_token = Token::string;
    m_isKey = isKey;
    m_plain = true;
    m_text.clear();
    const Level &top = m_levels.back();
    const size_t depth = m_levels.size();
    if (isKey) {
        // Keys are kept only where "artifacts" or "app" would count: in the entry itself and in
        // the objects of its artifacts array.
        m_keepText = top.onPath && (depth == 1 || depth == 3);
        m_textLimit = longestKey;
    } else {
        m_keepText = top.onPath && depth == 4 && m_wanted;
        m_textLimit = size_t(m_longestWanted);
    }
}

bool CaskIndexReader::endOfString()
{
    m_token = Token::none;
    Level &top = m_levels.back();
    if (m_isKey) {
        m_expect = Expect::colon;
        // Forgets the key before this one, or the value of an unrelated key after "artifacts"
        // would still count as on the path.
        top.keyMatch = 0;
        if (m_keepText) {
            if (!m_plain)
                m_mayMatter = true; // an escaped key may spell one of ours
            else if (m_levels.size() == 1 && m_text == "artifacts")
                top.keyMatch = 1;
            else if (m_levels.size() == 3 && m_text == "app")
                top.keyMatch = 2;
        }
        return true;
    }
    m_expect = Expect::afterValue;
    if (m_keepText && !m_mayMatter) {
        // Plain ASCII lowers as QString::toLower would; anything else is left to the full parse.
        if (!m_plain)
            m_mayMatter = true;
        else if (m_text.size() <= m_textLimit)
            m_mayMatter = m_wanted->contains(QString::fromLatin1(m_text.data(), qsizetype(m_text.size())).toLower());
    }
    return true;
}

bool CaskIndexReader::endOfNumber()
{
    m_token = Token::none;
    QJsonParseError error;
    // The number is wrapped as a one-element array, since a document must have an array or object
    // at its top. The comma operator runs the parse first and then tests its error.
    if (m_number.isEmpty() || (QJsonDocument::fromJson('[' + m_number + ']', &error), error.error != QJsonParseError::NoError))
        return fail("invalid number");
    m_expect = Expect::afterValue;
    return true;
}

// The exact test on the parsed entry, with escapes resolved, where the scan could only raise a
// suspicion.
bool CaskIndexReader::namesWanted(const QJsonObject &entry) const
{
    for (const QJsonValue &artifact : entry.value(u"artifacts").toArray())
        for (const QJsonValue &app : artifact.toObject().value(u"app").toArray())
            if (app.isString() && m_wanted->contains(app.toString().toLower()))
                return true;
    return false;
}

bool CaskIndexReader::finishEntry()
{
    if (m_mayMatter) {
        // The parse reads m_entry in place without copying it, so the buffer must stay unchanged
        // until the parse is done.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(m_entry.data(), qsizetype(m_entry.size())));
        if (!doc.isObject())
            return fail("an entry is not JSON");
        // Only what really names a wanted application counts toward the
        // bound (names with escapes or umlauts are only known here); a
        // reading of every entry keeps every entry.
        if (m_wanted && namesWanted(doc.object())) {
            m_keptBytes += m_entry.size();
            if (++m_keptEntries > mostKeptEntries || m_keptBytes > mostKeptBytes)
                return fail("too many entries for the wanted applications");
        }
        // The handler also gets entries that only looked as if they might match, such as one with
        // an escaped key, so being called does not prove that a wanted name is there.
        if (m_onEntry)
            m_onEntry(doc.object());
    }
    m_entry.clear();
    return true;
}
