/*
 * Converts a change between its struct and its text forms: kind names, threshold keys, ids and
 * JSON. A threshold has no fields of its own in LabChange, so measure() packs it into the key and
 * threshold() unpacks it again. The two must keep the same layout, or stored measure changes stop
 * being readable as thresholds.
 */
#include "lab/LabChange.h"

#include "common/JsonRecord.h"
#include "common/Numbers.h"

namespace vitrel {

namespace {

// Indexed by the numeric value of Kind, so the order must follow the enum. The names also end up
// in ids and JSON.
constexpr const char* kindNames[] = {"stack", "tag", "session", "workout", "measure"};

} // namespace

QString rawValue(LabChange::Kind k) {
    return QString::fromLatin1(kindNames[size_t(k)]);
}

std::optional<LabChange::Kind> labChangeKind(QStringView raw) {
    for (size_t i = 0; i < std::size(kindNames); ++i)
        if (raw == QLatin1String(kindNames[i])) return LabChange::Kind(i);
    return std::nullopt;
}

LabChange LabChange::measure(LabMetric metric, bool atLeast, double value) {
    const QString key =
        rawValue(metric) + (atLeast ? QStringLiteral("|ge|") : QStringLiteral("|le|")) + shortestText(value);
    return {Kind::measure, key, thresholdLabel(metric, atLeast, value)};
}

std::optional<LabChange::Threshold> LabChange::threshold() const {
    if (kind != Kind::measure) return std::nullopt;
    // Empty pieces are dropped before the count, so "x|ge|" leaves two pieces and is refused.
    const QStringList pieces = key.split(QChar(u'|'), Qt::SkipEmptyParts);
    if (pieces.size() != 3) return std::nullopt;
    const auto metric = labMetric(pieces[0]);
    const auto value = parseDouble(pieces[2]);
    if (!metric || !value) return std::nullopt;
    return Threshold{*metric, pieces[1] == QStringLiteral("ge"), *value};
}

QString LabChange::id() const {
    return rawValue(kind) + QChar(u':') + key;
}

QJsonObject LabChange::toJson() const {
    return {{QStringLiteral("kind"), rawValue(kind)},
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), label}};
}

Result<LabChange> LabChange::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabChange c;
    const QString kind = r.text("kind");
    c.key = r.text("key");
    c.label = r.text("label");
    // The kind name is looked up only after all three fields were read without error.
    if (r.ok()) {
        if (const auto k = labChangeKind(kind))
            c.kind = *k;
        else
            r.fail(QStringLiteral("unknown change kind \"") + kind + QStringLiteral("\""));
    }
    return jsonrecord::finish(r, c);
}

} // namespace vitrel
