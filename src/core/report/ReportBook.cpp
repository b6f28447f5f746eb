/*
 * Holds the saved report routines together with the history of their runs. Loading parses the
 * store file into a book and passes it through the migration, so the rest of the code sees only
 * current ids; saving goes the other way through the JSON form. The order of the runs carries
 * meaning: new runs go in at the front and a merge sorts by descending run time, and the lookups
 * rely on this by taking the first match as the latest. Routines are matched by id throughout.
 */
#include "report/ReportBook.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/StoreFile.h"

#include <QJsonArray>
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

// Keeps the list free of repeats, which lets the migration run on each load without growing the
// actions.
void appendMissing(QStringList& list, const QString& id) {
    if (!list.contains(id)) list.append(id);
}

// Can run again on its own result without changing it: the replacement ids are not themselves
// replaced, and added ids go in only when absent.
void migrate(ReportRoutine& r) {
    QStringList actions;
    // Two old ids can map to one new id, so duplicates are dropped here. A list holding
    // "action_continue" and "action_harder_fits" ends up with a single "action_keep_plan", at the
    // place of the first.
    for (const QString& id : r.actions)
        appendMissing(actions, replacedAction(id));
    if (r.routineTemplate == T::trainingRecovery) appendMissing(actions, QStringLiteral("action_rest_day"));
    if (r.routineTemplate == T::sleepWeek) {
        appendMissing(actions, QStringLiteral("action_daylight"));
        appendMissing(actions, QStringLiteral("action_same_wake"));
    }
    if (r.routineTemplate == T::fitness && r.builtIn) appendMissing(actions, QStringLiteral("action_record_walks"));
    r.actions = actions;

    // The caffeine report once looked at bedtimes; it now looks at the nights.
    if (r.routineTemplate == T::caffeineBedtime && r.data.contains(QStringLiteral("bedtime"))) {
        // The list is rebuilt, and "sleep_length" is the one old entry carried over: {"bedtime",
        // "sleep_length"} becomes {"awake", "overnight", "sleep_length"}. With "bedtime" gone, the
        // branch is skipped on the next load.
        QStringList data{QStringLiteral("awake"), QStringLiteral("overnight")};
        for (const QString& d : r.data)
            if (d == QLatin1String("sleep_length")) data.append(d);
        r.data = data;
        // A routine that is not built in keeps the question it was stored with.
        if (r.builtIn) r.question = QStringLiteral("How does the caffeine still in me at bedtime line up with my nights?");
    }
}

const ReportRoutine* builtInNamed(const QString& id) {
    for (const ReportRoutine& b : ReportRoutine::builtIns())
        if (b.id == id) return &b;
    return nullptr;
}

} // namespace

ReportBook ReportBook::migrated(ReportBook book) {
    QSet<QString> ids;
    // Deleted routines are collected too, so a built-in that is stored as deleted is not added a
    // second time.
    for (const ReportRoutine& r : book.routines)
        ids.insert(r.id);
    for (const ReportRoutine& b : ReportRoutine::builtIns())
        if (!ids.contains(b.id)) book.routines.push_back(b);
    for (ReportRoutine& r : book.routines) {
        migrate(r);
        if (!r.builtIn) continue;
        // The limit is only ever raised: a stored 6 against a built-in 8 becomes 8, while a stored
        // 10 stays 10.
        if (const ReportRoutine* b = builtInNamed(r.id); b && r.budget.maxBlocks < b->budget.maxBlocks)
            r.budget.maxBlocks = b->budget.maxBlocks;
    }
    return book;
}

ReportBook::Loaded ReportBook::load(const QString& file) {
    Loaded out;
    // Set before the file is read, so the early returns below still hand back a book with the
    // built-in routines.
    out.book.routines = ReportRoutine::builtIns();
    StoreFile store(file);
    const StoreFile::Read read = store.read();
    // A missing file is an ordinary start, so no error is set.
    if (read.state == StoreFile::ReadState::Missing) return out;
    if (read.state == StoreFile::ReadState::Unreadable) {
        out.error = read.error;
        return out;
    }
    const auto parsed = json::parse(read.bytes);
    auto book = parsed ? fromJson(parsed.value()) : std::nullopt;
    if (!book) {
        // Every routine the person made and all report history are in that
        // file: keep it for them rather than let the next save replace it.
        out.error = store.setAside();
        return out;
    }
    out.book = migrated(std::move(*book));
    return out;
}

std::optional<QByteArray> ReportBook::encoded() const {
    const auto bytes = json::writeCompact(toJson());
    if (!bytes) return std::nullopt;
    return json::escapeSlashes(*bytes);
}

Result<void> ReportBook::save(const QString& file) const {
    StoreFile store(file);
    const auto bytes = encoded();
    // On failure the write is not reached.
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + store.fileName() +
                                     QStringLiteral(": a number in it is not finite."));
    return store.write(*bytes);
}

void ReportBook::add(ReportRun run) {
    runs.insert(runs.begin(), std::move(run));
    std::map<QString, qint64> counts;
    // The new run is already at the front, so counting from there drops a routine's oldest runs
    // once it has more than keepPerRoutine. The counts are captured by reference because the
    // algorithm may copy the predicate.
    std::erase_if(runs, [&](const ReportRun& r) { return ++counts[r.routineID] > keepPerRoutine; });
}

std::optional<ReportRun> ReportBook::lastRun(const QString& routineID) const {
    for (const ReportRun& r : runs)
        if (r.routineID == routineID) return r;
    return std::nullopt;
}

// Runs without a draft or a look are passed over, so the result can come from an older run than
// lastRun returns.
std::optional<ReportShell::Look> ReportBook::lastLook(const QString& routineID) const {
    for (const ReportRun& r : runs) {
        if (r.routineID != routineID) continue;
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
        // Skipped before the routine is marked as considered, so an older visible run can still
        // stand in for a silent or hidden one.
        if (r.status == ReportRun::Status::silent || r.hidden) continue;
        if (considered.contains(r.routineID)) continue;
        // Marked before the checks on deletion and age: if the routine's newest visible run is too
        // old or its time does not parse, no older run takes its place.
        considered.insert(r.routineID);
        if (!live.contains(r.routineID)) continue;
        const auto at = parseInstant(r.ranAt, Fraction::Refused);
        // A run exactly 35 days old is already out.
        if (!at || at->secsTo(now) >= fresh) continue;
        cards.push_back(r);
    }
    return cards;
}

// On a shared id this book's routine or run wins and the other's is left out.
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
    // The sort is stable, so runs with equal times keep this book's ahead of the other's.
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
    return QJsonObject{{QStringLiteral("routines"), routineArray}, {QStringLiteral("runs"), runArray}};
}

// All or nothing: one routine or run that does not read rejects the whole book, and load then sets
// the file aside.
std::optional<ReportBook> ReportBook::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue routineArray = o.value(QStringLiteral("routines"));
    const QJsonValue runArray = o.value(QStringLiteral("runs"));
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
