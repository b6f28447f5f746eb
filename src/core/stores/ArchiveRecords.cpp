/*
 * Splits a JSON text into keyed records, each with its own compact JSON, combines two sets of
 * records and writes a set back as text. read tries simdjson first and turns to Qt when simdjson
 * fails or its result could differ from Qt's. merged and united then choose which records survive,
 * and write orders them and puts them back among the members that read collected. The parser, the
 * scratch lists and the key order flag are per thread and reused from call to call.
 */
#include "stores/ArchiveRecords.h"

#include "common/Json.h"
#include "common/JsonSimd.h"
#include "common/JsonWriter.h"
#include "stores/Archive.h"


#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_set>

namespace vitrel::Archive {

namespace {

using K = Shape::Kind;
using simdjson::dom::element;
using simdjson::dom::element_type;

// True when the records sit in a member of a top-level object, so the other members have to be
// carried along. An IdList stands at the top level even if a nested name is set.
bool nests(const Shape& shape) {
    return !shape.nested.isEmpty() && shape.kind != K::IdList;
}

using json::Member;

// Set when a text holds an object whose key order cannot be told from
// simdjson's reading: that text is read by Qt instead.
thread_local bool t_keyOrderUnknown = false;

// The flag is only raised here, never lowered, so trouble at any depth is still visible when read
// looks at it after the whole text.
void membersInOrder(simdjson::dom::object o, std::vector<Member>& out) {
    if (!json::membersInOrder(o, {}, out)) t_keyOrderUnknown = true;
}

// One scratch list per nesting level, reused from value to value.
std::vector<Member>& scratch(int depth) {
    thread_local std::deque<std::vector<Member>> lists; // grows without moving a list
    // Callers further up the recursion still hold references to their own lists. Growing a deque
    // at its end leaves those valid, where a growing vector would not.
    if (size_t(depth) >= lists.size()) lists.resize(size_t(depth) + 1);
    return lists[size_t(depth)];
}

// A write position in a buffer that grows on demand: the many small writes
// of a record go through a plain pointer instead of QByteArray::append.
class Cursor {
public:
    // Takes over the buffer's whole capacity as writable space, at least 4096 bytes. Old content
    // is overwritten, and size() tells how much of the buffer has been written.
    explicit Cursor(QByteArray& buffer) : m_buffer(buffer) {
        m_buffer.resize(std::max<qsizetype>(m_buffer.capacity(), 4096));
        m_at = m_buffer.data();
        m_end = m_at + m_buffer.size();
    }
    // Room for `n` more bytes.
    char* room(qsizetype n) {
        // With 4090 of 4096 bytes used and 10 asked for, the buffer grows to 8192. It may move in
        // doing so, hence the saved offset; pointers from an earlier room() call are then stale.
        if (m_end - m_at < n) {
            const qsizetype used = m_at - m_buffer.data();
            m_buffer.resize(std::max(2 * m_buffer.size(), used + n));
            m_at = m_buffer.data() + used;
            m_end = m_buffer.data() + m_buffer.size();
        }
        return m_at;
    }
    // Takes the end pointer a writer returns after filling space got from room(); the cursor does
    // not advance by itself.
    void moveTo(char* at) { m_at = at; }
    void put(char c) { *room(1) = c, ++m_at; }
    void put(std::string_view text) {
        std::memcpy(room(qsizetype(text.size())), text.data(), text.size());
        m_at += text.size();
    }
    const char* data() const { return m_buffer.constData(); }
    qsizetype size() const { return m_at - m_buffer.constData(); }

private:
    QByteArray& m_buffer;
    char* m_at;
    char* m_end;
};

// Asks for the room of the longest possible escaped form beforehand, then moves the cursor to
// where the writing really ended.
void writeString(Cursor& out, std::string_view utf8) {
    out.moveTo(json::writeUtf8String(out.room(json::maxStringBytes(qsizetype(utf8.size()))), utf8));
}

// Writes compact JSON recursively. `depth` picks the scratch list, so each nested value must be
// written with a greater depth than the object holding it, or it would overwrite the member list
// being walked.
void writeValue(Cursor& out, element e, int depth) {
    switch (e.type()) {
    case element_type::NULL_VALUE:
        out.put("null");
        return;
    case element_type::BOOL:
        out.put(e.get_bool().value_unsafe() ? "true" : "false");
        return;
    case element_type::INT64:
        out.moveTo(json::writeInteger(out.room(json::kMaxNumberBytes), e.get_int64().value_unsafe()));
        return;
    // simdjson reports this type for integers too large for a signed 64-bit value. They are
    // written as doubles, and so with a double's precision.
    case element_type::UINT64:
        out.moveTo(json::writeNumber(out.room(json::kMaxNumberBytes), double(e.get_uint64().value_unsafe())));
        return;
    case element_type::DOUBLE:
        out.moveTo(json::writeNumber(out.room(json::kMaxNumberBytes), e.get_double().value_unsafe()));
        return;
    case element_type::STRING:
        writeString(out, e.get_string().value_unsafe());
        return;
    case element_type::ARRAY: {
        out.put('[');
        bool first = true;
        const simdjson::dom::array a = e.get_array().value_unsafe();
        for (element child : a) {
            if (!first) out.put(',');
            first = false;
            writeValue(out, child, depth + 1);
        }
        out.put(']');
        return;
    }
    case element_type::OBJECT: {
        std::vector<Member>& members = scratch(depth);
        membersInOrder(e.get_object().value_unsafe(), members);
        out.put('{');
        // `members` may be reused by a deeper level only, never this one.
        for (size_t i = 0; i < members.size(); ++i) {
            if (i) out.put(',');
            writeString(out, members[i].key);
            out.put(':');
            writeValue(out, members[i].value, depth + 1);
        }
        out.put('}');
        return;
    }
    }
}

QByteArray written(element e) {
    // Written into a buffer kept between values, then copied once at its size.
    thread_local QByteArray scratch;
    Cursor out(scratch);
    writeValue(out, e, 0);
    return QByteArray(out.data(), out.size());
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The last member of that key, as Qt keeps it.
std::optional<element> member(simdjson::dom::object o, std::string_view key) {
    std::optional<element> found;
    // simdjson keeps repeated keys, so the loop runs to the end: {"a":1,"a":2} gives 2.
    for (auto m : o)
        if (m.key == key) found = m.value;
    return found;
}

std::optional<QString> stringMember(simdjson::dom::object o, std::string_view key) {
    const auto v = member(o, key);
    if (!v || !v->is_string()) return std::nullopt;
    return text(v->get_string().value_unsafe());
}

std::string stdText(const QString& s) {
    return s.toStdString();
}

// Absent when the root is no object or lacks the member. Whether the result is an object or an
// array is left for the caller to check.
std::optional<element> containerOf(element root, const QString& nested) {
    if (nested.isEmpty()) return root;
    if (!root.is_object()) return std::nullopt;
    return member(root.get_object().value_unsafe(), stdText(nested));
}

// A text that parses but does not fit the shape yields no records rather than a failure, so
// callers cannot tell it from an empty one. `members` is filled only on request, and only for a
// nested shape whose root is an object.
Records readDom(element root, const Shape& shape, bool withMembers) {
    Records out;
    if (withMembers && nests(shape) && root.is_object()) {
        // A local list rather than a scratch one: written() uses the scratch lists from depth 0
        // and would overwrite this list during the loop.
        std::vector<Member> members;
        membersInOrder(root.get_object().value_unsafe(), members);
        const std::string nested = stdText(shape.nested);
        auto& list = out.members.emplace();
        list.reserve(members.size());
        for (const Member& m : members) {
            // The records' own member is written afresh from the records.
            const bool own = m.key == nested;
            list.emplace_back(text(m.key), own ? QByteArray() : written(m.value));
        }
    }
    switch (shape.kind) {
    case K::DateMap:
    case K::IdMap: {
        if (shape.kind == K::IdMap && shape.nested.isEmpty()) return out;
        const auto c = containerOf(root, shape.nested);
        if (!c || !c->is_object()) return out;
        std::vector<Member> members;
        membersInOrder(c->get_object().value_unsafe(), members);
        out.records.reserve(members.size());
        for (const Member& m : members) {
            // The key of a map record is its member name, and for a DateMap the day comes from
            // that name. A name not in date form still makes a record, but one without a day.
            Record r{text(m.key), std::nullopt, written(m.value)};
            if (shape.kind == K::DateMap) r.day = dayPrefix(r.key);
            out.records.push_back(std::move(r));
        }
        return out;
    }
    case K::DateList:
    case K::IdList: {
        const auto c = shape.kind == K::DateList ? containerOf(root, shape.nested) : std::optional(root);
        if (!c || !c->is_array()) return out;
        const simdjson::dom::array a = c->get_array().value_unsafe();
        // Checked for the whole array before any record is made: one element that is no object
        // leaves the result without records instead of with some of them.
        for (element e : a)
            if (!e.is_object()) return out;
        const std::string keyField = stdText(shape.kind == K::DateList ? shape.field : shape.idField);
        const std::string dateField = stdText(shape.dateField);
        out.records.reserve(a.size());
        for (element e : a) {
            const simdjson::dom::object o = e.get_object().value_unsafe();
            auto key = stringMember(o, keyField);
            // An element whose key field is missing or not a string, such as a numeric id, is left
            // out while the others stay.
            if (!key) continue;
            Record r{std::move(*key), std::nullopt, written(e)};
            // A DateList record is keyed by its full date text and gets its day from that key. An
            // IdList record takes the day from a separate field and stays undated when that field
            // does not give one.
            if (shape.kind == K::DateList) {
                r.day = dayPrefix(r.key);
            } else if (auto d = stringMember(o, dateField)) {
                r.day = dayPrefix(*d);
            }
            out.records.push_back(std::move(r));
        }
        return out;
    }
    }
    return out;
}

// ---- the same through Qt, for what simdjson cannot read as Qt does --------

QByteArray writtenQt(const QJsonValue& v) {
    return json::writeCompact(v).value_or(QByteArray("null"));
}

std::optional<QJsonValue> containerOfQt(const QJsonValue& parsed, const QString& nested) {
    if (nested.isEmpty()) return parsed;
    if (!parsed.isObject()) return std::nullopt;
    const QJsonObject o = parsed.toObject();
    if (!o.contains(nested)) return std::nullopt;
    return o.value(nested);
}

// Follows the same rules as readDom, and the two must change together: which one runs depends on
// the text, and callers are not told. QJsonObject already holds its keys in order and without
// repeats.
Records readQt(const QJsonValue& parsed, const Shape& shape, bool withMembers) {
    Records out;
    if (withMembers && nests(shape) && parsed.isObject()) {
        const QJsonObject o = parsed.toObject();
        auto& list = out.members.emplace();
        for (auto it = o.begin(); it != o.end(); ++it)
            list.emplace_back(it.key(), it.key() == shape.nested ? QByteArray() : writtenQt(it.value()));
    }
    switch (shape.kind) {
    case K::DateMap:
    case K::IdMap: {
        if (shape.kind == K::IdMap && shape.nested.isEmpty()) return out;
        const auto c = containerOfQt(parsed, shape.nested);
        if (!c || !c->isObject()) return out;
        const QJsonObject o = c->toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            Record r{it.key(), std::nullopt, writtenQt(it.value())};
            if (shape.kind == K::DateMap) r.day = dayPrefix(it.key());
            out.records.push_back(std::move(r));
        }
        return out;
    }
    case K::DateList:
    case K::IdList: {
        const auto c = shape.kind == K::DateList ? containerOfQt(parsed, shape.nested) : parsed;
        if (!c) return out;
        const auto a = json::objectArray(*c);
        if (!a) return out;
        const QString& keyField = shape.kind == K::DateList ? shape.field : shape.idField;
        for (const QJsonValue& e : *a) {
            const QJsonObject o = e.toObject();
            const QJsonValue k = o.value(keyField);
            if (!k.isString()) continue;
            Record r{k.toString(), std::nullopt, writtenQt(e)};
            if (shape.kind == K::DateList) {
                r.day = dayPrefix(r.key);
            } else {
                const QJsonValue d = o.value(shape.dateField);
                if (d.isString()) r.day = dayPrefix(d.toString());
            }
            out.records.push_back(std::move(r));
        }
        return out;
    }
    }
    return out;
}

} // namespace

// Absent only for text that is no JSON object or array. Elements point into the parser, which the
// next call on this thread reuses, so readDom copies what it needs into the records.
std::optional<Records> read(QByteArrayView utf8, const Shape& shape, bool withMembers) {
    thread_local json::PaddedParser parser;
    if (const std::optional<element> root = parser.parse(utf8)) {
        if (!root->is_object() && !root->is_array()) return std::nullopt; // Qt wants one at the top
        if (json::readsAsQt(*root, std::string_view(utf8.data(), size_t(utf8.size())))) {
            // Cleared before each attempt because an earlier text may have left it set. If it is
            // set afterwards, the records just made are discarded and the text is read again
            // through Qt.
            t_keyOrderUnknown = false;
            std::optional<Records> records = readDom(*root, shape, withMembers);
            if (!t_keyOrderUnknown) return records;
        }
    }
    // Also reached when simdjson rejects the text, so Qt has the last word on whether it reads.
    auto parsed = json::parse(utf8.toByteArray());
    if (!parsed) return std::nullopt;
    return readQt(*parsed, shape, withMembers);
}

// The send speaks for the time from its oldest day on. If that day is 2024-03-10, an archived
// record of 2024-03-05 stays, while one of 2024-03-12 that was not sent again is dropped. Archived
// records without a day are dropped too, except in an IdMap, where every unsent key stays. A send
// with no dated record sets no limit, so all dated ones stay.
std::vector<Record> merged(const Records& sent, std::vector<Record> archived, const Shape& shape) {
    std::vector<Record> result = sent.records;
    // This must come before windowStart is set: that pointer leads into `result`, and a
    // reallocation during the later push_back calls would leave it dangling.
    result.reserve(result.size() + archived.size());
    std::unordered_set<QString> sentKeys;
    sentKeys.reserve(result.size());
    const QString* windowStart = nullptr;
    for (const Record& r : result) {
        sentKeys.insert(r.key);
        if (r.day && (!windowStart || *r.day < *windowStart)) windowStart = &*r.day;
    }
    for (Record& r : archived) {
        if (sentKeys.count(r.key)) continue;
        const bool keep = shape.kind == K::IdMap || (r.day && (!windowStart || *r.day < *windowStart));
        if (keep) result.push_back(std::move(r));
    }
    return result;
}

// No window applies here: a record of theirs stays whenever its key is not ours, dated or not. Our
// records come first, which write relies on when keys repeat.
std::vector<Record> united(const Records& ours, std::vector<Record> theirs) {
    std::vector<Record> result = ours.records;
    std::unordered_set<QString> ourKeys;
    for (const Record& r : result)
        ourKeys.insert(r.key);
    for (Record& r : theirs)
        if (!ourKeys.count(r.key)) result.push_back(std::move(r));
    return result;
}

// Changes `records` as well as returning the text: afterwards they are sorted, without repeated
// map keys, and match what the text holds. `like` supplies the members written around them.
QByteArray write(std::vector<Record>& records, const Records& like, const Shape& shape) {
    // Records are large: only their positions are sorted.
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const bool list = shape.kind == K::IdList || shape.kind == K::DateList;
    // Ordered by day, then by key, so an "a" of 2024-03-02 comes after a "b" of 2024-03-01.
    // Undated records compare as an empty day and come first.
    if (shape.kind == K::IdList) {
        static const QString undated;
        std::stable_sort(order.begin(), order.end(), [&records](size_t a, size_t b) {
            const Record& ra = records[a];
            const Record& rb = records[b];
            const QString& da = ra.day ? *ra.day : undated;
            const QString& db = rb.day ? *rb.day : undated;
            if (da != db) return da < db;
            return ra.key < rb.key;
        });
    } else {
        // The sort must be stable: for equal keys the earlier record stays in front, and that is
        // the one a map keeps below.
        std::stable_sort(order.begin(), order.end(),
                         [&records](size_t a, size_t b) { return records[a].key < records[b].key; });
    }
    std::vector<Record> kept;
    kept.reserve(records.size());
    qsizetype bytes = 2;
    // Sorting has put equal keys side by side, so a look at the last kept record is enough to find
    // a repeat. Lists keep both.
    for (size_t i : order) {
        // Of two records with one key a map keeps the first.
        if (!list && !kept.empty() && kept.back().key == records[i].key) continue;
        // An estimate for reserve: the JSON and a comma, and for a map up to three UTF-8 bytes per
        // key character plus two quotes and a colon. A key of 10 characters counts 33. Escapes may
        // need more, and the array then grows.
        bytes += records[i].json.size() + 1 + (list ? 0 : 3 * records[i].key.size() + 3);
        kept.push_back(std::move(records[i]));
    }
    records = std::move(kept);

    QByteArray container;
    container.reserve(bytes);
    container.append(list ? '[' : '{');
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) container.append(',');
        if (!list) {
            json::appendString(container, records[i].key);
            container.append(':');
        }
        container.append(records[i].json);
    }
    container.append(list ? ']' : '}');
    if (!nests(shape)) return container;
    if (!like.members) {
        // The records stand bare where they belong in a member: read back,
        // the text holds none.
        records.clear();
        return container;
    }

    QByteArray out;
    out.reserve(container.size() + 64);
    out.append('{');
    bool placed = false;
    bool first = true;
    const auto put = [&](const QString& key, const QByteArray& value) {
        if (!first) out.append(',');
        first = false;
        json::appendString(out, key);
        out.append(':');
        out.append(value);
    };
    // Puts the records at their place in key order, which needs the members in ascending order.
    // With "nights" as the nested name, members "a" and "z" give a, nights, z. If "nights" was
    // among them, its empty placeholder from reading is skipped after the records are written.
    for (const auto& [key, value] : *like.members) {
        if (!placed && !(key < shape.nested)) {
            put(shape.nested, container);
            placed = true;
            if (key == shape.nested) continue;
        }
        put(key, value);
    }
    // Reached with nothing placed when every member sorts before the nested name or there are no
    // members at all.
    if (!placed) put(shape.nested, container);
    out.append('}');
    return out;
}

} // namespace vitrel::Archive
