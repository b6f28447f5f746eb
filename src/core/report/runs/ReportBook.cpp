/*
 * Keeps the report history as a value that is loaded, queried, changed and written back whole.
 * Loading decodes the file strictly, notes which bytes each run came from, and only then brings
 * the routines up to date. Saving joins those noted bytes with fresh encodings of new or changed
 * runs, so the work follows what changed rather than the length of the history. The queries read
 * runs front to back and count on the newest standing first, which adding and merging both see to.
 * Copies of a book share the noted bytes, so a mutex guards them.
 */
#include "report/runs/ReportBook.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/JsonFileStore.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <map>

namespace vitrel {

namespace {

using T = ReportRoutine::Template;

// Action ids an earlier version stored, and the ids that replaced them.
QString replacedAction(const QString& id) {
    if (id == QLatin1String("action_keep_easy")) return QStringLiteral("action_easy_two");
    if (id == QLatin1String("action_continue") || id == QLatin1String("action_harder_fits"))
        return QStringLiteral("action_keep_plan");
    return id;
}

// Two old ids can have one replacement: action_continue and action_harder_fits together leave a
// single action_keep_plan, at the place of the first.
void appendMissing(QStringList& list, const QString& id) {
    if (!list.contains(id)) list.append(id);
}

// Must give the same result when run again, since it runs at every load. It does: replacement ids
// are not themselves replaced, present ids are not appended twice, and the caffeine branch removes
// the "bedtime" entry that triggers it.
void migrate(ReportRoutine& r) {
    QStringList actions;
    for (const QString& id : r.actions)
        appendMissing(actions, replacedAction(id));
    if (r.routineTemplate == T::trainingRecovery) appendMissing(actions, QStringLiteral("action_rest_day"));
    if (r.routineTemplate == T::sleepWeek) {
        appendMissing(actions, QStringLiteral("action_daylight"));
        appendMissing(actions, QStringLiteral("action_same_wake"));
    }
    if (r.routineTemplate == T::fitness && r.builtIn)
        appendMissing(actions, QStringLiteral("action_record_walks"));
    r.actions = actions;

    // The caffeine report once looked at bedtimes; it now looks at the nights.
    if (r.routineTemplate == T::caffeineBedtime && r.data.contains(QStringLiteral("bedtime"))) {
        // The list is rebuilt rather than edited: {bedtime, sleep_length} becomes {awake,
        // overnight, sleep_length}, and other entries are dropped.
        QStringList data{QStringLiteral("awake"), QStringLiteral("overnight")};
        for (const QString& d : r.data)
            if (d == QLatin1String("sleep_length")) data.append(d);
        r.data = data;
        // Only the built-in's question is replaced, so the wording of a routine the person made
        // stays.
        if (r.builtIn)
            r.question =
                QStringLiteral("How does the caffeine still in me at bedtime line up with my nights?");
    }
}

const ReportRoutine* builtInNamed(const QString& id) {
    for (const ReportRoutine& b : ReportRoutine::builtIns())
        if (b.id == id) return &b;
    return nullptr;
}

// Where each element of the top-level "runs" array sits in a compact
// document: its first and last byte, or nothing for an element with white
// space outside its strings (not as this book writes it).
std::vector<std::optional<std::pair<qsizetype, qsizetype>>> runSpans(const QByteArray& doc) {
    std::vector<std::optional<std::pair<qsizetype, qsizetype>>> spans;
    // Depth 1 is inside the top object, 2 inside a top-level array or object, 3 inside one run.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool inRuns = false;
    bool compact = true;
    qsizetype keyStart = -1;
    QByteArrayView lastKey;
    qsizetype start = -1;
    for (qsizetype i = 0; i < doc.size(); ++i) {
        const char c = doc[i];
        // Brackets and spaces inside strings must not count, and an escaped quote must not end the
        // string, or every later depth would be off.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                // Values at depth 1 land here too, but the string closed last before a "[" is its
                // key. The view points into doc, so nothing is copied.
                if (depth == 1) lastKey = QByteArrayView(doc).sliced(keyStart, i - keyStart);
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            keyStart = i + 1;
            break;
        case '{':
        case '[':
            ++depth;
            if (depth == 2 && c == '[' && lastKey == "runs") inRuns = true;
            if (inRuns && depth == 3) {
                start = i;
                compact = true;
            }
            break;
        case '}':
        case ']':
            // Tested before depth goes down, so nested brackets inside a run do not match. In
            // {"runs":[{"a":1},{"b":2}]} the spans are 9 to 15 and 17 to 23, both ends included.
            if (inRuns && depth == 3)
                spans.push_back(compact ? std::optional(std::pair(start, i)) : std::nullopt);
            if (depth == 2) inRuns = false;
            --depth;
            break;
        // White space between two runs clears the flag as well, but the next run's opening bracket
        // sets it again.
        case ' ':
        case '\n':
        case '\r':
        case '\t':
            compact = false;
            break;
        default:
            break;
        }
    }
    return spans;
}

} // namespace

// The run is kept beside its bytes because the id alone cannot show a change: an edited run has
// the same id but compares unequal.
struct ReportBook::Written {
    QMutex mutex;
    QHash<QString, std::pair<ReportRun, QByteArray>> runs; // by run id: the run as written, its bytes
};

ReportBook ReportBook::migrated(ReportBook book) {
    QSet<QString> ids;
    for (const ReportRoutine& r : book.routines)
        ids.insert(r.id);
    // Deleted routines are among the ids, so a built-in that is stored as deleted is not added
    // back.
    for (const ReportRoutine& b : ReportRoutine::builtIns())
        if (!ids.contains(b.id)) book.routines.push_back(b);
    for (ReportRoutine& r : book.routines) {
        migrate(r);
        if (!r.builtIn) continue;
        // The budget is only ever raised: a stored 6 against a built-in 8 becomes 8, a stored 10
        // stays 10.
        if (const ReportRoutine* b = builtInNamed(r.id); b && r.budget.maxBlocks < b->budget.maxBlocks)
            r.budget.maxBlocks = b->budget.maxBlocks;
    }
    return book;
}

ReportBook::Loaded ReportBook::load(const QString& file, const Clock& clock) {
    // A file that does not read holds every routine the person made and all
    // report history: the store keeps it aside rather than let the next save
    // replace it.
    JsonFileStore<ReportBook> store(file, clock, [](const QByteArray& bytes) -> std::optional<ReportBook> {
        auto book = json::decodeDocument<ReportBook>(bytes, &ReportBook::fromJson);
        if (!book) return std::nullopt;
        // What was just read is what a save would write again for every run
        // left unchanged, so the first save need not write them all out.
        const auto spans = runSpans(bytes);
        book->written = std::make_shared<Written>();
        // Spans and runs are paired by position, so when the counts differ nothing is noted and
        // the next save encodes every run. The end is inclusive, hence the + 1: 9 to 15 is 7
        // bytes.
        if (spans.size() == book->runs.size())
            for (size_t i = 0; i < spans.size(); ++i)
                if (const auto& span = spans[i])
                    book->written->runs.insert(
                        book->runs[i].id,
                        {book->runs[i], bytes.sliced(span->first, span->second - span->first + 1)});
        // Migration changes routines only, so the runs noted above still equal those in the book.
        return migrated(std::move(*book));
    });
    ReportBook empty;
    empty.routines = ReportRoutine::builtIns();
    auto loaded = store.load(std::move(empty));
    return {std::move(loaded.value), std::move(loaded.error)};
}

// The same bytes as the whole book written at once: keys are sorted at every
// level ("routines" before "runs"), so the document is its pieces joined.
std::optional<QByteArray> ReportBook::encoded() const {
    QJsonArray routineArray;
    for (const ReportRoutine& r : routines)
        routineArray.append(r.toJson());
    const auto routineBytes = json::writeCompact(routineArray);
    if (!routineBytes) return std::nullopt;

    if (!written) written = std::make_shared<Written>();
    // Held to the end, because entries are moved out of the shared map while the document is built
    // and another copy of the book would find it half empty.
    QMutexLocker lock(&written->mutex);
    // Collects just the runs of this book, so trimmed runs leave the cache when it replaces the
    // old map.
    QHash<QString, std::pair<ReportRun, QByteArray>> kept;
    kept.reserve(qsizetype(runs.size()));
    QByteArray out;
    out.reserve(routineBytes->size() + 1024);
    out += "{\"routines\":" + json::escapeSlashes(*routineBytes) + ",\"runs\":[";
    for (size_t i = 0; i < runs.size(); ++i) {
        const ReportRun& run = runs[i];
        if (i > 0) out += ',';
        // The bytes are appended before the entry is moved, and the erase comes last because the
        // iterator is still needed. A second run with the same id then finds no entry and is
        // encoded anew.
        if (const auto it = written->runs.find(run.id); it != written->runs.end() && it->first == run) {
            out += it->second;
            kept.insert(run.id, std::move(*it));
            written->runs.erase(it);
            continue;
        }
        const auto fresh = json::writeCompact(run.toJson());
        // Entries already moved to kept are lost here, which costs only a fresh encoding at the
        // next save.
        if (!fresh) return std::nullopt;
        const QByteArray bytes = json::escapeSlashes(*fresh);
        out += bytes;
        kept.insert(run.id, {run, bytes});
    }
    out += "]}";
    written->runs = std::move(kept);
    return out;
}

Result<void> ReportBook::save(const QString& file, const Clock& clock) const {
    StoreFile store(file, clock);
    const auto bytes = encoded();
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + store.fileName() +
                                     QStringLiteral("."));
    // The cache holds the new bytes even if this write fails. That does not matter, since they
    // depend on the run's content and not on what the file holds.
    return store.write(*bytes);
}

void ReportBook::add(ReportRun run) {
    runs.insert(runs.begin(), std::move(run));
    std::map<QString, qint64> counts;
    // Counting goes from the front, so a routine's 27th run, its oldest, is the one removed. The
    // counts are captured by reference and therefore carry on if the predicate is copied.
    std::erase_if(runs, [&](const ReportRun& r) { return ++counts[r.routineID] > keepPerRoutine; });
}

std::optional<ReportRun> ReportBook::lastRun(const QString& routineID) const {
    for (const ReportRun& r : runs)
        if (r.routineID == routineID) return r;
    return std::nullopt;
}

std::optional<ReportShell::Look> ReportBook::lastLook(const QString& routineID) const {
    for (const ReportRun& r : runs) {
        if (r.routineID != routineID) continue;
        // A run without a readable draft or a look is passed over, so the look may be older than
        // the run lastRun gives.
        if (auto d = r.draft(); d && d->look) return d->look;
    }
    return std::nullopt;
}

std::vector<ReportRun> ReportBook::homeCards(const QDateTime& now) const {
    constexpr qint64 fresh = 3'024'000; // 35 days, in seconds
    QSet<QString> live;
    for (const ReportRoutine& r : routines)
        if (!r.deleted) live.insert(r.id);
    QSet<QString> considered;
    std::vector<ReportRun> cards;
    for (const ReportRun& r : runs) {
        if (cards.size() == 3) break;
        if (r.status == ReportRun::Status::silent || r.hidden) continue;
        if (considered.contains(r.routineID)) continue;
        // Marked before the checks below, so a routine whose newest shown run is too old gets no
        // card from a still older one. Silent and hidden runs were skipped earlier and do let an
        // older run stand in.
        considered.insert(r.routineID);
        if (!live.contains(r.routineID)) continue;
        const auto at = parseInstant(r.ranAt, Fraction::Refused);
        // Exactly 35 days is already too old. An instant ahead of now gives a negative difference
        // and passes.
        if (!at || at->secsTo(now) >= fresh) continue;
        cards.push_back(r);
    }
    return cards;
}

ReportBook ReportBook::merged(const ReportBook& other) const {
    ReportBook out = *this;
    QSet<QString> routineIDs;
    for (const ReportRoutine& r : routines)
        routineIDs.insert(r.id);
    for (const ReportRoutine& r : other.routines)
        if (!routineIDs.contains(r.id)) out.routines.push_back(r);
    QSet<QString> runIDs;
    for (const ReportRun& r : runs)
        runIDs.insert(r.id);
    for (const ReportRun& r : other.runs)
        if (!runIDs.contains(r.id)) out.runs.push_back(r);
    // The instants are compared as text, which is time order while they share one fixed-width UTC
    // form. Being stable, the sort puts this book's run before an imported one of the same
    // instant.
    std::stable_sort(out.runs.begin(), out.runs.end(),
                     [](const ReportRun& a, const ReportRun& b) { return a.ranAt > b.ranAt; });
    return out;
}

QJsonObject ReportBook::toJson() const {
    QJsonArray routineArray;
    for (const ReportRoutine& r : routines)
        routineArray.append(r.toJson());
    QJsonArray runArray;
    for (const ReportRun& r : runs)
        runArray.append(r.toJson());
    // encoded() writes these two keys by hand, so a key added here must be added there too, in its
    // sorted place.
    return QJsonObject{{QStringLiteral("routines"), routineArray}, {QStringLiteral("runs"), runArray}};
}

std::optional<ReportBook> ReportBook::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue routineArray = o.value(QStringLiteral("routines"));
    const QJsonValue runArray = o.value(QStringLiteral("runs"));
    // A missing key gives an undefined value, which is not an array, so it fails here as well.
    if (!routineArray.isArray() || !runArray.isArray()) return std::nullopt;
    ReportBook book;
    for (const QJsonValue& item : routineArray.toArray()) {
        auto r = ReportRoutine::fromJson(item);
        if (!r) return std::nullopt;
        book.routines.push_back(std::move(*r));
    }
    for (const QJsonValue& item : runArray.toArray()) {
        auto r = ReportRun::fromJson(item);
        if (!r) return std::nullopt;
        book.runs.push_back(std::move(*r));
    }
    return book;
}

} // namespace vitrel
