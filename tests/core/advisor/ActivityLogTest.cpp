/*
 * Checks how activityLogOf turns the phone's event log into lines of text: which events are
 * chosen, how each is written and in what order. The smaller cases go through logOf, which puts a
 * JSON array into a library of its own, reads it and builds the gate from the same data. The clock
 * is a constant and the zone is held at UTC, so the expected dates and times are exact. The last
 * case asks many questions of the same reused data and compares each result with a fresh read.
 */
#include "advisor/CompanionLibrary.h"
#include "phone/PhoneData.h"

#include "AdvisorTestSupport.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::CompanionLibrary;

namespace {

// Windows are counted back from this noon, so moving it means moving the stamps and expected texts
// below as well.
const QDateTime kActivityLogNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

QString text(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// A null argument leaves its field out of the object, while an empty string is stored as it is.
// The cases need both: a missing kind and an empty kind are different inputs.
QJsonObject event(const char* stamp, const char* kind, const char* subtype = nullptr,
                  QJsonObject extra = {}) {
    if (stamp) extra["timestamp"] = stamp;
    if (kind) extra["kind"] = kind;
    if (subtype) extra["subtype"] = subtype;
    return extra;
}

// An empty result means no event was left to list. Null switches leave the settings entry out of
// the library altogether, so the gate falls back on its own defaults.
std::optional<QString> logOf(const QJsonArray& events, const QString& question, qint64 days = 7,
                             const std::optional<DaySpan>& span = std::nullopt,
                             const char* switches = nullptr) {
    PhoneLibrary lib{{QStringLiteral("@events/log_v1"), text(events)}};
    if (switches) lib["@settings/aiEnabledCategories"] = QString::fromLatin1(switches);
    const PhoneData data = PhoneData::read(std::move(lib));
    return activityLogOf(data, question, days, AIGate(data, kActivityLogNow), span, kActivityLogNow);
}

class ActivityLog : public ::testing::Test {
protected:
    // Set up before the test body and released after it, so the clock times expected below can be
    // written as UTC times.
    test::ZoneGuard zone{"UTC"};
};

} // namespace

TEST_F(ActivityLog, EventLines) {
    const QJsonArray events{
        event("2026-12-13T07:05:00Z", "event", "supplement",
              {{"label", " Magnesium "}, {"quantity", 2}, {"unit", "mg"}, {"notes", " with water "}}),
        event("2026-12-12T18:30:00Z", "session", "sauna",
              {{"durationMinutes", 89.5},
               {"temperatureC", 84.5},
               {"ratings", QJsonObject{{"relax", 4.4}, {"heat", 5}, {"x", "no"}}}}),
        event("2026-12-11T09:00:00Z", "event", "caffeine", {{"quantity", 2.5}, {"customName", "Flat white"}}),
        event(nullptr, "checkin", nullptr, {{"notes", "tired"}}),
        event("2026-12-10T09:00:00Z", "", "x"),
        event("2026-12-09T09:00:00Z", nullptr, "x"),
    };
    // Lines run newest first, with the event that has no stamp last and its time left blank. Label
    // and notes are trimmed, and a custom name stands in where there is no label. Minutes, degrees
    // and ratings are rounded to whole numbers: 89.5 gives 90, 84.5 gives 85, 4.4 gives 4. The
    // rating that isn't a number is dropped, and so are the two events whose kind is empty or
    // missing.
    EXPECT_EQ(
        *logOf(events, "what happened?"),
        "2026-12-13 07:05 \u00B7 event \u00B7 supplement \u00B7 Magnesium \u00B7 2 mg \u00B7 with water\n"
        "2026-12-12 18:30 \u00B7 session \u00B7 sauna \u00B7 90 min \u00B7 85\u00B0C \u00B7 heat 5, relax 4\n"
        "2026-12-11 09:00 \u00B7 event \u00B7 caffeine \u00B7 Flat white \u00B7 2.5\n"
        " \u00B7 checkin \u00B7 tired");
    EXPECT_FALSE(logOf({}, "q"));
    // An entry that is no object counts as no event, so this log is as good as empty.
    EXPECT_FALSE(logOf(QJsonArray{1}, "q"));
    EXPECT_FALSE(activityLogOf(PhoneData::read({}), "q", 7, AIGate({}, kActivityLogNow), std::nullopt, kActivityLogNow));
}

TEST_F(ActivityLog, WithoutFocusTheNewest60WhateverTheirAge) {
    QJsonArray events;
    for (int i = 0; i < 70; ++i)
        events.append(
            event(qPrintable(QDate(2020, 1, 1).addDays(i).toString("yyyy-MM-dd") + "T08:00:00Z"), "checkin"));
    const QStringList lines = logOf(events, "anything new?", 1)->split('\n');
    ASSERT_EQ(lines.size(), 60);
    // Day 0 is 1 January 2020, so day 69 is 10 March (31 + 29 days, then 9 more). The newest 60
    // are days 69 down to 10, which ends at 11 January. The window of 1 day plays no part.
    EXPECT_TRUE(lines.front().startsWith("2020-03-10"));
    EXPECT_TRUE(lines.back().startsWith("2020-01-11"));
    // With a span only the span's days count.
    const auto spanned = logOf(events, "anything new?", 1, DaySpan{"2020-01-01", "2020-01-03"});
    EXPECT_EQ(spanned->count('\n'), 2);
}

TEST_F(ActivityLog, FocusAndWorkoutSummary) {
    const QJsonArray events{
        event("2026-12-13T07:00:00Z", "workout", "running",
              {{"customName", "Morning run"}, {"durationMinutes", 50}}),
        event("2026-12-12T07:00:00Z", "workout", "yoga", {{"durationMinutes", 45}}),
        event("2026-12-11T07:00:00Z", "workout", "running",
              {{"customName", "Morning run"}, {"durationMinutes", 39.9}}),
        event("2026-12-10T07:00:00Z", "workout", nullptr),
        event("2026-12-09T07:00:00Z", "event", "caffeine"),
        event("2026-11-01T07:00:00Z", "workout", "running", {{"durationMinutes", 30}}), // before the window
    };
    // Asked about both, the workouts win and the caffeine event isn't listed. The summary drops
    // fractions where the lines round: 50 and 39.9 minutes make 89 for Morning run and 134 in
    // total with yoga's 45, yet the run's own line says 40. Sessions are grouped by custom name,
    // else subtype, else kind.
    EXPECT_EQ(
        *logOf(events, "How was my training, and coffee?"),
        "WORKOUTS, LAST 7 DAYS: 4 sessions, 134 min total (Morning run 2\u00D7 89 min, yoga 1\u00D7 45 min, "
        "workout 1\u00D7 0 min)\n"
        "2026-12-13 07:00 \u00B7 workout \u00B7 running \u00B7 Morning run \u00B7 50 min\n"
        "2026-12-12 07:00 \u00B7 workout \u00B7 yoga \u00B7 45 min\n"
        "2026-12-11 07:00 \u00B7 workout \u00B7 running \u00B7 Morning run \u00B7 40 min\n"
        "2026-12-10 07:00 \u00B7 workout");
    EXPECT_EQ(*logOf(events, "did coffee affect my sleep?"), "2026-12-09 07:00 \u00B7 event \u00B7 caffeine");
    // A focus that matches no event gives nothing; it doesn't fall back to the newest events.
    EXPECT_FALSE(logOf(events, "How was my sauna week?"));
    // The span replaces the 7 days, so the November run outside that window is counted here, and
    // the heading names the span's two days.
    EXPECT_EQ(logOf(events, "my runs", 7, DaySpan{"2026-11-01", "2026-11-01"})->section('\n', 0, 0),
              "WORKOUTS, 2026-11-01 \u2013 2026-11-01: 1 sessions, 30 min total (running 1\u00D7 30 min)");
    // Activity off: no workout is ever listed, with or without a focus.
    EXPECT_FALSE(logOf(events, "my training", 7, std::nullopt, R"({"activityEnergy":false})"));
    EXPECT_EQ(
        logOf(events, "what happened?", 7, std::nullopt, R"({"activityEnergy":false,"nutrition":false})"),
        std::nullopt);
}

TEST_F(ActivityLog, DayWindowAndMissingStamps) {
    const QJsonArray events{
        event(nullptr, "session", "sauna"), event("2026-12-13T07:00:00Z", "session", "sauna"),
        event("garbage", "session", "sauna"),
        event("2026-12-05T23:30:00-05:00", "session", "steam"), // 6 Dec in UTC
    };
    // The window compares stamp texts: an unreadable stamp that sorts after the
    // cutoff is in it, a missing one never.
    EXPECT_EQ(*logOf(events, "sauna?", 7),
              "garbage \u00B7 session \u00B7 sauna\n2026-12-13 07:00 \u00B7 session \u00B7 sauna");
    // The steam session is written 5 December at 23:30, five hours behind UTC, so its day is the
    // 6th and a span of that one day finds it.
    EXPECT_EQ(*logOf(events, "sauna?", 7, DaySpan{"2026-12-06", "2026-12-06"}),
              "2026-12-06 04:30 \u00B7 session \u00B7 steam");
    // Unparseable stamps whose first ten characters are a day still count by that day.
    EXPECT_EQ(*logOf(QJsonArray{event("2026-12-06 noon", "session")}, "sauna?", 7,
                     DaySpan{"2026-12-06", "2026-12-07"}),
              "2026-12-06 noon \u00B7 session");
}

// A snapshot sorts its log once; every question then reads what a fresh
// reading of the log gives: any focus, window and switches.
TEST_F(ActivityLog, SnapshotGivesWhatAFreshReadingGives) {
    QJsonArray events;
    const char* kinds[][2] = {{"workout", "running"}, {"event", "caffeine"}, {"event", "sunlight"},
                              {"checkin", nullptr},   {"session", "sauna"},  {"workout", "cycling"}};
    for (int i = 0; i < 900; ++i) {
        // Multiplying by 7919 scatters the days so the log isn't in date order: event 1 lies 319
        // days back, event 2 only 238. With 900 events on 400 days, days repeat too.
        const QDate day = QDate(2026, 12, 14).addDays(-(i * 7919 % 400));
        const auto& kind = kinds[i % 6];
        QJsonObject extra{{"durationMinutes", 20 + i % 50}, {"notes", i % 4 ? "" : "felt strong"}};
        const QByteArray stamp = (day.toString(Qt::ISODate) + QStringLiteral("T%1:05:00Z").arg(i % 24, 2, 10, QChar(u'0'))).toUtf8();
        // Event 0 and each 37th after it get no stamp.
        events.append(event(i % 37 ? stamp.constData() : nullptr, kind[0], kind[1], extra));
    }
    events.append(event("2026-12-13T07:00:00Z", "workout", "running", {{"customName", "Hill reps"}}));
    const PhoneLibrary library{{QStringLiteral("@events/log_v1"), text(events)}};
    const auto data = PhoneData::make(library);
    const PhoneData& snapshot = *data;
    const PhoneData plain = PhoneData::read(library);
    int found = 0;
    const std::optional<DaySpan> spans[] = {std::nullopt, DaySpan{QStringLiteral("2026-10-01"), QStringLiteral("2026-10-31")}};
    for (const char* question : {"How was my week?", "How is my running going?", "coffee and sleep", "my gym sessions"})
        for (const char* switches : {static_cast<const char*>(nullptr), R"({"activityEnergy":false})",
                                     R"({"nutrition":false,"environment":false})"})
            for (const auto& span : spans)
                for (qint64 days : {7, 90}) {
                    PhoneLibrary gateLibrary;
                    if (switches) gateLibrary["@settings/aiEnabledCategories"] = QString::fromLatin1(switches);
                    const AIGate gate(gateLibrary, kActivityLogNow);
                    const QString q = QString::fromLatin1(question);
                    // The expected text comes from a new read each time, while the other two
                    // objects serve all 48 combinations, so anything an earlier question changed
                    // in them would show.
                    const auto want = activityLogOf(PhoneData::read(library), q, days, gate, span, kActivityLogNow);
                    found += want.has_value();
                    EXPECT_EQ(activityLogOf(snapshot, q, days, gate, span, kActivityLogNow), want);
                    EXPECT_EQ(activityLogOf(plain, q, days, gate, span, kActivityLogNow), want);
                }
    // Two empty results are equal too; this makes sure that enough of the 48 comparisons had text
    // in them.
    EXPECT_GT(found, 30);
    const PhoneData none = PhoneData::read({{QStringLiteral("@events/log_v1"), QStringLiteral("[]")}});
    EXPECT_FALSE(activityLogOf(none, QStringLiteral("How was my week?"), 7, AIGate({}, kActivityLogNow), std::nullopt, kActivityLogNow));
}
