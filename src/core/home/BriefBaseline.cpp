/*
 * Keeps two generations of finding signatures and moves them on only when the findings really
 * differ. Advancing returns a new value and writes nothing; the caller saves it through the store,
 * which turns it to and from JSON. Ids and signatures are stored as they came and composed only
 * for comparing.
 */
#include "home/BriefBaseline.h"

#include "common/Json.h"
#include "common/Text.h"

#include <QDir>

#include <set>

namespace vitrel {

namespace {

// These names are both written and required on reading, so renaming one makes files already saved
// fail to read.
const QString kCurrent = QStringLiteral("current");
const QString kPrevious = QStringLiteral("previous");

QJsonObject signaturesToJson(const std::map<QString, QString>& map) {
    QJsonObject o;
    for (const auto& [id, signature] : map)
        o.insert(id, signature);
    return o;
}

// One value that is no text rejects the whole map, while an empty object gives an empty map.
std::optional<std::map<QString, QString>> signaturesFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    std::map<QString, QString> map;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        map.emplace(it.key(), it.value().toString());
    }
    return map;
}

} // namespace

std::map<QString, QString> BriefBaseline::canonical(const std::map<QString, QString>& signatures) {
    std::map<QString, QString> out;
    for (const auto& [id, signature] : signatures)
        out.emplace(textKey(id), textKey(signature));
    return out;
}

BriefBaseline BriefBaseline::advanced(const std::vector<Finding>& findings) const {
    std::map<QString, QString> now;
    // Repeats are found by composed id, since the map itself would keep two spellings of one id
    // apart.
    std::set<QString> seen;
    for (const Finding& f : findings)
        if (seen.insert(textKey(f.id)).second)
            now.emplace(f.id, f.signature); // the first of a repeated id counts
    // From current {a:1}, findings {a:1} change nothing; {a:2} make {a:2} current and {a:1}
    // previous, and the older previous is dropped.
    if (canonical(now) == canonical(current)) return *this;
    return BriefBaseline{std::move(now), current};
}

QJsonObject BriefBaseline::toJson() const {
    return QJsonObject{{kCurrent, signaturesToJson(current)}, {kPrevious, signaturesToJson(previous)}};
}

std::optional<BriefBaseline> BriefBaseline::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    auto current = signaturesFromJson(o.value(kCurrent));
    auto previous = signaturesFromJson(o.value(kPrevious));
    // A missing member reads as undefined, which is no object, so it fails here too.
    if (!current || !previous) return std::nullopt;
    return BriefBaseline{std::move(*current), std::move(*previous)};
}

BriefBaselineStore::BriefBaselineStore(const QString& dataFolder, Clock clock)
    : m_file(QDir(dataFolder).filePath(QStringLiteral("brief-baseline.json")), std::move(clock),
             [](const QByteArray& bytes) {
                 return json::decodeDocument<BriefBaseline>(bytes, &BriefBaseline::fromJson);
             }) {}

BriefBaselineStore::Loaded BriefBaselineStore::load() {
    auto loaded = m_file.load();
    return {std::move(loaded.value), std::move(loaded.error)};
}

Result<void> BriefBaselineStore::save(const BriefBaseline& baseline) {
    const auto bytes = json::writeCompact(baseline.toJson());
    // If the text cannot be made, the stored file is not touched.
    if (!bytes) return Result<void>::failure(QStringLiteral("Could not save brief-baseline.json."));
    return m_file.file().write(*bytes);
}

Result<void> BriefBaselineStore::remove() {
    return m_file.file().remove();
}

} // namespace vitrel
