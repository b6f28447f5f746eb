/*
 * Builds made-up phone data as JSON texts under storage keys, and Lab experiments to run over it.
 * labHistory makes the base library; labHistoryOfManyKinds parses three of its texts back and
 * appends to them; nightsCut shortens the sleep in a library it is given, and archiveFile packs
 * one into a single JSON object. The two look-back makers fill in an experiment from a catalogue
 * and a day, which should be the last day of the history. All chance comes from a generator with a
 * fixed seed, so the same arguments give the same texts, and adding, removing or moving a draw
 * changes the values drawn after it.
 */
#pragma once
// A person's phone data as the Lab reads it: a supplement stack, tags,
// sessions, workouts and the day rows, over any number of days up to a last
// day, deterministic. Magnesium is taken from 40 days before the last day on
// about two days in three, so the Lab offers a look back over it.

#include "lab/LabCatalog.h"
#include "lab/LabExperiment.h"
#include "phone/PhoneLibrary.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace vitrel::test {

// A linear congruential generator that relies on unsigned 64-bit wrap-around. Each instance starts
// from the same state, so two of them yield the same sequence.
struct HistoryRng {
    quint64 state = 0x2545F4914F6CDD1Dull;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fill a double's mantissa exactly, which gives a value from 0 up to but
        // not including 1.
        return double(state >> 11) / double(1ull << 53);
    }
    // Both ends are included: between(25, 70) has 46 outcomes, and a draw of 0.5 gives 25 + 23 =
    // 48. As next() stays below 1, hi + 1 is never reached.
    int between(int lo, int hi) { return lo + int(std::floor(next() * (hi - lo + 1))); }
};

inline QString jsonText(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The hour and minute are padded to two digits and the time is marked as UTC: 7 and 30 on
// 2026-10-01 give "2026-10-01T07:30:00Z".
inline QString stampAt(const QDate& date, int hour, int minute) {
    return date.toString(Qt::ISODate) + QStringLiteral("T%1:%2:00Z")
                                            .arg(hour, 2, 10, QLatin1Char('0'))
                                            .arg(minute, 2, 10, QLatin1Char('0'));
}

inline PhoneLibrary labHistory(const QDate& last, int days) {
    HistoryRng rng;
    // The ids here are what the intakes below refer to in itemId, so the two must change together.
    // Vitamin D3 and Omega-3 start the day before the first row, so they run through the whole
    // history.
    QJsonArray items{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("mg")},
                    {QStringLiteral("name"), QStringLiteral("Magnesium")},
                    {QStringLiteral("startedAt"), stampAt(last.addDays(-40), 8, 0)}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("d3")},
                    {QStringLiteral("name"), QStringLiteral("Vitamin D3")},
                    {QStringLiteral("startedAt"), stampAt(last.addDays(-days), 8, 0)}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("omega")},
                    {QStringLiteral("name"), QStringLiteral("Omega-3")},
                    {QStringLiteral("startedAt"), stampAt(last.addDays(-days), 8, 0)}},
    };
    QJsonArray intakes, events, rows;
    // The last day counts as one of the days: with 3 days up to the 10th, the rows are for the
    // 8th, 9th and 10th.
    const QDate first = last.addDays(-days + 1);
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        const int left = int(date.daysTo(last));
        const auto taken = [&](const char* id) {
            intakes.append(QJsonObject{{QStringLiteral("status"), QStringLiteral("taken")},
                                       {QStringLiteral("itemId"), QLatin1String(id)},
                                       {QStringLiteral("date"), stampAt(date, 7, 30)}});
        };
        // The window matches the start date of the mg item. On earlier days the left side is false
        // and no number is drawn, so changing the 40 also shifts the draws of everything that
        // follows.
        if (left <= 40 && rng.next() < 0.66) taken("mg");
        if (rng.next() < 0.5) taken("d3");
        if (rng.next() < 0.9) taken("omega");
        const auto event = [&](const char* kind, const char* subtype, int hour) {
            events.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)},
                                      {QStringLiteral("subtype"), QLatin1String(subtype)},
                                      {QStringLiteral("timestamp"), stampAt(date, hour, 10)}});
        };
        // Morning caffeine is there every day without a draw; only the afternoon one varies.
        event("event", "caffeine", 8);
        if (rng.next() < 0.35) event("event", "caffeine", 15);
        if (rng.next() < 0.2) event("event", "sauna", 19);
        if (rng.next() < 0.12) event("event", "alcohol", 21);
        if (rng.next() < 0.4) event("session", "meditation", 7);
        if (rng.next() < 0.45) {
            // The draws sit inside braced lists, which C++ evaluates from left to right. Moving
            // these calls into ordinary function arguments would leave their order to the compiler
            // and could change the data.
            QJsonObject workout{{QStringLiteral("kind"), QStringLiteral("workout")},
                                {QStringLiteral("subtype"),
                                 rng.next() < 0.7 ? QStringLiteral("run") : QStringLiteral("strength")},
                                {QStringLiteral("timestamp"), stampAt(date, rng.next() < 0.15 ? 20 : 17, 30)},
                                {QStringLiteral("id"), QStringLiteral("w%1").arg(i)},
                                {QStringLiteral("durationMinutes"), rng.between(25, 70)}};
            events.append(workout);
        }
        // One row for each day, without gaps. Sleep runs from 6 to 8.5 hours in quarter hours, so
        // a draw of 4 gives 7.0. Deep and REM sleep are drawn separately but come to 220 minutes
        // at most, which fits in the shortest night.
        rows.append(
            QJsonObject{{QStringLiteral("date"), date.toString(Qt::ISODate)},
                        {QStringLiteral("steps"), rng.between(3500, 14500)},
                        {QStringLiteral("activeEnergy"), rng.between(250, 900)},
                        {QStringLiteral("restingHeartRate"), rng.between(50, 62)},
                        {QStringLiteral("hrv"), QJsonObject{{QStringLiteral("avg"), rng.between(35, 70)}}},
                        {QStringLiteral("sleep"),
                         QJsonObject{{QStringLiteral("totalHours"), 6.0 + rng.between(0, 10) * 0.25},
                                     {QStringLiteral("phases"),
                                      QJsonObject{{QStringLiteral("deepMinutes"), rng.between(40, 95)},
                                                  {QStringLiteral("remMinutes"), rng.between(70, 125)},
                                                  {QStringLiteral("awakeMinutes"), rng.between(8, 35)}}}}}});
    }
    PhoneLibrary lib;
    lib[QStringLiteral("@supplements/items_v1")] = jsonText(items);
    lib[QStringLiteral("@supplements/intakes_v1")] = jsonText(intakes);
    lib[QStringLiteral("@events/log_v1")] = jsonText(events);
    lib[QStringLiteral("@health/summaries_v8")] = jsonText(rows);
    return lib;
}

// The same history for a person who logs many kinds of things: two-digit
// counts on every kind of change (stack, tags, sessions) and eleven workout
// choices, some with long names, spread over the days.
inline PhoneLibrary labHistoryOfManyKinds(const QDate& last, int days) {
    PhoneLibrary lib = labHistory(last, days);
    const auto array = [&](const char* key) {
        return QJsonDocument::fromJson(lib[QLatin1String(key)].toUtf8()).array();
    };
    QJsonArray items = array("@supplements/items_v1");
    QJsonArray intakes = array("@supplements/intakes_v1");
    QJsonArray events = array("@events/log_v1");
    // Nine names on top of labHistory's three make 12 stack items. Likewise the eight tags below
    // join caffeine, sauna and alcohol to make 11, and the nine sessions join meditation to make
    // 10.
    const QStringList stack{QStringLiteral("Zinc"),      QStringLiteral("Creatine monohydrate"),
                            QStringLiteral("Glycine"),   QStringLiteral("Ashwagandha root extract"),
                            QStringLiteral("Iron"),      QStringLiteral("Vitamin B12"),
                            QStringLiteral("Melatonin"), QStringLiteral("L-theanine"),
                            QStringLiteral("Probiotic")};
    // The id is the position in the list, and the intake loop below builds the same id from its
    // own index.
    for (int i = 0; i < stack.size(); ++i)
        items.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("extra%1").arg(i)},
                                 {QStringLiteral("name"), stack[i]},
                                 {QStringLiteral("startedAt"), stampAt(last.addDays(-days), 8, 0)}});
    const char* const tags[] = {"late_dinner", "travel", "screen_time_before_bed", "cold_shower",
                                "nap",         "stress", "social_evening",         "hot_bath"};
    const char* const sessions[] = {"breathwork",  "yoga_nidra", "journaling", "stretching",  "reading",
                                    "cold_plunge", "body_scan",  "gratitude",  "walk_outside"};
    const char* const workouts[] = {
        "cycling", "swimming", "rowing", "hiking", "yoga", "high_intensity_interval_training", "tennis"};
    const QDate first = last.addDays(-days + 1);
    // A second generator with the same seed, apart from the one in labHistory, so the extras leave
    // the base entries as they were.
    HistoryRng rng;
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        for (int k = 0; k < stack.size(); ++k)
            if (rng.next() < 0.4)
                intakes.append(QJsonObject{{QStringLiteral("status"), QStringLiteral("taken")},
                                           {QStringLiteral("itemId"), QStringLiteral("extra%1").arg(k)},
                                           {QStringLiteral("date"), stampAt(date, 7, 30)}});
        // Minute 20 keeps these apart from the base events, which fall on minutes 10 and 30. They
        // are appended after the whole base history, so the event list as a whole is not in date
        // order.
        const auto event = [&](const char* kind, const char* subtype, int hour) {
            events.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)},
                                      {QStringLiteral("subtype"), QLatin1String(subtype)},
                                      {QStringLiteral("timestamp"), stampAt(date, hour, 20)}});
        };
        for (const char* tag : tags)
            if (rng.next() < 0.3) event("event", tag, 18);
        for (const char* session : sessions)
            if (rng.next() < 0.3) event("session", session, 6);
        // These workouts carry only kind, subtype and timestamp, without the id and
        // durationMinutes that labHistory gives its own.
        for (const char* workout : workouts)
            if (rng.next() < 0.15) event("workout", workout, 12);
    }
    lib[QStringLiteral("@supplements/items_v1")] = jsonText(items);
    lib[QStringLiteral("@supplements/intakes_v1")] = jsonText(intakes);
    lib[QStringLiteral("@events/log_v1")] = jsonText(events);
    return lib;
}

// The library with an hour and a half less sleep on each night of its last
// month: "Month in review" finds a change and asks the model.
inline PhoneLibrary nightsCut(PhoneLibrary library, const QDate& last) {
    for (const QString& key : {QStringLiteral("@history/daily_v1"), QStringLiteral("@health/summaries_v8")}) {
        // Checked first because the assignment at the end of the loop would add the key to a
        // library that lacks it. labHistory itself fills only the second of the two.
        if (library.find(key) == library.end()) continue;
        QJsonArray rows = QJsonDocument::fromJson(library[key].toUtf8()).array();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            // Exactly 30 dates are cut: with October 31 as the last day, the row of October 1
            // stays as it is and those of October 2 to 31 change.
            if (QDate::fromString(row.value(QStringLiteral("date")).toString(), Qt::ISODate) <=
                last.addDays(-30))
                continue;
            // toObject returns a copy, so the changed sleep has to go back into the row and the
            // row into the array. A night of 7.0 hours becomes 5.5; its phase minutes stay the
            // same.
            QJsonObject sleep = row.value(QStringLiteral("sleep")).toObject();
            sleep.insert(QStringLiteral("totalHours"),
                         sleep.value(QStringLiteral("totalHours")).toDouble() - 1.5);
            row.insert(QStringLiteral("sleep"), sleep);
            rows.replace(i, row);
        }
        library[key] = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    }
    return library;
}

// The library as an archive file the listener imports.
inline QByteArray archiveFile(const PhoneLibrary& library) {
    // Each value is itself JSON text and goes in as a string, not as a nested array, so its quotes
    // are escaped in the file.
    QJsonObject o;
    for (const auto& [key, text] : library)
        o.insert(key, text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A running look-back over the days before and since magnesium (the history
// above, last day `today`): a test with a result at once.
inline LabExperiment magnesiumLookBack(const LabCatalog& catalog, const QDate& today, const QString& id,
                                       const QString& name, int start = 40) {
    LabExperiment t;
    t.id = id;
    t.name = name;
    // Without a choice keyed "mg" in the catalogue, the change keeps its default value, so the
    // catalogue should come from a history that holds magnesium.
    for (const LabChoice& c : catalog.stack)
        if (c.change.key == QStringLiteral("mg")) t.change = c.change;
    t.metric = LabMetric::hrv;
    t.mode = LabExperiment::Mode::lookBack;
    // The default start is the day labHistory begins magnesium. The 30 days with it fit in the 40
    // since then, and the 30 days before reach back to 70 days ago, so a history of 71 days covers
    // both.
    t.start = today.addDays(-start).toString(Qt::ISODate);
    t.withoutDays = 30;
    t.withDays = 30;
    t.status = LabExperiment::Status::running;
    t.alsoWatch = {LabMetric::steps};
    t.createdAt = QStringLiteral("2026-10-01T08:00:00Z");
    return t;
}

// A running look-back over the catalogue's first change, 30 days ago, with
// two fortnights to compare: a test with a result on whatever library the
// catalogue was made from.
inline LabExperiment firstChangeLookBack(const LabCatalog& catalog, const QDate& today, const QString& id,
                                         const QString& name) {
    LabExperiment t;
    t.id = id;
    t.name = name;
    // The catalogue needs at least one stack or tag entry, since front() on an empty list is
    // undefined.
    t.change = catalog.stack.empty() ? catalog.tags.front().change : catalog.stack.front().change;
    t.metric = LabMetric::hrv;
    t.mode = LabExperiment::Mode::lookBack;
    t.start = today.addDays(-30).toString(Qt::ISODate);
    // Both fortnights fit easily: 14 of the 30 days since the start, and 14 before it, reaching
    // back 44 days.
    t.withoutDays = 14;
    t.withDays = 14;
    t.status = LabExperiment::Status::running;
    t.createdAt = QStringLiteral("2026-10-01T08:00:00Z");
    return t;
}

} // namespace vitrel::test
