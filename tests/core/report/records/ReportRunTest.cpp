/*
 * Checks the stored record of one report run: how it is built, written to JSON, read back and
 * turned into the short lines shown for it. The tests all start from sampleRun(), which puts a
 * two-block document and fixed ids, times and texts on top of the shared passing fixture, and then
 * alter the fields they are about. The headline is filled from what the run itself carries, with
 * no registry passed in.
 */
#include "core/report/ReportRunSupport.h"

#include "report/records/ReportRun.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;
using Status = ReportRun::Status;

// The cover's token has to name a fact in the fixture's registry, because the headline test
// expects it to read "7 h 12 min". No feedback is passed in, so a test that needs one sets it
// afterwards.
ReportRun sampleRun() {
    const test::Fixture f = test::passingFixture();
    GateOutcome gate;
    gate.result = GateResult::ready;
    gate.passed = {f.top};
    gate.templateOnly = false;
    return ReportRun::make(qs("7BC2014A-E971-4305-84FB-8B5A8720CAB9"), 1, f.routine, qs("2026-03-15T07:30:00Z"),
                           ReportTrigger::weekly, Status::ready, gate, f.input,
                           test::document({B::Cover{qs("Nights ran to {{fact_sleep_avg_current}}"), qs("sleep"),
                                                    qs("fact_sleep_avg_current"), std::nullopt},
                                           B::Headline{qs("Second"), qs("neutral")}}),
                           qs("Claude"), true, {qs("{\"a\":1}")},
                           {ReportIssue{ReportIssue::Stage::copy, 2, qs("m"), qs("rewritten")}}, qs("5 of 5"),
                           qs("Repaired on the second try."));
}

TEST(ReportRun, MakeCopiesTheRoutineAndInputAndSetsTheVersions) {
    // sampleRun() builds its own fixture, so these comparisons rely on passingFixture() giving
    // equal values on both calls.
    const test::Fixture f = test::passingFixture();
    const ReportRun r = sampleRun();
    EXPECT_EQ(r.schema, ReportRun::currentSchema);
    EXPECT_EQ(r.routineID, f.routine.id);
    EXPECT_EQ(r.routineName, f.routine.name);
    EXPECT_EQ(r.question, f.routine.question);
    EXPECT_EQ(r.from, f.input.from);
    EXPECT_EQ(r.to, f.input.to);
    EXPECT_EQ(r.compareFrom, f.input.compareFrom);
    EXPECT_EQ(r.compareTo, f.input.compareTo);
    EXPECT_EQ(r.source, qs("iPhone sleep data"));
    EXPECT_EQ(r.reportVersion, qs("1.1"));
    EXPECT_EQ(r.promptVersion, qs("report-compose-1"));
    EXPECT_EQ(r.rulesVersion, qs("report-rules-2026-10"));
    EXPECT_EQ(r.inputHash, f.input.registry.inputHash());
    // Two empty hashes would also satisfy the comparison above.
    EXPECT_FALSE(r.inputHash.isEmpty());
    EXPECT_FALSE(r.feedback);
    EXPECT_FALSE(r.seen);
    EXPECT_FALSE(r.hidden);
    EXPECT_EQ(ReportRun::notUsefulReasons(),
              (QStringList{qs("Already knew"), qs("Not relevant"), qs("Unclear"), qs("Wrong data"), qs("Too long"),
                           qs("Not actionable")}));
}

TEST(ReportRun, JsonRoundTripsAndLeavesAbsentOptionalsOut) {
    ReportRun full = sampleRun();
    full.feedback = ReportRun::Feedback{false, qs("Too long"), qs("2026-03-16T08:00:00Z")};
    full.seen = true;
    const auto back = ReportRun::fromJson(full.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, full);

    ReportRun bare = sampleRun();
    bare.compareFrom.reset();
    bare.compareTo.reset();
    bare.model.reset();
    bare.note.reset();
    const QJsonObject o = bare.toJson();
    for (const char* key : {"compareFrom", "compareTo", "model", "note", "feedback"})
        EXPECT_FALSE(o.contains(qs(key))) << key;
    // The count is taken with the five optional keys above left out, so a new field that is
    // written unconditionally makes it 25.
    EXPECT_EQ(o.size(), 24);
    const auto read = ReportRun::fromJson(o);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bare);

    // Null counts as absent when reading.
    QJsonObject nulls = o;
    // insert keeps a null value under its key, unlike an undefined one, so this differs from the
    // missing keys tested above.
    nulls.insert(qs("model"), QJsonValue::Null);
    nulls.insert(qs("feedback"), QJsonValue::Null);
    ASSERT_TRUE(ReportRun::fromJson(nulls));
    EXPECT_FALSE(ReportRun::fromJson(nulls)->model);
}

// Each case makes one change to a record that reads well, so a refusal can come from nothing but
// that change.
TEST(ReportRun, ReadingIsStrict) {
    const QJsonObject good = sampleRun().toJson();
    const auto without = [&](const char* key) {
        QJsonObject o = good;
        o.remove(qs(key));
        return o;
    };
    const auto with = [&](const char* key, QJsonValue v) {
        QJsonObject o = good;
        o.insert(qs(key), v);
        return o;
    };
    EXPECT_FALSE(ReportRun::fromJson(without("seen")));
    EXPECT_FALSE(ReportRun::fromJson(without("replies")));
    EXPECT_FALSE(ReportRun::fromJson(without("gate")));
    EXPECT_FALSE(ReportRun::fromJson(with("status", qs("done"))));
    EXPECT_FALSE(ReportRun::fromJson(with("trigger", qs("hourly"))));
    // A number is not taken for a boolean, not even 0 for false.
    EXPECT_FALSE(ReportRun::fromJson(with("cloud", 0)));
    EXPECT_FALSE(ReportRun::fromJson(with("schema", 1.5)));
    // Feedback that is present but lacks its time spoils the whole record, while the next case
    // shows that the reason may be missing.
    EXPECT_FALSE(ReportRun::fromJson(with("feedback", QJsonObject{{qs("useful"), true}})));
    const auto noReason = ReportRun::fromJson(
        with("feedback", QJsonObject{{qs("useful"), true}, {qs("at"), qs("2026-03-16T08:00:00Z")}}));
    ASSERT_TRUE(noReason);
    ASSERT_TRUE(noReason->feedback);
    EXPECT_FALSE(noReason->feedback->reason);
    // Unknown keys are ignored, so a record with extra fields still loads.
    EXPECT_TRUE(ReportRun::fromJson(with("unknown", 3)));
    for (Status st : {Status::ready, Status::fromTemplate, Status::generationFailed, Status::stable,
                      Status::insufficientData, Status::silent})
        EXPECT_EQ(ReportRun::statusFromRaw(ReportRun::rawValue(st)), st);
    // The enumerators are spelled differently from these raw names, so renaming one must not
    // change what is written.
    EXPECT_EQ(ReportRun::rawValue(Status::fromTemplate), qs("template"));
    EXPECT_EQ(ReportRun::rawValue(Status::generationFailed), qs("generation_failed"));
}

TEST(ReportRun, HeadlineComesFromTheFirstLeadBlockFilledFromTheRunsRegistry) {
    ReportRun r = sampleRun();
    EXPECT_EQ(r.headline(), qs("Nights ran to 7 h 12 min"));
    ASSERT_TRUE(r.blocks());
    EXPECT_EQ(r.blocks()->size(), 2);

    // The takeaway is passed over because it is no lead block, and the unknown fact turns into an
    // en dash.
    r.reportJSON = test::document({B::Takeaway{qs("t"), {}, qs("descriptive")},
                                   B::Headline{qs("Up {{fact_nowhere}} this week"), qs("neutral")}});
    EXPECT_EQ(r.headline(), qs("Up \u2013 this week"));

    r.reportJSON = test::document({B::Takeaway{qs("t"), {}, qs("descriptive")}});
    EXPECT_EQ(r.headline(), r.routineName);

    // The texts fail in different ways: not JSON, JSON but no object, and an object with an
    // unknown block type. wordsBy() keeps its answer because it does not depend on the document.
    for (const char* text : {"not json", "[1,2]", R"({"schema":"x","blocks":[{"type":"poem"}]})"}) {
        r.reportJSON = qs(text);
        EXPECT_FALSE(r.draft()) << text;
        EXPECT_FALSE(r.blocks()) << text;
        EXPECT_EQ(r.headline(), r.routineName) << text;
        EXPECT_EQ(r.wordsBy(), qs("Claude")) << text;
    }
}

TEST(ReportRun, SurfacesAndWordsBy) {
    struct Case {
        Status status;
        std::optional<QString> model;
        bool cloud;
        bool hidden;
        bool surfaces;
        const char* wordsBy;
    };
    // A model name gets ", on this computer" when cloud is false, and a ready run without a model
    // reads "Rules". A failed generation ignores the model name even though one is set. The silent
    // row stays off the surface with hidden false, so there the status alone is enough.
    const Case cases[] = {
        {Status::ready, qs("Claude"), true, false, true, "Claude"},
        {Status::ready, qs("Llama"), false, false, true, "Llama, on this computer"},
        {Status::ready, std::nullopt, false, false, true, "Rules"},
        {Status::generationFailed, qs("Claude"), true, false, true, "Rules (the model did not answer)"},
        {Status::fromTemplate, std::nullopt, false, false, true, "Rules on this computer"},
        {Status::stable, std::nullopt, false, true, false, "Rules on this computer"},
        {Status::insufficientData, std::nullopt, false, false, true, "Rules on this computer"},
        {Status::silent, std::nullopt, false, false, false, "Rules on this computer"},
    };
    for (const Case& c : cases) {
        ReportRun r = sampleRun();
        r.status = c.status;
        r.model = c.model;
        r.cloud = c.cloud;
        r.hidden = c.hidden;
        EXPECT_EQ(r.surfaces(), c.surfaces) << ReportRun::rawValue(c.status).toStdString();
        EXPECT_EQ(r.wordsBy(), qs(c.wordsBy));
    }
}

} // namespace
} // namespace vitrel
