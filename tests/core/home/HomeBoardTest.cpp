/*
 * Compares boards, headlines and notes with expected values worked out by hand. weekFixture makes
 * a library of JSON texts that makeBoard sends through the whole of HomeBoard::make, while scored
 * and areas set scores directly so that the headline, pair and soft note rules can be tried right
 * at their thresholds. The time zone and the default locale belong to the whole process, so a test
 * that depends on them sets them through guards before it builds its data.
 */
#include "home/HomeBoard.h"
#include "common/Dates.h"
#include "health/MetricPoint.h"
#include "health/PersonProfile.h"
#include "home/HomeScorer.h"
#include "support/TestSupport.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace vitrel;
using test::arrayText;
using test::qs;
using Kind = HomeBoard::Kind;
using Area = HomeBoard::Area;

namespace {

// Sets the default locale for one scope and puts the old one back at the end, also when an ASSERT
// leaves the test early.
class LocaleGuard {
public:
    // m_previous is constructed before this body runs, so it holds the old default and not the new
    // one.
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// 37 days up to 31 March 2026, the clocks going forward on the 29th: a usual
// month of good days, then a week that reads lower in every area. The night of
// 28 March is missing.
PhoneLibrary weekFixture() {
    const QString asOf = qs("2026-03-31");
    std::vector<QJsonObject> rows;
    QJsonObject recovery;
    std::vector<QJsonObject> events;
    // i counts days back from the last one: 36 is 23 February and 0 is 31 March, so the rows come
    // out oldest first.
    for (int i = 36; i >= 0; --i) {
        const QString date = Days::shift(asOf, -i);
        // The last seven days, 25 to 31 March. The 30 days before them form the usual month.
        const bool week = i <= 6;
        QJsonObject row;
        row.insert(QStringLiteral("date"), date);
        // Leaves the sleep object out altogether, so that the night is missing and does not read
        // as zero hours.
        if (i != 3)
            row.insert(QStringLiteral("sleep"), QJsonObject{{QStringLiteral("totalHours"), week ? 6 : 7.5}});
        row.insert(QStringLiteral("steps"), week ? 3500 : 8000);
        row.insert(QStringLiteral("appleExerciseTime"), week ? 20 : 30);
        // Energy stays the same while protein drops. That is why the board is expected to score
        // nutrition lower and yet say that the calories are about the same as usual.
        row.insert(QStringLiteral("nutrition"), QJsonObject{{QStringLiteral("kcal"), 2000},
                                                            {QStringLiteral("proteinG"), week ? 96 : 128}});
        row.insert(QStringLiteral("weight"), 80);
        // The weight does not move but the BMI does, so the body score falls beside a note of an
        // unchanged weight.
        row.insert(QStringLiteral("bmi"), week ? 30 : 24);
        row.insert(QStringLiteral("timeInDaylight"), week ? 30 : 60);
        rows.push_back(row);
        recovery.insert(date, QJsonObject{{QStringLiteral("score"), week ? 55 : 70}});
        // A check-in at 07:00 local time, whatever the offset that day.
        const QDateTime morning = localTime(QDate::fromString(date, Qt::ISODate), QTime(7, 0));
        // Stored in UTC: in Warsaw 07:00 is 06:00 UTC up to 28 March and 05:00 from the 29th. The
        // caller must set its time zone before it calls weekFixture.
        QJsonObject checkin = test::event(utcStamp(morning).toUtf8().constData(), "checkin");
        checkin.insert(QStringLiteral("ratings"), QJsonObject{{QStringLiteral("mood"), week ? 5 : 7}});
        events.push_back(checkin);
    }
    return {{QStringLiteral("@history/daily_v1"), arrayText(rows)},
            {QStringLiteral("@recovery/scores_v1"), test::objectText(recovery)},
            {QStringLiteral("@events/log_v1"), arrayText(events)}};
}

// Only the library varies between these tests; the other inputs are left empty.
HomeBoard makeBoard(const PhoneLibrary& library) {
    return HomeBoard::make({}, library, {}, {}, {});
}

// Fills only what the headline, pair and default area rules are tested on. Without a usual
// argument the area has a score but nothing to compare it with.
Area scored(Kind kind, std::optional<qint64> score, std::optional<qint64> usual = std::nullopt) {
    Area a;
    a.kind = kind;
    a.score = score;
    a.usual = usual;
    return a;
}

// Eight areas in kind order; the given ones scored.
std::vector<Area> areas(std::initializer_list<Area> given) {
    // Each kind gets a place even when it was not given, with an empty score. If a kind is given
    // twice, the later one stands.
    std::vector<Area> out;
    for (Kind k : HomeBoard::allKinds) {
        Area a = scored(k, std::nullopt);
        for (const Area& g : given)
            if (g.kind == k) a = g;
        out.push_back(a);
    }
    return out;
}

} // namespace

TEST(HomeBoard, KindsInTheirOrderWithTheirProperties) {
    QStringList ids, titles, trigrams, opposites;
    for (Kind k : HomeBoard::allKinds) {
        ids << HomeBoard::id(k);
        titles << HomeBoard::title(k);
        trigrams << HomeBoard::trigram(k);
        opposites << HomeBoard::id(HomeBoard::opposite(k));
        // The id must lead back to its kind, so two kinds cannot share one.
        EXPECT_EQ(HomeBoard::kind(HomeBoard::id(k)), k);
    }
    EXPECT_EQ(ids.join(u','), qs("sleep,recovery,nutrition,mind,activity,training,body,light"));
    EXPECT_EQ(titles.join(u','), qs("Sleep,Recovery,Nutrition,Mind,Activity,Training,Body,Light"));
    EXPECT_EQ(trigrams.join(QString()), qs("\u2635\u2636\u2633\u2634\u2632\u2637\u2631\u2630"));
    // Each opposite lies four places further on, wrapping at the end, so taking the opposite twice
    // leads back to the start.
    EXPECT_EQ(opposites.join(u','), qs("activity,training,body,light,sleep,recovery,nutrition,mind"));
    // The lookup is case-sensitive: sleep is an id, Sleep is only a title.
    EXPECT_EQ(HomeBoard::kind(qs("Sleep")), std::nullopt);
    EXPECT_TRUE(HomeBoard::automatic(Kind::Training));
    EXPECT_FALSE(HomeBoard::automatic(Kind::Body));
    EXPECT_FALSE(HomeBoard::inBalance(Kind::Light));
    EXPECT_TRUE(HomeBoard::inBalance(Kind::Body));
}

TEST(HomeBoard, ScoresEachAreaAgainstTheUsualMonth) {
    // The zone has to be set before weekFixture turns local mornings into UTC stamps. The locale
    // supplies the comma in 2,000 and 3,500.
    test::ZoneGuard zone("Europe/Warsaw");
    LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const HomeBoard board = makeBoard(weekFixture());

    EXPECT_EQ(board.asOf, qs("2026-03-31"));
    ASSERT_EQ(board.areas.size(), 8u);
    // The percentages follow from the fixture: 6 against 7.5 hours is 20% below, 55 against 70 is
    // 21%, mood 5 against 7 is 29%, and 3,500 against 8,000 steps is 56%.
    struct Want {
        Kind kind;
        qint64 score;
        qint64 usual;
        const char* note;
    } wants[] = {
        {Kind::Sleep, 43, 100, "Average 6 h 00 m a night, 20% below your usual."},
        {Kind::Recovery, 55, 70, "Mornings average a score of 55, 21% below your usual."},
        {Kind::Nutrition, 75, 100, "Average 2,000 kcal a day, about the same as usual."},
        {Kind::Mind, 50, 70, "Mood averages 5.0 of 10, 29% below your usual."},
        {Kind::Activity, 50, 100, "Average 3,500 steps a day, 56% below your usual."},
        {Kind::Training, 79, 91, "Average 20 min a day, 33% below your usual."},
        {Kind::Body, 70, 100, "Weight averages 80.0 kg, about the same as usual."},
        {Kind::Light, 50, 100,
         "About 30 min in daylight a day, usual 1 h 00 m. This is a watch estimate: a sleeve or jacket over "
         "the watch "
         "reads as indoors. Light is not part of Balance."},
    };
    // wants is in kind order like board.areas, so one index serves both.
    for (size_t i = 0; i < 8; ++i) {
        const Area& a = board.areas[i];
        EXPECT_EQ(a.kind, wants[i].kind);
        EXPECT_EQ(a.score, wants[i].score) << HomeBoard::id(a.kind).toStdString();
        EXPECT_EQ(a.usual, wants[i].usual) << HomeBoard::id(a.kind).toStdString();
        EXPECT_EQ(a.note, qs(wants[i].note));
        EXPECT_EQ(a.days.size(), 14u);
        EXPECT_EQ(a.week.size(), 7u);
    }
    const Area& sleep = *board.area(Kind::Sleep);
    const std::optional<double> n;
    // The last 14 days, oldest first: seven usual nights and then the week. The gap at index 10 is
    // 28 March, three places before the end.
    EXPECT_EQ(sleep.days,
              (std::vector<std::optional<double>>{7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 7.5, 6, 6, 6, n, 6, 6, 6}));
    // no holds the value false, a day with data that was not on the good side; none holds nothing,
    // a day without data.
    const std::optional<bool> no = false, none;
    EXPECT_EQ(sleep.week, (std::vector<std::optional<bool>>{no, no, no, none, no, no, no}));
    // A steady weight is on the good side every day.
    EXPECT_EQ(board.area(Kind::Body)->week, std::vector<std::optional<bool>>(7, true));
    // Every check-in of the week counted on its own day, across the clock change.
    EXPECT_EQ(board.area(Kind::Mind)->facts.front(),
              (HomeBoard::Fact{qs("Mood"), qs("5.0 of 10"), qs("7 check-ins")}));

    // Light is left out: the other seven scores add up to 422, and 60.3 rounds to 60. With Light's
    // 50 included the mean would be 59, so this also checks the exclusion.
    EXPECT_EQ(board.balance, 60);      // 422 / 7
    EXPECT_EQ(board.usualBalance, 90); // 631 / 7
    // Sleep is 57 below its usual and activity 50, ahead of recovery at 15 and training at 12, so
    // those two are named. Mind and nutrition are below usual as well, but the daylight sentence
    // takes the place of theirs.
    EXPECT_EQ(board.headline,
              qs("A mixed week. Sleep and activity are the weak sides. Daylight reads low, which can "
                 "mean a sleeve covered the watch."));
    ASSERT_EQ(board.pairs.size(), 4u);
    // 43 against 50 is a gap of 7, small enough to count as balanced.
    EXPECT_EQ(board.pairs[0], (HomeBoard::Pair{Kind::Sleep, Kind::Activity, qs("In balance.")}));
    // 79 against 55 is a gap of 24, the largest of the four pairs, which brings in the second
    // sentence.
    EXPECT_EQ(board.pairs[1],
              (HomeBoard::Pair{Kind::Recovery, Kind::Training,
                               qs("Training is ahead and recovery is behind. This is the biggest "
                                  "pull this week.")}));
    // A pair goes by the id of its first kind.
    EXPECT_EQ(board.pairs[3].id(), qs("mind"));
    // Sleep has the largest shortfall, 57 points.
    EXPECT_EQ(board.defaultArea()->kind, Kind::Sleep);
    EXPECT_FALSE(board.isEmpty());
}

TEST(HomeBoard, AMalformedDateNeverBecomesTheLatestDay) {
    test::ZoneGuard zone("Europe/Warsaw");
    const PhoneLibrary clean = weekFixture();
    const HomeBoard want = makeBoard(clean);
    // Some have the wrong shape and some name a day that does not exist, such as 31 April. As
    // plain text they all sort after 2026-03-31, so an unchecked comparison would pick them as the
    // latest day.
    for (const char* bad : {"2026-04-1", "2026-13-01", "2026-04-31", "2026-04-01T08:00", "x", "9999-99-99"}) {
        PhoneLibrary library = clean;
        // The bad row goes under a key of its own, in a fresh copy of the library, so the good
        // rows stay whole and the cases do not add up.
        library[qs("@health/summaries_v8")] =
            arrayText({test::jo((std::string(R"({"steps":1,"date":")") + bad + "\"}").c_str())});
        const HomeBoard board = makeBoard(library);
        EXPECT_EQ(board.asOf, qs("2026-03-31")) << bad;
        // Comparing whole boards also shows that the single step of the bad row reaches no score,
        // note or average.
        EXPECT_EQ(board, want) << bad;
    }
    // With no real day at all, the greatest key still stands for the week.
    const HomeBoard odd = makeBoard(
        {{qs("@history/daily_v1"),
          arrayText({test::jo(R"({"date":"x","steps":9000})"), test::jo(R"({"date":"y","steps":8000})")})}});
    EXPECT_EQ(odd.asOf, qs("y"));
    EXPECT_EQ(odd.area(Kind::Activity)->score, 100); // the one day, seven times over
}

TEST(HomeBoard, EmptyInputsAndAreasWithoutScores) {
    const HomeBoard none = makeBoard({});
    EXPECT_EQ(none, HomeBoard::empty());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.defaultArea(), nullptr);
    EXPECT_EQ(none.area(Kind::Sleep), nullptr);

    // A day without values differs from no data at all: the eight areas exist, but none has a
    // score. Both boards count as empty.
    const HomeBoard bare =
        makeBoard({{qs("@history/daily_v1"), arrayText({test::jo(R"({"date":"2026-03-31"})")})}});
    EXPECT_TRUE(bare.isEmpty());
    EXPECT_EQ(bare.areas.size(), 8u);
    EXPECT_EQ(bare.balance, std::nullopt);
    EXPECT_EQ(bare.headline, qs("Nothing to show yet. Send your data from the iPhone."));
    for (const HomeBoard::Pair& p : bare.pairs)
        EXPECT_EQ(p.note, qs("Not enough data on one side yet."));
    // With nothing scored, the choice falls on the first kind.
    EXPECT_EQ(bare.defaultArea()->kind, Kind::Sleep);
    EXPECT_EQ(bare.area(Kind::Light)->note, qs("No light data in the last 7 days."));

    // Light alone is scored but kept out of the balance.
    HomeBoard lit;
    lit.areas = areas({scored(Kind::Light, 40)});
    EXPECT_FALSE(lit.isEmpty());
    // The board is not empty here, but without a balance the headline still says that there is
    // nothing to show.
    EXPECT_EQ(HomeBoard::headlineFor(lit.areas, std::nullopt),
              qs("Nothing to show yet. Send your data from the iPhone."));
    // Light can be the default area when nothing else has a score, even though it is outside the
    // balance.
    EXPECT_EQ(lit.defaultArea()->kind, Kind::Light);
}

TEST(HomeBoard, HeadlineBandsAndWeakSides) {
    // Sleep is exactly at its usual, so there is no weak side and only the balance passed in
    // changes the opening: good from 70, mixed from 50, hard below that.
    const auto steady = areas({scored(Kind::Sleep, 80, 80)});
    const QString atUsual = qs(" Sleep, recovery, activity, and training are at or above your usual.");
    EXPECT_EQ(HomeBoard::headlineFor(steady, 70), qs("A good week.") + atUsual);
    EXPECT_EQ(HomeBoard::headlineFor(steady, 50), qs("A mixed week.") + atUsual);
    EXPECT_EQ(HomeBoard::headlineFor(steady, 49), qs("A hard week.") + atUsual);

    // Five below the usual is no weak side; six is.
    EXPECT_EQ(HomeBoard::headlineFor(areas({scored(Kind::Sleep, 70, 75)}), 70), qs("A good week.") + atUsual);
    EXPECT_EQ(HomeBoard::headlineFor(areas({scored(Kind::Sleep, 69, 75)}), 70),
              qs("A good week. Sleep is the weak side."));

    // The shortfalls are recovery 30, sleep 20 and training 10. Only the two largest are named,
    // largest first, and mind gets its own sentence after them.
    const auto three = areas({scored(Kind::Sleep, 60, 80), scored(Kind::Recovery, 40, 70),
                              scored(Kind::Training, 70, 80), scored(Kind::Mind, 40, 60)});
    EXPECT_EQ(HomeBoard::headlineFor(three, 55),
              qs("A mixed week. Recovery and sleep are the weak sides. Mind is "
                 "below usual too, from what you logged."));
    HomeBoard board;
    board.areas = three;
    EXPECT_EQ(board.defaultArea()->kind, Kind::Recovery);

    // Equal shortfalls keep the kind order.
    board.areas = areas({scored(Kind::Training, 50, 70), scored(Kind::Sleep, 50, 70)});
    // Both are 20 below usual. Training was given first, but areas() puts the kinds back in order
    // and sleep comes earlier.
    EXPECT_EQ(board.defaultArea()->kind, Kind::Sleep);
    board.areas = areas({scored(Kind::Nutrition, 50), scored(Kind::Recovery, 60)});
    // Without usual values the lowest score does not simply win: recovery at 60 is chosen over
    // nutrition at 50.
    EXPECT_EQ(board.defaultArea()->kind, Kind::Recovery);
    board.areas = areas({scored(Kind::Nutrition, 50), scored(Kind::Body, 60)});
    EXPECT_EQ(board.defaultArea()->kind, Kind::Nutrition);
}

TEST(HomeBoard, SoftNotes) {
    // after tells whether a weak-side sentence came before, which adds the word too. The texts
    // begin with a space because they are joined to the headline. A low Light score replaces the
    // nutrition sentence, and a mind score 5 below usual is still too close to mention.
    struct Case {
        std::vector<Area> areas;
        bool after;
        const char* want;
    } cases[] = {
        {areas({scored(Kind::Mind, 40, 60)}), false, " Mind is below usual, from what you logged."},
        {areas({scored(Kind::Nutrition, 40, 60)}), true,
         " Nutrition is below usual too, from what you logged."},
        {areas({scored(Kind::Nutrition, 40, 60), scored(Kind::Mind, 40, 60)}), false,
         " Mind and nutrition are below usual, from what you logged."},
        {areas({scored(Kind::Nutrition, 40, 60), scored(Kind::Light, 10, 60)}), true,
         " Daylight reads low, which can mean a sleeve covered the watch."},
        {areas({scored(Kind::Body, 40, 60)}), false, ""},
        {areas({scored(Kind::Mind, 55, 60)}), false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeBoard::softNote(c.areas, c.after), qs(c.want)) << c.want;
}

TEST(HomeBoard, PairNotes) {
    // Returns the notes in pair order: sleep, recovery, nutrition and mind, each with its
    // opposite.
    const auto notes = [](std::initializer_list<Area> given) {
        QStringList out;
        for (const HomeBoard::Pair& p : HomeBoard::pairsFor(areas(given)))
            out << p.note;
        return out;
    };
    const QString missing = qs("Not enough data on one side yet.");
    const QString balanced = qs("In balance.");
    const QString pull = qs(" This is the biggest pull this week.");
    // The limit lies between 15 and 16 points: 60 and 75 are balanced, 60 and 76 are not.
    EXPECT_EQ(notes({scored(Kind::Sleep, 60), scored(Kind::Activity, 75)}),
              (QStringList{balanced, missing, missing, missing}));
    EXPECT_EQ(notes({scored(Kind::Sleep, 60), scored(Kind::Activity, 76)}).first(),
              qs("Activity is ahead and sleep is behind.") + pull);
    // Every pair that ties for the biggest gap says so.
    EXPECT_EQ(notes({scored(Kind::Sleep, 60), scored(Kind::Activity, 80), scored(Kind::Recovery, 80),
                     scored(Kind::Training, 60), scored(Kind::Nutrition, 70), scored(Kind::Body, 53)}),
              (QStringList{qs("Activity is ahead and sleep is behind.") + pull,
                           qs("Recovery is ahead and training is behind.") + pull,
                           qs("Nutrition is ahead and body is behind."), missing}));
    // When Light is the lower side, a covered sensor may be the cause, so neither the usual
    // wording nor the biggest pull sentence appears, though this is the only gap.
    EXPECT_EQ(notes({scored(Kind::Mind, 60), scored(Kind::Light, 40)}).last(),
              qs("Daylight reads lower. A sleeve can hide the watch's light sensor."));
    EXPECT_EQ(notes({scored(Kind::Mind, 40), scored(Kind::Light, 60)}).last(),
              qs("Light is ahead and mind is behind.") + pull);
}

TEST(HomeBoard, AreaNotes) {
    // Takes a pointer to the member to fill, so one helper serves all the numeric fields. The
    // other fields of each day stay unset.
    const auto days = [](std::initializer_list<double> values, std::optional<double> HomeDay::*field) {
        std::vector<HomeDay> out;
        for (double v : values) {
            HomeDay d;
            d.*field = v;
            out.push_back(d);
        }
        return out;
    };
    // Shared by all the cases, although its own kind is Sleep: the kind passed to Scorer::note
    // decides the wording.
    const Area withScore = scored(Kind::Sleep, 50);
    // A difference is stated from 3% on, judged before rounding: 102.9 against 100 prints as 103
    // but counts as about the same. A usual value of 0 gives no percentage, as there is nothing to
    // divide by.
    struct Case {
        Kind kind;
        std::vector<HomeDay> week, usual;
        const char* want;
    } cases[] = {
        {Kind::Sleep, days({7.25}, &HomeDay::sleepHours), days({7.5}, &HomeDay::sleepHours),
         "Average 7 h 15 m a night, 3% below your usual."},
        {Kind::Recovery, days({103}, &HomeDay::recovery), days({100}, &HomeDay::recovery),
         "Mornings average a score of 103, 3% above your usual."},
        {Kind::Recovery, days({102.9}, &HomeDay::recovery), days({100}, &HomeDay::recovery),
         "Mornings average a score of 103, about the same as usual."},
        {Kind::Training, days({45}, &HomeDay::exercise), days({0}, &HomeDay::exercise),
         "Average 45 min a day."},
        {Kind::Body, days({72.25}, &HomeDay::weight), {}, "Weight averages 72.2 kg."},
        {Kind::Body, {}, days({72}, &HomeDay::weight), "Scored from the last 7 days."},
        {Kind::Light,
         days({20, 40}, &HomeDay::daylight),
         {},
         "About 30 min in daylight a day. This is a watch estimate: a sleeve or jacket over the watch reads "
         "as "
         "indoors. Light is not part of Balance."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scorer::note(c.kind, c.week, c.usual, withScore), qs(c.want)) << c.want;

    HomeDay mood;
    // Moods are a list within one day, so the days helper cannot fill them. The mean of 6 and 7 is
    // 6.5.
    mood.moods = {6, 7};
    EXPECT_EQ(Scorer::note(Kind::Mind, {mood}, {}, withScore), qs("Mood averages 6.5 of 10."));
    // An area without a score gets the no data sentence, unlike the Body case above, which has a
    // score but no weight in the week.
    EXPECT_EQ(Scorer::note(Kind::Nutrition, {}, {}, scored(Kind::Nutrition, std::nullopt)),
              qs("No nutrition data in the last 7 days."));
}
