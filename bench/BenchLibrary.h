/*
 * Builds a map from storage key to JSON text, filled with invented health records that are the
 * same values on each run because the random generators start from fixed seeds. realisticLibrary
 * walks the days from oldest to newest, gathers the records in JSON arrays and objects, turns each
 * into text with compactText, then lets the three add... helpers put in their own keys. A
 * per-thread writer setting decides how numbers and ids are spelled; it draws no random numbers,
 * so both spellings carry the same data. The main generator is shared by the day loop and
 * addFindingsKeys, so an extra draw anywhere shifts every value drawn after it. Some keys are
 * first set to an empty list and replaced later, so the order of the last calls matters.
 */
#pragma once
// A phone library as large as a real one: about three years of data is about
// 5.9 MB in about 210 keys, most of it in the nights, the event log, the
// workouts with their heart-rate traces, the sentinel results and the
// supplement intakes, plus one key per logged meal. Deterministic.

#include "BenchData.h"
#include "common/JsonWriter.h"
#include "phone/PhoneLibrary.h"

#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace vitrel::bench {

// A linear congruential generator: one 64-bit state, stepped once per draw. It is a plain
// aggregate, so a copy continues from the same point on its own and repeats the same numbers;
// helpers that must advance the caller's sequence take it by reference.
struct LibraryRng {
    // A fixed start makes two default-built generators yield the same sequence.
    quint64 state = 0x9E3779B97F4A7C15ull;
    double next() {
        // The product overflows on purpose of the method: unsigned arithmetic wraps modulo 2^64,
        // which is well defined, while a signed state would not be.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Dropping 11 bits leaves the upper 53, exactly what a double holds without rounding, so
        // the result runs from 0 up to but not including 1. The dropped low bits are the least
        // random ones in this kind of generator.
        return double(state >> 11) / double(1ull << 53);
    }
    // Because next() stays below 1, int(between(0, 4)) gives 0, 1, 2 or 3 and can index a list of
    // four. Rounding the result instead, as many fields do, can reach the upper bound:
    // std::round(between(0, 4)) may be 4.
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }
    // Two decimals, as the phone writes most measures.
    double measure(double lo, double hi) { return std::round(between(lo, hi) * 100) / 100; }
};

// How a library's texts are written: by QJsonDocument (a whole double as an
// integer, "72"), or as the phone writes them: a double always with a
// fraction ("0.0", "72.0"), integers as integers, and ids named by the instant in milliseconds with a counter after
// an "e" ("ev_1702818405000_e124").
enum class Writer { Qt, Phone };

// Returns a reference so that WriterScope can change the setting in place. Each thread has its own
// copy starting at Qt, so a library made on another thread does not see a scope opened on this
// one.
inline Writer& libraryWriter() {
    thread_local Writer writer = Writer::Qt;
    return writer;
}

// The writer for the libraries made while it lives.
struct WriterScope {
    // Holds the setting found on entry. It is initialised before the constructor body overwrites
    // that setting, which lets nested scopes unwind to the right value.
    Writer before;
    // The parameter is applied only after the old writer has been saved in the initialiser list.
    explicit WriterScope(Writer w) : before(libraryWriter()) { libraryWriter() = w; }
    // Runs on an exception too, so a failed generation does not leave the thread on the other
    // writer.
    ~WriterScope() { libraryWriter() = before; }
    // A copy would restore the saved writer a second time, possibly after another scope had set a
    // new one.
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;
};

// Appends the text of one value to a buffer shared by the whole recursion, so nested arrays and
// objects need no strings of their own. Each case returns by itself, and what is already in the
// buffer is kept.
inline void appendPhoneText(QByteArray& out, const QJsonValue& v) {
    switch (v.type()) {
    // Undefined has no JSON spelling, so it is written like null, which keeps the surrounding
    // array or object well formed.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += v.toBool() ? "true" : "false";
        return;
    case QJsonValue::Double: {
        // QJsonValue reports Double for integers and doubles alike. Going through QCborValue shows
        // which of the two is held, and that decides whether a fraction is written.
        const QCborValue number = QCborValue::fromJsonValue(v);
        // A field set from an int or qint64, such as a quantity of 80, comes out as 80 here; the
        // many fields set from std::round hold a double and take the path below.
        if (number.isInteger()) {
            out += QByteArray::number(number.toInteger());
            return;
        }
        // The shortest text that reads back as the same double needs at most 24 characters, so
        // this buffer cannot run out and the error code needs no check.
        char buffer[64];
        // Gives the shortest digits that restore the value and ignores the locale, so the decimal
        // mark is a point everywhere.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number.toDouble());
        const std::string_view text(buffer, size_t(end.ptr - buffer));
        out.append(text.data(), qsizetype(text.size()));
        // A whole double comes out of to_chars without a point, so 168.0 gives "168" and becomes
        // "168.0". The search includes "e" because large round values may come in exponent form:
        // 100000.0 gives "1e+05", which would no longer be a number with ".0" after it.
        if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
        return;
    }
    case QJsonValue::String:
        // Text values and object keys go through the same helper, so both are written by the same
        // rules.
        json::appendString(out, v.toString());
        return;
    case QJsonValue::Array: {
        out += '[';
        // The comma goes before each element but the first, so an empty array becomes "[]" and no
        // comma is left at the end.
        bool first = true;
        for (const QJsonValue& e : v.toArray()) {
            if (!first) out += ',';
            first = false;
            appendPhoneText(out, e);
        }
        out += ']';
        return;
    }
    case QJsonValue::Object: {
        out += '{';
        bool first = true;
        // toObject returns by value, so the object is kept in a variable: begin() and end() must
        // come from the same one.
        const QJsonObject o = v.toObject();
        // QJsonObject iterates in key order, not in the order of insertion. The text therefore
        // depends on the content alone, and moving a field in the code that builds an object
        // changes the draws but not the order of the keys.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!first) out += ',';
            first = false;
            json::appendString(out, it.key());
            out += ':';
            appendPhoneText(out, it.value());
        }
        out += '}';
        return;
    }
    }
}

// Starts the recursion with an empty buffer and returns the UTF-8 bytes.
inline QByteArray phoneText(const QJsonValue& v) {
    QByteArray out;
    appendPhoneText(out, v);
    return out;
}

// Turns a finished array or object into the text stored under a key. The writer is read at the
// time of this call, so the WriterScope has to be alive now, not merely when the value was built.
inline QString compactText(const QJsonValue& v) {
    if (libraryWriter() == Writer::Phone) return QString::fromUtf8(phoneText(v));
    // A QJsonDocument takes only an array or an object at its top. A bare number or string would
    // go through toObject() and end as "{}", so pass containers only; scalar settings in this file
    // are given as ready text.
    const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

// An id as the library's writer names it: "<prefix>-<date>-<n>" by Qt's,
// "<prefix>_<ms>_e<nnn>" by the phone's.
inline QString recordId(const char* prefix, const QDate& day, double hour, const QString& counter, int n) {
    // Hour and n play no part in this form. An empty counter leaves out the last dash as well, so
    // a workout on the last day is "wk-2026-12-14"; callers that pass none must make at most one
    // record per prefix and day.
    if (libraryWriter() == Writer::Qt)
        return QLatin1String(prefix) + u'-' + day.toString(Qt::ISODate) + (counter.isEmpty() ? QString() : u'-' + counter);
    // Milliseconds keep the fraction of the hour: 8.5 adds 30,600,000 to midnight UTC. The counter
    // text is ignored in this form, and n % 900 + 100 stays within 100 to 999, so n = 900 gives
    // 100 again. Records made at the same instant must therefore come with neighbouring values of
    // n to stay apart.
    const qint64 ms = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() + qint64(hour * 3600000);
    return QLatin1String(prefix) + u'_' + QString::number(ms) + QStringLiteral("_e") +
           QString::number(100 + n % 900);
}

// Turns a day and a decimal hour into a UTC stamp. Hours past 24 roll into the next day, which
// realisticNight relies on for the end of a night: 31.5 on the 14th is 07:30 on the 15th.
inline QString utcStampAt(const QDate& day, double hour) {
    const QDateTime t(day, QTime(0, 0), QTimeZone::utc());
    // The cast cuts to whole seconds, so the milliseconds read 000. T and Z stand in quotes
    // because the format would otherwise be free to read them as fields.
    return t.addSecs(qint64(hour * 3600)).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// Makes one value per hour of a day, 24 draws per call. The values are whole but remain doubles,
// so the phone's form writes them with ".0". With the range 0 to 1 the rounding gives either 0 or
// 1.
inline QJsonArray hourlyValues(LibraryRng& rng, double lo, double hi) {
    QJsonArray a;
    for (int h = 0; h < 24; ++h)
        a.append(std::round(rng.between(lo, hi)));
    return a;
}

// Builds one day's record. The draws happen in the order written, since a braced list is evaluated
// from left to right, and their number is the same for each call, so a field added here shifts all
// later values of the library. Fields are drawn independently: the sleep phases need not add up to
// totalHours, nor the hourly steps to steps.
inline QJsonObject realisticDayRow(LibraryRng& rng, const QString& key) {
    return QJsonObject{
        {QStringLiteral("date"), key},
        {QStringLiteral("sleep"),
         QJsonObject{{QStringLiteral("totalHours"), rng.measure(5.5, 8.5)},
                     {QStringLiteral("phases"),
                      QJsonObject{{QStringLiteral("deepMinutes"), std::round(rng.between(40, 90))},
                                  {QStringLiteral("remMinutes"), std::round(rng.between(60, 120))},
                                  {QStringLiteral("coreMinutes"), std::round(rng.between(180, 260))},
                                  {QStringLiteral("awakeMinutes"), std::round(rng.between(5, 40))}}}}},
        {QStringLiteral("hrv"), QJsonObject{{QStringLiteral("avg"), rng.measure(35, 60)}}},
        {QStringLiteral("heartRate"), QJsonObject{{QStringLiteral("avg"), rng.measure(60, 80)}}},
        {QStringLiteral("restingHeartRate"), std::round(rng.between(50, 60))},
        {QStringLiteral("steps"), std::round(rng.between(3000, 14000))},
        {QStringLiteral("activeEnergy"), rng.measure(250, 800)},
        {QStringLiteral("basalEnergy"), rng.measure(1400, 1600)},
        {QStringLiteral("standHoursCount"), std::round(rng.between(6, 14))},
        {QStringLiteral("distanceWalkingRunning"), rng.measure(2000, 11000)},
        {QStringLiteral("appleExerciseTime"), std::round(rng.between(0, 70))},
        {QStringLiteral("nutrition"), QJsonObject{{QStringLiteral("kcal"), std::round(rng.between(1600, 2600))},
                                                  {QStringLiteral("proteinG"), std::round(rng.between(60, 150))},
                                                  {QStringLiteral("caffeineMg"), std::round(rng.between(0, 300))},
                                                  {QStringLiteral("waterMl"), std::round(rng.between(800, 2600))},
                                                  {QStringLiteral("carbsG"), std::round(rng.between(150, 320))},
                                                  {QStringLiteral("fatG"), std::round(rng.between(50, 110))},
                                                  {QStringLiteral("fiberG"), std::round(rng.between(15, 40))},
                                                  {QStringLiteral("sugarG"), std::round(rng.between(20, 90))},
                                                  {QStringLiteral("sodiumMg"), std::round(rng.between(1500, 3500))}}},
        {QStringLiteral("weight"), rng.measure(62, 64)},
        {QStringLiteral("bmi"), rng.measure(22, 23)},
        {QStringLiteral("bodyFatPercentage"), rng.measure(18, 22)},
        {QStringLiteral("oxygenSaturation"), rng.measure(95, 99)},
        {QStringLiteral("vo2Max"), rng.measure(38, 44)},
        {QStringLiteral("timeInDaylight"), std::round(rng.between(5, 120))},
        {QStringLiteral("mindfulMinutes"), std::round(rng.between(0, 20))},
        {QStringLiteral("heartRateHourly"), hourlyValues(rng, 50, 110)},
        {QStringLiteral("stepsHourly"), hourlyValues(rng, 0, 1500)},
        {QStringLiteral("activeEnergyHourly"), hourlyValues(rng, 0, 80)},
        {QStringLiteral("distanceHourly"), hourlyValues(rng, 0, 1200)},
        {QStringLiteral("basalEnergyHourly"), hourlyValues(rng, 55, 70)},
        {QStringLiteral("standHourly"), hourlyValues(rng, 0, 1)},
        {QStringLiteral("flightsHourly"), hourlyValues(rng, 0, 3)},
        {QStringLiteral("exerciseHourly"), hourlyValues(rng, 0, 20)},
        {QStringLiteral("respiratoryRate"), rng.measure(12, 18)},
        {QStringLiteral("walkingHeartRateAverage"), rng.measure(85, 110)},
        {QStringLiteral("flightsClimbed"), std::round(rng.between(0, 25))},
    };
}

// Builds one night, filed by the caller under the date on which it begins. The segments are laid
// end to end first, and the end time and the minutes asleep and in bed are then computed from
// their total length.
inline QJsonObject realisticNight(LibraryRng& rng, const QDate& date) {
    static const char* stages[] = {"CORE", "DEEP", "CORE", "REM", "AWAKE"};
    // Between 21:30 and 23:48 UTC, so the night starts on the given date and the end normally
    // falls on the next one.
    const double startHour = rng.between(21.5, 23.8);
    QJsonArray segments;
    // Minutes since the start of the night; it is the offset of the next segment and, after the
    // loop, the total length.
    double at = 0;
    // Twenty-two segments of 6 to 38 minutes average about eight hours. The five stages repeat in
    // turn, so segments 4, 9, 14 and 19 are AWAKE.
    for (int seg = 0; seg < 22; ++seg) {
        const double minutes = std::round(rng.between(6, 38));
        segments.append(QJsonObject{{QStringLiteral("stage"), QLatin1String(stages[seg % 5])},
                                    {QStringLiteral("minutes"), minutes},
                                    {QStringLiteral("t0"), at}});
        // Added after the segment is stored, so t0 is the segment's own start: lengths of 20 and
        // 15 give offsets 0, 20 and then 35.
        at += minutes;
    }
    // With a total of 480 minutes the end is eight hours after the start, asleepMinutes is 446
    // (446.4 rounded) and inBedMinutes 492. The totals per stage are drawn on their own and need
    // not match the segments.
    return QJsonObject{
        {QStringLiteral("startIso"), utcStampAt(date, startHour)},
        {QStringLiteral("endIso"), utcStampAt(date, startHour + at / 60)},
        {QStringLiteral("asleepMinutes"), std::round(at * 0.93)},
        {QStringLiteral("inBedMinutes"), std::round(at + 12)},
        {QStringLiteral("latencyMinutes"), std::round(rng.between(4, 25))},
        // A whole percent, as the phone counts it.
        {QStringLiteral("efficiency"), qint64(std::round(rng.between(82, 97)))},
        {QStringLiteral("awakenings"), std::round(rng.between(0, 6))},
        {QStringLiteral("score"), std::round(rng.between(55, 95))},
        {QStringLiteral("source"), QStringLiteral("Apple\u00A0Watch")},
        {QStringLiteral("totals"), QJsonObject{{QStringLiteral("DEEP"), std::round(rng.between(40, 90))},
                                               {QStringLiteral("REM"), std::round(rng.between(60, 120))},
                                               {QStringLiteral("CORE"), std::round(rng.between(180, 260))},
                                               {QStringLiteral("AWAKE"), std::round(rng.between(5, 40))}}},
        {QStringLiteral("segments"), segments},
    };
}

// The person's saved meals, meal index, evening reactions, hunger and night
// notes, and the nutrition settings: sizes of a person who logs food most
// days. A generator of its own, so the other keys stay as they were.
inline void addNutritionKeys(PhoneLibrary& lib, int days, const QDate& last) {
    // A separate object, so draws made here do not move the main sequence that addFindingsKeys
    // continues after this helper has run.
    LibraryRng rng{0xD1B54A32D192ED03ull};
    // Ten dishes; the loops below use fixed counts and a remainder by 10, so a shorter list would
    // be read past its end.
    static const char* const dishes[] = {"Porridge with berries", "Chicken rice bowl",   "Greek yoghurt",
                                         "Omelette and toast",    "Salmon and potatoes", "Lentil soup",
                                         "Pasta bolognese",       "Tuna sandwich",       "Protein shake",
                                         "Stir-fried tofu"};
    // Completes a meal from the members that differ between the two lists. It takes the object by
    // value and captures the generator by reference, so each call moves the sequence on and the
    // order of the calls decides the values.
    const auto meal = [&](QJsonObject o, const char* dish) {
        o.insert(QStringLiteral("summary"), QLatin1String(dish));
        o.insert(QStringLiteral("calories"), std::round(rng.between(150, 750)));
        o.insert(QStringLiteral("protein"), rng.measure(3, 50));
        o.insert(QStringLiteral("carbs"), rng.measure(0, 90));
        o.insert(QStringLiteral("fat"), rng.measure(1, 35));
        o.insert(QStringLiteral("fiber"), rng.measure(0, 12));
        o.insert(QStringLiteral("satFat"), rng.measure(0, 9));
        o.insert(QStringLiteral("sugar"), rng.measure(0, 25));
        o.insert(QStringLiteral("sodium"), std::round(rng.between(50, 1400)));
        // From 0 to 59 days back, whatever the length of the library, so in a library of 31 days a
        // meal can be dated before the first day.
        const QDate day = last.addDays(-int(rng.between(0, 60)));
        o.insert(QStringLiteral("lastLoggedAt"), utcStampAt(day, rng.between(7, 21)));
        return o;
    };
    // Both lists have a fixed size, 8 and 60, and do not grow with the number of days.
    QJsonArray favourites, mealIndex;
    for (int i = 0; i < 8; ++i)
        favourites.append(
            meal({{QStringLiteral("id"), QStringLiteral("fav_") + QString::number(i)}}, dishes[i]));
    // Sixty entries over ten dishes: each summary occurs six times, and only the key tells such
    // entries apart.
    for (int i = 0; i < 60; ++i)
        mealIndex.append(meal({{QStringLiteral("key"), QStringLiteral("meal-key-") + QString::number(i)},
                               {QStringLiteral("count"), std::round(rng.between(1, 40))}},
                              dishes[i % 10]));
    // Reactions and hunger are lists in date order, while the notes form an object keyed by date
    // and so hold at most one entry a day.
    QJsonArray reactions, hunger;
    QJsonObject notes;
    static const char* const levels[] = {"hungry", "fine", "full", "ravenous"};
    static const char* const tags[] = {"late meal", "caffeine", "stress", "travel", "alcohol", "noise"};
    // Counts down so that the records run from oldest to newest: with three days, i goes 2, 1, 0
    // and the last record falls on `last`.
    for (int i = days - 1; i >= 0; --i) {
        const QString key = last.addDays(-i).toString(Qt::ISODate);
        reactions.append(
            QJsonObject{{QStringLiteral("date"), key},
                        {QStringLiteral("exposure"),
                         QJsonObject{{QStringLiteral("eveningKcal"), std::round(rng.between(0, 1200))},
                                     {QStringLiteral("lastMealToBedMin"), std::round(rng.between(30, 300))},
                                     {QStringLiteral("flags"),
                                      QJsonObject{{QStringLiteral("lateCaffeine"), rng.next() < 0.2},
                                                  {QStringLiteral("alcohol"), rng.next() < 0.15}}}}},
                        {QStringLiteral("response"),
                         QJsonObject{{QStringLiteral("deltas"),
                                      QJsonObject{{QStringLiteral("deepSleepMin"), rng.measure(-30, 30)},
                                                  {QStringLiteral("hrvPct"), rng.measure(-20, 20)},
                                                  {QStringLiteral("rhrBpm"), rng.measure(-4, 4)},
                                                  {QStringLiteral("efficiencyPct"), rng.measure(-8, 8)}}}}}});
        // About two days in five get an entry. The level is drawn only on those days, so the
        // outcome of this test also changes which numbers the later fields receive.
        if (rng.next() < 0.4)
            hunger.append(
                QJsonObject{{QStringLiteral("date"), key},
                            {QStringLiteral("level"), QLatin1String(levels[int(rng.between(0, 4))])}});
        // About three days in ten. The two tags are drawn separately and can be the same one.
        if (rng.next() < 0.3)
            notes.insert(key, QJsonObject{{QStringLiteral("tags"),
                                           QJsonArray{QLatin1String(tags[int(rng.between(0, 6))]),
                                                      QLatin1String(tags[int(rng.between(0, 6))])}},
                                          {QStringLiteral("text"), QStringLiteral("Woke twice")}});
    }
    lib[QStringLiteral("@nutrition/favorites")] = compactText(favourites);
    lib[QStringLiteral("@nutrition/mealIndex")] = compactText(mealIndex);
    // The list sits under "records", as hunger does below, whereas favourites, the meal index and
    // the notes are stored bare.
    lib[QStringLiteral("@nutrition/reactions_v1")] =
        compactText(QJsonObject{{QStringLiteral("records"), reactions}});
    lib[QStringLiteral("@nutrition/hunger_v1")] =
        compactText(QJsonObject{{QStringLiteral("records"), hunger}});
    lib[QStringLiteral("@nights/notes_v1")] = compactText(notes);
    // Ready JSON text, the same under both writers because it does not pass through compactText.
    // The adjacent raw strings join into one object, and the spaces at both ends of the notes are
    // part of the value.
    lib[QStringLiteral("@settings/nutritionBaseline")] = QStringLiteral(
        R"({"dailyKcal":2200,"proteinPct":30,"carbsPct":40,"fatPct":30,"approach":"High protein",)"
        R"("ifWindowStart":"12:00","ifWindowEnd":"20:00","netEnergyBandLow":-500,"netEnergyBandHigh":200,)"
        R"("notes":" Less sugar after dinner "})");
    lib[QStringLiteral("@settings/hydrationGoalMl")] = QStringLiteral("2800");
    // The inner quotes belong to the stored text, since a string setting is kept as a JSON string;
    // the number above needs none.
    lib[QStringLiteral("@settings/hydrationUnit")] = QStringLiteral(R"("ml")");
}

// What the phone's own assistant keeps: the chats (about one a week), the
// current chat, the memory it distilled from them, its insight findings and
// the goal check-ins. Drawn from a generator of its own, so the other keys
// stay as they were.
inline void addRealisticConversations(PhoneLibrary& lib, int days, const QDate& last) {
    LibraryRng rng;
    // The start value is the one addNutritionKeys uses, but the two objects advance separately, so
    // a change in one helper leaves the other's values alone.
    rng.state = 0xD1B54A32D192ED03ull;
    // The sizes of these three lists are repeated as plain numbers further down: 9 titles, 6
    // questions, 4 answers. Change a list and its bounds together, or an index may pass the end or
    // some texts go unused.
    static const char* titles[] = {"Knee pain after long runs", "Why is my HRV low?", "Marathon plan",
                                   "Sleep trouble", "Caffeine and deep sleep", "Sauna routine",
                                   "Travel and jet lag", "Protein on rest days", "Wedding week stress"};
    static const char* asks[] = {"My knee aches after the long run on Sunday, should I skip intervals?",
                                 "I slept badly in the hotel before the wedding, is my recovery off?",
                                 "Does coffee after lunch really cut my deep sleep?",
                                 "How many sauna sessions a week make sense with marathon training?",
                                 "My sister visited and we stayed up late three nights in a row.",
                                 "What should I eat on rest days to keep protein up?"};
    // Adjacent strings form one answer and only a comma starts the next, so a comma lost or added
    // inside a paragraph changes the count of four.
    static const char* answers[] = {
        "Your last three long runs were followed by a drop in HRV of about 12% and a higher resting heart "
        "rate the next morning. Keep Sunday's run easy, move the intervals to Wednesday, and if the knee still "
        "aches on stairs after two easy days, book a physiotherapist before adding distance again.",
        "On nights with caffeine after 14:00 your deep sleep averaged 58 minutes against 71 on the other "
        "nights. That is a real difference over 40 nights. Try a cut-off at noon for two weeks and compare.",
        "Two or three sessions of 15 to 20 minutes at 80 to 90 \u00B0C fit well; keep them away from the "
        "evening before a hard session and drink about half a litre of water afterwards.",
        "Travel and late nights show up clearly: your sleep was 5 h 40 min on average that week and your "
        "recovery score stayed under 50 for four mornings. It came back within five days."};
    QJsonArray sessions;
    // Whole weeks, but at least one chat: 1096 days give 156, 31 give 4, and fewer than seven
    // still give 1.
    const int count = std::max(1, days / 7);
    for (int s = 0; s < count; ++s) {
        // Spreads the chats evenly from the first day on. With 31 days and 4 chats the offsets are
        // 0, 7, 15 and 23. Multiplying before dividing keeps the remainder from being lost, and as
        // gaps are at least seven days when there are several chats, the ids made from the date
        // stay distinct.
        const QDate day = last.addDays(-qint64(days - 1) + qint64(s) * days / count);
        QJsonArray messages;
        // Two to seven turns, each a question and an answer, so a chat holds 4 to 14 messages.
        const int turns = 2 + int(rng.between(0, 6));
        for (int m = 0; m < turns; ++m) {
            // Turns are six minutes apart and the answer follows three minutes after its question,
            // which keeps the stamps rising. Both texts are drawn independently, so an answer need
            // not fit the question.
            messages.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("m-%1-%2").arg(s).arg(m)},
                {QStringLiteral("role"), QLatin1String("user")},
                {QStringLiteral("content"), QString::fromUtf8(asks[int(rng.between(0, 6))])},
                {QStringLiteral("timestamp"), utcStampAt(day, 19 + m * 0.1)}});
            // The "a" at the end keeps the answer's id apart from that of the question with the
            // same numbers.
            messages.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("m-%1-%2a").arg(s).arg(m)},
                {QStringLiteral("role"), QLatin1String("assistant")},
                {QStringLiteral("content"), QString::fromUtf8(answers[int(rng.between(0, 4))])},
                {QStringLiteral("timestamp"), utcStampAt(day, 19.05 + m * 0.1)}});
        }
        // updatedAt lies three minutes after the last answer: with three turns that answer comes
        // at about 19:15 and the update at about 19:18.
        sessions.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("chat-") + day.toString(Qt::ISODate)},
                                    {QStringLiteral("title"), QString::fromUtf8(titles[s % 9])},
                                    {QStringLiteral("createdAt"), utcStampAt(day, 19)},
                                    {QStringLiteral("updatedAt"), utcStampAt(day, 19 + turns * 0.1)},
                                    {QStringLiteral("messages"), messages}});
    }
    lib[QStringLiteral("@chat/sessions_v1")] = compactText(sessions);

    // Six messages with no random draws: even positions are the user's and odd ones the
    // assistant's. Here the words are stored under "text", while the sessions above use "content".
    QJsonArray current;
    for (int m = 0; m < 6; ++m)
        current.append(QJsonObject{{QStringLiteral("role"), m % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                                   {QStringLiteral("text"), QString::fromUtf8(m % 2 ? answers[m % 4] : asks[m % 6])},
                                   {QStringLiteral("timestamp"), utcStampAt(last, 7 + m * 0.05)}});
    lib[QStringLiteral("@health/messages_v1")] = compactText(current);

    QJsonArray summaries;
    // Twenty summaries, newest first, from 3 to 136 days before `last`, whatever the length of the
    // library.
    for (int s = 0; s < 20; ++s) {
        const QDate day = last.addDays(-qint64(s) * 7 - 3);
        // Every fourth summary, starting with the first, has an empty topic list. The title is
        // shifted by four, so the first one is about "caffeine and deep sleep".
        summaries.append(QJsonObject{
            {QStringLiteral("date"), day.toString(Qt::ISODate)},
            {QStringLiteral("keyTopics"), s % 4 ? QJsonArray{QStringLiteral("knee")} : QJsonArray{}},
            {QStringLiteral("summary"), QStringLiteral("Talked about ") + QString::fromUtf8(titles[(s + 4) % 9]).toLower()}});
    }
    // Apart from the dates this is fixed content. It includes an empty list of concerns and a goal
    // with spaces at both ends, so readers of this key meet both cases.
    lib[QStringLiteral("@ai/memory_v1")] = compactText(QJsonObject{
        {QStringLiteral("lastUpdated"), utcStampAt(last, 7.5)},
        {QStringLiteral("userProfile"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Anna")},
                     {QStringLiteral("goals"), QJsonArray{QStringLiteral("Half marathon in April"),
                                                          QStringLiteral("  Sleep 7 h  ")}},
                     {QStringLiteral("preferences"), QJsonArray{QStringLiteral("Short answers")}},
                     {QStringLiteral("conditions"), QJsonArray{QStringLiteral("Mild asthma")}},
                     {QStringLiteral("concerns"), QJsonArray{}}}},
        {QStringLiteral("discoveredPatterns"),
         QJsonArray{QStringLiteral("Late coffee cuts deep sleep"), QStringLiteral("HRV dips after long runs")}},
        {QStringLiteral("conversationSummaries"), summaries}});

    // Wraps each text in an object with the same confidence. The initializer_list lets each group
    // below have its own length: three, two and one.
    const auto findings = [](std::initializer_list<const char*> texts) {
        QJsonArray out;
        for (const char* t : texts)
            out.append(QJsonObject{{QStringLiteral("finding"), QString::fromUtf8(t)},
                                   {QStringLiteral("confidence"), 0.8}});
        return out;
    };
    lib[QStringLiteral("@insights/memory_v1")] = compactText(QJsonObject{
        {QStringLiteral("updatedAt"), utcStampAt(last, 6)},
        {QStringLiteral("findings"),
         QJsonObject{{QStringLiteral("sleep"), findings({"Bedtimes after 23:30 cost about 20 minutes of sleep",
                                                         "Deep sleep is longest on sauna evenings",
                                                         "Weekend lie-ins shift Monday's bedtime"})},
                     {QStringLiteral("training"), findings({"Long runs lower next-day HRV by 10%",
                                                            "Strength days do not change sleep"})},
                     {QStringLiteral("nutrition"), findings({"Protein is lowest on rest days"})}}}});

    QJsonArray checkins;
    // One check-in per whole week, newest first. Unlike the chats there is no minimum, so a
    // library of fewer than seven days gets an empty list.
    for (int w = 0; w < days / 7; ++w)
        checkins.append(QJsonObject{{QStringLiteral("goal"), QStringLiteral("Half marathon")},
                                    {QStringLiteral("date"), last.addDays(-qint64(w) * 7).toString(Qt::ISODate)},
                                    {QStringLiteral("progress"), std::round(rng.between(0, 100))},
                                    {QStringLiteral("note"), QStringLiteral("Long run done, knee fine")}});
    lib[QStringLiteral("@goals/checkins_v1")] = compactText(checkins);
}

// Names a week as in "2026-W51" for 14 December 2026.
inline QString isoWeek(const QDate& day) {
    int year = 0;
    // The year must come from weekNumber, since an ISO week can belong to the neighbouring year: 1
    // January 2027 lies in 2026-W53, and day.year() would give a wrong name for it.
    const int week = day.weekNumber(&year);
    return QString::asprintf("%04d-W%02d", year, week);
}

// The phone's own results the findings read, over the same days: the patterns
// it found, the values it flagged (about one day in ten, the last two days
// among them), the commitments and their weekly counts, some numbers written
// as text.
inline void addFindingsKeys(PhoneLibrary& lib, LibraryRng& rng, int days, const QDate& last) {
    // One measure that can be flagged; lo and hi bound the usual value, not the flagged one.
    struct Metric {
        const char* id;
        const char* label;
        const char* unit;
        double lo, hi;
    };
    // Four entries, a number the index expression in the loop below repeats twice.
    const Metric metrics[] = {{"rhr", "Resting heart rate", "bpm", 50, 60},
                              {"hrv", "HRV", "ms", 35, 60},
                              {"spo2", "Blood oxygen", "%", 94, 99},
                              {"resp", "Breathing rate", "br/min", 12, 18}};
    QJsonArray anomalies;
    for (int i = days - 1; i >= 0; --i) {
        // The last two days skip the draw altogether because of the short circuit, so they are
        // flagged each time; other days stay with a chance of about one in ten.
        if (i > 1 && rng.next() > 0.1) continue;
        // The draw is below 1, so the product cuts to 0 to 3: 0.6 gives 2.4 and picks index 2,
        // blood oxygen.
        const Metric& m = metrics[size_t(rng.next() * 4) % 4];
        const double usual = rng.measure(m.lo, m.hi);
        const bool high = rng.next() < 0.5;
        // Twelve percent above or below the usual value, to one decimal: 55.25 gives 61.9 when
        // high and 48.6 when low. The sign of zScore below follows the same choice.
        const double observed = std::round((high ? usual * 1.12 : usual * 0.88) * 10) / 10;
        QJsonObject a{{QStringLiteral("date"), last.addDays(-i).toString(Qt::ISODate)},
                      {QStringLiteral("metricId"), QLatin1String(m.id)},
                      {QStringLiteral("label"), QLatin1String(m.label)},
                      {QStringLiteral("unit"), QLatin1String(m.unit)},
                      {QStringLiteral("direction"), high ? QStringLiteral("high") : QStringLiteral("low")},
                      {QStringLiteral("observedValue"), observed},
                      {QStringLiteral("baselineMean"), usual},
                      {QStringLiteral("zScore"), rng.measure(2, 4) * (high ? 1 : -1)},
                      {QStringLiteral("absoluteThresholdTriggered"), rng.next() < 0.2}};
        // Replaces the number with its text, since insert overwrites an existing key. It applies
        // to flagged days with i = 3, 10, 17 and so on, so a reader has to accept both forms.
        if (i % 7 == 3) a.insert(QStringLiteral("observedValue"), QString::number(observed));
        anomalies.append(a);
    }
    lib[QStringLiteral("@anomaly/history_v1")] = compactText(anomalies);

    QJsonArray patterns;
    // The columns are the event, the measure and the sentence shown, read below by position.
    const char* pairs[][3] = {{"sauna", "hrv", "Sauna days come with a higher HRV the next morning"},
                              {"caffeine", "sleep_duration", "Late caffeine goes with shorter sleep"},
                              {"alcohol", "hrv", "Alcohol goes with a lower HRV"},
                              {"alcohol", "rhr", "Alcohol goes with a higher resting heart rate"},
                              {"workout", "steps", "Workout days have more steps"},
                              {"water", "sleep_duration", "Well-watered days go with longer sleep"}};
    for (const auto& p : pairs)
        patterns.append(QJsonObject{{QStringLiteral("eventType"), QLatin1String(p[0])},
                                    {QStringLiteral("metric"), QLatin1String(p[1])},
                                    {QStringLiteral("label"), QLatin1String(p[2])},
                                    {QStringLiteral("r"), rng.measure(0.2, 0.6)},
                                    {QStringLiteral("n"), std::round(rng.between(30, 300))},
                                    {QStringLiteral("lagDays"), 1}});
    // Replaces the empty list that realisticLibrary stored under this key, and changes its shape
    // from an array to an object with "patterns".
    lib[QStringLiteral("@health/correlations_v1")] =
        compactText(QJsonObject{{QStringLiteral("patterns"), patterns},
                                {QStringLiteral("computedAt"), utcStampAt(last, 4)}});

    // A commitment as both keys below need it: the list takes all fields, the weekly counts only
    // id and target.
    struct Commitment {
        const char* id;
        const char* name;
        bool active, paused;
        double target;
    };
    // Covers running, paused and ended commitments; the paused one is still active, so the two
    // flags have to be read separately.
    const Commitment commitments[] = {{"c-walk", "Evening walk", true, false, 5},
                                      {"c-mg", "Magnesium before bed", true, false, 7},
                                      {"c-sauna", "Sauna twice a week", true, true, 2},
                                      {"c-screens", "No screens after 22:00", false, false, 4}};
    QJsonArray list;
    // All are created at 09:00 on the first day of the library, so no weekly count lies before the
    // week in which its commitment began.
    for (const Commitment& c : commitments)
        list.append(QJsonObject{{QStringLiteral("id"), QLatin1String(c.id)},
                                {QStringLiteral("name"), QLatin1String(c.name)},
                                {QStringLiteral("isActive"), c.active},
                                {QStringLiteral("isPaused"), c.paused},
                                {QStringLiteral("targetPerWeek"), c.target},
                                {QStringLiteral("createdAt"), utcStampAt(last.addDays(1 - days), 9)}});
    lib[QStringLiteral("@commitments/list_v1")] = compactText(list);
    QJsonObject compliance;
    // Counts a started week too: 31 days give five rounds and 1096 give 157. Steps of exactly
    // seven days land in a different ISO week each time, so the keys below do not collide.
    for (int w = 0; w * 7 < days; ++w) {
        const QString week = isoWeek(last.addDays(-7 * w));
        for (const Commitment& c : commitments) {
            // From 0 to one above the target, so a week can also exceed it: with a target of 5 the
            // count may be 6.
            const double logged = std::round(rng.between(0, c.target + 1));
            // Keyed by id and week, for example "c-walk_2026-W51". The count is text when w is 0,
            // 3, 6 and so on, and a number otherwise, so the newest week is among those with text.
            // Paused and ended commitments get counts as well.
            compliance.insert(QLatin1String(c.id) + u'_' + week,
                              QJsonObject{{QStringLiteral("week"), week},
                                          {QStringLiteral("commitmentId"), QLatin1String(c.id)},
                                          {QStringLiteral("logged"), w % 3 ? QJsonValue(logged)
                                                                           : QJsonValue(QString::number(logged))},
                                          {QStringLiteral("target"), c.target}});
        }
    }
    lib[QStringLiteral("@commitments/compliance_v1")] = compactText(compliance);
}

// `days` days ending on `last`, the person's whole phone library.
inline PhoneLibrary realisticLibrary(int days, const QDate& last = QDate(2026, 12, 14)) {
    // Applied before anything is sized, so the helpers below receive the shortened number. Asking
    // again does no harm: a caller that already went through benchDays gets the same result.
    days = benchDays(days);
    // The main sequence, used by the whole day loop and then by addFindingsKeys.
    LibraryRng rng;
    PhoneLibrary lib;
    // Lists grow in date order, while the objects on the next line are keyed by date or by workout
    // id. All are turned into text after the loop.
    QJsonArray history, summaries, events, intakes, hrvNights;
    QJsonObject nights, recovery, sentinel, workouts;
    int meals = 0;
    // Runs from the oldest day to `last`. Zero days skip the loop and leave these containers
    // empty.
    for (int i = days - 1; i >= 0; --i) {
        const QDate date = last.addDays(-i);
        const QString key = date.toString(Qt::ISODate);
        // Drawn once and shared, so a day has the same values in the history and in the summaries.
        const QJsonObject row = realisticDayRow(rng, key);
        history.append(row);
        // Keeps the newest 330 days; a library no longer than that has the same rows in both keys.
        if (i < 330) summaries.append(row);
        nights.insert(key, realisticNight(rng, date));
        recovery.insert(key, QJsonObject{{QStringLiteral("score"), std::round(rng.between(40, 95))},
                                         {QStringLiteral("label"), QStringLiteral("steady")},
                                         {QStringLiteral("components"),
                                          QJsonObject{{QStringLiteral("sleep"), rng.measure(0, 100)},
                                                      {QStringLiteral("hrv"), rng.measure(0, 100)},
                                                      {QStringLiteral("rhr"), rng.measure(0, 100)}}}});
        hrvNights.append(QJsonObject{{QStringLiteral("date"), key}, {QStringLiteral("hrvMs"), rng.measure(35, 60)}});
        // The state is "clear" on about nine days in ten. It is drawn apart from the signals, so
        // it does not follow from their z values.
        sentinel.insert(key, QJsonObject{
            {QStringLiteral("state"), rng.next() < 0.9 ? QStringLiteral("clear") : QStringLiteral("watch")},
            {QStringLiteral("persistence"), std::round(rng.between(0, 4))},
            {QStringLiteral("signals"),
             QJsonArray{QJsonObject{{QStringLiteral("metric"), QStringLiteral("hrv")},
                                    {QStringLiteral("z"), rng.measure(-2, 2)},
                                    {QStringLiteral("direction"), QStringLiteral("down")}},
                        QJsonObject{{QStringLiteral("metric"), QStringLiteral("rhr")},
                                    {QStringLiteral("z"), rng.measure(-2, 2)},
                                    {QStringLiteral("direction"), QStringLiteral("up")}},
                        QJsonObject{{QStringLiteral("metric"), QStringLiteral("temperature")},
                                    {QStringLiteral("z"), rng.measure(-2, 2)},
                                    {QStringLiteral("direction"), QStringLiteral("up")}},
                        QJsonObject{{QStringLiteral("metric"), QStringLiteral("respiratoryRate")},
                                    {QStringLiteral("z"), rng.measure(-2, 2)},
                                    {QStringLiteral("direction"), QStringLiteral("up")}},
                        QJsonObject{{QStringLiteral("metric"), QStringLiteral("spo2")},
                                    {QStringLiteral("z"), rng.measure(-2, 2)},
                                    {QStringLiteral("direction"), QStringLiteral("down")}},
                        QJsonObject{{QStringLiteral("metric"), QStringLiteral("sleepDuration")},
                                    {QStringLiteral("z"), rng.measure(-2, 2)},
                                    {QStringLiteral("direction"), QStringLiteral("down")}}}}});

        // Appends one event for the current day. It fills in id, time and kind itself, and an id
        // the caller passed is overwritten.
        const auto logged = [&](double hour, const char* kind, QJsonObject members) {
            // The size is read before the event is appended, so the first event has counter 0 and
            // each later one the next number over the whole library, not per day.
            members.insert(QStringLiteral("id"), recordId("ev", date, hour, QString::number(events.size()),
                                                          int(events.size())));
            members.insert(QStringLiteral("timestamp"), utcStampAt(date, hour));
            members.insert(QStringLiteral("kind"), QLatin1String(kind));
            events.append(members);
        };
        // Each day has two check-ins, one caffeine and one water event; sauna, alcohol and
        // workouts come by chance. Within a day the events stand in the order of these calls, so
        // the log is sorted by day but not by time.
        logged(rng.between(6, 9), "checkin",
               {{QStringLiteral("ratings"), QJsonObject{{QStringLiteral("mood"), std::round(rng.between(4, 9))},
                                                        {QStringLiteral("stress"), std::round(rng.between(2, 7))},
                                                        {QStringLiteral("energy"), std::round(rng.between(3, 9))}}}});
        logged(rng.between(7, 16), "event",
               {{QStringLiteral("subtype"), QStringLiteral("caffeine")},
                {QStringLiteral("quantity"), 80},
                {QStringLiteral("unit"), QStringLiteral("mg")}});
        if (rng.next() < 0.3)
            logged(rng.between(17, 20), "session",
                   {{QStringLiteral("subtype"), QStringLiteral("sauna")}, {QStringLiteral("durationMinutes"), 20}});
        logged(rng.between(9, 18), "event",
               {{QStringLiteral("subtype"), QStringLiteral("water")},
                {QStringLiteral("quantity"), 250},
                {QStringLiteral("unit"), QStringLiteral("ml")}});
        logged(rng.between(19, 22), "checkin",
               {{QStringLiteral("ratings"), QJsonObject{{QStringLiteral("mood"), std::round(rng.between(4, 9))},
                                                        {QStringLiteral("stress"), std::round(rng.between(2, 7))}}},
                {QStringLiteral("notes"), QStringLiteral("Evening check-in")}});
        if (rng.next() < 0.15)
            logged(rng.between(19, 23), "event",
                   {{QStringLiteral("subtype"), QStringLiteral("alcohol")},
                    {QStringLiteral("quantity"), 1},
                    {QStringLiteral("unit"), QStringLiteral("drink")}});
        if (rng.next() < 0.5) {
            // The hour is fixed at 6 while the event's time is drawn, so the instant in the
            // phone's form of this id is not the time of the workout. No counter is needed, as
            // there is at most one workout a day.
            const QString id = recordId("wk", date, 6, QString(), i);
            const double minutes = std::round(rng.between(25, 80));
            logged(rng.between(6, 19), "workout",
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("subtype"), i % 3 ? QStringLiteral("running") : QStringLiteral("strength")},
                    {QStringLiteral("durationMinutes"), minutes},
                    {QStringLiteral("source"), QStringLiteral("healthkit")},
                    {QStringLiteral("indoor"), false}});
            // Puts back the workout's id, which logged has just replaced. The derived data below
            // is keyed by it, and without this step an event could not be matched with its
            // heart-rate trace. It must run before another event is appended, because it changes
            // the last one.
            events[events.size() - 1] = [&] {
                // at() returns a value, so the object is changed as a copy and then assigned back.
                QJsonObject o = events.at(events.size() - 1).toObject();
                o.insert(QStringLiteral("id"), id);
                return o;
            }();
            // Forty points per workout, which makes these a large part of the text. The average
            // and maximum below are drawn on their own and are not computed from the trace.
            QJsonArray spark;
            for (int p = 0; p < 40; ++p)
                spark.append(QJsonObject{{QStringLiteral("t"), std::round(p * minutes / 3) / 10},
                                         {QStringLiteral("v"), std::round(rng.between(95, 175))}});
            workouts.insert(id, QJsonObject{
                {QStringLiteral("avgHr"), std::round(rng.between(120, 160))},
                {QStringLiteral("maxHr"), std::round(rng.between(160, 190))},
                {QStringLiteral("activeKcal"), std::round(rng.between(200, 700))},
                {QStringLiteral("load"), rng.measure(20, 120)},
                {QStringLiteral("highIntensityMinutes"), std::round(minutes / 5)},
                {QStringLiteral("distanceMetres"), std::round(rng.between(3000, 12000))},
                {QStringLiteral("zoneMinutes"), QJsonArray{5, 10, 15, 8, 2}},
                {QStringLiteral("hrr"), QJsonObject{{QStringLiteral("value"), std::round(rng.between(15, 40))}}},
                {QStringLiteral("spark"), spark}});
        }
        // The three intakes of a day share one instant, so in the phone's form only the list size
        // passed as n keeps their ids apart; in Qt's form the item name does.
        for (const char* item : {"magnesium", "vitamin-d", "omega-3"})
            intakes.append(QJsonObject{
                {QStringLiteral("id"), recordId("in", date, 8.5, QLatin1String(item), int(intakes.size()))},
                {QStringLiteral("itemId"), QLatin1String(item)},
                {QStringLiteral("status"), rng.next() < 0.9 ? QStringLiteral("taken") : QStringLiteral("skipped")},
                {QStringLiteral("date"), utcStampAt(date, 8.5)}});
        // One key per logged meal: a few a week over the recent months.
        if (meals < 180 * days / (3 * 365 + 1) && i % 5 == 0) {
            // The limit grows with the library in whole numbers: 1096 days allow 180 meals and 31
            // allow 5. Counting up before the id is made lets the suffix start at 1.
            ++meals;
            QJsonArray items;
            for (int k = 0; k < 9; ++k)
                items.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Item ") + QString::number(k)},
                                         {QStringLiteral("kcal"), std::round(rng.between(50, 400))},
                                         {QStringLiteral("proteinG"), std::round(rng.between(0, 30))},
                                         {QStringLiteral("carbsG"), std::round(rng.between(0, 60))},
                                         {QStringLiteral("fatG"), std::round(rng.between(0, 25))},
                                         {QStringLiteral("fiberG"), std::round(rng.between(0, 12))},
                                         {QStringLiteral("sugarG"), std::round(rng.between(0, 30))},
                                         {QStringLiteral("sodiumMg"), std::round(rng.between(0, 900))},
                                         {QStringLiteral("servingG"), std::round(rng.between(20, 300))},
                                         {QStringLiteral("source"), QStringLiteral("Nutrition label scan")},
                                         {QStringLiteral("brand"), QStringLiteral("Local bakery & deli")}});
            // Named by the logging instant in milliseconds, as the phone names them.
            const qint64 loggedMs = QDateTime(date, QTime(12, 30), QTimeZone::utc()).toMSecsSinceEpoch();
            // The suffix is in base 36, so the tenth meal ends in "a" and the 36th in "10".
            const QString mealId = QStringLiteral("meal_") + QString::number(loggedMs) + QStringLiteral("_") +
                                   QString::number(meals, 36);
            // The id stands both in the storage key and inside the object, and the two must stay
            // equal.
            lib[QStringLiteral("@nutrition/meal/") + mealId] = compactText(QJsonObject{
                {QStringLiteral("id"), mealId},
                {QStringLiteral("date"), key},
                {QStringLiteral("loggedAt"), utcStampAt(date, 12.5)},
                {QStringLiteral("type"), QStringLiteral("lunch")},
                {QStringLiteral("items"), items}});
        }
    }
    lib[QStringLiteral("@history/daily_v1")] = compactText(history);
    lib[QStringLiteral("@health/summaries_v8")] = compactText(summaries);
    // Nights are wrapped in an object under "nights", here as an object by date; the HRV key below
    // uses the same name for a list.
    lib[QStringLiteral("@nights/derived_v1")] = compactText(QJsonObject{{QStringLiteral("nights"), nights}});
    lib[QStringLiteral("@recovery/scores_v1")] = compactText(recovery);
    lib[QStringLiteral("@hrv/nights_v1")] = compactText(QJsonObject{{QStringLiteral("nights"), hrvNights}});
    lib[QStringLiteral("@sentinel/results_v1")] = compactText(sentinel);
    lib[QStringLiteral("@events/log_v1")] = compactText(events);
    lib[QStringLiteral("@workouts/derived_v1")] = compactText(QJsonObject{{QStringLiteral("summaries"), workouts}});
    lib[QStringLiteral("@supplements/intakes_v1")] = compactText(intakes);
    // The ids must be the item names used in the intake loop, as itemId refers to them. Like the
    // other fixed texts here, this one reads the same under both writers.
    lib[QStringLiteral("@supplements/items_v1")] = QStringLiteral(
        R"([{"id":"magnesium","name":"Magnesium","startedAt":"2025-01-10T08:00:00Z",)"
        R"("compoundId":"magnesium-glycinate"},)"
        R"({"id":"vitamin-d","name":"Vitamin D","startedAt":"2024-11-01T08:00:00Z","compoundId":"vitamin-d3"},)"
        R"({"id":"omega-3","name":"Omega-3","startedAt":"","startedUnknown":true}])");
    // The phone's settings store keeps each setting as the JSON text of its value.
    lib[QStringLiteral("@settings/birthDate")] = QStringLiteral("\"1985-04-02\"");
    lib[QStringLiteral("@settings/gender")] = QStringLiteral("\"female\"");
    // A number as JSON text, so it has no inner quotes, unlike the two strings above.
    lib[QStringLiteral("@settings/userHeightCm")] = QStringLiteral("168");
    lib[QStringLiteral("@settings/aiEnabledCategories")] =
        QStringLiteral(R"({"sleep":true,"activity":true,"nutrition":true,"hrv":true,"supplements":true})");
    addNutritionKeys(lib, days, last);
    lib[QStringLiteral("@goals/list_v1")] = QStringLiteral(R"([{"title":"Half marathon","target":"2027-04-12"}])");
    lib[QStringLiteral("@smartAlarm/v1")] = QStringLiteral(R"({"wake":"06:30"})");
    // The smaller keys of a real library.
    for (const char* key : {"@medications/list_v1", "@allergies/entries_v1", "@health/correlations_v1",
                            "@anomaly/history_v1", "@commitments/list_v1", "@commitments/compliance_v1",
                            "@caffeine_presets/v1"})
        lib[QLatin1String(key)] = QStringLiteral(R"([])");
    // Takes no generator, so where it is called has no effect on the values of other keys.
    addRealisticConversations(lib, days, last);
    // Has to come after the empty lists above, which would otherwise wipe out its results. It
    // continues the main generator, so its values depend on every draw made in the day loop.
    addFindingsKeys(lib, rng, days, last);
    return lib;
}

// The same library as the phone writes it (see Writer).
inline PhoneLibrary phoneWrittenLibrary(int days, const QDate& last = QDate(2026, 12, 14)) {
    // Needs a name: an unnamed temporary would restore the old writer at the end of this line. The
    // result is complete before the scope ends, so all texts and ids are in the phone's form.
    const WriterScope phone(Writer::Phone);
    return realisticLibrary(days, last);
}

// Lets a benchmark take the writer as a parameter. The Qt branch sets nothing and relies on the
// thread's current writer, which is Qt unless a WriterScope is open.
inline PhoneLibrary libraryWrittenBy(Writer writer, int days, const QDate& last = QDate(2026, 12, 14)) {
    return writer == Writer::Phone ? phoneWrittenLibrary(days, last) : realisticLibrary(days, last);
}

// A label for each form; both are string literals, so the pointer stays valid for the whole run.
inline const char* writerName(Writer writer) {
    return writer == Writer::Phone ? "phone-written" : "QJsonDocument-written";
}

} // namespace vitrel::bench
