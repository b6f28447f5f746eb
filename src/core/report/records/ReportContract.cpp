/*
 * Checks a JSON value against a schema by walking both together, and holds two lazily built
 * constants, the drawable chart kinds and the fact token pattern. schemaErrors picks a checker by
 * the schema's shape; the object, array and "anyOf" checkers call it again for each nested value
 * with a longer path. No state is shared between calls: each one returns its own message list and
 * the caller appends it, so messages come out in walking order.
 */
#include "report/records/ReportContract.h"

#include "common/Json.h"
#include "common/Regex.h"
#include "common/Text.h"

#include <QJsonArray>

#include <optional>

namespace vitrel::ReportContract {

// Starts from the full chartKinds list and takes one out, so a kind added there counts as drawable
// unless it is removed here too. The schema's enum uses the full list, so passing the schema does
// not mean a kind is in this set.
const QSet<QString>& renderedChartKinds() {
    static const QSet<QString> kinds = [] {
        QSet<QString> s(chartKinds.cbegin(), chartKinds.cend());
        s.remove(QStringLiteral("timing_strip"));
        return s;
    }();
    return kinds;
}

const QRegularExpression& tokenRegex() {
    // Each thread compiles its own copy on first use and drops it when the thread ends, so the
    // reference must not outlive the calling thread.
    thread_local const QRegularExpression re = regex(tokenPattern);
    return re;
}

namespace {

QString number(qint64 n) {
    return QString::number(n);
}

// "minItems", "maxLength" and the like count only when they hold a whole number.
std::optional<qint64> bound(const QJsonObject& schema, QLatin1StringView key) {
    return json::strictInteger(schema.value(key));
}

// The first alternative without errors settles it. Otherwise one alternative is chosen for its
// messages: {"type": "headline", "text": "Hi"} fits none, the headline schema is picked by its
// constant, and the result is the single message "$.blocks[0].tone: missing" when the block stands
// first.
QStringList anyOfErrors(const QJsonValue& value, const QJsonArray& alternatives, const QString& path) {
    for (const QJsonValue& alt : alternatives)
        if (schemaErrors(value, alt.toObject(), path).isEmpty()) return {};
    // toObject gives an empty object for any other kind of value, so "type" can be looked up
    // before the kind is checked.
    const QJsonObject object = value.toObject();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!value.isObject() || object.isEmpty() || !type.isString())
        return {path + QStringLiteral(": not a block object")};
    // A block that fits no alternative is judged by the one its "type" names,
    // so the messages say what is wrong with it rather than with fifteen others.
    for (const QJsonValue& alt : alternatives) {
        // A missing step in this chain gives an empty object or an undefined value, so an
        // alternative without a "type" constant is passed over.
        const QJsonValue constant = alt.toObject()
                                        .value(QLatin1String("properties"))
                                        .toObject()
                                        .value(QLatin1String("type"))
                                        .toObject()
                                        .value(QLatin1String("const"));
        if (constant.isString() && constant.toString() == type.toString())
            return schemaErrors(value, alt.toObject(), path);
    }
    return {path + QStringLiteral(".type: unknown block type \"") + type.toString() + QStringLiteral("\"")};
}

QStringList objectErrors(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    if (!value.isObject()) return {path + QStringLiteral(": expected an object")};
    const QJsonObject object = value.toObject();
    const QJsonObject properties = schema.value(QLatin1String("properties")).toObject();
    QStringList out;
    // A null counts as missing here, the same as an absent key.
    for (const QJsonValue& name : schema.value(QLatin1String("required")).toArray()) {
        if (!name.isString()) continue;
        const QJsonValue member = object.value(name.toString());
        if (member.isUndefined() || member.isNull())
            out << path + QLatin1Char('.') + name.toString() + QStringLiteral(": missing");
    }
    // Unknown keys are reported only when the schema holds a literal false; an absent keyword or a
    // schema in its place lets them through.
    const QJsonValue additional = schema.value(QLatin1String("additionalProperties"));
    if (additional.isBool() && !additional.toBool())
        for (const QString& name : object.keys())
            if (!properties.contains(name))
                out << path + QLatin1Char('.') + name + QStringLiteral(": not allowed");
    // Absent and null members are skipped: the required ones were reported above, and an optional
    // one may be null without an error.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QJsonValue member = object.value(it.key());
        if (member.isUndefined() || member.isNull() || !it.value().isObject()) continue;
        out << schemaErrors(member, it.value().toObject(), path + QLatin1Char('.') + it.key());
    }
    return out;
}

QStringList arrayErrors(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    if (!value.isArray()) return {path + QStringLiteral(": expected a list")};
    const QJsonArray array = value.toArray();
    QStringList out;
    // Both limits are inclusive: with minItems 1 and maxItems 3, lists of one to three pass. The
    // items are still checked when the count is wrong, so one call reports both kinds of fault.
    if (const auto min = bound(schema, QLatin1StringView("minItems")); min && array.size() < *min)
        out << path + QStringLiteral(": needs at least ") + number(*min);
    if (const auto max = bound(schema, QLatin1StringView("maxItems")); max && array.size() > *max)
        out << path + QStringLiteral(": at most ") + number(*max);
    const QJsonValue items = schema.value(QLatin1String("items"));
    if (items.isObject())
        for (qsizetype i = 0; i < array.size(); ++i)
            out << schemaErrors(array.at(i), items.toObject(),
                                path + QLatin1Char('[') + number(i) + QLatin1Char(']'));
    return out;
}

// A list of texts only; anything else leaves "enum" unchecked.
std::optional<QStringList> textList(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return std::nullopt;
        out << e.toString();
    }
    return out;
}

QStringList stringErrors(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    if (!value.isString()) return {path + QStringLiteral(": expected text")};
    const QString text = value.toString();
    QStringList out;
    const auto min = bound(schema, QLatin1StringView("minLength"));
    const auto max = bound(schema, QLatin1StringView("maxLength"));
    // Length is counted in graphemes, not in UTF-16 units, so an accented letter or emoji made of
    // several code points counts once. The count is skipped when the schema sets no limit.
    if (min || max) {
        const qsizetype length = graphemeCount(text);
        if (min && length < *min) out << path + QStringLiteral(": empty");
        if (max && length > *max)
            out << path + QStringLiteral(": longer than ") + number(*max) + QStringLiteral(" characters");
    }
    // The limits, "enum" and "const" are checked independently, so one text can give several
    // messages.
    if (const auto values = textList(schema.value(QLatin1String("enum"))); values && !values->contains(text))
        out << path + QStringLiteral(": \"") + text + QStringLiteral("\" is not one of ") +
                   values->join(QStringLiteral(", "));
    const QJsonValue constant = schema.value(QLatin1String("const"));
    if (constant.isString() && constant.toString() != text)
        out << path + QStringLiteral(": must be \"") + constant.toString() + QStringLiteral("\"");
    return out;
}

} // namespace

// An empty schema accepts everything. "anyOf" is looked at before "type", so keywords beside it
// are not checked. A type other than object, array or string gives no errors, which means a number
// or boolean schema would need its own checker before it has any effect.
QStringList schemaErrors(const QJsonValue& value, const QJsonObject& schema, const QString& path) {
    if (schema.isEmpty()) return {};
    if (const auto alternatives = json::objectArray(schema.value(QLatin1String("anyOf"))))
        return anyOfErrors(value, *alternatives, path);
    const QString type = schema.value(QLatin1String("type")).toString();
    if (type == QLatin1String("object")) return objectErrors(value, schema, path);
    if (type == QLatin1String("array")) return arrayErrors(value, schema, path);
    if (type == QLatin1String("string")) return stringErrors(value, schema, path);
    return {};
}

} // namespace vitrel::ReportContract
