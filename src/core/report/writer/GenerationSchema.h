#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel {

struct GenProperty;

// One node of a schema handed to an on-device model for guided generation:
// what the model may generate at that place. Our own small description, since
// this platform has no generation framework; `toJson` is what a runtime reads.
struct GenSchema {
    enum class Kind {
        Text,      // a free text, bounded only by its property's guides
        Choice,    // a named choice among fixed texts (`name`, `choices`)
        Reference, // a reference to a named dependency (`name`)
        Array,     // a list of `items.front()`, `minItems` to `maxItems` long
        Object,    // a named record of `properties`
        AnyOf,     // a named choice among the record schemas in `items`
    };
    Kind kind = Kind::Text;
    QString name;
    std::optional<QString> description;
    QStringList choices;
    std::vector<GenSchema> items;
    int minItems = 0;
    int maxItems = 0;
    std::vector<GenProperty> properties;

    bool operator==(const GenSchema&) const;

    static GenSchema text();
    static GenSchema choice(QString name, QStringList values);
    static GenSchema reference(QString name);
    static GenSchema array(GenSchema element, int minItems, int maxItems);
    static GenSchema object(QString name, std::vector<GenProperty> properties);
    static GenSchema anyOf(QString name, std::vector<GenSchema> options);

    QJsonObject toJson() const;
};

// How a property's values are bounded beyond its kind.
struct GenGuides {
    QStringList anyOf;              // one of these texts
    std::optional<QString> constant; // exactly this text
    std::optional<std::pair<int, int>> count; // list length, both ends included

    bool operator==(const GenGuides&) const = default;
};

struct GenProperty {
    QString name;
    std::optional<QString> description;
    GenSchema schema;
    bool optional = false;
    GenGuides guides;

    bool operator==(const GenProperty&) const = default;
};

// A root schema with the named schemas its references point at, in the order given.
struct GenerationSchema {
    GenSchema root;
    std::vector<GenSchema> dependencies;

    bool operator==(const GenerationSchema&) const = default;

    QJsonObject toJson() const;
};

// The schema a model fills in place of the narrow report form, translated from
// that form's JSON Schema: one required property per object member of its
// "properties" (names sorted), a choice for each enumeration. Absent when the
// text is no JSON object with a "properties" object.
std::optional<GenerationSchema> narrowReportSchema(const QString& format);

} // namespace vitrel
