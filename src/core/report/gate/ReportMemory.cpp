/*
 * Converts the gate's memory between runs to JSON and back, combines two memories, and ties the
 * result to a file. Saving goes from toJson() through encoded() to the file, and loading hands the
 * file's bytes to fromJson(). Reading stops at the first bad member, so the caller gets a complete
 * memory or nothing. The store's load, save and remove share one file object, and save writes just
 * the memory it is given, so two memories have to be merged before it is called.
 */
#include "report/gate/ReportMemory.h"

#include "common/Json.h"
#include "common/JsonRecord.h"
#include "common/Text.h"

#include <QDir>

#include <algorithm>

namespace vitrel {

namespace {

const QString kShown = QStringLiteral("shown");
const QString kDaily = QStringLiteral("daily");
const QString kLint = QStringLiteral("lint");

QJsonObject countsToJson(const std::map<QString, qint64>& counts) {
    QJsonObject o;
    for (const auto& [key, n] : counts)
        o.insert(key, n);
    return o;
}

// Absent member: empty map. Present: an object of whole numbers, or a failure.
std::optional<std::map<QString, qint64>> countsFromJson(const QJsonValue& v) {
    std::map<QString, qint64> out;
    // An explicit null counts as absent and gives an empty map, not a failure.
    if (v.isUndefined() || v.isNull()) return out;
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const auto n = json::strictInteger(it.value());
        if (!n) return std::nullopt;
        out.emplace(it.key(), *n);
    }
    return out;
}

QJsonObject entryToJson(const ReportMemory::Entry& e) {
    return QJsonObject{
        {QStringLiteral("lastShown"), e.lastShown},
        {QStringLiteral("direction"), rawValue(e.direction)},
        {QStringLiteral("sizeTier"), e.sizeTier},
        {QStringLiteral("confidenceClass"), e.confidenceClass},
    };
}

std::optional<ReportMemory::Entry> entryFromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    jsonrecord::Reader f(v.toObject());
    ReportMemory::Entry e;
    e.lastShown = f.text("lastShown");
    const auto direction = directionFromRaw(f.text("direction"));
    e.sizeTier = f.integer("sizeTier");
    e.confidenceClass = f.text("confidenceClass");
    // The direction is tested apart from ok(), because an unknown word is still a valid text to
    // the reader.
    if (!f.ok() || !direction) return std::nullopt;
    e.direction = *direction;
    return e;
}

// Takes the larger count instead of the sum, so folding the same memory in twice changes nothing.
// With 2 here and 3 there for one day the result is 3, not 5.
void foldLarger(std::map<QString, qint64>& into, const std::map<QString, qint64>& other) {
    for (const auto& [key, n] : other) {
        const auto it = into.find(key);
        const qint64 mine = it == into.end() ? 0 : it->second;
        into[key] = std::max(mine, n);
    }
}

} // namespace

ReportMemory ReportMemory::merged(const ReportMemory& other) const {
    ReportMemory out = *this;
    for (const auto& [key, theirs] : other.shown) {
        const auto it = out.shown.find(key);
        // A finding missing here compares as an empty day, so the other side's dated entry wins.
        // On equal days textLess is false and this side's entry stays.
        const QString mine = it == out.shown.end() ? QString() : it->second.lastShown;
        if (textLess(mine, theirs.lastShown)) out.shown[key] = theirs;
    }
    foldLarger(out.daily, other.daily);
    foldLarger(out.lint, other.lint);
    return out;
}

QJsonObject ReportMemory::toJson() const {
    QJsonObject shownJson;
    for (const auto& [key, e] : shown)
        shownJson.insert(key, entryToJson(e));
    return QJsonObject{{kDaily, countsToJson(daily)}, {kLint, countsToJson(lint)}, {kShown, shownJson}};
}

std::optional<ReportMemory> ReportMemory::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    ReportMemory m;
    const QJsonValue shownJson = o.value(kShown);
    // Null is treated like an absent member; any other non-object fails the whole memory.
    if (!shownJson.isUndefined() && !shownJson.isNull()) {
        if (!shownJson.isObject()) return std::nullopt;
        const QJsonObject entries = shownJson.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto e = entryFromJson(it.value());
            if (!e) return std::nullopt;
            m.shown.emplace(it.key(), std::move(*e));
        }
    }
    auto daily = countsFromJson(o.value(kDaily));
    auto lint = countsFromJson(o.value(kLint));
    // Both maps are checked before either is moved into the result.
    if (!daily || !lint) return std::nullopt;
    m.daily = std::move(*daily);
    m.lint = std::move(*lint);
    return m;
}

// The fallback of an empty object is itself readable: fromJson() takes it as an empty memory.
QByteArray ReportMemory::encoded() const {
    // Only whole numbers and texts: nothing that could fail to write.
    return json::escapeSlashes(json::writeCompact(toJson()).value_or(QByteArray("{}")));
}

// Passing fromJson as the decoder gives the file the same strict rules as any other caller of it.
ReportMemoryStore::ReportMemoryStore(const QString& dataFolder, Clock clock)
    : m_file(QDir(dataFolder).filePath(ReportMemory::fileName), std::move(clock),
             [](const QByteArray& bytes) {
                 return json::decodeDocument<ReportMemory>(bytes, &ReportMemory::fromJson);
             }) {}

ReportMemoryStore::Loaded ReportMemoryStore::load() {
    auto loaded = m_file.load();
    return {std::move(loaded.value), std::move(loaded.error)};
}

Result<void> ReportMemoryStore::save(const ReportMemory& memory) {
    return m_file.file().write(memory.encoded());
}

Result<void> ReportMemoryStore::remove() {
    return m_file.file().remove();
}

} // namespace vitrel
