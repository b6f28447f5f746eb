#include "common/LocalZone.h"

#include <algorithm>

namespace vitrel {

namespace {

constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01
// Stretches are cut at least this often, so a change of offset the zone data
// does not know cannot hide between the two ends the C library is asked about.
constexpr qint64 kCellMs = 56 * kDayMs;
// From 1970-01-02 to 2037-12-31, where every C library converts with the
// zone's full rules; outside, QDateTime decides alone.
constexpr qint64 kFirstMs = kDayMs;
constexpr qint64 kEndMs = 24'836 * kDayMs;

qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDateTime utcAt(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// The offset toLocalTime applies at a UTC millisecond, in milliseconds.
qint64 libraryOffsetMs(qint64 ms) {
    const QDateTime local = utcAt(ms).toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() - ms;
}

} // namespace

LocalZone::LocalZone() : m_zone(QTimeZone::systemTimeZone()) {}

void LocalZone::addCell(qint64 cell) const {
    const qint64 from = cell * kCellMs;
    const qint64 to = from + kCellMs;
    std::vector<qint64> edges;
    for (const QTimeZone::OffsetData& change : m_zone.transitions(utcAt(from), utcAt(to))) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        if (at > from && at < to) edges.push_back(at);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    edges.insert(edges.begin(), from);
    edges.push_back(to);

    std::vector<Stretch> stretches;
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        stretches.push_back({edges[i], edges[i + 1], m_zone.offsetFromUtc(utcAt(edges[i])), Check::Unknown});
    const auto place = std::lower_bound(m_stretches.begin(), m_stretches.end(), from,
                                        [](const Stretch& s, qint64 ms) { return s.from < ms; });
    m_stretches.insert(place, stretches.begin(), stretches.end());
}

LocalZone::Stretch& LocalZone::stretchAt(qint64 ms) const {
    const auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), ms,
                                        [](qint64 v, const Stretch& s) { return v < s.from; });
    if (after != m_stretches.begin() && ms < std::prev(after)->to) return *std::prev(after);
    addCell(floorDiv(ms, kCellMs));
    return stretchAt(ms);
}

std::optional<int> LocalZone::offsetAt(qint64 ms) const {
    if (!m_zone.isValid() || ms < kFirstMs || ms >= kEndMs) return std::nullopt;
    Stretch& s = stretchAt(ms);
    if (s.check == Check::Unknown) {
        const qint64 want = qint64(s.offset) * 1000;
        const bool agreed = libraryOffsetMs(s.from) == want && libraryOffsetMs(s.to - 1) == want;
        s.check = agreed ? Check::Agreed : Check::Refused;
    }
    if (s.check != Check::Agreed) return std::nullopt;
    return s.offset;
}

LocalZone::Wall LocalZone::wall(const QDateTime& t) const {
    if (t.isValid() && (t.timeSpec() == Qt::UTC || t.timeSpec() == Qt::OffsetFromUTC)) {
        const qint64 ms = t.toMSecsSinceEpoch();
        if (const auto offset = offsetAt(ms)) {
            const qint64 local = ms + qint64(*offset) * 1000;
            const qint64 days = floorDiv(local, kDayMs);
            return {QDate::fromJulianDay(kEpochJulianDay + days),
                    QTime::fromMSecsSinceStartOfDay(int(local - days * kDayMs))};
        }
    }
    const QDateTime local = t.toLocalTime();
    return {local.date(), local.time()};
}

std::optional<qint64> LocalZone::checkedNoon(const QDate& day) const {
    if (!day.isValid()) return std::nullopt;
    // Noon read as UTC, moved back by the offset around it: when the instant
    // reached has that very offset, it is noon there, and noon is a time the
    // day has.
    const qint64 noonAsUtc = (day.toJulianDay() - kEpochJulianDay) * kDayMs + 12 * 3'600'000;
    const auto guess = offsetAt(noonAsUtc);
    if (!guess) return std::nullopt;
    const qint64 noon = noonAsUtc - qint64(*guess) * 1000;
    const auto offset = offsetAt(noon);
    if (!offset || *offset != *guess) return std::nullopt;
    return noon;
}

std::optional<QDate> LocalZone::noonDate(const QDate& day) const {
    if (checkedNoon(day)) return day;
    const QDateTime noon(day, QTime(12, 0), Qt::LocalTime);
    if (!noon.isValid()) return std::nullopt;
    return noon.date();
}

std::optional<qint64> LocalZone::noonMSecs(const QDate& day) const {
    if (const auto noon = checkedNoon(day)) return noon;
    const QDateTime noon(day, QTime(12, 0), Qt::LocalTime);
    if (!noon.isValid()) return std::nullopt;
    return noon.toMSecsSinceEpoch();
}

} // namespace vitrel
