/*
 * Tests how a ReportDraft is written as JSON text, read back and compared. The round trip runs
 * over a draft that holds every block type, once without and once with a look, and also checks
 * that its blocks satisfy the contract's schema. A table then fixes the exact text written for
 * small pages, and the last test lists differences that equality must notice. These parts lean on
 * each other: the round trip proves something only because equality sees order, block kind and
 * absent fields.
 */
#include "core/report/ReportTestSupport.h"

#include "report/records/ReportContract.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::everyBlockDraft;

// Sets the schema id and the blocks and leaves the four optional page settings absent. The list is
// taken by value so that it can be moved into the draft.
ReportDraft page(QList<ReportBlock> blocks) {
    return ReportDraft{QStringLiteral("app.vitrel.report.v1"), std::move(blocks), {}, {}, {}, {}};
}

TEST(ReportDraft, EveryBlockTypeRoundTripsThroughItsText) {
    ReportDraft draft = everyBlockDraft();
    QStringList types;
    for (const ReportBlock& b : draft.blocks)
        types << b.type();
    // The types must appear in exactly the contract's order, so a type added to the contract makes
    // this fail until the support draft has a block for it too.
    ASSERT_EQ(types, ReportContract::blockTypes);
    // Its blocks are ones a model could have written: split in two pages to stay
    // within the page's 14 blocks, they pass the schema check.
    EXPECT_EQ(ReportContract::schemaErrors(draft.toJson(), ReportContract::jsonSchema(false)),
              QStringList{QStringLiteral("$.blocks: at most 14")});
    for (const ReportDraft& half : test::everyBlockHalves())
        EXPECT_EQ(ReportContract::schemaErrors(half.toJson(), ReportContract::jsonSchema(false)),
                  QStringList());

    // The look is set on the shared draft and not cleared again, so the pass without a look has to
    // come first.
    for (const bool withLook : {false, true}) {
        if (withLook) draft.look = test::someLook();
        const ReportRead<ReportDraft> back = ReportDraft::readText(draft.json().toUtf8());
        ASSERT_TRUE(back.ok()) << back.failure().path.toStdString()
                               << back.failure().description.toStdString();
        EXPECT_EQ(back.value(), draft);
        // Writing the draft that was read must give the same text again, so nothing is lost or
        // reordered in between.
        EXPECT_EQ(back->json(), draft.json());
    }
}

TEST(ReportDraft, WritesCompactSortedTextWithSlashesAndNonAsciiAsTheyAre) {
    struct Case {
        const char* name;
        ReportDraft draft;
        QString expected;
    };
    // The text mixes a slash, quotes and a non-ASCII letter. Only the quotes gain a backslash in
    // the output; the slash and the é are written as they are.
    ReportDraft full = page({B::Headline{QStringLiteral("a/b \"q\" caf\u00e9"), QStringLiteral("neutral")}});
    full.style = QStringLiteral("poster");
    full.mood = QStringLiteral("bright");
    full.framing = QStringLiteral("contrast");
    full.look = test::someLook();
    // Object keys are sorted at each level, so blocks comes before schema and type follows text
    // and tone. An absent optional leaves no key behind, whereas a list that is present is written
    // even when empty: the timeline has no series_ref but still shows "event_kinds":[]. The same
    // holds for choices, which lets reading restore the difference between absent and empty.
    const std::vector<Case> cases{
        {"no optional page settings", page({}),
         QStringLiteral(R"({"blocks":[],"schema":"app.vitrel.report.v1"})")},
        {"every page setting", full,
         QStringLiteral(R"({"blocks":[{"text":"a/b \"q\" café","tone":"neutral","type":"headline"}],)"
                        R"("framing":"contrast","look":{"chart":"trend_line","framing":"progress",)"
                        R"("hero":"number","illustration":"sleep"},"mood":"bright",)"
                        R"("schema":"app.vitrel.report.v1","style":"poster"})")},
        {"absent optional fields are left out",
         page({B::Cover{QStringLiteral("c"), QStringLiteral("walk"), QStringLiteral("f"), std::nullopt},
               B::MetricTiles{{B::Tile{QStringLiteral("l"), QStringLiteral("v"), std::nullopt}}},
               B::Chart{QStringLiteral("bars"), {QStringLiteral("s")}, QStringLiteral("full"), std::nullopt},
               B::FollowUp{QStringLiteral("p"), QStringLiteral("yes_no"), std::nullopt},
               B::WeekTimeline{QStringLiteral("w"), std::nullopt, {}}}),
         QStringLiteral(
             R"({"blocks":[{"hero_ref":"f","scene":"walk","text":"c","type":"cover"},)"
             R"({"tiles":[{"label":"l","value_ref":"v"}],"type":"metric_tiles"},)"
             R"({"chart_kind":"bars","range":"full","series_refs":["s"],"type":"chart"},)"
             R"({"answer_kind":"yes_no","prompt":"p","type":"follow_up_question"},)"
             R"({"event_kinds":[],"label":"w","type":"week_timeline"}],"schema":"app.vitrel.report.v1"})")},
        {"empty choices are written as an empty list",
         page({B::FollowUp{QStringLiteral("p"), QStringLiteral("short_text"), QStringList()}}),
         QStringLiteral(R"({"blocks":[{"answer_kind":"short_text","choices":[],"prompt":"p",)"
                        R"("type":"follow_up_question"}],"schema":"app.vitrel.report.v1"})")},
        {"control characters are escaped", page({B::OnePicture{QStringLiteral("a\nb\\c")}}),
         QStringLiteral(R"({"blocks":[{"series_ref":"a\nb\\c","type":"one_picture"}],)"
                        R"("schema":"app.vitrel.report.v1"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.draft.json(), c.expected);
        EXPECT_EQ(c.draft.json().toUtf8(), c.expected.toUtf8());
    }
}

TEST(ReportDraft, EqualityComparesCaseFieldsOrderAndPresence) {
    const ReportDraft draft = everyBlockDraft();
    EXPECT_EQ(draft, everyBlockDraft());

    ReportDraft reordered = draft;
    std::swap(reordered.blocks[0], reordered.blocks[1]);
    EXPECT_NE(reordered, draft);

    // These two are also written differently, one without the choices key and one with [], so
    // treating them as equal would hide a change in the text.
    const ReportBlock absent = B::FollowUp{QStringLiteral("p"), QStringLiteral("yes_no"), std::nullopt};
    const ReportBlock empty = B::FollowUp{QStringLiteral("p"), QStringLiteral("yes_no"), QStringList()};
    EXPECT_NE(absent, empty);

    // The same words in another kind of block are another block.
    EXPECT_NE(ReportBlock(B::Disclosure{QStringLiteral("x"), {QStringLiteral("f")}}),
              ReportBlock(B::ThenVsNow{QStringLiteral("x"), {QStringLiteral("f")}}));

    ReportDraft withLook = draft;
    withLook.look = test::someLook();
    EXPECT_NE(withLook, draft);
    ReportDraft otherLook = withLook;
    // The copy already has a look, which makes the access through the arrow valid. The support
    // look has sleep here, as the expected text above shows, so walk is a real change of one
    // nested field.
    otherLook.look->illustration = QStringLiteral("walk");
    EXPECT_NE(otherLook, withLook);
}

} // namespace
} // namespace vitrel
