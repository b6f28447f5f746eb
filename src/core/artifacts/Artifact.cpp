/*
 * Builds new artifacts and converts them to JSON and back. Writing goes from the artifact through
 * its spec to the blocks, and a block becomes an object with one member, named after its case and
 * holding that case's payload. Reading takes the same path through functions that return nothing
 * for input they refuse, with the next level's function often handed to the reader as a callback.
 * The two directions meet only in the case names, the member names and the variant's order, so a
 * change on one side needs its match on the other.
 */
#include "artifacts/Artifact.h"

#include "common/Dates.h"
#include "common/Ids.h"
#include "common/Json.h"
#include "common/JsonRecord.h"

#include <QJsonArray>

#include <array>

namespace vitrel {

// The spec's title is copied into the artifact's own title, and the two are stored and read back
// separately from then on. The new artifact starts with no checks, and `now` is kept as text.
AdvisorArtifact newArtifact(const QUuid& sessionID, const ArtifactSpec& spec, const QDateTime& now) {
    return {QUuid::createUuid(), sessionID, spec.title, spec, {}, utcStamp(now)};
}

// The size test comes first, so `at(0)` is not reached for an empty text. "c0" and "c007" pass;
// "c" alone and "c" with eleven digits do not.
bool isCheckboxId(const QString& id) {
    // Ten digits are far more checkboxes than a page can hold.
    if (id.size() < 2 || id.size() > 11 || id.at(0) != u'c') return false;
    // Comparing with '0' and '9' admits ASCII digits only, whereas `QChar::isDigit` would also
    // take the digits of other scripts.
    for (qsizetype i = 1; i < id.size(); ++i)
        if (id.at(i) < u'0' || id.at(i) > u'9') return false;
    return true;
}

namespace artifact_json {

namespace {

// The key for a payload with a single unlabelled value. `readPayload` spells the same key as a
// literal, so the two must stay equal.
const QString kZero = QStringLiteral("_0");

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonArray texts(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

QJsonArray rowsJson(const QList<QStringList>& rows) {
    QJsonArray out;
    for (const QStringList& r : rows)
        out.append(texts(r));
    return out;
}

QJsonArray pointsJson(const QList<ArtifactPoint>& points) {
    QJsonArray out;
    for (const ArtifactPoint& p : points)
        out.append(toJson(p));
    return out;
}

// The case names, in the order of the variant's alternatives.
constexpr std::array<const char*, 11> kCases = {"heading", "paragraph", "checks", "table", "chart", "intro",
                                                "stats",   "series",    "notes",  "todo",  "days"};

// The index is not checked and must be below the size of `kCases`. The same numbers select the
// cases in `readPayload`, so a new block type needs its name here, its place in the variant and
// its case there to agree.
QString caseName(std::size_t index) {
    return QString::fromLatin1(kCases[index]);
}

QJsonObject only(const QJsonValue& v) {
    QJsonObject o;
    o.insert(kZero, v);
    return o;
}

QJsonObject payload(const ArtifactBlock& b) {
    return std::visit(
        [](const auto& x) -> QJsonObject {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, block::Heading> || std::is_same_v<T, block::Paragraph>) {
                return only(x.text);
            } else if constexpr (std::is_same_v<T, block::Checks>) {
                return only(texts(x.items));
            } else if constexpr (std::is_same_v<T, block::Table> || std::is_same_v<T, block::Days>) {
                return {{QStringLiteral("headers"), texts(x.headers)},
                        {QStringLiteral("rows"), rowsJson(x.rows)}};
            } else if constexpr (std::is_same_v<T, block::Chart>) {
                return {{QStringLiteral("title"), x.title},
                        {QStringLiteral("kind"), x.kind},
                        {QStringLiteral("points"), pointsJson(x.points)}};
            } else if constexpr (std::is_same_v<T, block::Intro>) {
                return {{QStringLiteral("eyebrow"), x.eyebrow}, {QStringLiteral("summary"), x.summary}};
            } else if constexpr (std::is_same_v<T, block::Stats>) {
                QJsonArray a;
                for (const ArtifactStat& s : x.stats)
                    a.append(toJson(s));
                return only(a);
            } else if constexpr (std::is_same_v<T, block::Series>) {
                return only(toJson(x.series));
            } else {
                // A block type without a branch of its own ends up here and stops the build
                // instead of being written as a title with items.
                static_assert(std::is_same_v<T, block::Notes> || std::is_same_v<T, block::Todo>);
                return {{QStringLiteral("title"), x.title}, {QStringLiteral("items"), texts(x.items)}};
            }
        },
        b);
}

// One case's payload: unlabelled values under "_0", labelled ones by name.
std::optional<ArtifactBlock> readPayload(std::size_t index, const QJsonObject& o) {
    jsonrecord::Reader r(o);
    // These are lambdas so that a member is read only in the cases that have it. The headers get a
    // statement of their own because the arguments of `make_pair` may be evaluated in any order.
    const auto grid = [&r] {
        QStringList headers = r.texts("headers");
        return std::make_pair(headers, r.list<QStringList, QList<QStringList>>("rows", &jsonrecord::texts));
    };
    const auto points = [&r] { return r.list<ArtifactPoint, QList<ArtifactPoint>>("points", &point); };
    std::optional<ArtifactBlock> b;
    switch (index) {
    case 0:
        // Names before `::` are looked up without regard to functions, so `block::` finds the
        // namespace although a function `block` exists here too.
        b = block::Heading{r.text("_0")};
        break;
    case 1:
        b = block::Paragraph{r.text("_0")};
        break;
    case 2:
        b = block::Checks{r.texts("_0")};
        break;
    case 3:
    case 10: {
        auto [headers, rows] = grid();
        if (index == 3)
            b = block::Table{headers, rows};
        else
            b = block::Days{headers, rows};
        break;
    }
    case 4: {
        QString title = r.text("title");
        QString kind = r.text("kind");
        b = block::Chart{title, kind, points()};
        break;
    }
    case 5: {
        QString eyebrow = r.text("eyebrow");
        b = block::Intro{eyebrow, r.text("summary")};
        break;
    }
    case 6:
        b = block::Stats{r.list<ArtifactStat, QList<ArtifactStat>>("_0", &stat)};
        break;
    case 7:
        b = block::Series{r.record<ArtifactSeries>("_0", &series)};
        break;
    case 8:
    case 9: {
        QString title = r.text("title");
        QStringList items = r.texts("items");
        if (index == 8)
            b = block::Notes{title, items};
        else
            b = block::Todo{title, items};
        break;
    }
    // `block` passes indexes from `kCases`, so this is reached when a name is added there without
    // a case here.
    default:
        return std::nullopt;
    }
    // The block is built even from members that failed to read; this test is what discards it.
    return r.ok() ? b : std::nullopt;
}

} // namespace

QJsonObject toJson(const ArtifactPoint& p) {
    return {{QStringLiteral("label"), p.label}, {QStringLiteral("value"), p.value}};
}

QJsonObject toJson(const ArtifactStat& s) {
    return {{QStringLiteral("label"), s.label},
            {QStringLiteral("value"), s.value},
            {QStringLiteral("detail"), s.detail}};
}

QJsonObject toJson(const ArtifactSeries& s) {
    return {{QStringLiteral("name"), s.name},
            {QStringLiteral("unit"), s.unit},
            {QStringLiteral("kind"), s.kind},
            {QStringLiteral("decimals"), s.decimals},
            {QStringLiteral("points"), pointsJson(s.points)}};
}

// A heading "Sleep" becomes {"heading": {"_0": "Sleep"}}: `index()` picks the name and `payload`
// the inner object.
QJsonObject toJson(const ArtifactBlock& b) {
    QJsonObject o;
    o.insert(caseName(b.index()), payload(b));
    return o;
}

QJsonObject toJson(const ArtifactSpec& s) {
    QJsonArray blocks;
    for (const ArtifactBlock& b : s.blocks)
        blocks.append(toJson(b));
    return {{QStringLiteral("title"), s.title}, {QStringLiteral("blocks"), blocks}};
}

// Checks are written as they are held; the test of their ids is made on reading, in `artifact`.
QJsonObject toJson(const AdvisorArtifact& a) {
    QJsonObject checks;
    for (auto it = a.checks.begin(); it != a.checks.end(); ++it)
        checks.insert(it.key(), it.value());
    return {{QStringLiteral("id"), idText(a.id)}, {QStringLiteral("sessionID"), idText(a.sessionID)},
            {QStringLiteral("title"), a.title},   {QStringLiteral("spec"), toJson(a.spec)},
            {QStringLiteral("checks"), checks},   {QStringLiteral("createdAt"), a.createdAt}};
}

std::optional<ArtifactPoint> point(const QJsonValue& v) {
    jsonrecord::Reader r(v);
    QString label = r.text("label");
    // The value is read while the argument is built, so that read is done before the body of
    // `finished` runs. The readers below rely on the same order for their last member.
    return jsonrecord::finished(r, ArtifactPoint{label, r.number("value")});
}

std::optional<ArtifactStat> stat(const QJsonValue& v) {
    jsonrecord::Reader r(v);
    QString label = r.text("label");
    QString value = r.text("value");
    return jsonrecord::finished(r, ArtifactStat{label, value, r.text("detail")});
}

std::optional<ArtifactSeries> series(const QJsonValue& v) {
    jsonrecord::Reader r(v);
    QString name = r.text("name");
    QString unit = r.text("unit");
    QString kind = r.text("kind");
    const qint64 decimals = r.integer("decimals");
    return jsonrecord::finished(
        r, ArtifactSeries{name, unit, kind, decimals,
                          r.list<ArtifactPoint, QList<ArtifactPoint>>("points", &point)});
}

// Exactly one known case name must be present. Members with unknown names are ignored, so
// "heading" beside "foo" reads as a heading, while "heading" beside "table" is refused, even if
// one of them is null.
std::optional<ArtifactBlock> block(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        if (!o.contains(caseName(i))) continue;
        if (found) return std::nullopt; // two case members
        found = i;
    }
    if (!found) return std::nullopt;
    const QJsonValue inner = o.value(caseName(*found));
    if (!inner.isObject()) return std::nullopt;
    return readPayload(*found, inner.toObject());
}

std::optional<ArtifactSpec> spec(const QJsonValue& v) {
    jsonrecord::Reader r(v);
    QString title = r.text("title");
    return jsonrecord::finished(
        r, ArtifactSpec{title, r.list<ArtifactBlock, QList<ArtifactBlock>>("blocks", &block)});
}

std::optional<AdvisorArtifact> artifact(const QJsonValue& v) {
    jsonrecord::Reader r(v);
    AdvisorArtifact a;
    a.id = r.id("id");
    a.sessionID = r.id("sessionID");
    a.title = r.text("title");
    a.spec = r.record<ArtifactSpec>("spec", &spec);
    // Kept as the stored text; it is not parsed as a date here.
    a.createdAt = r.text("createdAt");
    const QJsonObject checks = r.object("checks");
    for (auto it = checks.begin(); it != checks.end(); ++it) {
        // The type is tested before the id, so a value that is no boolean refuses the whole
        // artifact, even under an id that would be dropped. A boolean under a malformed id, such
        // as "x1", is left out and the rest is still read.
        if (!it.value().isBool()) return std::nullopt;
        if (isCheckboxId(it.key())) a.checks.insert(it.key(), it.value().toBool());
    }
    return jsonrecord::finished(r, std::move(a));
}

} // namespace artifact_json

} // namespace vitrel
