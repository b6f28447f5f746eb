#include "artifacts/Artifact.h"

#include "common/Dates.h"
#include "common/Ids.h"
#include "common/Json.h"

#include <QJsonArray>

#include <array>

namespace vitrel {

AdvisorArtifact newArtifact(const QUuid& sessionID, const ArtifactSpec& spec, const QDateTime& now) {
    return {QUuid::createUuid(), sessionID, spec.title, spec, {}, utcStamp(now)};
}

bool isCheckboxId(const QString& id) {
    // Ten digits are far more checkboxes than a page can hold.
    if (id.size() < 2 || id.size() > 11 || id.at(0) != u'c') return false;
    for (qsizetype i = 1; i < id.size(); ++i)
        if (id.at(i) < u'0' || id.at(i) > u'9') return false;
    return true;
}

namespace artifact_json {

namespace {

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

std::optional<QString> text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<QStringList> textList(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (!e.isString()) return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

std::optional<QList<QStringList>> rowList(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QList<QStringList> out;
    for (const QJsonValue& e : v.toArray()) {
        auto row = textList(e);
        if (!row) return std::nullopt;
        out.append(std::move(*row));
    }
    return out;
}

template <typename T, typename Read> std::optional<QList<T>> listOf(const QJsonValue& v, Read read) {
    if (!v.isArray()) return std::nullopt;
    QList<T> out;
    for (const QJsonValue& e : v.toArray()) {
        auto item = read(e);
        if (!item) return std::nullopt;
        out.append(std::move(*item));
    }
    return out;
}

std::optional<QUuid> uuid(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return parseId(v.toString());
}

// The case names, in the order of the variant's alternatives.
constexpr std::array<const char*, 11> kCases = {"heading", "paragraph", "checks", "table", "chart", "intro",
                                                "stats",   "series",    "notes",  "todo",  "days"};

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
                static_assert(std::is_same_v<T, block::Notes> || std::is_same_v<T, block::Todo>);
                return {{QStringLiteral("title"), x.title}, {QStringLiteral("items"), texts(x.items)}};
            }
        },
        b);
}

std::optional<ArtifactBlock> readPayload(std::size_t index, const QJsonObject& o) {
    const QJsonValue zero = o.value(kZero);
    const auto titled = [&]() -> std::optional<std::pair<QString, QStringList>> {
        auto title = text(o, QStringLiteral("title"));
        auto items = textList(o.value(QStringLiteral("items")));
        if (!title || !items) return std::nullopt;
        return std::make_pair(*title, *items);
    };
    const auto grid = [&]() -> std::optional<std::pair<QStringList, QList<QStringList>>> {
        auto headers = textList(o.value(QStringLiteral("headers")));
        auto rows = rowList(o.value(QStringLiteral("rows")));
        if (!headers || !rows) return std::nullopt;
        return std::make_pair(*headers, *rows);
    };
    switch (index) {
    case 0:
    case 1: {
        if (!zero.isString()) return std::nullopt;
        if (index == 0) return block::Heading{zero.toString()};
        return block::Paragraph{zero.toString()};
    }
    case 2: {
        auto items = textList(zero);
        if (!items) return std::nullopt;
        return block::Checks{*items};
    }
    case 3:
    case 10: {
        auto g = grid();
        if (!g) return std::nullopt;
        if (index == 3) return block::Table{g->first, g->second};
        return block::Days{g->first, g->second};
    }
    case 4: {
        auto title = text(o, QStringLiteral("title"));
        auto kind = text(o, QStringLiteral("kind"));
        auto points = listOf<ArtifactPoint>(o.value(QStringLiteral("points")), point);
        if (!title || !kind || !points) return std::nullopt;
        return block::Chart{*title, *kind, *points};
    }
    case 5: {
        auto eyebrow = text(o, QStringLiteral("eyebrow"));
        auto summary = text(o, QStringLiteral("summary"));
        if (!eyebrow || !summary) return std::nullopt;
        return block::Intro{*eyebrow, *summary};
    }
    case 6: {
        auto stats = listOf<ArtifactStat>(zero, stat);
        if (!stats) return std::nullopt;
        return block::Stats{*stats};
    }
    case 7: {
        auto s = series(zero);
        if (!s) return std::nullopt;
        return block::Series{*s};
    }
    case 8:
    case 9: {
        auto t = titled();
        if (!t) return std::nullopt;
        if (index == 8) return block::Notes{t->first, t->second};
        return block::Todo{t->first, t->second};
    }
    default:
        return std::nullopt;
    }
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

QJsonObject toJson(const AdvisorArtifact& a) {
    QJsonObject checks;
    for (auto it = a.checks.begin(); it != a.checks.end(); ++it)
        checks.insert(it.key(), it.value());
    return {{QStringLiteral("id"), idText(a.id)}, {QStringLiteral("sessionID"), idText(a.sessionID)},
            {QStringLiteral("title"), a.title},   {QStringLiteral("spec"), toJson(a.spec)},
            {QStringLiteral("checks"), checks},   {QStringLiteral("createdAt"), a.createdAt}};
}

std::optional<ArtifactPoint> point(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto label = text(o, QStringLiteral("label"));
    const QJsonValue value = o.value(QStringLiteral("value"));
    if (!label || !value.isDouble()) return std::nullopt;
    return ArtifactPoint{*label, value.toDouble()};
}

std::optional<ArtifactStat> stat(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto label = text(o, QStringLiteral("label"));
    auto value = text(o, QStringLiteral("value"));
    auto detail = text(o, QStringLiteral("detail"));
    if (!label || !value || !detail) return std::nullopt;
    return ArtifactStat{*label, *value, *detail};
}

std::optional<ArtifactSeries> series(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto name = text(o, QStringLiteral("name"));
    auto unit = text(o, QStringLiteral("unit"));
    auto kind = text(o, QStringLiteral("kind"));
    auto decimals = json::strictInteger(o.value(QStringLiteral("decimals")));
    auto points = listOf<ArtifactPoint>(o.value(QStringLiteral("points")), point);
    if (!name || !unit || !kind || !decimals || !points) return std::nullopt;
    return ArtifactSeries{*name, *unit, *kind, *decimals, *points};
}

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
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto title = text(o, QStringLiteral("title"));
    auto blocks = listOf<ArtifactBlock>(o.value(QStringLiteral("blocks")), block);
    if (!title || !blocks) return std::nullopt;
    return ArtifactSpec{*title, *blocks};
}

std::optional<AdvisorArtifact> artifact(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    auto id = uuid(o, QStringLiteral("id"));
    auto sessionID = uuid(o, QStringLiteral("sessionID"));
    auto title = text(o, QStringLiteral("title"));
    auto s = spec(o.value(QStringLiteral("spec")));
    auto createdAt = text(o, QStringLiteral("createdAt"));
    const QJsonValue checksValue = o.value(QStringLiteral("checks"));
    if (!id || !sessionID || !title || !s || !createdAt || !checksValue.isObject()) return std::nullopt;
    ArtifactChecks checks;
    const QJsonObject c = checksValue.toObject();
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (!it.value().isBool()) return std::nullopt;
        if (isCheckboxId(it.key())) checks.insert(it.key(), it.value().toBool());
    }
    return AdvisorArtifact{*id, *sessionID, *title, *s, checks, *createdAt};
}

} // namespace artifact_json

} // namespace vitrel
