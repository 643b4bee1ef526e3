#pragma once

#include <QString>

// What a feed reader may build from one body. The body itself is capped by
// the network (64 MiB); these bound the parse, so that no body under the cap
// costs more than a few dozen megabytes while it is read. A feed past one is
// refused as a whole, with the reason below, never half-read. Real feeds stay
// far below: a few levels deep, hundreds of items, values of a line or two.
namespace FeedLimits {

inline constexpr int maxDepth = 256;          // open elements at once
inline constexpr int maxItems = 10'000;       // items of an appcast, files of a release feed
inline constexpr qsizetype maxField = 16'384; // characters of one kept value
inline constexpr qsizetype maxText = 8'000'000; // characters kept in all
// Bytes of one piece of markup or text the XML reader must hold at once (a
// tag with its attributes, a run of text, a CDATA section, a comment).
inline constexpr qsizetype maxPiece = 4 * 1024 * 1024;
// Attributes of one element: an enclosure has about eight, a channel's root a
// few namespaces. Checked before the XML reader sees the tag, which compares
// every attribute with every other.
inline constexpr int maxAttributes = 64;
// A document type with declarations of its own is refused before it is read,
// and a reference to an entity nothing declares when it is met, so the XML
// reader never hands out more characters than it reads.

// The German reasons, one sentence each.
QString tooDeep();
QString tooManyItems();
QString fieldTooLong();
QString tooMuchText();
QString pieceTooLarge();
QString tooManyAttributes();
QString declarations();

} // namespace FeedLimits
