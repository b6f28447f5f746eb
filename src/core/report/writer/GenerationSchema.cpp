/*
 * Builds schema trees, writes them as JSON and translates a JSON Schema form into such a tree. The
 * factory functions fill only the fields their kind uses, and `GenSchema::toJson` walks the tree
 * recursively by kind. Named choices sit outside the tree as dependencies;
 * `GenerationSchema::toJson` puts them under "$defs", where the references point.
 * `narrowReportSchema` creates a choice and its reference together, so that their names agree.
 */
#include "report/writer/GenerationSchema.h"

#include "common/Json.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace vitrel {

// Lists the fields by hand, so a field added to GenSchema must be added here, or schemas differing
// only in it compare equal. Order counts: the same properties in another order make a different
// schema.
bool GenSchema::operator==(const GenSchema& other) const {
    return kind == other.kind && name == other.name && description == other.description &&
           choices == other.choices && items == other.items && minItems == other.minItems &&
           maxItems == other.maxItems && properties == other.properties;
}

GenSchema GenSchema::text() {
    // A default node already has the kind Text.
    return GenSchema{};
}

GenSchema GenSchema::choice(QString name, QStringList values) {
    GenSchema s;
    s.kind = Kind::Choice;
    s.name = std::move(name);
    s.choices = std::move(values);
    return s;
}

// Carries only the name; a dependency of the same name must be supplied in the enclosing
// GenerationSchema for it to resolve.
GenSchema GenSchema::reference(QString name) {
    GenSchema s;
    s.kind = Kind::Reference;
    s.name = std::move(name);
    return s;
}

GenSchema GenSchema::array(GenSchema element, int minItems, int maxItems) {
    GenSchema s;
    s.kind = Kind::Array;
    // An array keeps exactly one entry in `items`, the element schema; AnyOf uses the same field
    // for its list of options.
    s.items.push_back(std::move(element));
    s.minItems = minItems;
    s.maxItems = maxItems;
    return s;
}

GenSchema GenSchema::object(QString name, std::vector<GenProperty> properties) {
    GenSchema s;
    s.kind = Kind::Object;
    s.name = std::move(name);
    s.properties = std::move(properties);
    return s;
}

GenSchema GenSchema::anyOf(QString name, std::vector<GenSchema> options) {
    GenSchema s;
    s.kind = Kind::AnyOf;
    s.name = std::move(name);
    s.items = std::move(options);
    return s;
}

namespace {

// Unset guides leave their key out, so a property without guides gets {}. An empty `anyOf` list
// means no restriction, not that nothing is permitted.
QJsonValue guidesJson(const GenGuides& g) {
    QJsonObject o;
    if (!g.anyOf.isEmpty()) o.insert(QStringLiteral("anyOf"), QJsonArray::fromStringList(g.anyOf));
    if (g.constant) o.insert(QStringLiteral("constant"), *g.constant);
    if (g.count)
        o.insert(QStringLiteral("count"), QJsonArray{g.count->first, g.count->second});
    return o;
}

} // namespace

QJsonObject GenSchema::toJson() const {
    QJsonObject o;
    if (description) o.insert(QStringLiteral("description"), *description);
    switch (kind) {
    case Kind::Text:
        o.insert(QStringLiteral("type"), QStringLiteral("string"));
        break;
    case Kind::Choice:
        o.insert(QStringLiteral("title"), name);
        o.insert(QStringLiteral("type"), QStringLiteral("string"));
        o.insert(QStringLiteral("enum"), QJsonArray::fromStringList(choices));
        break;
    case Kind::Reference:
        // A reference to "E_tone" becomes "#/$defs/E_tone", so the prefix must match the "$defs"
        // key written by `GenerationSchema::toJson`.
        o.insert(QStringLiteral("$ref"), QStringLiteral("#/$defs/") + name);
        break;
    case Kind::Array:
        o.insert(QStringLiteral("type"), QStringLiteral("array"));
        // Relies on `items` being non-empty, which the `array` factory guarantees; front() on an
        // empty vector is undefined.
        o.insert(QStringLiteral("items"), items.front().toJson());
        o.insert(QStringLiteral("minItems"), minItems);
        o.insert(QStringLiteral("maxItems"), maxItems);
        break;
    case Kind::Object: {
        // Properties are written as an array, unlike the object of standard JSON Schema. This
        // preserves their order, which QJsonObject would not, and gives room for the optional flag
        // and the guides.
        QJsonArray props;
        for (const GenProperty& p : properties) {
            QJsonObject po{{QStringLiteral("name"), p.name},
                           {QStringLiteral("schema"), p.schema.toJson()},
                           {QStringLiteral("optional"), p.optional},
                           {QStringLiteral("guides"), guidesJson(p.guides)}};
            if (p.description) po.insert(QStringLiteral("description"), *p.description);
            props.append(po);
        }
        o.insert(QStringLiteral("title"), name);
        o.insert(QStringLiteral("type"), QStringLiteral("object"));
        o.insert(QStringLiteral("properties"), props);
        break;
    }
    case Kind::AnyOf: {
        QJsonArray options;
        for (const GenSchema& s : items) options.append(s.toJson());
        o.insert(QStringLiteral("title"), name);
        o.insert(QStringLiteral("anyOf"), options);
        break;
    }
    }
    return o;
}

QJsonObject GenerationSchema::toJson() const {
    QJsonObject defs;
    // Keyed by name, so two dependencies of the same name would leave only the later one.
    for (const GenSchema& d : dependencies) defs.insert(d.name, d.toJson());
    QJsonObject o = root.toJson();
    o.insert(QStringLiteral("$defs"), defs);
    return o;
}

namespace {

// The texts of an "enum" that holds only texts.
std::optional<QStringList> textEnum(const QJsonObject& o) {
    const QJsonValue e = o.value(QLatin1String("enum"));
    if (!e.isArray()) return std::nullopt;
    QStringList values;
    for (const QJsonValue& v : e.toArray()) {
        // One entry that isn't a text rejects the whole enumeration, and the caller then treats
        // the member as having none.
        if (!v.isString()) return std::nullopt;
        values.append(v.toString());
    }
    return values;
}

// A whole number, or `fallback` when absent or of another kind.
int wholeOr(const QJsonObject& o, QLatin1String key, int fallback) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) return fallback;
    const double d = v.toDouble();
    // The range is tested before the cast, since converting a double that doesn't fit an int is
    // undefined; 1e9 fits in 32 bits. So 3.0 gives 3, while 2.5 and -1 give the fallback.
    if (d != std::floor(d) || d < 0 || d > 1e9) return fallback;
    return static_cast<int>(d);
}

// Matches the exact property name; other names get no description.
std::optional<QString> narrowDescription(const QString& name) {
    if (name == QLatin1String("headline"))
        return QStringLiteral("At most 70 characters, no digits; numbers only as {{fact_id}}.");
    if (name == QLatin1String("takeaway"))
        return QStringLiteral(
            "At most 180 characters, no digits; numbers only as {{fact_id}}. Say coincided with, never caused.");
    return std::nullopt;
}

} // namespace

std::optional<GenerationSchema> narrowReportSchema(const QString& format) {
    const Result<QJsonValue> parsed = json::parse(format.toUtf8());
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonValue members = parsed->toObject().value(QLatin1String("properties"));
    if (!members.isObject()) return std::nullopt;
    const QJsonObject properties = members.toObject();

    QStringList names = properties.keys();
    // Unicode scalar order: QString compares UTF-16 units, which differs only
    // above the surrogates, so compare the UCS-4 forms.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });

    GenerationSchema result;
    std::vector<GenProperty> props;
    for (const QString& name : names) {
        const QJsonValue value = properties.value(name);
        // A member whose schema isn't an object, such as a bare true, is skipped and yields no
        // property.
        if (!value.isObject()) continue;
        const QJsonObject member = value.toObject();
        // Keys are unique within a JSON object, so the choice names built from them are too.
        const QString choiceName = QStringLiteral("E_") + name;
        GenSchema schema = GenSchema::text();
        // The enumeration is tried first, so a member with a text "enum" becomes a choice whatever
        // its "type" says.
        if (const std::optional<QStringList> values = textEnum(member)) {
            result.dependencies.push_back(GenSchema::choice(choiceName, *values));
            schema = GenSchema::reference(choiceName);
        } else if (member.value(QLatin1String("type")).toString() == QLatin1String("array") &&
                   member.value(QLatin1String("type")).isString() &&
                   member.value(QLatin1String("items")).isObject()) {
            // An array becomes a list only when its items have a text enumeration; otherwise the
            // member keeps the plain text schema set above.
            if (const std::optional<QStringList> values =
                    textEnum(member.value(QLatin1String("items")).toObject())) {
                result.dependencies.push_back(GenSchema::choice(choiceName, *values));
                // Here the bounds sit on the array node, with no count guide, unlike the report
                // schema. With minItems 1 and maxItems missing or 2.5, the list runs from 1 to 3.
                schema = GenSchema::array(GenSchema::reference(choiceName),
                                          wholeOr(member, QLatin1String("minItems"), 0),
                                          wholeOr(member, QLatin1String("maxItems"), 3));
            }
        }
        // The form's own "required" list isn't consulted: a property is marked required even if
        // the form leaves it optional.
        props.push_back(GenProperty{name, narrowDescription(name), std::move(schema), false, {}});
    }
    result.root = GenSchema::object(QStringLiteral("NarrowReport"), std::move(props));
    return result;
}

} // namespace vitrel
