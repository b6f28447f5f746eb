#pragma once

#include "advisor/AdvisorModelKind.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace vitrel::AdvisorPrompts {

// The three instruction texts: long for the cloud providers, guarded for the
// on-device model and Ollama, minimal for the last rung of the answer ladder.
enum class Rung { Cloud, Guarded, Minimal };

inline constexpr std::array<Rung, 3> kAllRungs{Rung::Cloud, Rung::Guarded, Rung::Minimal};

QString rawValue(Rung rung);
std::optional<Rung> rungFromRawValue(const QString& raw);

Rung rung(const AdvisorModelKind& kind, bool lastAttempt);

// The date line, then the rung's text.
QString system(Rung rung, const QDateTime& now, const std::optional<QDateTime>& sentAt);

// "Today is Saturday, 12 December 2026, 18:05." and, with `sentAt`, how long
// ago the phone sent its data.
QString dateLine(const QDateTime& now, const std::optional<QDateTime>& sentAt);

// "just now", "N minutes ago", "N hours ago" or "N days ago".
QString ago(const QDateTime& from, const QDateTime& to);

} // namespace vitrel::AdvisorPrompts
