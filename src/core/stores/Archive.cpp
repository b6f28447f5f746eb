#include "stores/Archive.h"

#include "common/Json.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <unordered_set>

namespace vitrel {

namespace Archive {

namespace {

struct Record {
    QString key;
    std::optional<QString> day;
    QJsonValue value;
};

using K = Shape::Kind;

Shape dateMap(const QString& nested = {}) {
    return Shape{K::DateMap, nested, {}, {}, {}};
}
Shape dateList(const QString& nested, const QString& field) {
    return Shape{K::DateList, nested, field, {}, {}};
}
Shape idList(const QString& idField, const QString& dateField) {
    return Shape{K::IdList, {}, {}, idField, dateField};
}
Shape idMap(const QString& nested) {
    return Shape{K::IdMap, nested, {}, {}, {}};
}

std::optional<QJsonValue> parseText(const QString& text) {
    auto v = json::parse(text.toUtf8());
    if (!v) return std::nullopt;
    return *v;
}

// The value holding the records: the parsed value, or its member `nested`.
std::optional<QJsonValue> container(const QJsonValue& parsed, const QString& nested) {
    if (nested.isEmpty()) return parsed;
    if (!parsed.isObject()) return std::nullopt;
    const QJsonObject o = parsed.toObject();
    if (!o.contains(nested)) return std::nullopt;
    return o.value(nested);
}

// An array all of whose elements are objects, or nothing.
std::optional<QJsonArray> objectArray(const std::optional<QJsonValue>& v) {
    if (!v || !v->isArray()) return std::nullopt;
    const QJsonArray a = v->toArray();
    for (const QJsonValue& e : a)
        if (!e.isObject()) return std::nullopt;
    return a;
}

std::vector<Record> records(const QJsonValue& parsed, const Shape& shape) {
    std::vector<Record> out;
    switch (shape.kind) {
    case K::DateMap:
    case K::IdMap: {
        if (shape.kind == K::IdMap && shape.nested.isEmpty()) return out;
        const auto c = container(parsed, shape.nested);
        if (!c || !c->isObject()) return out;
        const QJsonObject o = c->toObject();
        out.reserve(size_t(o.size()));
        for (auto it = o.begin(); it != o.end(); ++it) {
            Record r{it.key(), std::nullopt, it.value()};
            if (shape.kind == K::DateMap) r.day = dayPrefix(it.key());
            out.push_back(std::move(r));
        }
        return out;
    }
    case K::DateList:
    case K::IdList: {
        const auto a = objectArray(shape.kind == K::DateList ? container(parsed, shape.nested) : parsed);
        if (!a) return out;
        const QString& keyField = shape.kind == K::DateList ? shape.field : shape.idField;
        out.reserve(size_t(a->size()));
        for (const QJsonValue& e : *a) {
            const QJsonObject o = e.toObject();
            const QJsonValue k = o.value(keyField);
            if (o.isEmpty() || !k.isString()) continue;
            Record r{k.toString(), std::nullopt, e};
            if (shape.kind == K::DateList) {
                r.day = dayPrefix(r.key);
            } else {
                const QJsonValue d = o.value(shape.dateField);
                if (d.isString()) r.day = dayPrefix(d.toString());
            }
            out.push_back(std::move(r));
        }
        return out;
    }
    }
    return out;
}

struct Encoded {
    QString text;
    // The value written: reading `text` back may differ only in how a number is
    // held (1.0 reads back as the integer 1), which writes the same.
    QJsonValue value;
};

Encoded encode(std::vector<Record> recs, const QJsonValue& like, const Shape& shape) {
    QJsonValue containerValue;
    if (shape.kind == K::IdList || shape.kind == K::DateList) {
        // Records are large: only pointers to them are sorted.
        std::vector<const Record*> sorted;
        sorted.reserve(recs.size());
        for (const Record& r : recs)
            sorted.push_back(&r);
        if (shape.kind == K::IdList) {
            static const QString undated;
            std::stable_sort(sorted.begin(), sorted.end(), [](const Record* a, const Record* b) {
                const QString& da = a->day ? *a->day : undated;
                const QString& db = b->day ? *b->day : undated;
                if (da != db) return da < db;
                return a->key < b->key;
            });
        } else {
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Record* a, const Record* b) { return a->key < b->key; });
        }
        QJsonArray a;
        for (const Record* r : sorted)
            a.append(r->value);
        containerValue = a;
    } else {
        // Inserted in key order, each member lands at the object's end instead
        // of moving every later one.
        std::vector<const Record*> byKey;
        byKey.reserve(recs.size());
        for (const Record& r : recs)
            byKey.push_back(&r);
        std::stable_sort(byKey.begin(), byKey.end(),
                         [](const Record* a, const Record* b) { return a->key < b->key; });
        QJsonObject o;
        for (const Record* r : byKey)
            if (!o.contains(r->key)) // the first of two with one key stands
                o.insert(r->key, r->value);
        containerValue = o;
    }
    QJsonValue result = containerValue;
    const bool nests = !shape.nested.isEmpty() && shape.kind != K::IdList;
    if (nests && like.isObject()) {
        QJsonObject o = like.toObject();
        o.insert(shape.nested, containerValue);
        result = o;
    }
    // Every number here was read from JSON text, so each is finite: no need
    // for the finiteness walk of json::writeCompact.
    const QByteArray bytes = result.isObject()
                                 ? QJsonDocument(result.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(result.toArray()).toJson(QJsonDocument::Compact);
    return Encoded{QString::fromUtf8(bytes), std::move(result)};
}

} // namespace

const std::vector<Store>& stores() {
    static const std::vector<Store> table{
        {QStringLiteral("@nights/derived_v1"), dateMap(QStringLiteral("nights"))},
        {QStringLiteral("@recovery/scores_v1"), dateMap()},
        {QStringLiteral("@sentinel/results_v1"), dateMap()},
        {QStringLiteral("@hrv/nights_v1"), dateList(QStringLiteral("nights"), QStringLiteral("date"))},
        {QStringLiteral("@health/summaries_v8"), dateList(QString(), QStringLiteral("date"))},
        {QStringLiteral("@events/log_v1"), idList(QStringLiteral("id"), QStringLiteral("timestamp"))},
        {QStringLiteral("@workouts/derived_v1"), idMap(QStringLiteral("summaries"))},
        {QStringLiteral("@supplements/intakes_v1"), idList(QStringLiteral("id"), QStringLiteral("date"))},
    };
    return table;
}

const std::vector<QString>& keys() {
    static const std::vector<QString> sorted = [] {
        std::vector<QString> k;
        for (const Store& s : stores())
            k.push_back(s.key);
        std::sort(k.begin(), k.end());
        return k;
    }();
    return sorted;
}

std::optional<Shape> shapeOf(const QString& key) {
    for (const Store& s : stores())
        if (s.key == key) return s.shape;
    return std::nullopt;
}

std::optional<QString> dayPrefix(const QString& text) {
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-') return std::nullopt;
    return text.left(10);
}

namespace {

// A merge's text, with its parsed value when that is known (undefined when not).
struct Merged {
    QString text;
    QJsonValue value;
};

// `parseOld` gives the old text's parsed value, absent when it is not JSON; it
// is called only when the old text is needed.
template <typename ParseOld>
std::optional<Merged> mergeWith(const std::optional<QString>& old, ParseOld parseOld, const QString& incoming,
                                const Shape& shape) {
    auto parsedNew = parseText(incoming);
    if (!parsedNew) return std::nullopt;
    if (!old) return Merged{incoming, std::move(*parsedNew)};
    const std::optional<QJsonValue> parsedOld = parseOld();
    if (!parsedOld) return Merged{incoming, std::move(*parsedNew)};

    std::vector<Record> result = records(*parsedNew, shape);
    std::vector<Record> older = records(*parsedOld, shape);
    result.reserve(result.size() + older.size());
    std::unordered_set<QString> newKeys;
    newKeys.reserve(result.size());
    std::optional<QString> windowStart;
    for (const Record& r : result) {
        newKeys.insert(r.key);
        if (r.day && (!windowStart || *r.day < *windowStart)) windowStart = r.day;
    }
    for (Record& r : older) {
        if (newKeys.count(r.key)) continue;
        const bool keep = shape.kind == K::IdMap || (r.day && (!windowStart || *r.day < *windowStart));
        if (keep) result.push_back(std::move(r));
    }
    Encoded encoded = encode(std::move(result), *parsedNew, shape);
    return Merged{std::move(encoded.text), std::move(encoded.value)};
}

} // namespace

std::optional<QString> merge(const std::optional<QString>& old, const QString& incoming, const Shape& shape) {
    auto merged = mergeWith(
        old, [&old] { return parseText(*old); }, incoming, shape);
    if (!merged) return std::nullopt;
    return std::move(merged->text);
}

std::optional<QString> unite(const QString& ours, const QString& theirs, const Shape& shape) {
    const auto a = parseText(ours);
    if (!a) return std::nullopt;
    const auto b = parseText(theirs);
    if (!b) return std::nullopt;
    std::vector<Record> result = records(*a, shape);
    std::unordered_set<QString> ourKeys;
    for (const Record& r : result)
        ourKeys.insert(r.key);
    for (Record& r : records(*b, shape))
        if (!ourKeys.count(r.key)) result.push_back(std::move(r));
    return encode(std::move(result), *a, shape).text;
}

PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into) {
    PhoneLibrary archive = into;
    for (const Store& s : stores()) {
        auto sent = library.find(s.key);
        if (sent == library.end()) continue;
        auto kept = archive.find(s.key);
        const std::optional<QString> old =
            kept == archive.end() ? std::nullopt : std::optional<QString>(kept->second);
        if (auto merged = merge(old, sent->second, s.shape))
            archive[s.key] = *merged;
        else if (!old)
            archive[s.key] = sent->second; // nothing archived to lose: keep what was sent
        // An unparsable send never replaces archived records.
    }
    return archive;
}

namespace {

bool sameText(const QString& a, const QString& b) {
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

} // namespace

PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into, ParsedTexts& parsed) {
    PhoneLibrary archive = into;
    ParsedTexts next;
    for (const Store& s : stores()) {
        auto kept = archive.find(s.key);
        const std::optional<QString> old =
            kept == archive.end() ? std::nullopt : std::optional<QString>(kept->second);
        // The value read before, while it still belongs to this text.
        std::optional<QJsonValue> known;
        if (old) {
            auto it = parsed.find(s.key);
            if (it != parsed.end() && sameText(it->second.text, *old)) known = std::move(it->second.value);
        }
        auto sent = library.find(s.key);
        if (sent == library.end()) {
            if (known) next[s.key] = ParsedText{*old, std::move(*known)};
            continue;
        }
        auto parseOld = [&]() -> std::optional<QJsonValue> {
            if (known) return known;
            return parseText(*old);
        };
        if (auto merged = mergeWith(old, parseOld, sent->second, s.shape)) {
            archive[s.key] = merged->text;
            if (!merged->value.isUndefined())
                next[s.key] = ParsedText{std::move(merged->text), std::move(merged->value)};
        } else if (!old) {
            archive[s.key] = sent->second; // nothing archived to lose: keep what was sent
        } else if (known) {
            next[s.key] = ParsedText{*old, std::move(*known)};
        }
    }
    parsed = std::move(next);
    return archive;
}

PhoneLibrary overlay(const PhoneLibrary& library, const PhoneLibrary& archive) {
    if (archive.empty()) return library;
    PhoneLibrary out = library;
    for (const Store& s : stores()) {
        auto it = archive.find(s.key);
        if (it != archive.end()) out[s.key] = it->second;
    }
    return out;
}

PhoneLibrary importing(const PhoneLibrary& file, const PhoneLibrary& into) {
    PhoneLibrary archive = into;
    for (const Store& s : stores()) {
        auto theirs = file.find(s.key);
        if (theirs == file.end()) continue;
        auto ours = archive.find(s.key);
        if (ours == archive.end()) {
            archive[s.key] = theirs->second;
        } else if (auto joined = unite(ours->second, theirs->second, s.shape)) {
            ours->second = *joined;
        }
    }
    return archive;
}

std::optional<QString> oldestDay(const PhoneLibrary& archive) {
    std::optional<QString> oldest;
    for (const Store& s : stores()) {
        if (s.shape.kind == K::IdMap) continue;
        auto it = archive.find(s.key);
        if (it == archive.end()) continue;
        const auto parsed = parseText(it->second);
        if (!parsed) continue;
        for (const Record& r : records(*parsed, s.shape))
            if (r.day && (!oldest || *r.day < *oldest)) oldest = r.day;
    }
    return oldest;
}

} // namespace Archive

std::optional<PhoneLibrary> decodeStringMap(const QByteArray& bytes) {
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonObject o = parsed->toObject();
    PhoneLibrary out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        out.emplace(it.key(), it.value().toString());
    }
    return out;
}

std::optional<QByteArray> encodeStringMap(const PhoneLibrary& map) {
    QJsonObject o;
    for (const auto& [k, v] : map)
        o.insert(k, v);
    return json::writeCompact(o);
}

ArchiveStore::ArchiveStore(QString fileUrl) : m_file(std::move(fileUrl)) {}

std::optional<PhoneLibrary> ArchiveStore::load() {
    m_loadError.clear();
    const StoreFile::Read r = m_file.read();
    if (r.state == StoreFile::ReadState::Missing) return std::nullopt;
    if (r.state == StoreFile::ReadState::Unreadable) {
        m_loadError = r.error;
        return std::nullopt;
    }
    auto archive = decodeStringMap(r.bytes);
    if (!archive) m_loadError = m_file.setAside();
    return archive;
}

Result<void> ArchiveStore::save(const PhoneLibrary& archive) {
    auto staged = stage(archive);
    if (!staged) return Result<void>::failure(staged.error());
    return staged->commit();
}

Result<StoreFile::Staged> ArchiveStore::stage(const PhoneLibrary& archive) {
    const auto bytes = encodeStringMap(archive);
    if (!bytes) return Result<StoreFile::Staged>::failure(QStringLiteral("Could not save archive.json."));
    return m_file.stage(*bytes);
}

qint64 ArchiveStore::sizeOnDisk() const {
    const QFileInfo info(m_file.path());
    return info.exists() ? info.size() : 0;
}

} // namespace vitrel
