/*
 * Writes the records of a report's vocabulary to JSON, reads them back, and derives their display
 * lines and ids. Each toJson lists the required fields first and adds any optional ones through
 * put. Each fromJson refuses a non-object, reads the fields through a Reader and checks ok() once
 * at the end, so a record with a faulty field is not returned. Both directions spell out the same
 * keys by hand, so a renamed or added field must be changed in both.
 */
#include "report/records/ReportFacts.h"

#include "common/JsonRecord.h"
#include "common/Numbers.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportJson.h"

#include <QHash>
#include <QJsonArray>

namespace vitrel {

using jsonrecord::Reader;
using reportjson::put;

// ReportFact

QString ReportFact::line() const {
    return QStringLiteral("[") + id + QStringLiteral("] ") + label + QStringLiteral(": ") + display;
}

QJsonObject ReportFact::toJson() const {
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("display"), display},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("precision"), precision},
        {QStringLiteral("source"), source},
        {QStringLiteral("calc"), calc},
    };
    put(o, QStringLiteral("value"), value);
    put(o, QStringLiteral("from"), from);
    put(o, QStringLiteral("to"), to);
    put(o, QStringLiteral("samples"), samples);
    put(o, QStringLiteral("category"), category);
    put(o, QStringLiteral("series"), series);
    put(o, QStringLiteral("date"), date);
    return o;
}

std::optional<ReportFact> ReportFact::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value);
    ReportFact r;
    r.id = f.text("id");
    r.label = f.text("label");
    r.display = f.text("display");
    r.value = f.optionalNumber("value");
    r.unit = f.text("unit");
    r.precision = f.integer("precision");
    r.source = f.text("source");
    r.from = f.optionalText("from");
    r.to = f.optionalText("to");
    r.samples = f.optionalInteger("samples");
    r.calc = f.text("calc");
    r.category = f.optionalText("category");
    r.series = f.optionalText("series");
    r.date = f.optionalText("date");
    if (!f.ok()) return std::nullopt;
    return r;
}

// ReportPoint

QJsonObject ReportPoint::toJson() const {
    // Only the date is required; a point without a value is a gap, written without that key and
    // read back as absent.
    QJsonObject o{{QStringLiteral("date"), date}};
    put(o, QStringLiteral("value"), value);
    put(o, QStringLiteral("x"), x);
    put(o, QStringLiteral("group"), group);
    return o;
}

std::optional<ReportPoint> ReportPoint::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value);
    ReportPoint p;
    p.date = f.text("date");
    p.value = f.optionalNumber("value");
    p.x = f.optionalNumber("x");
    p.group = f.optionalText("group");
    if (!f.ok()) return std::nullopt;
    return p;
}

// ReportSeries

std::vector<ReportPoint> ReportSeries::pointsIn(const QString& part) const {
    // Dates are compared as text, so the limits work only where text order is day order, as with
    // zero-padded year-month-day dates. Both limits are inclusive: a day equal to both currentFrom
    // and previousTo lands in both parts, and a day after previousTo but before currentFrom lands
    // in neither.
    std::vector<ReportPoint> out;
    if (part == u"current") {
        // Without a currentFrom the whole series counts as current.
        for (const auto& p : points)
            if (!currentFrom || p.date >= *currentFrom) out.push_back(p);
        return out;
    }
    if (part == u"previous") {
        // Without a previousTo the result is empty, unlike the current part, which falls back to
        // the whole series.
        if (!previousTo) return out;
        for (const auto& p : points)
            if (p.date <= *previousTo) out.push_back(p);
        return out;
    }
    // A misspelt part also ends up here and gives all the points, not an error.
    return points;
}

QString ReportSeries::line() const {
    // Counts only points that hold a value, while the two dates below come from all points: five
    // points whose last has no value give "4 points" but still end on the fifth date.
    qint64 withValue = 0;
    for (const auto& p : points)
        if (p.value) ++withValue;
    // Calling front or back on an empty vector is undefined, so an empty series gets empty dates
    // beside its count of 0.
    const QString first = points.empty() ? QString() : points.front().date;
    const QString last = points.empty() ? QString() : points.back().date;
    return QStringLiteral("[") + id + QStringLiteral("] ") + label + QStringLiteral(", ") +
           QString::number(withValue) + QStringLiteral(" points from ") + first + QStringLiteral(" to ") +
           last;
}

QJsonObject ReportSeries::toJson() const {
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("label"), label},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("format"), format},
        {QStringLiteral("points"), reportjson::array(points)},
    };
    put(o, QStringLiteral("currentFrom"), currentFrom);
    put(o, QStringLiteral("previousTo"), previousTo);
    put(o, QStringLiteral("bandLow"), bandLow);
    put(o, QStringLiteral("bandHigh"), bandHigh);
    put(o, QStringLiteral("category"), category);
    put(o, QStringLiteral("xFormat"), xFormat);
    put(o, QStringLiteral("xLabel"), xLabel);
    put(o, QStringLiteral("trendSlope"), trendSlope);
    put(o, QStringLiteral("trendIntercept"), trendIntercept);
    put(o, QStringLiteral("source"), source);
    put(o, QStringLiteral("aggregation"), aggregation);
    put(o, QStringLiteral("bandLabel"), bandLabel);
    return o;
}

std::optional<ReportSeries> ReportSeries::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value);
    ReportSeries s;
    s.id = f.text("id");
    s.label = f.text("label");
    s.unit = f.text("unit");
    s.format = f.text("format");
    s.points = f.list<ReportPoint>("points", &ReportPoint::fromJson);
    s.currentFrom = f.optionalText("currentFrom");
    s.previousTo = f.optionalText("previousTo");
    s.bandLow = f.optionalNumber("bandLow");
    s.bandHigh = f.optionalNumber("bandHigh");
    s.category = f.optionalText("category");
    s.xFormat = f.optionalText("xFormat");
    s.xLabel = f.optionalText("xLabel");
    s.trendSlope = f.optionalNumber("trendSlope");
    s.trendIntercept = f.optionalNumber("trendIntercept");
    s.source = f.optionalText("source");
    s.aggregation = f.optionalText("aggregation");
    s.bandLabel = f.optionalText("bandLabel");
    if (!f.ok()) return std::nullopt;
    return s;
}

// ReportEvent

QString ReportEvent::id() const {
    // Built from all four fields, so equal events share an id and editing a field changes it. The
    // -1.0 lies outside the minutes of a day, so an event without a time is not mistaken for one
    // at midnight, which is 0.0.
    const QString hash = QStringLiteral("#");
    return date + hash + kind + hash + shortestText(minute.value_or(-1.0)) + hash + label;
}

QString ReportEvent::text() const {
    // Tests for presence, not for a nonzero number, so an event at minute 0 still shows its clock
    // time.
    if (!minute) return label;
    return label + QStringLiteral(" ") + ReportFormat::clock(*minute);
}

// Matches the kind exactly, case included; a new kind has no category until it is added here.
QString ReportEvent::category() const {
    if (kind == u"caffeine" || kind == u"alcohol" || kind == u"late_meal") return QStringLiteral("nutrition");
    if (kind == u"workout" || kind == u"session") return QStringLiteral("activityEnergy");
    if (kind == u"note") return QStringLiteral("sleep");
    return {};
}

QJsonObject ReportEvent::toJson() const {
    QJsonObject o{
        {QStringLiteral("date"), date},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("label"), label},
    };
    put(o, QStringLiteral("minute"), minute);
    return o;
}

std::optional<ReportEvent> ReportEvent::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value);
    ReportEvent e;
    e.date = f.text("date");
    e.minute = f.optionalNumber("minute");
    e.kind = f.text("kind");
    e.label = f.text("label");
    if (!f.ok()) return std::nullopt;
    return e;
}

// ReportAction

QJsonObject ReportAction::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

std::optional<ReportAction> ReportAction::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    ReportAction a;
    a.id = f.text("id");
    a.label = f.text("label");
    if (!f.ok()) return std::nullopt;
    return a;
}

// Hashes the same two fields that equality compares, since hashed containers need equal actions to
// have equal hashes. A field added to ReportAction may be left out here, but nothing that equality
// ignores may go in.
size_t qHash(const ReportAction& action, size_t seed) {
    return qHashMulti(seed, action.id, action.label);
}

// ReportPair

QJsonObject ReportPair::toJson() const {
    return QJsonObject{
        {QStringLiteral("left"), left},
        {QStringLiteral("right"), right},
        {QStringLiteral("delta"), delta},
    };
}

// Reads the three ids as plain text and does not check that facts with those ids exist.
std::optional<ReportPair> ReportPair::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    Reader f(value.toObject());
    ReportPair p;
    p.left = f.text("left");
    p.right = f.text("right");
    p.delta = f.text("delta");
    if (!f.ok()) return std::nullopt;
    return p;
}

} // namespace vitrel
