#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The developer team named in a Mach-O executable's embedded code signature
// (the team field of its code directory). The signature is not validated:
// this says who the executable claims to be from, for display and matching.
namespace CodeSignature {

// The team of the executable at `path`; none when it is not a regular Mach-O
// file, is unsigned, signed without a team, or cut short. Reads only the
// headers and the signature blob, never the whole file. Any thread.
std::optional<QString> teamIdentifier(const QString &executablePath);

// The same on bytes already in memory (the whole file).
std::optional<QString> teamIdentifier(const QByteArray &file);

} // namespace CodeSignature
