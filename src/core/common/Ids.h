#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace vitrel {

// A new identifier: 36 characters, upper-case hex, no braces.
QString newId();

// Reads only the bare 36-character form (either case); braces are refused.
std::optional<QUuid> parseId(const QString& text);

// FNV-1a 64 over the UTF-8 bytes, lower-case hex without leading zeros.
QString fnv1aHex(const QString& text);

} // namespace vitrel
