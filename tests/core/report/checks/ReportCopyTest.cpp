/*
 * Checks the rules for free text in report blocks. ReportCopy::check takes a whole block and gives
 * one of three verdicts: Ok, Rewritten with the new block and its notes, or Rejected with a
 * reason. The first two tests cover single headlines and then blocks with several texts. The
 * others cover what such checks need: mapTexts and texts visiting a block in the same order, the
 * token reader and the banned-word search.
 */
#include "report/checks/ReportCopy.h"
#include "core/report/ReportTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;
using test::qs;

// Used for the input and for the expected rewrite alike, so a comparison also fails if check()
// alters anything but the text.
ReportBlock headline(const QString& text) {
    return B::Headline{text, qs("neutral")};
}

// What the copy rules make of one text standing as a headline.
struct TextCase {
    // The three outcomes are told apart by which field is set. A rejection is looked at first, so
    // the null rewrittenTo in those rows is never read.
    const char* text;
    // Empty for a text that passes unchanged.
    const char* rewrittenTo;
    // Compared whole, order included: the phrases in lower case and inside quotation marks.
    QStringList notes;
    const char* rejection;
};

TEST(ReportCopy, TextsPassAreRewrittenOrRejected) {
    const QString eighty =
        qs("Nightly sleep is usually 7 hours but this week went on and on beyond the usual end");
    // Well-formed tokens are set aside first, so digits or words such as "cause" inside them pass.
    // {{Fact_1}} has a capital, is no token, and its digit counts. Digits of other scripts count
    // too, while number words and the subscript in VO₂max do not. Rejection wins over rewriting,
    // as the "symptom" row shows. Matching ignores case and takes whole words, so "retreat"
    // passes. "Were Caused By" is replaced as one phrase, not as "caused" with leftovers. A phrase
    // repeated within one text gives one note.
    const std::vector<TextCase> cases{
        {"Sleep rose {{fact_sleep_delta}} this week", "", {}, nullptr},
        {"{{fact_hrv_7d}} on average", "", {}, nullptr},
        {"{{ fact_hrv_7d }} at night, about {{fact_x.2}}", "", {}, nullptr},
        {"Three nights over, ninety % of the time", "", {}, nullptr},
        {"VO\u2082max held", "", {}, nullptr},
        {"You slept 7 hours",
         nullptr,
         {},
         "A number written out instead of a {{fact_id}} token: \"You slept 7 hours\"."},
        {"{{Fact_1}} nights",
         nullptr,
         {},
         "A number written out instead of a {{fact_id}} token: \"{{Fact_1}} nights\"."},
        {"Slept \u0667 hours",
         nullptr,
         {},
         "A number written out instead of a {{fact_id}} token: \"Slept \u0667 hours\"."},
        {"Late caffeine caused shorter sleep",
         "Late caffeine coincided with shorter sleep",
         {qs("\"caused\"")},
         nullptr},
        {"Caused by stress", "coincided with by stress", {qs("\"caused\"")}, nullptr},
        {"Short nights Were Caused By late meals",
         "Short nights coincided with late meals",
         {qs("\"were caused by\"")},
         nullptr},
        {"HRV Improved, then worsened",
         "HRV rose, then fell",
         {qs("\"improved\""), qs("\"worsened\"")},
         nullptr},
        {"Due to travel and due to work", "alongside travel and alongside work", {qs("\"due to\"")}, nullptr},
        {"Training led to calm that resulted in more sleep because of rest",
         "Training came with calm that came with more sleep alongside rest",
         {qs("\"because of\""), qs("\"led to\""), qs("\"resulted in\"")},
         nullptr},
        {"Caffeine may cause poor sleep", nullptr, {}, "Wording not allowed: \"cause\"."},
        {"Your Risk is low", nullptr, {}, "Wording not allowed: \"risk\"."},
        {"A preventive habit", nullptr, {}, "Wording not allowed: \"preventive\"."},
        {"Mind the dosage", nullptr, {}, "Wording not allowed: \"dosage\"."},
        {"An old injury", nullptr, {}, "Wording not allowed: \"injury\"."},
        {"You've got this", nullptr, {}, "Wording not allowed: \"you've got\"."},
        {"You\u2019ve got this", "", {}, nullptr},
        {"A retreat, precure and s\u00e9cure", "", {}, nullptr},
        {"Sleep improved, a possible symptom", nullptr, {}, "Wording not allowed: \"symptom\"."},
        {"7 nights of insomnia",
         nullptr,
         {},
         "A number written out instead of a {{fact_id}} token: \"7 nights of insomnia\"."},
        {"Sleep {{cause}} held", "", {}, nullptr},
    };
    for (const TextCase& c : cases) {
        // All rows share one loop and a failed expectation does not stop it, so the trace tells
        // which text failed.
        SCOPED_TRACE(c.text);
        const ReportCopy::Verdict v = ReportCopy::check(headline(qs(c.text)));
        if (c.rejection) {
            EXPECT_EQ(v, ReportCopy::Verdict(ReportCopy::Rejected{qs(c.rejection)}));
        } else if (QString(qs(c.rewrittenTo)).isEmpty()) {
            EXPECT_EQ(v, ReportCopy::Verdict(ReportCopy::Ok{}));
        } else {
            EXPECT_EQ(v, ReportCopy::Verdict(ReportCopy::Rewritten{headline(qs(c.rewrittenTo)), c.notes}));
        }
    }

    // Only the first 60 characters of a long text are quoted.
    const ReportCopy::Verdict v = ReportCopy::check(headline(eighty));
    // The text has 82 characters and the cut falls inside a word: the quote ends in "and o". The
    // digit is the 26th character, well within the quoted part.
    EXPECT_EQ(
        v, ReportCopy::Verdict(ReportCopy::Rejected{
               qs("A number written out instead of a {{fact_id}} token: \"") + eighty.left(60) + qs("\".")}));
}

TEST(ReportCopy, EveryTextOfABlockIsCheckedAndRewrittenInPlace) {
    // Notes follow text order; a phrase found in two texts is noted twice.
    const ReportBlock tiles =
        B::MetricTiles{{B::Tile{qs("Sleep improved"), qs("fact_a"), std::nullopt},
                        B::Tile{qs("Recovery improved due to rest"), qs("fact_b"), qs("fact_c")}}};
    // Labels change while fact ids, and the missing second id of the first tile, stay as they
    // were.
    const ReportBlock expected =
        B::MetricTiles{{B::Tile{qs("Sleep rose"), qs("fact_a"), std::nullopt},
                        B::Tile{qs("Recovery rose alongside rest"), qs("fact_b"), qs("fact_c")}}};
    // The first note comes from the first tile, the other two from the second. Within that tile
    // "due to" is noted before "improved" although it stands later in the sentence, so notes
    // inside one text need not follow its wording.
    EXPECT_EQ(ReportCopy::check(tiles),
              ReportCopy::Verdict(
                  ReportCopy::Rewritten{expected, {qs("\"improved\""), qs("\"due to\""), qs("\"improved\"")}}));

    // A digit in a later text rejects the block even when an earlier one needs a rewrite.
    const ReportBlock question = B::FollowUp{qs("Did it help?"), qs("single_choice"),
                                             QStringList{qs("It caused calm"), qs("Over 3 nights")}};
    // "It caused calm" alone would only be rewritten. The rejection covers the whole block, and
    // its reason quotes the option holding the digit, not the question or the first option.
    EXPECT_EQ(ReportCopy::check(question),
              ReportCopy::Verdict(ReportCopy::Rejected{
                  qs("A number written out instead of a {{fact_id}} token: \"Over 3 nights\".")}));

    // Ids, kinds and cells are no free text: digits and banned words there pass.
    const ReportBlock table = B::SmallTable{{qs("Now")}, {B::TableRow{qs("Sleep"), {qs("fact_risk_7")}}}};
    // The cell holds both a digit and "risk", either of which would matter in free text.
    EXPECT_EQ(ReportCopy::check(table), ReportCopy::Verdict(ReportCopy::Ok{}));
    EXPECT_EQ(ReportCopy::check(B::OnePicture{qs("series_9")}), ReportCopy::Verdict(ReportCopy::Ok{}));
    EXPECT_EQ(ReportCopy::check(B::Chart{qs("bars"), {qs("series_1")}, qs("full"), std::nullopt}),
              ReportCopy::Verdict(ReportCopy::Ok{}));
}

TEST(ReportCopy, MapTextsVisitsTheTextsInTheirListedOrder) {
    // The draft supplies the blocks, so a block type is covered here only if everyBlockDraft()
    // contains it.
    for (const ReportBlock& block : test::everyBlockDraft().blocks) {
        SCOPED_TRACE(block.type().toStdString());
        int n = 0;
        // The counter is captured by reference and goes up with each call, so the prefix records
        // the visiting order. Texts a and b must come back as 0a and 1b; visiting them the other
        // way round would give 1a and 0b.
        const ReportBlock mapped = block.mapTexts([&](const QString& t) { return QString::number(n++) + t; });
        QStringList expected;
        const QStringList before = block.texts();
        for (qsizetype i = 0; i < before.size(); ++i)
            expected << QString::number(i) + before.at(i);
        EXPECT_EQ(mapped.texts(), expected);
        // Only the number of references is compared. A prefix leaves any token in the text intact,
        // so none may be lost or added.
        EXPECT_EQ(mapped.factRefs().size(), block.factRefs().size());
        // Mapping each text to itself must give an equal block, which catches a field that
        // mapTexts forgets to carry over.
        EXPECT_EQ(block.mapTexts([](const QString& t) { return t; }), block);
        EXPECT_EQ(mapped.type(), block.type());
    }
}

TEST(ReportCopy, TokensAndBannedWord) {
    // Names come back without braces or padding, in text order and with repeats kept. A capital or
    // a leading digit makes a name invalid.
    EXPECT_EQ(ReportCopy::tokens(qs("{{a}} and {{ b_2 }} and {{a}}, not {{B}} or {{ 1x }}")),
              (QStringList{qs("a"), qs("b_2"), qs("a")}));
    EXPECT_EQ(ReportCopy::tokens(qs("{{a}")), QStringList());
    // The word is returned in lower case whatever the text used, which is also how the rejection
    // reasons above quote it.
    EXPECT_EQ(ReportCopy::bannedWord(qs("A DIAGNOSIS here")), qs("diagnosis"));
    // The full word is reported, not the shorter "treatment" inside it.
    EXPECT_EQ(ReportCopy::bannedWord(qs("treatments and treats")), qs("treatments"));
    EXPECT_EQ(ReportCopy::bannedWord(qs("Causing it, a cure")), qs("causing"));
    // Nothing found is an empty optional, and a word inside a token is not searched.
    EXPECT_EQ(ReportCopy::bannedWord(qs("{{risk}} only")), std::nullopt);
    EXPECT_EQ(ReportCopy::bannedWord(qs("Stop  taking")), std::nullopt);
    // These sizes pin both rule lists. Adding or removing a rule fails here until the count is
    // updated, a reminder to add a row for it above.
    EXPECT_EQ(ReportCopy::rewrites().size(), 9);
    EXPECT_EQ(ReportCopy::banned().size(), 18);
}

} // namespace
} // namespace vitrel
