#pragma once

#include <QString>

// The helper answers with fixed German texts; these are shown to the user in
// the interface language. Any other text (a tool's own error output) passes
// unchanged.
namespace HelperMessage {

QString localized(const QString &text);

} // namespace HelperMessage
