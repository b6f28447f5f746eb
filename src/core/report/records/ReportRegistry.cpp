/*
 * Finds records by id, counts events, fingerprints the registry and moves it to and from JSON. The
 * hash is taken over the very object toJson builds, so a change to a key or value there changes
 * the hash as well as the stored form. fromJson reads the same keys back and gives either a whole
 * registry or nothing.
 */
#include "report/records/ReportRegistry.h"

#include "common/Ids.h"
#include "common/Json.h"
#include "common/JsonRecord.h"
#include "lab/LabReceipt.h"
#include "report/records/ReportContract.h"
#include "report/records/ReportJson.h"

#include <QJsonArray>

namespace vitrel {

namespace {

// The pointer leads into the vector itself: it holds only while that vector is neither changed nor
// destroyed. No match gives null, so callers test before use.
template <typename T> const T* firstWithId(const std::vector<T>& items, const QString& id) {
    for (const auto& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

// The event kinds a report document may name, in its order.
constexpr std::array<const char*, 7> kEventKinds{"workout",   "session", "caffeine", "alcohol",
                                                 "late_meal", "travel",  "note"};

} // namespace

const ReportFact* ReportRegistry::fact(const QString& id) const {
    return firstWithId(facts, id);
}

const ReportSeries* ReportRegistry::seriesNamed(const QString& id) const {
    return firstWithId(series, id);
}

const ReportAction* ReportRegistry::action(const QString& id) const {
    return firstWithId(actions, id);
}

bool ReportRegistry::hasPair(const QString& left, const QString& right, const QString& delta) const {
    for (const auto& p : pairs)
        if (p.left == left && p.right == right && p.delta == delta) return true;
    return false;
}

QString ReportRegistry::eventSummary() const {
    if (!events) return {};
    QStringList pieces;
    // The outer loop runs over the contract's kinds, so their order decides the text, not the
    // order of logging: caffeine, workout, caffeine gives "workout 1, caffeine 2". A kind with no
    // events adds no piece.
    for (const QString& kind : ReportContract::eventKinds) {
        qint64 count = 0;
        for (const auto& e : *events)
            if (e.kind == kind) ++count;
        if (count > 0) pieces << kind + QStringLiteral(" ") + QString::number(count);
    }
    return pieces.join(QStringLiteral(", "));
}

QString ReportRegistry::inputHash() const {
    const auto compact = json::writeCompact(toJson());
    if (!compact) return {};
    return fnv1aHex(QString::fromUtf8(json::escapeSlashes(*compact)));
}

std::vector<ReportFact> ReportRegistry::labFacts(const std::vector<LabField>& fields, const QString& source) {
    std::vector<ReportFact> out;
    out.reserve(fields.size());
    for (const auto& field : fields) {
        ReportFact f;
        f.id = field.id;
        f.label = field.label;
        f.display = field.value;
        f.precision = 0;
        f.source = source;
        f.calc = LabReceipt::promptVersion;
        out.push_back(std::move(f));
    }
    return out;
}

QJsonObject ReportRegistry::toJson() const {
    QJsonObject o{
        {QStringLiteral("facts"), reportjson::array(facts)},
        {QStringLiteral("series"), reportjson::array(series)},
        {QStringLiteral("actions"), reportjson::array(actions)},
        {QStringLiteral("pairs"), reportjson::array(pairs)},
    };
    // An absent list writes no key while a present but empty one does, so the two stay apart when
    // read back and in the hash.
    if (events) o.insert(QStringLiteral("events"), reportjson::array(*events));
    return o;
}

std::optional<ReportRegistry> ReportRegistry::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    jsonrecord::Reader f(o);
    ReportRegistry r;
    r.facts = f.list<ReportFact>("facts", &ReportFact::fromJson);
    r.series = f.list<ReportSeries>("series", &ReportSeries::fromJson);
    r.actions = f.list<ReportAction>("actions", &ReportAction::fromJson);
    r.pairs = f.list<ReportPair>("pairs", &ReportPair::fromJson);
    const QJsonValue events = o.value(QStringLiteral("events"));
    if (!events.isUndefined() && !events.isNull())
        r.events = f.list<ReportEvent>("events", &ReportEvent::fromJson);
    // One check after all the lists: a single unreadable one refuses the registry.
    if (!f.ok()) return std::nullopt;
    return r;
}

} // namespace vitrel
