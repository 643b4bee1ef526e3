#pragma once

#include "AppRecords.h"
#include "MacFacts.h"
#include "SparkleItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

// Appcast feeds: reading an RSS document with sparkle: items and choosing
// the newest item this Mac may install.
namespace SparkleFeed {

// Every item of the document, in document order; none when the XML is not
// well-formed (items read before the fault are dropped). A well-formed
// document without items gives an empty list.
std::optional<QList<SparkleItem>> parse(const QByteArray &xml, QString *failure = nullptr);

// Every item of the feed at `url` (a file is read from disk), fetched on the
// update session with the app's Sparkle user agent; none on any failure,
// and then `failure` (when given) holds a German sentence saying why.
std::optional<QList<SparkleItem>> items(const QUrl &feed, const InstalledApp &app, QString *failure = nullptr);

// The item to offer on a Mac with these facts, or none.
std::optional<SparkleItem> newest(const QList<SparkleItem> &items, const MacFacts &mac = MacFacts::current());

// "Foo/2.1 Sparkle/2": the user agent of an appcast request for `app`.
QString userAgent(const InstalledApp &app);

// A URL read the way the feed reader reads it: none when blank or invalid.
std::optional<QUrl> urlFrom(const QString &text);

} // namespace SparkleFeed
