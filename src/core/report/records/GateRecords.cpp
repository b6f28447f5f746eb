/*
 * Gives the gate's records their JSON form, grades a candidate's size and confidence, and words
 * the line that explains an outcome. Enumerations go through small tables that serve both writing
 * and reading, so the two directions cannot drift apart. An outcome nests candidates, decisions
 * and coverage, and its reader calls theirs; a failure in a nested record makes the outer one fail
 * too. Each reader fills a local record and returns it after its checks, so no half-filled record
 * gets out.
 */
#include "report/records/GateRecords.h"

#include "common/JsonRecord.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace vitrel {

using jsonrecord::Reader;

namespace {

// Scans the table for the value. A value without a row gives a null string instead of an error, so
// a gap in a table shows up later, when the written record is read back.
template <typename E, std::size_t N>
QString raw(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [e, text] : table)
        if (e == value) return QString::fromLatin1(text);
    return {};
}

// The reverse lookup compares exactly, including case: "up" is found, while "Up" or an empty text
// gives nothing.
template <typename E, std::size_t N>
std::optional<E> fromRaw(const std::array<std::pair<E, const char*>, N>& table, const QString& text) {
    for (const auto& [e, t] : table)
        if (text == QLatin1String(t)) return e;
    return std::nullopt;
}

using Direction = ReportCandidate::Direction;

// A new enumerator needs a row here and a larger array size. Without the row raw() writes an empty
// text, which fromRaw() then refuses. Changing an existing text makes records already stored with
// it unreadable.
constexpr std::array<std::pair<Direction, const char*>, 4> kDirections{{
    {Direction::up, "up"},
    {Direction::down, "down"},
    {Direction::steady, "steady"},
    {Direction::none, "none"},
}};

constexpr std::array<std::pair<ReportTrigger, const char*>, 5> kTriggers{{
    {ReportTrigger::onDemand, "on_demand"},
    {ReportTrigger::afterSync, "after_sync"},
    {ReportTrigger::daily, "daily"},
    {ReportTrigger::weekly, "weekly"},
    {ReportTrigger::monthly, "monthly"},
}};

constexpr std::array<std::pair<GateResult, const char*>, 4> kResults{{
    {GateResult::ready, "ready"},
    {GateResult::stable, "stable"},
    {GateResult::insufficientData, "insufficient_data"},
    {GateResult::silent, "silent"},
}};

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

} // namespace

QString rawValue(Direction d) {
    return raw(kDirections, d);
}
std::optional<Direction> directionFromRaw(const QString& text) {
    return fromRaw(kDirections, text);
}
QString rawValue(ReportTrigger t) {
    return raw(kTriggers, t);
}
std::optional<ReportTrigger> triggerFromRaw(const QString& text) {
    return fromRaw(kTriggers, text);
}
QString rawValue(GateResult r) {
    return raw(kResults, r);
}
std::optional<GateResult> gateResultFromRaw(const QString& text) {
    return fromRaw(kResults, text);
}

// ---- ReportCandidate

int ReportCandidate::sizeTier() const {
    // Written as a negation so that a NaN threshold ends here too, along with zero and negative
    // ones. It also keeps the division below from dividing by zero.
    if (!(threshold > 0)) return 1;
    // The tier follows how many thresholds the size covers, and each bound belongs to the higher
    // tier. With a threshold of 5, a size of 4 gives 0.8 and tier 0, 5 gives tier 1, 12 gives 2.4
    // and tier 2, and 20 gives tier 3.
    const double r = size / threshold;
    if (r < 1) return 0;
    if (r < 2) return 1;
    if (r < 4) return 2;
    return 3;
}

QString ReportCandidate::confidenceClass() const {
    // The tests run from the highest bound down and include the bound itself: 0.75 is "high", 0.74
    // is "medium". A NaN fails both and ends as "low".
    if (confidence >= 0.75) return QStringLiteral("high");
    if (confidence >= 0.5) return QStringLiteral("medium");
    return QStringLiteral("low");
}

QJsonObject ReportCandidate::toJson() const {
    QJsonObject o{
        {QStringLiteral("key"), key},
        {QStringLiteral("area"), area},
        {QStringLiteral("direction"), rawValue(direction)},
        {QStringLiteral("size"), size},
        {QStringLiteral("threshold"), threshold},
        {QStringLiteral("lastedDays"), lastedDays},
        {QStringLiteral("neededDays"), neededDays},
        {QStringLiteral("record"), record},
        {QStringLiteral("confidence"), confidence},
        {QStringLiteral("goalRelevance"), goalRelevance},
        {QStringLiteral("actionability"), actionability},
        {QStringLiteral("factIDs"), jsonrecord::textArray(factIDs)},
        {QStringLiteral("summary"), summary},
    };
    // The key is left out instead of written as null, and an absent key reads back as an empty
    // optional, so a round trip keeps the record equal.
    if (cooldownDays) o.insert(QStringLiteral("cooldownDays"), *cooldownDays);
    if (rule) o.insert(QStringLiteral("rule"), *rule);
    return o;
}

std::optional<ReportCandidate> ReportCandidate::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    ReportCandidate c;
    c.key = f.text("key");
    c.area = f.text("area");
    const auto direction = directionFromRaw(f.text("direction"));
    // Only the texts in kDirections get past this point; there is no fallback to the default
    // direction.
    if (!direction) return std::nullopt;
    c.direction = *direction;
    c.size = f.number("size");
    c.threshold = f.number("threshold");
    c.lastedDays = f.integer("lastedDays");
    c.neededDays = f.integer("neededDays");
    c.record = f.boolean("record");
    c.confidence = f.number("confidence");
    c.goalRelevance = f.number("goalRelevance");
    c.actionability = f.number("actionability");
    c.factIDs = f.texts("factIDs");
    c.summary = f.text("summary");
    c.cooldownDays = f.optionalInteger("cooldownDays");
    c.rule = f.optionalText("rule");
    // One check after the last field covers all the reads above, so a new field has to be read
    // before this line.
    if (!f.ok()) return std::nullopt;
    return c;
}

// ---- ReportCoverage

QJsonObject ReportCoverage::toJson() const {
    return QJsonObject{
        {QStringLiteral("have"), have},
        {QStringLiteral("need"), need},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("missing"), jsonrecord::textArray(missing)},
    };
}

std::optional<ReportCoverage> ReportCoverage::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    ReportCoverage c;
    c.have = f.integer("have");
    c.need = f.integer("need");
    c.unit = f.text("unit");
    c.missing = f.texts("missing");
    if (!f.ok()) return std::nullopt;
    return c;
}

// ---- GateSettings

QJsonObject GateSettings::toJson() const {
    return QJsonObject{
        {QStringLiteral("minimumDays"), minimumDays},
        {QStringLiteral("sizeScale"), sizeScale},
        {QStringLiteral("cooldownDays"), cooldownDays},
    };
}

std::optional<GateSettings> GateSettings::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    GateSettings s;
    s.minimumDays = f.integer("minimumDays");
    s.sizeScale = f.number("sizeScale");
    s.cooldownDays = f.integer("cooldownDays");
    if (!f.ok()) return std::nullopt;
    return s;
}

// ---- GateDecision

QJsonObject GateDecision::toJson() const {
    QJsonObject o{
        {QStringLiteral("key"), key},
        {QStringLiteral("gate"), gate},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("priority"), priority},
    };
    if (rule) o.insert(QStringLiteral("rule"), *rule);
    return o;
}

// An empty gate is meaningful, since it marks a candidate that passed, so the key is required and
// its text may be empty. The rule alone may be absent.
std::optional<GateDecision> GateDecision::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    GateDecision d;
    d.key = f.text("key");
    d.gate = f.text("gate");
    d.reason = f.text("reason");
    d.priority = f.number("priority");
    d.rule = f.optionalText("rule");
    if (!f.ok()) return std::nullopt;
    return d;
}

// ---- GateOutcome

QString GateOutcome::why() const {
    // Each result draws on different data: ready and silent quote the decisions, stable and
    // insufficientData use the coverage.
    switch (result) {
    case GateResult::ready: {
        QStringList reasons;
        for (const GateDecision& d : decisions) {
            // A non-empty gate means the candidate was stopped, so its reason does not belong in a
            // ready line.
            if (!d.gate.isEmpty()) continue;
            reasons.append(d.reason);
            // Keeps the line to three reasons, the first three in the order the decisions were
            // made, not by priority. If no decision passed, the line is empty.
            if (reasons.size() == 3) break;
        }
        return reasons.join(kMiddleDot);
    }
    case GateResult::stable:
        // With 6 nights covered this reads "No change past its threshold · 6 nights".
        return QStringLiteral("No change past its threshold") + kMiddleDot + QString::number(coverage.have) +
               u' ' + coverage.unit;
    case GateResult::insufficientData:
        // With 3 nights out of 5 needed this reads "3 of 5 nights with data".
        return QString::number(coverage.have) + QStringLiteral(" of ") + QString::number(coverage.need) +
               u' ' + coverage.unit + QStringLiteral(" with data");
    case GateResult::silent:
        // The first stopped candidate speaks for the whole run. The fixed text below is used when
        // no decision names a gate.
        for (const GateDecision& d : decisions)
            if (!d.gate.isEmpty()) return d.reason;
        return QStringLiteral("Nothing new");
    }
    // The switch handles all four results, so this is reached just for a value outside the
    // enumeration.
    return {};
}

QJsonObject GateOutcome::toJson() const {
    QJsonArray passedJson;
    for (const ReportCandidate& c : passed)
        passedJson.append(c.toJson());
    QJsonArray decisionsJson;
    for (const GateDecision& d : decisions)
        decisionsJson.append(d.toJson());
    return QJsonObject{
        {QStringLiteral("result"), rawValue(result)},    {QStringLiteral("passed"), passedJson},
        {QStringLiteral("templateOnly"), templateOnly},  {QStringLiteral("decisions"), decisionsJson},
        {QStringLiteral("coverage"), coverage.toJson()},
    };
}

std::optional<GateOutcome> GateOutcome::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    GateOutcome out;
    const auto result = gateResultFromRaw(f.text("result"));
    if (!result) return std::nullopt;
    out.result = *result;
    out.templateOnly = f.boolean("templateOnly");
    const QJsonValue passed = f.value("passed");
    const QJsonValue decisions = f.value("decisions");
    const auto coverage = ReportCoverage::fromJson(f.value("coverage"));
    // value() hands back raw JSON without a type check, so the array tests are made here, before
    // the loops convert them.
    if (!f.ok() || !passed.isArray() || !decisions.isArray() || !coverage) return std::nullopt;
    // One unreadable element drops the whole outcome; skipping it would leave the list silently
    // short.
    for (const QJsonValue& v : passed.toArray()) {
        auto c = ReportCandidate::fromJson(v);
        if (!c) return std::nullopt;
        out.passed.push_back(std::move(*c));
    }
    for (const QJsonValue& v : decisions.toArray()) {
        auto d = GateDecision::fromJson(v);
        if (!d) return std::nullopt;
        out.decisions.push_back(std::move(*d));
    }
    out.coverage = std::move(*coverage);
    return out;
}

} // namespace vitrel
