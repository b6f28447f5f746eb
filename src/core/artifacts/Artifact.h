#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

namespace vitrel {

// One labelled value: a day key in a series, a free label in a chart.
struct ArtifactPoint {
    QString label;
    double value = 0;

    bool operator==(const ArtifactPoint&) const = default;
};

// A figure tile; every text is shown as it stands (the value is already formatted).
struct ArtifactStat {
    QString label;
    QString value;
    QString detail;

    bool operator==(const ArtifactStat&) const = default;
};

// One chart of a measure over days; `kind` "bar" draws bars, anything else a line.
struct ArtifactSeries {
    QString name;
    QString unit;
    QString kind;
    qint64 decimals = 0;
    QList<ArtifactPoint> points;

    bool operator==(const ArtifactSeries&) const = default;
};

// The block cases of a page, in their stored order.
namespace block {
struct Heading {
    QString text;
    bool operator==(const Heading&) const = default;
};
struct Paragraph {
    QString text;
    bool operator==(const Paragraph&) const = default;
};
struct Checks {
    QStringList items;
    bool operator==(const Checks&) const = default;
};
struct Table {
    QStringList headers;
    QList<QStringList> rows;
    bool operator==(const Table&) const = default;
};
struct Chart {
    QString title;
    QString kind;
    QList<ArtifactPoint> points;
    bool operator==(const Chart&) const = default;
};
struct Intro {
    QString eyebrow;
    QString summary;
    bool operator==(const Intro&) const = default;
};
struct Stats {
    QList<ArtifactStat> stats;
    bool operator==(const Stats&) const = default;
};
struct Series {
    ArtifactSeries series;
    bool operator==(const Series&) const = default;
};
struct Notes {
    QString title;
    QStringList items;
    bool operator==(const Notes&) const = default;
};
struct Todo {
    QString title;
    QStringList items;
    bool operator==(const Todo&) const = default;
};
struct Days {
    QStringList headers;
    QList<QStringList> rows;
    bool operator==(const Days&) const = default;
};
} // namespace block

using ArtifactBlock =
    std::variant<block::Heading, block::Paragraph, block::Checks, block::Table, block::Chart, block::Intro,
                 block::Stats, block::Series, block::Notes, block::Todo, block::Days>;

// A page: its title and its blocks in display order.
struct ArtifactSpec {
    QString title;
    QList<ArtifactBlock> blocks;

    bool operator==(const ArtifactSpec&) const = default;
};

// Saved checkbox states keyed by checkbox id ("c0", "c1", ...).
using ArtifactChecks = QMap<QString, bool>;

// A stored page: the spec with its identity, its chat and its saved checkboxes.
struct AdvisorArtifact {
    QUuid id;
    QUuid sessionID;
    QString title;
    ArtifactSpec spec;
    ArtifactChecks checks;
    QString createdAt; // ISO 8601 UTC with seconds, kept as written

    bool operator==(const AdvisorArtifact&) const = default;
};

// A page as it is first stored: a new id, the chat's id, the spec's title, no
// saved states and the given instant as UTC text with whole seconds.
AdvisorArtifact newArtifact(const QUuid& sessionID, const ArtifactSpec& spec, const QDateTime& now);

// True for the ids the page numbers its checkboxes with: "c" and decimal digits.
bool isCheckboxId(const QString& id);

// JSON forms. Readers are strict: a missing member, a null or a wrong type gives
// nothing; unknown members are ignored. A block is an object with exactly one
// member naming its case; unlabelled payloads sit under "_0".
namespace artifact_json {
QJsonObject toJson(const ArtifactPoint& p);
QJsonObject toJson(const ArtifactStat& s);
QJsonObject toJson(const ArtifactSeries& s);
QJsonObject toJson(const ArtifactBlock& b);
QJsonObject toJson(const ArtifactSpec& s);
QJsonObject toJson(const AdvisorArtifact& a);

std::optional<ArtifactPoint> point(const QJsonValue& v);
std::optional<ArtifactStat> stat(const QJsonValue& v);
std::optional<ArtifactSeries> series(const QJsonValue& v);
std::optional<ArtifactBlock> block(const QJsonValue& v);
std::optional<ArtifactSpec> spec(const QJsonValue& v);
// Checkbox entries whose id is not of the page's own form are dropped; a value
// that is not a Boolean fails the page.
std::optional<AdvisorArtifact> artifact(const QJsonValue& v);
} // namespace artifact_json

} // namespace vitrel
