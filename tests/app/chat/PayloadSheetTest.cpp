/*
 * Checks the sheet that shows a payload and asks whether to send it. The first test covers its
 * static texts; the others build a sheet whose two callbacks count into a Counts, act on it,
 * destroy it and compare the counts. The rule under test is that a sheet reports one decision at
 * most, and that being destroyed undecided counts as a cancel.
 */
#include "app/chat/PayloadSheet.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace vitrel;

TEST(PayloadSheetText, TitleAndExplanation) {
    EXPECT_EQ(PayloadSheet::title(QStringLiteral("openai")), QStringLiteral("Send this to Openai?"));
    EXPECT_EQ(PayloadSheet::title(QStringLiteral("anthropic")), QStringLiteral("Send this to Anthropic?"));
    // The first letter of each word is raised and the rest lowered, so odd casing in the input
    // does not survive.
    EXPECT_EQ(PayloadSheet::capitalized(QStringLiteral("gEMINI pro")), QStringLiteral("Gemini Pro"));
    EXPECT_TRUE(PayloadSheet::explanation(true).startsWith(QStringLiteral("A routine sends its question")));
    EXPECT_EQ(
        PayloadSheet::explanation(false),
        QStringLiteral("This is the exact text that leaves this computer. The key stays in the keyring."));
}

namespace {

struct Counts {
    int cancel = 0;
    int send = 0;
};

// The callbacks hold a reference to c, and destroying an undecided sheet calls cancel, so c must
// outlive the sheet. The tests declare Counts first for that reason.
PayloadSheet* sheet(Counts& c, const QString& payload, QWidget* parent = nullptr) {
    return new PayloadSheet(
        QStringLiteral("anthropic"), payload, false, [&c] { ++c.cancel; }, [&c] { ++c.send; }, parent);
}

} // namespace

TEST(PayloadSheet, ShowsTheExactPayload) {
    Counts c;
    // Tags, asterisks, a blank line, double spaces and a final newline would all change if the
    // text were rendered as markup or tidied.
    const QString payload =
        QStringLiteral("Question: <b>how</b> did I sleep?\n\n  2026-03-01 | sleep 7h12 \u00B7 **x**\n");
    std::unique_ptr<PayloadSheet> s(sheet(c, payload));
    s->show();
    auto* text = s->findChild<QPlainTextEdit*>(QStringLiteral("payloadText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(), payload);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("payloadTitle"))->text(),
              QStringLiteral("Send this to Anthropic?"));
    s.reset(); // torn down undecided: cancelled
    EXPECT_EQ(c.cancel, 1);
    EXPECT_EQ(c.send, 0);
}

TEST(PayloadSheet, EveryCloseButSendCancelsOnce) {
    struct Case {
        const char* name;
        std::function<void(PayloadSheet&)> act;
        int cancel;
        int send;
    };
    const std::vector<Case> cases = {
        {"Cancel button",
         [](PayloadSheet& s) { s.findChild<QPushButton*>(QStringLiteral("payloadCancel"))->click(); }, 1, 0},
        {"Send button",
         [](PayloadSheet& s) { s.findChild<QPushButton*>(QStringLiteral("payloadSend"))->click(); }, 0, 1},
        {"Escape", [](PayloadSheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }, 1, 0},
        {"Return",
         [](PayloadSheet& s) { QTest::keyClick(s.focusWidget() ? s.focusWidget() : &s, Qt::Key_Return); }, 0,
         1},
        {"window close", [](PayloadSheet& s) { s.close(); }, 1, 0},
        {"settled elsewhere", [](PayloadSheet& s) { s.dismissSettled(); }, 0, 0},
    };
    for (const auto& tc : cases) {
        Counts c;
        std::unique_ptr<PayloadSheet> s(sheet(c, QString()));
        s->show();
        // The key cases need a window that is really up before events are sent to it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(s.get()));
        s->activateWindow();
        tc.act(*s);
        // The counts are read only after the sheet is gone, so a second cancel from its destructor
        // would show: "Cancel button" must still be 1, and "settled elsewhere" must stay at 0 for
        // both.
        s.reset();
        EXPECT_EQ(c.cancel, tc.cancel) << tc.name;
        EXPECT_EQ(c.send, tc.send) << tc.name;
    }
}

TEST(PayloadSheet, ClosingItsWindowCancels) {
    Counts c;
    auto window = std::make_unique<QWidget>();
    // The parent window owns this sheet, so it is held in a QPointer, which turns null when the
    // window deletes it; a unique_ptr would delete it twice.
    QPointer<PayloadSheet> s = sheet(c, QStringLiteral("x"), window.get());
    s->open();
    window.reset();
    EXPECT_TRUE(s.isNull());
    EXPECT_EQ(c.cancel, 1);
    EXPECT_EQ(c.send, 0);
}
