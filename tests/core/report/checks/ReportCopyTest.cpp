#include "report/checks/ReportCopy.h"
#include "core/report/ReportTestSupport.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using test::B;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

ReportBlock headline(const QString& text) {
    return B::Headline{text, s("neutral")};
}

// What the copy rules make of one text standing as a headline.
struct TextCase {
    const char* text;
    // Empty for a text that passes unchanged.
    const char* rewrittenTo;
    QStringList notes;
    const char* rejection;
};

TEST(ReportCopy, TextsPassAreRewrittenOrRejected) {
    const QString eighty =
        s("Nightly sleep is usually 7 hours but this week went on and on beyond the usual end");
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
         {s("\"caused\"")},
         nullptr},
        {"Caused by stress", "coincided with by stress", {s("\"caused\"")}, nullptr},
        {"Short nights Were Caused By late meals",
         "Short nights coincided with late meals",
         {s("\"were caused by\"")},
         nullptr},
        {"HRV Improved, then worsened",
         "HRV rose, then fell",
         {s("\"improved\""), s("\"worsened\"")},
         nullptr},
        {"Due to travel and due to work", "alongside travel and alongside work", {s("\"due to\"")}, nullptr},
        {"Training led to calm that resulted in more sleep because of rest",
         "Training came with calm that came with more sleep alongside rest",
         {s("\"because of\""), s("\"led to\""), s("\"resulted in\"")},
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
        SCOPED_TRACE(c.text);
        const ReportCopy::Verdict v = ReportCopy::check(headline(s(c.text)));
        if (c.rejection) {
            EXPECT_EQ(v, ReportCopy::Verdict(ReportCopy::Rejected{s(c.rejection)}));
        } else if (QString(s(c.rewrittenTo)).isEmpty()) {
            EXPECT_EQ(v, ReportCopy::Verdict(ReportCopy::Ok{}));
        } else {
            EXPECT_EQ(v, ReportCopy::Verdict(ReportCopy::Rewritten{headline(s(c.rewrittenTo)), c.notes}));
        }
    }

    // Only the first 60 characters of a long text are quoted.
    const ReportCopy::Verdict v = ReportCopy::check(headline(eighty));
    EXPECT_EQ(
        v, ReportCopy::Verdict(ReportCopy::Rejected{
               s("A number written out instead of a {{fact_id}} token: \"") + eighty.left(60) + s("\".")}));
}

TEST(ReportCopy, EveryTextOfABlockIsCheckedAndRewrittenInPlace) {
    // Notes follow text order; a phrase found in two texts is noted twice.
    const ReportBlock tiles =
        B::MetricTiles{{B::Tile{s("Sleep improved"), s("fact_a"), std::nullopt},
                        B::Tile{s("Recovery improved due to rest"), s("fact_b"), s("fact_c")}}};
    const ReportBlock expected =
        B::MetricTiles{{B::Tile{s("Sleep rose"), s("fact_a"), std::nullopt},
                        B::Tile{s("Recovery rose alongside rest"), s("fact_b"), s("fact_c")}}};
    EXPECT_EQ(ReportCopy::check(tiles),
              ReportCopy::Verdict(
                  ReportCopy::Rewritten{expected, {s("\"improved\""), s("\"due to\""), s("\"improved\"")}}));

    // A digit in a later text rejects the block even when an earlier one needs a rewrite.
    const ReportBlock question = B::FollowUp{s("Did it help?"), s("single_choice"),
                                             QStringList{s("It caused calm"), s("Over 3 nights")}};
    EXPECT_EQ(ReportCopy::check(question),
              ReportCopy::Verdict(ReportCopy::Rejected{
                  s("A number written out instead of a {{fact_id}} token: \"Over 3 nights\".")}));

    // Ids, kinds and cells are no free text: digits and banned words there pass.
    const ReportBlock table = B::SmallTable{{s("Now")}, {B::TableRow{s("Sleep"), {s("fact_risk_7")}}}};
    EXPECT_EQ(ReportCopy::check(table), ReportCopy::Verdict(ReportCopy::Ok{}));
    EXPECT_EQ(ReportCopy::check(B::OnePicture{s("series_9")}), ReportCopy::Verdict(ReportCopy::Ok{}));
    EXPECT_EQ(ReportCopy::check(B::Chart{s("bars"), {s("series_1")}, s("full"), std::nullopt}),
              ReportCopy::Verdict(ReportCopy::Ok{}));
}

TEST(ReportCopy, MapTextsVisitsTheTextsInTheirListedOrder) {
    for (const ReportBlock& block : test::everyBlockDraft().blocks) {
        SCOPED_TRACE(block.type().toStdString());
        int n = 0;
        const ReportBlock mapped = block.mapTexts([&](const QString& t) { return QString::number(n++) + t; });
        QStringList expected;
        const QStringList before = block.texts();
        for (qsizetype i = 0; i < before.size(); ++i)
            expected << QString::number(i) + before.at(i);
        EXPECT_EQ(mapped.texts(), expected);
        EXPECT_EQ(mapped.factRefs().size(), block.factRefs().size());
        EXPECT_EQ(block.mapTexts([](const QString& t) { return t; }), block);
        EXPECT_EQ(mapped.type(), block.type());
    }
}

TEST(ReportCopy, TokensAndBannedWord) {
    EXPECT_EQ(ReportCopy::tokens(s("{{a}} and {{ b_2 }} and {{a}}, not {{B}} or {{ 1x }}")),
              (QStringList{s("a"), s("b_2"), s("a")}));
    EXPECT_EQ(ReportCopy::tokens(s("{{a}")), QStringList());
    EXPECT_EQ(ReportCopy::bannedWord(s("A DIAGNOSIS here")), s("diagnosis"));
    EXPECT_EQ(ReportCopy::bannedWord(s("treatments and treats")), s("treatments"));
    EXPECT_EQ(ReportCopy::bannedWord(s("Causing it, a cure")), s("causing"));
    EXPECT_EQ(ReportCopy::bannedWord(s("{{risk}} only")), std::nullopt);
    EXPECT_EQ(ReportCopy::bannedWord(s("Stop  taking")), std::nullopt);
    EXPECT_EQ(ReportCopy::rewrites().size(), 9);
    EXPECT_EQ(ReportCopy::banned().size(), 18);
}

} // namespace
} // namespace vitrel
