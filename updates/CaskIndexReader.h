#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads the cask catalogue (a JSON array of objects) piece by piece as it
// arrives, so that the 25 MB document never sits in memory as a whole. Every
// byte is checked by the rules of QJsonDocument::fromJson, so that a document
// it would refuse is refused here too; only the entries that may belong to a
// wanted application (an "app" artifact named as wanted, compared in lower
// case) become QJsonObjects, handed to `onEntry` in document order. Memory:
// the largest single entry. An entry above 4 MiB refuses the catalogue, and
// so do more than 10,000 entries or 16 MiB naming a wanted application. One
// thread.
class CaskIndexReader
{
public:
    using EntryHandler = std::function<void(const QJsonObject &)>;

    // `wanted`: lower-cased application file names ("example.app"); none: every entry.
    CaskIndexReader(std::optional<QSet<QString>> wanted, EntryHandler onEntry);

    // False once the bytes cannot be the catalogue; later pieces change nothing.
    bool add(QByteArrayView piece);
    // Whether the bytes so far form one whole catalogue.
    bool finish();
    // What was wrong, for logs; empty while all is well.
    QString error() const { return m_error; }

private:
    enum class State { start, bom, beforeArray, firstEntry, nextEntry, afterEntry, afterArray, entry, failed };
    // Inside an entry.
    enum class Expect { keyOrEnd, key, colon, value, valueOrEnd, afterValue };
    struct Level
    {
        bool isObject;
        bool onPath; // on the way artifacts[] → {} → app[]
        int keyMatch = 0; // object levels: 1 "artifacts", 2 "app" as the last key
    };

    bool fail(const char *why);
    bool entryBytes(const char *&p, const char *end);
    void openLevel(bool isObject);
    void closeLevel();
    void startString(bool isKey);
    bool endOfString();
    bool endOfNumber();
    bool finishEntry();
    bool namesWanted(const QJsonObject &entry) const;

    std::optional<QSet<QString>> m_wanted;
    qsizetype m_longestWanted = 0;
    EntryHandler m_onEntry;
    State m_state = State::start;
    int m_bomSeen = 0;
    QString m_error;

    // The current entry.
    std::string m_entry;
    std::vector<Level> m_levels;
    Expect m_expect = Expect::keyOrEnd;
    bool m_mayMatter = false;
    size_t m_keptBytes = 0; // of the entries handed on
    int m_keptEntries = 0;
    // The current token.
    enum class Token { none, string, escape, unicode, utf8, literal, number } m_token = Token::none;
    bool m_isKey = false;
    bool m_plain = true;       // the string so far is ASCII without escapes
    std::string m_text;        // its first bytes, where they may be needed
    bool m_keepText = false;
    size_t m_textLimit = 0;
    int m_pending = 0;         // hex digits of \u, or UTF-8 continuation bytes still due
    unsigned char m_low = 0x80, m_high = 0xBF; // range of the next continuation byte
    const char *m_literal = nullptr;
    QByteArray m_number;
};
