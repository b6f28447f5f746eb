/*
 * Joins JSON texts key by key so that histories can grow. A table gives each archived key a Shape,
 * which drives reading into records, combining and writing back. fold brings a send into the
 * archive and lets the send win, importing adds another archive and lets the existing one win, and
 * overlay lays archived texts over a library. These work on copies of the maps and return them;
 * ArchiveStore turns such a map into file bytes and stages them before the commit.
 */
#include "stores/Archive.h"

#include "common/Json.h"
#include "common/JsonWriter.h"
#include "common/Text.h"

#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace vitrel {

namespace Archive {

namespace {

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

// withMembers also collects the members around the nested records. It is needed for the text whose
// surroundings the result takes over, and is wasted work for the other one.
std::optional<Records> readText(const QString& text, const Shape& shape, bool withMembers) {
    return read(text.toUtf8(), shape, withMembers);
}

QString textOf(const QByteArray& utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// The shape says where the records stand: the first entry reads {"nights":{"2024-03-01":{}}} as
// one record with the key 2024-03-01, while an entry with an empty nested name looks for its
// records at the top level.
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

// "2024-03-05T07:10" gives "2024-03-05". Digits are not checked. Days in this form sort as text in
// date order, which the window and oldest-day comparisons rely on.
std::optional<QString> dayPrefix(const QString& text) {
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-') return std::nullopt;
    // A phone's text: cut at a character, never inside one.
    return graphemePrefix(text, 10);
}

// Absent only when the incoming text does not read. With no readable old text the incoming one is
// returned unchanged, neither sorted nor rewritten.
std::optional<QString> merge(const std::optional<QString>& old, const QString& incoming, const Shape& shape) {
    const auto sent = readText(incoming, shape, true);
    if (!sent) return std::nullopt;
    if (!old) return incoming;
    auto archived = readText(*old, shape, false);
    if (!archived) return incoming;
    std::vector<Record> records = merged(*sent, std::move(archived->records), shape);
    return textOf(write(records, *sent, shape));
}

// Unlike merge, both texts must read. On a shared key our record stays, and the members around the
// records come from our text.
std::optional<QString> unite(const QString& ours, const QString& theirs, const Shape& shape) {
    const auto a = readText(ours, shape, true);
    if (!a) return std::nullopt;
    auto b = readText(theirs, shape, false);
    if (!b) return std::nullopt;
    std::vector<Record> records = united(*a, std::move(b->records));
    return textOf(write(records, *a, shape));
}

PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into) {
    ParsedTexts none;
    return fold(library, into, none);
}

namespace {

// QString copies share their data, so an unchanged text is usually recognised by its pointer
// without comparing a large string character by character.
bool sameText(const QString& a, const QString& b) {
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

} // namespace

PhoneLibrary fold(const PhoneLibrary& library, const PhoneLibrary& into, ParsedTexts& parsed) {
    PhoneLibrary archive = into;
    // Collects the cache for the returned texts. It replaces `parsed` at the end, so an entry not
    // carried over here is dropped.
    ParsedTexts next;
    for (const Store& s : stores()) {
        auto kept = archive.find(s.key);
        const std::optional<QString> old =
            kept == archive.end() ? std::nullopt : std::optional<QString>(kept->second);
        // The records read before, while they still belong to this text.
        std::optional<std::vector<Record>> known;
        if (old) {
            auto it = parsed.find(s.key);
            if (it != parsed.end() && sameText(it->second.text, *old)) known = std::move(it->second.records);
        }
        auto keep = [&](const QString& text, std::vector<Record> records) {
            next[s.key] = ParsedText{text, std::move(records)};
        };
        auto sent = library.find(s.key);
        if (sent == library.end()) {
            // Nothing was sent for this key, so its text stands and its records move on to the
            // next fold. Without a matching entry nothing is parsed now.
            if (known) keep(*old, std::move(*known));
            continue;
        }
        auto sentRecords = readText(sent->second, s.shape, true);
        if (!sentRecords) {
            if (!old) archive[s.key] = sent->second; // nothing archived to lose: keep what was sent
            else if (known) keep(*old, std::move(*known));
            // An unparsable send never replaces archived records.
            continue;
        }
        // No usable cache entry: the archived text is parsed once here, and later folds can reuse
        // the result.
        if (!known && old) {
            if (auto read = readText(*old, s.shape, false)) known = std::move(read->records);
        }
        if (!known) {
            // Nothing archived, or nothing readable: the send stands as sent.
            archive[s.key] = sent->second;
            keep(sent->second, std::move(sentRecords->records));
            continue;
        }
        std::vector<Record> records = merged(*sentRecords, std::move(*known), s.shape);
        // write sorts the records and drops repeated map keys in place, so they may be cached only
        // after it has run; before that they would not match the text.
        const QString text = textOf(write(records, *sentRecords, s.shape));
        archive[s.key] = text;
        keep(text, std::move(records));
    }
    parsed = std::move(next);
    return archive;
}

PhoneLibrary overlay(const PhoneLibrary& library, const PhoneLibrary& archive) {
    if (archive.empty()) return library;
    PhoneLibrary out = library;
    // Only keys of the table are laid over; other keys in the archive are ignored, and other keys
    // of the library pass through.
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
        // With nothing of ours under this key their text is taken as it stands. Otherwise the two
        // are united, and if either does not read, ours stays untouched.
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
        // Records of an IdMap carry no day, so parsing them could not change the answer.
        if (s.shape.kind == K::IdMap) continue;
        auto it = archive.find(s.key);
        if (it == archive.end()) continue;
        const auto parsed = readText(it->second, s.shape, false);
        if (!parsed) continue;
        for (const Record& r : parsed->records)
            if (r.day && (!oldest || *r.day < *oldest)) oldest = r.day;
    }
    return oldest;
}

} // namespace Archive

std::optional<PhoneLibrary> decodeStringMap(const QByteArray& bytes) {
    return json::parseStringMap(bytes);
}

std::optional<QByteArray> encodeStringMap(const PhoneLibrary& map) {
    QByteArray out;
    encodeStringMap(map, out);
    return out;
}

void encodeStringMap(const PhoneLibrary& map, QByteArray& out) {
    json::appendStringMap(out, map);
}

ArchiveStore::ArchiveStore(QString fileUrl, Clock clock)
    : m_file(std::move(fileUrl), std::move(clock),
             [](const QByteArray& bytes) -> std::optional<std::optional<PhoneLibrary>> {
                 auto archive = decodeStringMap(bytes);
                 // Returning the empty `archive` itself would fill the outer optional with an
                 // empty inner one and so report a successful read. The failure has to be the
                 // outer optional.
                 if (!archive) return std::nullopt;
                 return archive;
             }) {}

std::optional<PhoneLibrary> ArchiveStore::load() {
    auto loaded = m_file.load();
    // Replaced on every load, so an earlier error does not outlast a later load.
    m_loadError = std::move(loaded.error);
    return std::move(loaded.value);
}

Result<void> ArchiveStore::save(const PhoneLibrary& archive) {
    // A failed stage returns before the commit, so its bytes are not put in place.
    auto staged = stage(archive);
    if (!staged) return Result<void>::failure(staged.error());
    return staged->commit();
}

Result<StoreFile::Staged> ArchiveStore::stage(const PhoneLibrary& archive) {
    // Encoding appends, so the old bytes must go first. resize(0) keeps the allocation, which
    // clear() would release.
    m_buffer.resize(0);
    encodeStringMap(archive, m_buffer);
    return m_file.file().stage(m_buffer);
}

qint64 ArchiveStore::sizeOnDisk() const {
    const QFileInfo info(m_file.path());
    return info.exists() ? info.size() : 0;
}

} // namespace vitrel
