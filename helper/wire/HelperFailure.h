#pragma once

#include <QString>

#include <optional>

// The helper's failures of the file system as fixed German sentences: what
// did not work, on which item, and why in a few words, never the system's
// own (English) text. The app takes such a sentence apart again to show it
// in the interface language with the path as the Mac names it
// (HelperMessage). One list of sentences for both sides.
namespace HelperFailure {

enum class Action { open, create, copy, move, remove, unlock, setOwner };

// "„<path>“ ließ sich nicht löschen: keine Berechtigung" for `code` (errno).
QString text(Action action, const QString &path, int code);

// The pieces of a sentence made by text(): its pattern ("%1" the path, "%2"
// the reason) and reason as written in the source (context "HelperMessage"),
// the path, and the number of an error without a reason of its own.
struct Parts
{
    const char *pattern = nullptr;
    QString path;
    const char *reason = nullptr; // "Systemfehler %1" takes `number`
    QString number;
};
std::optional<Parts> parse(const QString &text);

} // namespace HelperFailure
