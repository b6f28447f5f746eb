/*
 * Checks how a written reply about a Lab result is held against the receipt text it was made from.
 * LabReceipt::pieces cuts the reply at its bracketed citations, and LabReceipt::allows then looks
 * for the numbers of a piece on the receipt line its citation names. LabTiming::allows adds a rule
 * for replies that cite timing windows. The tests go from the fixed texts through whole replies
 * down to the splitting itself.
 */
#include "lab/LabFreeze.h"
#include "lab/LabReceipt.h"
#include "lab/LabTiming.h"

#include "LabReceiptFixture.h"
#include "common/Text.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace vitrel;

namespace {

// The reply table depends on the fixture's numbers, such as 47 on the m.with line and 42 on
// m.without, so a change to the fixture can flip its rows.
QString receipt() {
    const LabResult result = test::receiptResult();
    return LabReceipt::text(test::receiptTest(), result, ContextPack::Window, false, test::receiptSource(),
                            LabFreeze::rule(result.primary), QStringLiteral("Tried twice"));
}

} // namespace

TEST(LabReplyCheck, ContractTexts) {
    // The length and both ends pin the wording without repeating it; an edit that changes the
    // length fails here, next to the version string.
    EXPECT_EQ(LabReceipt::system.size(), 596);
    EXPECT_TRUE(
        LabReceipt::system.startsWith(QStringLiteral("Write one paragraph about this Lab result. Use only")));
    EXPECT_TRUE(LabReceipt::system.endsWith(
        QStringLiteral("call the result confirmed. This is general wellness context, not medical advice.")));
    EXPECT_EQ(LabReceipt::promptVersion, QStringLiteral("lab-explain-3"));
    EXPECT_EQ(LabReceipt::refusal, QStringLiteral("Could not explain this without adding a number."));
}

// Every number must stand on the line of the first citation after it.
TEST(LabReplyCheck, AllowsOnlyNumbersOnTheCitedLine) {
    const QString text = receipt();
    struct Case {
        const char* name;
        const char* reply;
        bool allowed;
    };
    // In "From 12 days without and 47 ms [m.with]" both numbers belong to m.with, and 12 is not on
    // that line, so the reply is refused. An unknown id refuses a reply even with no number before
    // it. Number matching is narrow: 0,62 equals 0.62 and 47.0 equals 47, but 0.620 is not 0.62.
    const std::vector<Case> cases{
        {"no numbers, no citations", "HRV coincided with magnesium days.", true},
        {"number on the cited line", "HRV was 47 ms [m.with] against 42 ms [m.without].", true},
        {"two numbers sharing one citation", "From 12 days without and 47 ms [m.with].", false},
        {"two numbers both on the cited line", "HRV 42 ms, 47 ms, Small [t.1] [t.2] [t.3].", true},
        {"a citation without a number", "The size was moderate [size].", true},
        {"number on another line", "HRV was 42 ms [m.with].", false},
        {"number after the last citation", "HRV was 47 ms [m.with] over 12 days.", false},
        {"unknown id with a number", "HRV rose by 6 [m.rise].", false},
        {"unknown id without a number", "HRV was higher [m.rise].", false},
        {"forged label in a rival", "HRV was 99 ms [m.with].", false},
        {"forged text in a device name", "A gap of 99 [m.gap].", false},
        {"the forged number stays on its own line", "Zinc showed 99 [rival.2].", true},
        {"decimal comma matches a point", "A size of 0,62 [rule].", true},
        {"a trailing .0 is the whole number", "HRV was 47.0 ms [m.with].", true},
        {"another trailing zero differs", "A size of 0.620 [rule].", false},
        {"capitals are no citation", "HRV was 47 ms [M.with].", false},
        {"capitals then a citation", "HRV was 47 ms [M.with] [m.with].", true},
        {"a bracketed number is text", "HRV [47] [m.with].", true},
        {"a bracketed number not on the line", "HRV [12] [m.with].", false},
        {"the day in a note's label", "On 3 Sept [note.1] dinner was late.", true},
        {"also line with a lower-case id", "Resting heart rate 53 bpm [also.restingheartrate].", true},
        {"also line with the raw value", "Resting heart rate 53 bpm [also.restingHeartRate].", false},
        {"one timing window", "Window 1 showed 47 ms [t.1].", false},
        {"two timing windows", "47 ms [t.1] and 46 ms [t.2].", false},
        {"all timing windows", "47 ms [t.1], 46 ms [t.2] and 46 ms [t.3].", true},
        {"a window number not on its line", "47 ms [t.1], 47 ms [t.2] and 46 ms [t.3].", false},
        {"other script digits are numbers", "HRV was \u0664\u0667 ms [m.with].", false},
    };
    // The replies are narrow strings, and one holds digits outside ASCII, so they are decoded as
    // UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(LabReceipt::allows(QString::fromUtf8(c.reply), text), c.allowed) << c.name;
}

TEST(LabReplyCheck, FailsClosedWithoutFieldLines) {
    // A plain sentence passes against a full receipt, but a receipt without field lines refuses
    // even that.
    EXPECT_FALSE(LabReceipt::allows(QStringLiteral("Nothing to say."),
                                    QStringLiteral("LAB RESULT\n") + LabReceipt::cite));
    EXPECT_FALSE(LabReceipt::allows(QStringLiteral("HRV [m.with]."), QString()));
}

TEST(LabReplyCheck, TimingRuleNeedsAllThreeWindowLines) {
    // With t.3 absent the rule does not apply, so citing one window passes.
    const std::map<QString, QString> two{{"t.1", " Timing 1"}, {"t.2", " Timing 2"}, {"m.with", " x"}};
    EXPECT_TRUE(LabTiming::allows(QStringLiteral("only [t.1]"), two));
    std::map<QString, QString> three = two;
    three[QStringLiteral("t.3")] = QStringLiteral(" Timing 3");
    EXPECT_FALSE(LabTiming::allows(QStringLiteral("only [t.2]"), three));
    // Three citations are not enough: t.1 twice does not stand in for t.2. Order is free, as the
    // next check shows.
    EXPECT_FALSE(LabTiming::allows(QStringLiteral("[t.1] [t.1] [t.3]"), three));
    EXPECT_TRUE(LabTiming::allows(QStringLiteral("[t.3] [t.1] [t.2]"), three));
    EXPECT_TRUE(LabTiming::allows(QStringLiteral("nothing [m.with]"), three));
}

TEST(LabReplyCheck, PiecesAndCitations) {
    using P = LabReceipt::Piece;
    // White space just before a bracket is dropped, the no-break space included, while leading
    // space stays. Two citations side by side give a piece with empty text.
    EXPECT_EQ(LabReceipt::pieces(QStringLiteral("HRV was 47 ms [m.with] and 42 ms\u00A0[m.without][size]")),
              (std::vector<P>{{"HRV was 47 ms", QStringLiteral("m.with")},
                              {" and 42 ms", QStringLiteral("m.without")},
                              {"", QStringLiteral("size")}}));
    // An id with a capital stays in the text, and words after the last citation form a piece with
    // no id.
    EXPECT_EQ(LabReceipt::pieces(QStringLiteral("Higher [X.y] then [m.with] done.")),
              (std::vector<P>{{"Higher [X.y] then", QStringLiteral("m.with")}, {" done.", std::nullopt}}));
    EXPECT_EQ(LabReceipt::pieces(QString()), std::vector<P>{});
    // Repeats and reading order are kept.
    EXPECT_EQ(LabReceipt::cited(QStringLiteral("a [m.with] b [t.1] c [m.with] [Bad]")),
              (QStringList{"m.with", "t.1", "m.with"}));
}
