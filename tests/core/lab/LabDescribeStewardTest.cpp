/*
 * Checks two helpers: one turns a sentence into a change and a number to study, the other writes
 * short progress lines for a running test. The sentence is first matched against the catalogue's
 * labels; when that is not decisive, a model is asked and its reply is accepted only if it names
 * entries of the catalogue. A scripted model stands in for the real one and records the prompt it
 * got. The progress lines come from the states of the with-days up to today, and a last check
 * looks for words in notes that speak for leaving a day out.
 */
#include "lab/LabDescribe.h"
#include "lab/LabSteward.h"

#include "support/Printers.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// Both day counts are 10, with no first day and an empty mask; the tests here depend only on the
// kind, key and label.
LabChoice choice(LabChange::Kind kind, const char* key, const char* label) {
    return {{kind, QString::fromLatin1(key), QString::fromUtf8(label)}, 10, 10, std::nullopt, {}};
}

// The entries are chosen to collide: "Zinc" is contained in "Zinc citrate", and "D3" is too short
// to match. The order matters too, because the prompt lists changes and numbers in catalogue
// order.
LabCatalog catalog() {
    LabCatalog c;
    c.stack = {
        choice(LabChange::Kind::stack, "mg", "Magnesium"), choice(LabChange::Kind::stack, "zinc", "Zinc"),
        choice(LabChange::Kind::stack, "zc", "Zinc citrate"), choice(LabChange::Kind::stack, "d", "D3")};
    c.tags = {choice(LabChange::Kind::tag, "alcohol", "Alcohol")};
    // This measure is here so that a reply of measure:steps can be refused although the catalogue
    // has it.
    c.measures = {{LabMetric::steps, 8000, 10}};
    for (LabMetric m : {LabMetric::deep, LabMetric::sleep, LabMetric::hrv, LabMetric::steps})
        c.metrics.push_back({m, 30, {}, 1.0});
    return c;
}

const LabChange mg{LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};

// A model that answers with the scripted reply and records what it was asked.
struct Script {
    std::optional<QString> reply;
    QString system, user;
    // The closure holds a pointer to this object, so the script must outlive the task; the tests
    // wait for the task within the same statement. The reply is copied out, which lets one script
    // answer several times.
    LabDescribe::Ask ask() {
        return [this](QString s, QString u) -> QCoro::Task<std::optional<QString>> {
            system = s;
            user = u;
            co_return std::optional<QString>(reply);
        };
    }
};

} // namespace

// The flag at the end of a match says that the model is needed. It is false only when exactly one
// change and one number were found. Two candidates, such as zinc and alcohol, leave the change
// empty instead of picking one.
TEST(LabDescribe, LocalMatch) {
    using M = LabDescribe::Match;
    const LabCatalog c = catalog();
    struct Case {
        const char* sentence;
        M expected;
    };
    const LabChange zc{LabChange::Kind::stack, QStringLiteral("zc"), QStringLiteral("Zinc citrate")};
    const Case cases[] = {
        // "sleep" alone names none of the sleep numbers: the model is needed.
        {"I started magnesium, does it help my sleep", {mg, std::nullopt, true}},
        {"I started magnesium, does it help my deep sleep", {mg, LabMetric::deep, false}},
        {"MAGNESIUM AND HRV", {mg, LabMetric::hrv, false}},
        {"zinc citrate and deep sleep", {zc, LabMetric::deep, false}}, // the longer label wins
        {"zinc or alcohol vs steps", {std::nullopt, LabMetric::steps, true}},
        {"D3 and HRV", {std::nullopt, LabMetric::hrv, true}}, // two characters are never matched
        {"nonalcoholic beer, alcohol, and sleep length",
         {LabChange{LabChange::Kind::tag, QStringLiteral("alcohol"), QStringLiteral("Alcohol")},
          LabMetric::sleep, false}}, // found inside a word, once
        {"", {std::nullopt, std::nullopt, true}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(LabDescribe::match(QString::fromUtf8(k.sentence), c), k.expected) << k.sentence;
}

TEST(LabDescribe, ParsesReplies) {
    const LabCatalog c = catalog();
    // The reply names a change as kind:key and a number by its raw value. Both must lead to a
    // catalogue entry, and the pick takes its label from there, since the reply has none.
    const LabDescribe::Pick pick{mg, LabMetric::sleep};
    EXPECT_EQ(LabDescribe::parse(QStringLiteral("{\"change\":\"stack:mg\",\"metric\":\"sleep\"}"), c), pick);
    EXPECT_EQ(LabDescribe::parse(
                  QStringLiteral("Sure!\n```json\n{\"change\":\"stack:mg\",\"metric\":\"sleep\"}\n```"), c),
              pick);
    // The first two have no closing brace after the opening one, so there is no object to cut out.
    // The last has a trailing comma, which strict JSON refuses.
    const char* nothing[] = {
        "{",
        "} {\"change\":\"stack:mg\",\"metric\":\"sleep\"",
        "{\"change\":\"\",\"metric\":\"\"}",
        "{\"change\":\"stack:mg\",\"metric\":\"rem\"}",        // a metric the catalogue lacks
        "{\"change\":\"stack:mg\",\"metric\":\"Sleep\"}",      // raw values match exactly
        "{\"change\":\"measure:steps\",\"metric\":\"sleep\"}", // measures are not searched
        "{\"change\":\"stack:mg\",\"metric\":1}",
        "{\"change\":\"stack:mg\"}",
        "{\"change\":\"stack:mg\",\"metric\":\"sleep\",}",
    };
    for (const char* reply : nothing)
        EXPECT_FALSE(LabDescribe::parse(QString::fromUtf8(reply), c)) << reply;
    EXPECT_EQ(LabDescribe::system.size(), 170);
}

// The local match is undecided on this sentence, as the table above shows, so the model gets
// asked. The expected prompt has one line for each change and number, leaves out the measure and
// ends with the sentence unaltered.
TEST(LabDescribe, ReadsAmbiguousSentenceThroughScriptedModel) {
    const LabCatalog c = catalog();
    const QString sentence = QStringLiteral("I started magnesium, does it help my sleep");
    Script model;
    model.reply = QStringLiteral("{\"change\":\"stack:mg\",\"metric\":\"sleep\"}");
    const auto pick = QCoro::waitFor(LabDescribe::read(sentence, c, model.ask()));
    EXPECT_EQ(pick, (LabDescribe::Pick{mg, LabMetric::sleep}));
    EXPECT_EQ(model.system, LabDescribe::system);
    EXPECT_EQ(model.user,
              QStringLiteral("Changes:\nstack:mg Magnesium\nstack:zinc Zinc\nstack:zc Zinc citrate\n"
                             "stack:d D3\ntag:alcohol Alcohol\n\nNumbers:\ndeep Deep sleep\n"
                             "sleep Sleep length\nhrv HRV\nsteps Steps\n\nSentence: ") +
                  sentence);

    // The reply is well formed, but its key is not in the catalogue, so there is no pick. A model
    // that gives no reply ends the same way.
    model.reply = QStringLiteral("{\"change\":\"stack:melatonin\",\"metric\":\"sleep\"}");
    EXPECT_FALSE(QCoro::waitFor(LabDescribe::read(sentence, c, model.ask())));
    model.reply.reset();
    EXPECT_FALSE(QCoro::waitFor(LabDescribe::read(sentence, c, model.ask())));
}

namespace {

QString labDescribeStewardDay(int d) {
    return QStringLiteral("2026-03-%1").arg(d, 2, 10, QLatin1Char('0'));
}

// The planned 14 with-days are the total in the "of 14" lines, and the label supplies the name in
// the reason line.
LabExperiment running() {
    LabExperiment t;
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium")};
    t.withDays = 14;
    return t;
}

LabDay with(int d, LabDayState s) {
    return {labDescribeStewardDay(d), LabPart::with, std::move(s), {}};
}

} // namespace

TEST(LabSteward, Lines) {
    const auto notLogged = LabDayState::notCounted(QStringLiteral("Magnesium was not logged"));
    const auto travel = LabDayState::notCounted(QStringLiteral("Travel"));
    // Three travel days on the without side would be enough for a reason line if they counted. Day
    // 9 is already in the list but lies after the first "today", so it adds nothing until the
    // second call.
    LabResult r;
    r.days = {{labDescribeStewardDay(1), LabPart::without, travel, {}},
              {labDescribeStewardDay(2), LabPart::without, travel, {}},
              {labDescribeStewardDay(3), LabPart::without, travel, {}},
              with(4, notLogged),
              with(5, notLogged),
              with(6, LabDayState::counted()),
              with(7, LabDayState::gap()),
              with(8, LabDayState::toCome()),
              with(9, notLogged)};
    // Without-side days never count; two lost with-days give no reason line.
    EXPECT_EQ(LabSteward::lines(running(), r, labDescribeStewardDay(8)),
              (QStringList{QStringLiteral("1 of 14 with-days counted, 4 days in."),
                           QStringLiteral("At this rate the with side stays short of 10.")}));
    // Day 9 counts once today reaches it: 3 lost, 5 elapsed, 1 counted.
    EXPECT_EQ(LabSteward::lines(running(), r, labDescribeStewardDay(9)),
              (QStringList{QStringLiteral("3 with-days were not counted because magnesium was not logged."),
                           QStringLiteral("1 of 14 with-days counted, 5 days in."),
                           QStringLiteral("At this rate the with side stays short of 10.")}));

    // Equal tallies: the reason first in text order, its first letter lowered.
    r.days = {with(1, travel),
              with(2, travel),
              with(3, travel),
              with(4, LabDayState::notCounted(QStringLiteral("Left out: Alcohol WAS NOT LOGGED"))),
              with(5, LabDayState::notCounted(QStringLiteral("Left out: Alcohol WAS NOT LOGGED"))),
              with(6, LabDayState::notCounted(QStringLiteral("Left out: Alcohol WAS NOT LOGGED"))),
              with(7, LabDayState::counted()),
              with(8, LabDayState::counted())};
    // Both reasons have three days, and "Left out" sorts before "Travel". The line names the
    // change of the running test, not the name inside the stored reason.
    EXPECT_EQ(LabSteward::lines(running(), r, labDescribeStewardDay(8)).front(),
              QStringLiteral("3 with-days were not counted because magnesium was not logged."));
    // Only the three travel days remain, followed by one counted day. The rate line appears when
    // the days elapsed are more than twice the days counted: 4 is more than 2.
    r.days.resize(3);
    r.days.push_back(with(4, LabDayState::counted()));
    // 4 elapsed, 2 counted would be no rate line; here 4 elapsed and 1 counted.
    EXPECT_EQ(LabSteward::lines(running(), r, labDescribeStewardDay(8)),
              (QStringList{QStringLiteral("3 with-days were not counted because travel."),
                           QStringLiteral("1 of 14 with-days counted, 4 days in."),
                           QStringLiteral("At this rate the with side stays short of 10.")}));
    // Two lost days are too few for a reason line, so just the count line is left.
    r.days = {with(1, LabDayState::counted()), with(2, LabDayState::counted()), with(3, travel),
              with(4, travel)};
    EXPECT_EQ(LabSteward::lines(running(), r, labDescribeStewardDay(8)).size(), 1); // 4 is not more than twice 2
    // No with-day has been reached yet, so there is nothing to report.
    r.days = {{labDescribeStewardDay(1), LabPart::without, LabDayState::counted(), {}}, with(2, LabDayState::toCome())};
    EXPECT_TRUE(LabSteward::lines(running(), r, labDescribeStewardDay(1)).isEmpty());
}

// Case and punctuation around a word don't matter, but the word must stand alone: "will" and
// "illustrated" contain "ill", and "anyway" contains "away", without counting. Inflected forms
// such as "travelling" are not matched either.
TEST(LabSteward, NotesThatSuggestLeavingOut) {
    const std::pair<const char*, bool> cases[] = {
        {"SICK all day", true},   {"Flight to Oslo", true}, {"felt ill.", true},    {"(away)", true},
        {"I will rest", false},   {"illustrated", false},   {"anyway fine", false}, {"", false},
        {"food poisoning", true}, {"travelling", false},
    };
    for (const auto& [note, expected] : cases)
        EXPECT_EQ(LabSteward::noteSuggestsLeaveOut(QString::fromUtf8(note)), expected) << note;
}
