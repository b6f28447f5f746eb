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

// A library of every archived key over `days` days up to `last`, with escapes,
// non-ASCII and control characters, members out of order or twice, repeated
// ids and records missing here and there.
PhoneLibrary sampleLibrary(QRandomGenerator& random, int days, const QDate& last);

} // namespace vitrel::reference
