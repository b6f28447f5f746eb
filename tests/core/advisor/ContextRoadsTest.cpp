/*
 * Follows a question to the chip, text and topic of its selected context. ask() builds a request
 * and sends it through select(), which picks the road, while some tests call metricSliceOf()
 * directly with a ready decision, so that the routing has no part in the result. A request with a
 * span takes the Lab road. The clock is fixed, and the generated days end the day before it, so
 * window lengths and dates can be worked out by hand.
 */
#include "advisor/ContextSelector.h"

#include "AdvisorTestSupport.h"
#include "support/TestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vitrel;
using namespace vitrel::ContextSelector;

namespace {

// Fixed in UTC, so the expected dates do not depend on the machine's clock. It is passed both
// inside the request and as the argument of select().
const QDateTime kContextRoadsNow(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());

// `n` days ending 2026-12-13, each with sleep and steps.
std::vector<AdvisorDay> days(int n) {
    std::vector<AdvisorDay> out;
    for (int i = 0; i < n; ++i) {
        AdvisorDay d;
        // Counts up to the 13th, oldest first: with n = 10, i = 0 is 9 days back, 2026-12-04, and
        // i = 9 is the 13th itself.
        d.date = QDate(2026, 12, 13).addDays(i - n + 1).toString(Qt::ISODate);
        d.sleepHours = 7.0;
        // A different count for each day, so the steps in an output line tell which day it came
        // from.
        d.steps = 8000 + i;
        out.push_back(d);
    }
    return out;
}

AdvisorCorpus corpusOf(std::vector<AdvisorDay> d, QString profile = {}) {
    AdvisorCorpus c;
    c.days = std::move(d);
    c.profile = std::move(profile);
    return c;
}

SelectedContext ask(const QString& q, const AdvisorCorpus& c, ContextPack pack = ContextPack::Window,
                    const PhoneLibrary& lib = {}) {
    Request r;
    r.question = q;
    r.pack = pack;
    r.now = kContextRoadsNow;
    return select(r, c, lib, kContextRoadsNow);
}

QuestionRouter::Decision decision(std::vector<MetricID> metrics, QuestionRouter::Window window) {
    return {std::move(metrics), std::move(window)};
}

} // namespace

TEST(ContextRoads, WindowLength) {
    // The two "how am I" rows differ in `matched` alone and give 14 and 7, so the flag sets the
    // length when the question names no time. A named time wins over it: "last week" is 7 even
    // when matched, and 12 months count as 12 * 30 = 360.
    struct Case {
        const char* question;
        bool matched;
        qint64 days;
    } cases[] = {
        {"the last 3 weeks", false, 21},
        {"this year", false, 365},
        {"the past 12 months", true, 360}, // the named count comes first
        {"this month", false, 30},
        {"last week", true, 7},
        {"today", false, 7},
        {"how am I", true, 14},
        {"how am I", false, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowLength(c.question, c.matched), c.days) << c.question;
}

TEST(ContextRoads, PlainChips) {
    // Forty days are more than the longest window asked for here, so the count of 30 lines below
    // shows that the slice was really cut.
    const AdvisorCorpus c = corpusOf(days(40));
    struct Case {
        const char* question;
        const char* chip;
    } cases[] = {
        {"hello", "Overview \u00B7 7 days"},
        {"How tired was I this month?", "Sleep \u00B7 30 nights"},
        {"Am I resting enough?", "Sleep \u00B7 14 nights"},
        {"How is my recovery?", "Sleep, HRV \u00B7 14 days"},
    };
    for (const Case& k : cases) {
        // The chip counts nights when sleep is the sole group and days once another, such as HRV,
        // joins it.
        const SelectedContext s = ask(k.question, c);
        EXPECT_EQ(s.chip, QString::fromUtf8(k.chip)) << k.question;
        EXPECT_TRUE(s.topic.isEmpty());
    }
    // The month's question carries the last 30 days.
    const QStringList lines = ask("How tired was I this month?", c).text.split('\n');
    EXPECT_EQ(lines.filter(QStringLiteral(" | Sleep 7h")).size(), 30);
    EXPECT_EQ(ask("hello", corpusOf({})),
              (SelectedContext{"Overview \u00B7 7 days", "No health data synced yet.", {}}));
}

TEST(ContextRoads, CompactPackFoldsOlderDaysIntoAWeekLine) {
    // The seven oldest days, with steps 8000 to 8006, fold into one line with a mean of 8003, and
    // the last three keep their own lines. With three days there is nothing to fold, hence the two
    // line breaks checked at the end.
    const QStringList lines =
        ask("How was I over the last 10 days?", corpusOf(days(10)), ContextPack::Compact).text.split('\n');
    EXPECT_EQ(lines,
              (QStringList{"WEEK avg | Sleep 7h | Steps 8003", "2026-12-11 | Sleep 7h | Steps 8007",
                           "2026-12-12 | Sleep 7h | Steps 8008", "2026-12-13 | Sleep 7h | Steps 8009"}));
    EXPECT_EQ(ask("hello", corpusOf(days(3)), ContextPack::Compact).text.count('\n'), 2);
}

// Five days fit in a default window of 7 or 14 days and twenty fit in neither, so older days are
// left out in the second case alone.
TEST(ContextRoads, DaysWithoutTheAskedGroup) {
    // Blood pressure is nowhere: no day gives a line.
    EXPECT_EQ(ask("my blood pressure", corpusOf(days(5), "41 y")).text,
              "PROFILE: 41 y\n\nNo matching days in this window.");
    // With older days left out, the coverage line stands in for the message.
    EXPECT_TRUE(ask("my blood pressure", corpusOf(days(20))).text.startsWith("DATA ON THIS MAC: "));
    EXPECT_FALSE(ask("my blood pressure", corpusOf(days(20))).text.contains("No matching days"));
}

TEST(ContextRoads, MeasureSliceChipsAndUnits) {
    const std::vector<AdvisorDay> ten = days(10);
    using W = QuestionRouter::Window;
    // The chip gives the window asked for, so last(30) says 30 although ten days are held. An open
    // window counts to the last held day: since the 10th is 10 to 13 December, 4 days. A start
    // after that day still gives 1, the lowest count.
    struct Case {
        std::vector<MetricID> metrics;
        W window;
        const char* chip;
    } cases[] = {
        {{MetricID::hrv, MetricID::restingHeartRate}, W::last(30), "HRV, Resting HR \u00B7 30 days"},
        {{MetricID::sleep, MetricID::deep}, W::last(7), "Sleep, Deep sleep \u00B7 7 nights"},
        {{MetricID::sleep, MetricID::steps}, W::last(7), "Sleep, Steps \u00B7 7 days"},
        {{MetricID::steps}, W::since("2026-12-10"), "Steps \u00B7 4 days"},
        {{MetricID::steps}, W::since("2027-01-01"), "Steps \u00B7 1 days"},
        {{MetricID::steps}, W::between("2026-12-05", "2026-12-06"), "Steps \u00B7 2 days"},
        {{MetricID::steps}, W::full(), "Steps \u00B7 10 days"},
    };
    for (const Case& c : cases) {
        const SelectedContext s = metricSliceOf("q", "", ten, ContextPack::Window, PhoneData(),
                                              decision(c.metrics, c.window), kContextRoadsNow, std::nullopt, kContextRoadsNow);
        EXPECT_EQ(s.chip, QString::fromUtf8(c.chip));
        QStringList topic;
        for (MetricID m : c.metrics)
            topic << rawValue(m);
        // The topic lists the measures in the order of the decision, unlike the plain road, where
        // it stays empty.
        EXPECT_EQ(s.topic, topic);
    }
    // Nothing to report: the message, and no sections at all without a library.
    const SelectedContext none = metricSliceOf("q", "41 y", ten, ContextPack::Window, PhoneData(),
                                             decision({MetricID::spo2}, W::last(7)), kContextRoadsNow, 4000, kContextRoadsNow);
    // Seven days back from the 13th start on the 7th, which leaves three older days out. On this
    // road the coverage line and the message both appear, whereas on the plain road the first
    // replaces the second.
    EXPECT_EQ(none.text,
              "PROFILE: 41 y\n\nDATA ON THIS MAC: 4 Dec 2026 to 13 Dec 2026, 10 days. This request carries "
              "7 Dec 2026 to 13 Dec 2026 only. If the answer needs older days, say they are on this Mac and "
              "suggest asking for a longer period, such as \"the last 6 months\" or \"all my history\".\n\n"
              "No matching days in this window.");
}

TEST(ContextRoads, SliceRoom) {
    // 100 - (25 + 40) = 35 is under the floor of 80; less the heading.
    EXPECT_EQ(sliceRoom(100, QString(40, u'q'), {}), 80 - 14);
    // The question counts up to 500 characters: 3000 - 525 = 2475, less
    // the profile line and its blank line (15) and the heading (14).
    EXPECT_EQ(sliceRoom(3000, QString(700, u'q'), "PROFILE: 41 y"), 2446);
    // The room falls back to the floor of 80, but the profile and its blank line take 202, so the
    // result is held at 0 instead of going negative.
    EXPECT_EQ(sliceRoom(0, "q", QString(200, u'p')), 0);
}

TEST(ContextRoads, PeerLineOnlyForVo2maxExplanations) {
    std::vector<AdvisorDay> d = days(30);
    for (size_t i = 0; i < d.size(); ++i)
        d[i].vo2 = 44 + double(i) * 0.02;
    // The settings are stored as JSON texts, so the quotes are part of each value.
    const PhoneData data =
        PhoneData::read({{"@settings/birthDate", "\"1985-05-01\""}, {"@settings/gender", "\"male\""}});
    auto text = [&](const char* q, MetricID m) {
        return metricSliceOf(q, "", d, ContextPack::Window, data,
                           decision({m}, QuestionRouter::Window::last(30)), kContextRoadsNow, std::nullopt, kContextRoadsNow)
            .text;
    };
    // The peer line needs both an explaining question and the VO2max measure. The next two checks
    // change one of these at a time.
    EXPECT_TRUE(text("why is my VO2max change so small?", MetricID::vo2max).contains("VO2MAX peers | "));
    EXPECT_FALSE(text("what is my VO2max?", MetricID::vo2max).contains("peers"));
    EXPECT_FALSE(text("why is my HRV change so small?", MetricID::hrv).contains("peers"));
}

TEST(ContextRoads, LabRanges) {
    const AdvisorCorpus c = corpusOf(days(30), "41 y");
    Request r;
    r.question = QStringLiteral("Did it help my sleep?");
    r.pack = ContextPack::Compact;
    r.now = kContextRoadsNow;
    // Both ends count: 7 days of November and 13 of December make 20. The compact pack still
    // prints just the last three, with no week line, and no coverage line appears although the
    // corpus starts on 14 November.
    r.span = DaySpan{"2026-11-24", "2026-12-13"};
    const SelectedContext s = select(r, c, {}, kContextRoadsNow);
    EXPECT_EQ(s.chip, "Lab \u00B7 20 days");
    EXPECT_EQ(s.text, "PROFILE: 41 y\n\n\nQUESTION DATA\n2026-12-11 | Sleep 7h\n2026-12-12 | Sleep 7h\n"
                      "2026-12-13 | Sleep 7h");
    EXPECT_TRUE(s.topic.isEmpty());

    // This range lies wholly after the last held day, so no day matches, and the chip shows the
    // lowest count of 1 rather than the ten days named.
    r.span = DaySpan{"2027-02-01", "2027-02-10"};
    EXPECT_EQ(
        select(r, c, {}, kContextRoadsNow),
        (SelectedContext{"Lab \u00B7 1 days", "PROFILE: 41 y\n\nNo matching days in this window.", {}}));
    // With no days at all, this road gives the no-match message and not the "No health data synced
    // yet." of the plain road.
    EXPECT_EQ(select(r, corpusOf({}), {}, kContextRoadsNow).text, "No matching days in this window.");
}
