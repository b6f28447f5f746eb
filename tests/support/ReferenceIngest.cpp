// The ingest path as it was before the listener kept the archive as records
// and wrote its files directly: Qt's JSON values throughout. Tests compare
// today's path against it byte for byte.
#include "ReferenceIngest.h"

#include "common/Json.h"
#include "common/Numbers.h"
#include "common/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace vitrel::reference {

using Archive::dayPrefix;
using Archive::Shape;
using Archive::Store;
using Archive::stores;

namespace {

std::optional<QString> text(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// A whole number, or a number or numeric text rounded half away from zero. A
// number too large for 64 bits still names a schema, just not ours: it is kept
// at the nearest end of the range instead of vanishing, so the line is refused.
std::optional<qint64> schemaOf(const QJsonObject& o) {
    const QString key = QStringLiteral("schema");
    if (auto exact = lenientInt(o, key)) return exact;
    if (auto d = lenientDouble(o, key))
        return *d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return std::nullopt;
}

// A code typed as a number arrives as that number's text ("123456.0"), which
// never equals a six-digit code.
std::optional<QString> codeOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1StringView("code"));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

std::optional<std::vector<AdvisorDay>> daysOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1StringView("days"));
    if (!v.isArray()) return std::nullopt;
    return lossyList<AdvisorDay>(v.toArray(), &AdvisorDay::fromJson);
}

// All or nothing: one value that is not a text makes the whole map absent.
std::optional<PhoneLibrary> entriesOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1StringView("entries"));
    if (!v.isObject()) return std::nullopt;
    const QJsonObject object = v.toObject();
    PhoneLibrary entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        entries.insert_or_assign(it.key(), it.value().toString());
    }
    return entries;
}

} // namespace

Result<SessionCodec::Incoming> decode(QByteArrayView line) {
    using R = Result<SessionCodec::Incoming>;
    auto parsed = json::parse(QByteArray::fromRawData(line.data(), line.size()));
    if (!parsed) return R::failure(parsed.error());
    if (!parsed->isObject()) return R::failure(QStringLiteral("wrong type at "));
    const QJsonObject o = parsed->toObject();

    const QJsonValue type = o.value(QLatin1StringView("type"));
    if (type.isUndefined()) return R::failure(QStringLiteral("missing type at "));
    if (type.isNull()) return R::failure(QStringLiteral("empty value at type"));
    if (!type.isString()) return R::failure(QStringLiteral("wrong type at type"));

    SessionCodec::Incoming in;
    in.type = type.toString();
    in.schema = schemaOf(o);
    in.deviceName = text(o, QLatin1StringView("deviceName"));
    in.code = codeOf(o);
    in.profile = text(o, QLatin1StringView("profile"));
    in.days = daysOf(o);
    in.entries = entriesOf(o);
    in.history = text(o, QLatin1StringView("history"));
    const QJsonValue receive = o.value(QLatin1StringView("receive"));
    if (receive.isBool()) in.receive = receive.toBool();
    return in;
}


namespace archive {

namespace {

struct Record {
    QString key;
    std::optional<QString> day;
    QJsonValue value;
};

using K = Shape::Kind;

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
        if (auto merged = archive::merge(old, sent->second, s.shape))
            archive[s.key] = *merged;
        else if (!old)
            archive[s.key] = sent->second; // nothing archived to lose: keep what was sent
        // An unparsable send never replaces archived records.
    }
    return archive;
}

PhoneLibrary importing(const PhoneLibrary& file, const PhoneLibrary& into) {
    PhoneLibrary archive = into;
    for (const Store& s : stores()) {
        auto theirs = file.find(s.key);
        if (theirs == file.end()) continue;
        auto ours = archive.find(s.key);
        if (ours == archive.end()) {
            archive[s.key] = theirs->second;
        } else if (auto joined = archive::unite(ours->second, theirs->second, s.shape)) {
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


} // namespace archive

std::optional<QByteArray> encodeStringMap(const PhoneLibrary& map) {
    QJsonObject o;
    for (const auto& [k, v] : map)
        o.insert(k, v);
    return json::writeCompact(o);
}

} // namespace vitrel::reference
