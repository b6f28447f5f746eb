/*
 * Turns a receipt record, its device source and a stored model reply into JSON and back. Writing
 * leaves an unset optional out of the object. Reading takes the fields through one
 * jsonrecord::Reader per object and hands the reader with the filled value to jsonrecord::finish,
 * which makes the Result. A record nests a LabResult and at times a LabSource, so its conversion
 * calls theirs, while a reply stores its kind as text from one table used in both directions.
 */
#include "lab/LabReceiptRecord.h"

#include "common/JsonRecord.h"
#include "common/Text.h"

namespace vitrel {

namespace {

// Indexed by the enum's value, so the order must stay that of LabReply::Kind: explain 0, compare
// 1, days 2, context 3. These texts sit in stored replies, so a renamed one would no longer be
// found by labReplyKind.
constexpr const char* replyKinds[] = {"explain", "compare", "days", "context"};

// Most days; among equal counts the name that sorts first.
std::optional<QString> mainDevice(const std::map<QString, qint64>& devices) {
    // Points at an entry of the caller's map, so no name is copied until the return. With Ring on
    // 12 and Watch on 8 the count decides; at 10 each scalarLess does, whatever the order of the
    // map.
    const std::pair<const QString, qint64>* best = nullptr;
    for (const auto& entry : devices) {
        if (!best || entry.second > best->second ||
            (entry.second == best->second && scalarLess(entry.first, best->first)))
            best = &entry;
    }
    if (!best) return std::nullopt;
    return best->first;
}

} // namespace

QString rawValue(LabReply::Kind k) {
    return QString::fromLatin1(replyKinds[size_t(k)]);
}

// An exact, case-sensitive match; a text outside the table gives nothing rather than a default
// kind.
std::optional<LabReply::Kind> labReplyKind(QStringView raw) {
    for (size_t i = 0; i < std::size(replyKinds); ++i)
        if (raw == QLatin1String(replyKinds[i])) return LabReply::Kind(i);
    return std::nullopt;
}

std::optional<QString> LabSource::main() const {
    return mainDevice(devices);
}

QJsonObject LabSource::toJson() const {
    QJsonObject counts;
    for (const auto& [name, n] : devices)
        counts.insert(name, n);
    QJsonObject o{{QStringLiteral("devices"), counts}};
    if (withoutMain) o.insert(QStringLiteral("withoutMain"), *withoutMain);
    if (withMain) o.insert(QStringLiteral("withMain"), *withMain);
    return o;
}

Result<LabSource> LabSource::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabSource s;
    const QJsonObject counts = r.object("devices");
    // The r.ok() test ends the loop at the first count that is no whole number, so one bad entry
    // fails the whole source instead of dropping a device.
    for (auto it = counts.begin(); it != counts.end() && r.ok(); ++it) {
        if (const auto n = jsonrecord::integer(it.value()))
            s.devices.emplace(it.key(), *n);
        else
            r.fail(QStringLiteral("devices: expected a whole number"));
    }
    s.withoutMain = r.optionalText("withoutMain");
    s.withMain = r.optionalText("withMain");
    return jsonrecord::finish(r, s);
}

QJsonObject LabReceiptRecord::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("schema"), schema},
                  {QStringLiteral("computedAt"), computedAt},
                  {QStringLiteral("planKey"), planKey},
                  {QStringLiteral("result"), result.toJson()},
                  {QStringLiteral("rule"), rule}};
    if (dataUpTo) o.insert(QStringLiteral("dataUpTo"), *dataUpTo);
    if (source) o.insert(QStringLiteral("source"), source->toJson());
    return o;
}

Result<LabReceiptRecord> LabReceiptRecord::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabReceiptRecord x;
    x.id = r.text("id");
    x.schema = r.integer("schema");
    x.computedAt = r.text("computedAt");
    x.dataUpTo = r.optionalText("dataUpTo");
    x.planKey = r.text("planKey");
    x.result = r.record<LabResult>("result", LabResult::fromJson);
    // Optional because LabSource::make gives nothing for metrics outside sleep or when no counted
    // night has a known device.
    x.source = r.optionalRecord<LabSource>("source", LabSource::fromJson);
    x.rule = r.text("rule");
    return jsonrecord::finish(r, x);
}

QJsonObject LabReply::toJson() const {
    return {{QStringLiteral("id"), id},         {QStringLiteral("kind"), rawValue(kind)},
            {QStringLiteral("model"), model},   {QStringLiteral("cloud"), cloud},
            {QStringLiteral("prompt"), prompt}, {QStringLiteral("receiptHash"), receiptHash},
            {QStringLiteral("reply"), reply},   {QStringLiteral("shown"), shown},
            {QStringLiteral("at"), at}};
}

Result<LabReply> LabReply::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabReply x;
    x.id = r.text("id");
    // The outer lambda takes the JSON value, the inner one hands its text to labReplyKind, so
    // reading follows the same table as rawValue.
    x.kind = r.record<Kind>("kind", [](const QJsonValue& v) {
        return jsonrecord::enumValue<Kind>(v, [](const QString& s) { return labReplyKind(s); });
    });
    x.model = r.text("model");
    x.cloud = r.boolean("cloud");
    x.prompt = r.text("prompt");
    x.receiptHash = r.text("receiptHash");
    x.reply = r.text("reply");
    x.shown = r.boolean("shown");
    x.at = r.text("at");
    return jsonrecord::finish(r, x);
}

} // namespace vitrel
