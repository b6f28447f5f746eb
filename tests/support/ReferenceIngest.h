#pragma once

#include "link/SessionCodec.h"
#include "stores/Archive.h"

#include <QDate>
#include <QRandomGenerator>

// The ingest path as it was before it read lines with simdjson, kept the
// archive as records and wrote its files directly: the reference that today's
// path must match byte for byte.
namespace vitrel::reference {

Result<SessionCodec::Incoming> decode(QByteArrayView line);

namespace archive {
PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into);
PhoneLibrary importing(const PhoneLibrary& file, const PhoneLibrary& into);
std::optional<QString> oldestDay(const PhoneLibrary& archive);
std::optional<QString> merge(const std::optional<QString>& old, const QString& incoming,
                             const Archive::Shape& shape);
std::optional<QString> unite(const QString& ours, const QString& theirs, const Archive::Shape& shape);
} // namespace archive

std::optional<QByteArray> encodeStringMap(const PhoneLibrary& map);

} // namespace vitrel::reference
