/*
 * Writes tests and their notes to JSON and reads them back, and builds the question and default
 * name shown for a test. Enum values are stored as words from two tables, which serve both
 * directions. Reading takes the fields through one jsonrecord reader and leaves it to finish to
 * return either the record or a failure, so a half read record is not handed out directly.
 */
#include "lab/LabExperiment.h"

#include "common/JsonRecord.h"
#include "lab/LabText.h"

#include <QJsonArray>

namespace vitrel {

namespace {

// The position of each word must match the order in the enum, because rawValue uses the enum value
// as an index and named casts the index back. Index 1 is "lookBack" and Mode::lookBack. Changing a
// word would leave records already saved with the old one unreadable.
constexpr const char* modeNames[] = {"fresh", "lookBack"};
constexpr const char* statusNames[] = {"draft", "running", "paused", "ended"};

// The match is exact, including upper and lower case, and an unknown word gives nothing instead of
// a default. The table size is taken from the array, so a new word is covered without changing the
// loop.
template <typename E, size_t N> std::optional<E> named(const char* const (&names)[N], QStringView raw) {
    for (size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(names[i])) return E(i);
    return std::nullopt;
}

template <typename T> QJsonArray array(const std::vector<T>& items) {
    QJsonArray a;
    for (const T& t : items)
        a.append(t.toJson());
    return a;
}

} // namespace

QString rawValue(LabExperiment::Mode m) {
    return QString::fromLatin1(modeNames[size_t(m)]);
}

std::optional<LabExperiment::Mode> labMode(QStringView raw) {
    return named<LabExperiment::Mode>(modeNames, raw);
}

QString rawValue(LabExperiment::Status s) {
    return QString::fromLatin1(statusNames[size_t(s)]);
}

std::optional<LabExperiment::Status> labStatus(QStringView raw) {
    return named<LabExperiment::Status>(statusNames, raw);
}

QJsonObject LabNote::toJson() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("date"), date}, {QStringLiteral("text"), text}};
}

Result<LabNote> LabNote::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabNote n;
    n.id = r.text("id");
    n.date = r.text("date");
    n.text = r.text("text");
    return jsonrecord::finish(r, n);
}

QString LabExperiment::question() const {
    return question(change, metric);
}

QString LabExperiment::question(const LabChange& change, LabMetric metric) {
    return QStringLiteral("Does ") + lowercasedFirst(change.label) + QStringLiteral(" go with a different ") +
           lowercasedFirst(label(metric)) + QStringLiteral("?");
}

QString LabExperiment::defaultName(const LabChange& change, LabMetric metric) {
    return change.label + QStringLiteral(" and ") + lowercasedFirst(label(metric));
}

QJsonObject LabExperiment::toJson() const {
    QJsonArray also;
    for (LabMetric m : alsoWatch)
        also.append(rawValue(m));
    // These keys are written even when their value is empty, zero or false.
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("change"), change.toJson()},
                  {QStringLiteral("metric"), rawValue(metric)},
                  {QStringLiteral("alsoWatch"), also},
                  {QStringLiteral("mode"), rawValue(mode)},
                  {QStringLiteral("start"), start},
                  {QStringLiteral("withoutDays"), withoutDays},
                  {QStringLiteral("withDays"), withDays},
                  {QStringLiteral("gapDays"), gapDays},
                  {QStringLiteral("status"), rawValue(status)},
                  {QStringLiteral("notes"), array(notes)},
                  {QStringLiteral("exclude"), array(exclude)},
                  {QStringLiteral("excludeDates"), QJsonArray::fromStringList(excludeDates)},
                  {QStringLiteral("receipts"), array(receipts)},
                  {QStringLiteral("replies"), array(replies)},
                  {QStringLiteral("createdAt"), createdAt},
                  {QStringLiteral("updatedAt"), updatedAt},
                  {QStringLiteral("deleted"), deleted}};
    // The optional fields are left out when unset, not written as null, and the reader turns a
    // missing key back into an unset field.
    if (basedOn) o.insert(QStringLiteral("basedOn"), *basedOn);
    if (baseUpdatedAt) o.insert(QStringLiteral("baseUpdatedAt"), *baseUpdatedAt);
    if (endedAt) o.insert(QStringLiteral("endedAt"), *endedAt);
    if (expectedWindow) o.insert(QStringLiteral("expectedWindow"), *expectedWindow);
    return o;
}

Result<LabExperiment> LabExperiment::fromJson(const QJsonValue& value) {
    // Shared by the single metric and the alsoWatch list, so both accept the same words.
    const auto metricValue = [](const QJsonValue& v) {
        return jsonrecord::enumValue<LabMetric>(v, [](const QString& s) { return labMetric(s); });
    };
    jsonrecord::Reader r(value);
    LabExperiment x;
    x.id = r.text("id");
    x.name = r.text("name");
    x.change = r.record<LabChange>("change", LabChange::fromJson);
    x.metric = r.record<LabMetric>("metric", metricValue);
    x.alsoWatch = r.list<LabMetric>("alsoWatch", metricValue, false);
    x.mode = r.record<Mode>("mode", [](const QJsonValue& v) {
        return jsonrecord::enumValue<Mode>(v, [](const QString& s) { return labMode(s); });
    });
    x.start = r.text("start");
    x.withoutDays = r.integer("withoutDays");
    x.withDays = r.integer("withDays");
    // A record without this key is read as a test with no gap.
    x.gapDays = r.optionalInteger("gapDays").value_or(0);
    x.status = r.record<Status>("status", [](const QJsonValue& v) {
        return jsonrecord::enumValue<Status>(v, [](const QString& s) { return labStatus(s); });
    });
    x.notes = r.list<LabNote>("notes", LabNote::fromJson, false);
    x.exclude = r.list<LabChange>("exclude", LabChange::fromJson, false);
    // The reader returns its own list type, so the dates are copied over one at a time, in the
    // stored order.
    for (const QString& d : r.list<QString>("excludeDates", jsonrecord::text, false))
        x.excludeDates.append(d);
    x.basedOn = r.optionalText("basedOn");
    x.receipts = r.list<LabReceiptRecord>("receipts", LabReceiptRecord::fromJson, false);
    x.replies = r.list<LabReply>("replies", LabReply::fromJson, false);
    x.createdAt = r.text("createdAt");
    // Needs createdAt to be read first, since that is what stands in for a missing updatedAt.
    x.updatedAt = r.optionalText("updatedAt").value_or(x.createdAt);
    x.baseUpdatedAt = r.optionalText("baseUpdatedAt");
    // A record without the key counts as not deleted.
    x.deleted = r.optionalBoolean("deleted").value_or(false);
    x.endedAt = r.optionalText("endedAt");
    x.expectedWindow = r.optionalInteger("expectedWindow");
    return jsonrecord::finish(r, x);
}

} // namespace vitrel
