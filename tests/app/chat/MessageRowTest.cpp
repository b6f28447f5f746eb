/*
 * Checks the rules for one chat turn and the row that shows it. The MessageText tests call plain
 * functions for roles, page slots, links and reader wording; the MessageRow tests build real rows
 * and look at their child widgets. A row reaches the outside through the callbacks of a PageHost,
 * which a fake fills with recorders, so a click or a link shows up as an entry in a list.
 */
#include "app/chat/MessageRow.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

using namespace vitrel;

namespace {

// Each call makes a new ID, so two turns with the same text still count as different ones when
// pages are matched by ID.
ChatTurn turn(const QString& role, const QString& content) {
    ChatTurn t;
    t.id = QUuid::createUuid();
    t.role = role;
    t.content = content;
    t.createdAt = QStringLiteral("2026-03-05T07:30:00Z");
    return t;
}

// Holds the state a row asks for and records what it requests. The callbacks keep a pointer to
// this object, so it has to outlive the rows and stay in place; the tests declare it before them.
struct FakeHost {
    std::optional<QUuid> paging;
    bool canMake = true;
    std::vector<QUuid> made;
    std::vector<QUuid> opened;
    std::vector<QUrl> links;

    // The callbacks read the fields when they are called, so a test can change `paging` or
    // `canMake` after the row is built.
    PageHost host() {
        return {[this] { return paging; }, [this](const ChatTurn&) { return canMake; },
                [this](QUuid id) { made.push_back(id); }, [this](QUuid id) { opened.push_back(id); },
                [this](const QUrl& url) { links.push_back(url); }};
    }
};

// Takes null as not shown, so a lookup that finds nothing fails a check instead of crashing. It
// reads the widget's own flag, whatever its parents do.
bool shown(const QWidget* w) {
    return w && !w->isHidden();
}

} // namespace

TEST(MessageText, RolesSlotsLinksAndProse) {
    EXPECT_TRUE(MessageText::isUserTurn(turn(QStringLiteral("user"), {})));
    // The role is compared with its case, so \"User\" is not a user turn.
    EXPECT_FALSE(MessageText::isUserTurn(turn(QStringLiteral("User"), {})));

    // A fenced vitrel block after prose is cut off together with the blank line before it. When
    // the block is the whole answer it is kept, as cutting it would leave nothing to show.
    const QString specOnly = QStringLiteral("```vitrel\n{\"title\":\"x\"}\n```");
    EXPECT_EQ(MessageText::answerText(specOnly), specOnly);
    EXPECT_EQ(MessageText::answerText(QStringLiteral("Sleep went up.\n\n") + specOnly),
              QStringLiteral("Sleep went up."));

    ChatTurn t = turn(QStringLiteral("assistant"), QStringLiteral("x"));
    const QUuid other = QUuid::createUuid();
    using S = MessageText::PageSlot;
    EXPECT_EQ(MessageText::pageSlot(t, std::nullopt, true), S::Make);
    EXPECT_EQ(MessageText::pageSlot(t, std::nullopt, false), S::None);
    EXPECT_EQ(MessageText::pageSlot(t, t.id, true), S::Making);
    // A page being made for another answer does not change this slot: it stays Make, and the row
    // greys the button instead.
    EXPECT_EQ(MessageText::pageSlot(t, other, true), S::Make);
    t.artifactID = QUuid::createUuid();
    // An answer that has its page offers to open it, even while another answer's page is in the
    // making.
    EXPECT_EQ(MessageText::pageSlot(t, other, true), S::Open);

    EXPECT_TRUE(MessageText::opensLink(QUrl(QStringLiteral("https://example.org/a"))));
    EXPECT_TRUE(MessageText::opensLink(QUrl(QStringLiteral("http://example.org"))));
    for (const char* bad :
         {"mailto:a@b.c", "file:///etc/passwd", "javascript:alert(1)", "vitrel://x", "https://"})
        EXPECT_FALSE(MessageText::opensLink(QUrl(QString::fromUtf8(bad)))) << bad;
}

TEST(MessageRow, UserTurnIsAPlainBubbleWithoutActions) {
    FakeHost host;
    MessageRow row(turn(QStringLiteral("user"), QStringLiteral("**How** did I <b>sleep</b>?")), host.host());
    auto* bubble = row.findChild<Bubble*>(QStringLiteral("userBubble"));
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->text(), QStringLiteral("**How** did I <b>sleep</b>?"));
    // With the plain text format the label shows asterisks and tags as typed instead of guessing
    // at rich text.
    EXPECT_EQ(bubble->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.findChild<QToolButton*>(QStringLiteral("copyAnswer")), nullptr);
    EXPECT_EQ(row.findChild<QPushButton*>(QStringLiteral("makePage")), nullptr);
    EXPECT_LE(bubble->sizeHint().width(), Bubble::kMaxWidth);
}

TEST(MessageRow, AnswerShowsMarkdownAndOpensOnlyWebLinksOnClick) {
    FakeHost host;
    const QString content = QStringLiteral("Your **sleep** rose. See [the guide](https://example.org/sleep) "
                                           "or [mail](mailto:a@b.c).\n\n<script>x</script>");
    MessageRow row(turn(QStringLiteral("assistant"), content), host.host());
    row.resize(600, 300);
    row.show();
    auto* text = row.findChild<QLabel*>(QStringLiteral("answerText"));
    ASSERT_TRUE(text);
    // The label holds HTML, so a document turns it back into the words a person sees. The script
    // tag must come out as visible text, which shows that it was escaped and not read as markup.
    QTextDocument doc;
    doc.setHtml(text->text());
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Your sleep rose.")));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("<script>x</script>")));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("**")));
    EXPECT_TRUE(text->text().contains(QStringLiteral("href=\"https://example.org/sleep\"")));
    // With this on, the label would open links itself and pass by the row's own check of the
    // address.
    EXPECT_FALSE(text->openExternalLinks());
    EXPECT_TRUE(host.links.empty()); // nothing opens by itself

    // Emitting the signal stands in for a click. Three links are tried and only the https one
    // reaches the host.
    Q_EMIT text->linkActivated(QStringLiteral("https://example.org/sleep"));
    Q_EMIT text->linkActivated(QStringLiteral("mailto:a@b.c"));
    Q_EMIT text->linkActivated(QStringLiteral("file:///etc/passwd"));
    ASSERT_EQ(host.links.size(), 1u);
    EXPECT_EQ(host.links[0], QUrl(QStringLiteral("https://example.org/sleep")));

    auto* copy = row.findChild<QToolButton*>(QStringLiteral("copyAnswer"));
    ASSERT_TRUE(copy);
    // The clipboard starts with other text, so a button that does nothing can't pass. What is
    // copied is the Markdown source, not the words as shown.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), content);
}

TEST(MessageRow, PageSlotFollowsTheModel) {
    FakeHost host;
    ChatTurn answer = turn(QStringLiteral("assistant"), QStringLiteral("A long answer."));
    MessageRow row(answer, host.host());
    row.show();
    auto* make = row.findChild<QPushButton*>(QStringLiteral("makePage"));
    auto* open = row.findChild<QPushButton*>(QStringLiteral("openPage"));
    auto* making = row.findChild<QWidget*>(QStringLiteral("makingPage"));
    ASSERT_TRUE(make && open && making);
    EXPECT_TRUE(shown(make));
    EXPECT_TRUE(make->isEnabled());
    EXPECT_EQ(make->toolTip(), QStringLiteral("Turn this answer into a page with charts from your data"));
    EXPECT_FALSE(shown(open) || shown(making));
    make->click();
    ASSERT_EQ(host.made.size(), 1u);
    EXPECT_EQ(host.made[0], answer.id);

    host.paging = QUuid::createUuid(); // another answer's page is being made
    // The fake's fields are plain values that signal nothing, so the row has to be told to ask the
    // host again.
    row.refreshActions();
    EXPECT_TRUE(shown(make));
    EXPECT_FALSE(make->isEnabled());

    host.paging = answer.id;
    row.refreshActions();
    EXPECT_TRUE(shown(making));
    EXPECT_FALSE(shown(make));

    host.paging.reset();
    // This changes the test's own copy of the turn; setTurn() hands it to the row, which then
    // swaps its buttons without a call to refreshActions().
    answer.artifactID = QUuid::createUuid();
    row.setTurn(answer);
    EXPECT_TRUE(shown(open));
    EXPECT_FALSE(shown(make) || shown(making));
    open->click();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], *answer.artifactID);

    // The host now refuses pages, so a new answer gets no button to make one, but it can still be
    // copied.
    host.canMake = false;
    MessageRow plain(turn(QStringLiteral("assistant"), QStringLiteral("Short.")), host.host());
    plain.show();
    EXPECT_FALSE(shown(plain.findChild<QPushButton*>(QStringLiteral("makePage"))));
    EXPECT_TRUE(shown(plain.findChild<QToolButton*>(QStringLiteral("copyAnswer"))));
}

TEST(MessageText, WhatAReaderHearsOfATurnAndOfItsButtons) {
    // Runs of white space become one space and the ends are trimmed. In the long sentence
    // \"before,\" ends at character 58 and \"and\" at 62; the cut falls between them and the comma
    // goes too. A single long word has no gap to cut at, so it is cut inside.
    const struct {
        const char* plain;
        const char* opening;
    } openings[] = {
        {"You slept 7 h.", "You slept 7 h."},
        {"  Two\n\nparagraphs  ", "Two paragraphs"},
        // Cut between words, with no comma left before the ellipsis.
        {"You slept 7 h a night, a little more than the week before, and deeper too.",
         "You slept 7 h a night, a little more than the week before\u2026"},
        {"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026"},
    };
    for (const auto& c : openings)
        EXPECT_EQ(MessageText::opening(QString::fromUtf8(c.plain)), QString::fromUtf8(c.opening)) << c.plain;

    EXPECT_EQ(MessageText::turnName(true, 2, QStringLiteral("How did I sleep?")),
              QStringLiteral("Question 2: How did I sleep?"));
    // The number 0 means no number: the name is then just \"Answer\".
    EXPECT_EQ(MessageText::turnName(false, 0, QStringLiteral("About 7 h.")),
              QStringLiteral("Answer: About 7 h."));
    EXPECT_EQ(MessageText::answerReady(3, QStringLiteral("About 7 h.")),
              QStringLiteral("Answer 3 is ready: About 7 h."));
}

// Each turn's text is a stop of its own that a reader reads whole (an
// answer's Markdown as plain text), and the buttons under an answer say
// which answer they act on.
TEST(MessageRow, EachTurnIsAStopReadWholeAndItsButtonsSayWhichAnswerTheyActOn) {
    FakeHost host;
    MessageRow question(turn(QStringLiteral("user"), QStringLiteral("How did I **sleep**?")), host.host());
    question.setNumber(2);
    auto* bubble = question.findChild<Bubble*>(QStringLiteral("userBubble"));
    ASSERT_TRUE(bubble);
    EXPECT_EQ(question.turnText(), bubble);
    EXPECT_TRUE(bubble->focusPolicy() & Qt::TabFocus);
    // A question is read with its asterisks, just as its bubble shows it, while an answer loses
    // its marks.
    EXPECT_EQ(bubble->accessibleName(), QStringLiteral("Question 2: How did I **sleep**?"));

    const QString content = QStringLiteral("You slept **7 h** a night, a little more than the week before, "
                                           "and deeper too.\n\n- Bedtime moved `23:40` to `23:15`");
    MessageRow answer(turn(QStringLiteral("assistant"), content), host.host());
    answer.setNumber(2);
    auto* text = answer.findChild<QLabel*>(QStringLiteral("answerText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(answer.turnText(), text);
    EXPECT_TRUE(text->focusPolicy() & Qt::TabFocus);
    // The name carries the whole answer, past the point where the buttons' description is cut, so
    // the list item at the end has to be in it.
    const QString name = text->accessibleName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Answer 2: You slept 7 h a night, a little more than the week "
                                               "before, and deeper too.")))
        << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("Bedtime moved 23:40 to 23:15"))) << name.toStdString();
    EXPECT_FALSE(name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('`'))) << name.toStdString();

    // The buttons get only the shortened opening, enough to tell one answer from another without
    // reading it all at each button.
    const QString of =
        QStringLiteral("Answer 2: You slept 7 h a night, a little more than the week before\u2026");
    auto* copy = answer.findChild<QToolButton*>(QStringLiteral("copyAnswer"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copy answer"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy"));
    // The button for opening a page is described too, although this answer has no page yet.
    for (const char* button : {"copyAnswer", "makePage", "openPage"})
        EXPECT_EQ(answer.findChild<QWidget*>(QString::fromLatin1(button))->accessibleDescription(), of)
            << button;

    // Another place in the chat renames them all.
    answer.setNumber(3);
    EXPECT_TRUE(text->accessibleName().startsWith(QStringLiteral("Answer 3: You slept")));
    EXPECT_TRUE(copy->accessibleDescription().startsWith(QStringLiteral("Answer 3: You slept")));
}
