/*
 * Builds fixed, repeatable phone data in two forms: typed days from corpus(), and the stored JSON
 * texts from library(), which libraryWith() extends with a set of switches. Both loop over the
 * same day index and turn it into a date through day(), so one index means the same date
 * everywhere. Values come from remainders of that index, never from chance or the clock. The two
 * forms repeat their formulas rather than share them, so a change to steps, stages, HRV or sleep
 * length in one has to be made in the other.
 */
#pragma once

#include "phone/Corpus.h"
#include "phone/PhoneLibrary.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

// Two months of one person's data as the phone sends it, ending the day before
// "now": corpus days with every group of fields, the day history with sleep
// stages, the event log, the phone's own results behind the findings, memory,
// goals, chats, medications and allergies. Each switchable category carries a
// marker that a test can look for in every text sent to a model.
namespace vitrel::test::context {

// day() counts back from its own literal date, the day before this one, so the two dates must move
// together.
inline const QDateTime kNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
inline constexpr int kDays = 60;

// Index 0 is the oldest day and kDays - 1 the newest: day(0) is 2026-10-15, day(17) is 2026-11-01
// and day(59) is 2026-12-13. Raising kDays moves the start back and leaves the end in place.
inline QString day(int i) {
    return QDate(2026, 12, 13).addDays(i - (kDays - 1)).toString(QStringLiteral("yyyy-MM-dd"));
}

// A value that is neither an array nor an object comes out as an empty object, since toObject()
// falls back to one.
inline QString compact(const QJsonValue& v) {
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

inline AdvisorCorpus corpus() {
    AdvisorCorpus c;
    c.profile = QStringLiteral("41 y, male, 180 cm");
    for (int i = 0; i < kDays; ++i) {
        AdvisorDay d;
        d.date = day(i);
        // Cycles through 6.5 to 7.5 hours, the same nights that library() stores as 390 to 450
        // minutes.
        d.sleepHours = 6.5 + (i % 5) * 0.25;
        d.deepMinutes = 60 + (i % 7) * 5;
        d.remMinutes = 90 + (i % 4) * 5;
        d.coreMinutes = 220;
        d.awakeMinutes = 15;
        d.hrv = 40.0 + (i % 9);
        d.restingHeartRate = 52.0 + (i % 3);
        d.heartRate = 64.0;
        d.steps = 7000 + (i % 6) * 900;
        d.activeEnergy = 420.4 + (i % 4) * 30;
        d.weight = 78.0 - i * 0.02;
        d.bodyFat = 18.5;
        // Integer division makes steps, not a slope: 44.0 for days 0 to 19, 44.5 for 20 to 39,
        // 45.0 for 40 to 59.
        d.vo2 = 44.0 + (i / 20) * 0.5;
        d.bloodPressure = QStringLiteral("121/79");
        d.temperature = 36.6;
        d.nutrition = AdvisorNutrition{2200.0 + (i % 3) * 100, 140.0};
        // On other days the field stays unset, which differs from an empty list of workouts.
        if (i % 3 == 0) d.workouts = std::vector<AdvisorWorkout>{{QStringLiteral("Running"), 40}};
        // No SpO2 anywhere: a question about it finds nothing.
        c.days.push_back(d);
    }
    return c;
}

inline QJsonArray events() {
    // The last two weeks are logged, plus one workout seven weeks back.
    QJsonArray log;
    for (int i = 0; i < kDays; ++i) {
        // Day 6 (2026-10-21) passes only the workout test below, as 6 divides by 3 but not by 4, 7
        // or 10. Days 46 and 47 pass none, so the recent entries start at day 48, 2026-12-02, and
        // no event falls in November.
        if (i < 46 && i != 6) continue;
        const QString at = day(i) + QStringLiteral("T18:00:00Z");
        if (i % 3 == 0)
            log.append(QJsonObject{{"timestamp", day(i) + "T07:00:00Z"},
                                   {"kind", "workout"},
                                   {"subtype", "running"},
                                   {"durationMinutes", 40},
                                   {"notes", "easy run, knee fine"}});
        if (i % 4 == 0)
            log.append(QJsonObject{{"timestamp", day(i) + "T09:30:00Z"},
                                   {"kind", "event"},
                                   {"subtype", "caffeine"},
                                   {"quantity", 95},
                                   {"unit", "mg"},
                                   {"notes", "NUTRITIONMARK espresso"}});
        if (i % 7 == 0)
            log.append(QJsonObject{{"timestamp", at},
                                   {"kind", "session"},
                                   {"subtype", "sauna"},
                                   {"durationMinutes", 20},
                                   {"temperatureC", 85}});
        // Day 50 is the one logged day that divides by 10, so this nap is the log's single entry
        // with the sleep marker; narrowing the window past it would lose that.
        if (i % 10 == 0)
            log.append(QJsonObject{{"timestamp", day(i) + "T14:00:00Z"},
                                   {"kind", "session"},
                                   {"subtype", "nap"},
                                   {"durationMinutes", 25},
                                   {"notes", "SLEEPMARK nap after lunch"}});
    }
    return log;
}

inline PhoneLibrary library() {
    PhoneLibrary lib;
    QJsonArray summaries;
    QJsonObject recovery, derived;
    QJsonArray hrvNights;
    for (int i = 0; i < kDays; ++i) {
        summaries.append(
            QJsonObject{{"date", day(i)},
                        {"steps", 7000 + (i % 6) * 900},
                        {"sleep", QJsonObject{{"phases", QJsonObject{{"deepMinutes", 60 + (i % 7) * 5},
                                                                     {"remMinutes", 90 + (i % 4) * 5},
                                                                     {"coreMinutes", 220},
                                                                     {"awakeMinutes", 15}}}}}});
        recovery[day(i)] = QJsonObject{{"score", 60 + (i % 10) * 2}, {"label", "steady"}};
        hrvNights.append(QJsonObject{{"date", day(i)}, {"hrvMs", 40.0 + (i % 9)}});
        derived[day(i)] = QJsonObject{{"asleepMinutes", 390 + (i % 5) * 15}};
    }
    // Each key has its own shape: summaries are a bare array, recovery an object keyed by date,
    // and the other two sit under "nights", as an array for HRV and keyed by date for sleep
    // length.
    lib["@health/summaries_v8"] = compact(summaries);
    lib["@recovery/scores_v1"] = compact(recovery);
    lib["@hrv/nights_v1"] = compact(QJsonObject{{"nights", hrvNights}});
    lib["@nights/derived_v1"] = compact(QJsonObject{{"nights", derived}});
    lib["@events/log_v1"] = compact(events());
    // Here the marker is a key, not a value, so it shows up only where the raw JSON or its key
    // names are passed on.
    lib["@smartAlarm/v1"] = QStringLiteral(R"({"wake":"06:30","SLEEPMARK":true})");
    lib["@caffeine_presets/v1"] = QStringLiteral(R"([{"name":"NUTRITIONMARK double","mg":130}])");
    lib["@ai/memory_v1"] = QStringLiteral(
        R"({"lastUpdated":"2026-12-10","userProfile":{"goals":["Run a half marathon in spring"],)"
        R"("conditions":["Mild asthma"]},"conversationSummaries":[{"keyTopics":["knee","running"],"date":"2026-12-01"}]})");
    lib["@goals/list_v1"] = QStringLiteral(R"([{"title":"Half marathon","target":"2027-04-12"}])");
    // The knee appears in a message of both chats, but in the title of the first alone; the second
    // also carries the sleep marker in its title.
    lib["@chat/sessions_v1"] = QStringLiteral(
        R"([{"title":"Knee after runs","messages":[{"role":"user","content":"My knee hurts after long runs"},)"
        R"({"role":"assistant","content":"Keep the long run easy for a week."}]},)"
        R"({"title":"Sleep and SLEEPMARK","messages":[{"role":"user","content":"I wake at 4 am, knee aches"}]}])");
    lib["@medications/list_v1"] = QStringLiteral(
        R"([{"name":"MEDICATIONMARK Ibuprofen","dose":"200 mg","slots":["evening"],"shareWithAdvisor":true}])");
    lib["@allergies/entries_v1"] = QStringLiteral(
        R"({"entries":[{"customName":"Birch pollen","impact":"moderate","seasonal":true,"shareWithAdvisor":true}]})");
    return lib;
}

// The text becomes the whole switches entry, which library() leaves out, so a category not named
// in it has no stored switch. The data itself stays in place: with {"sleep":false} the sleep
// markers are still in the library, and a test can tell whether the reader held them back.
inline PhoneLibrary libraryWith(const char* switches) {
    PhoneLibrary lib = library();
    lib["@settings/aiEnabledCategories"] = QString::fromLatin1(switches);
    return lib;
}

} // namespace vitrel::test::context
