// The chat heard on the desktop's accessibility bus as a screen reader hears
// it, in the real main window by keys, the answers coming from a local model
// server on 127.0.0.1 (a fake one) through the app's own client: an answer
// that arrives is told once where the keyboard is, as a notification in the
// window with the keys, and the keyboard stays there; each turn is a stop read whole and in order, by
// Tab and by the arrows; the copy buttons say which answer they copy. In the
// light look at the default size and the dark one at the smallest.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "common/Clock.h"
#include "stores/ChatSession.h"
#include "stores/ChatStore.h"
#include "support/AtSpiBus.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vitrel::test::chatbus {
namespace {

using journey::ollamaReply;
using journey::rowOf;
using person::settle;
using person::settleUntil;

// Long enough for a reply from the local server on a busy machine, in the
// sanitizer build too.
constexpr int kAnswerWait = 20'000;

struct ChatLook {
    const char* name;
    bool dark;
    QSize size;
};

void PrintTo(const ChatLook& look, std::ostream* out) {
    *out << look.name;
}

// A turn as written or answered (in Markdown), and what a reader must hear
// of it: its first words and its last, with no Markdown mark.
struct Turn {
    QString text;
    QStringList heard;
};

const std::vector<Turn> kTurns = {
    {QStringLiteral("How did I sleep this week?"), {QStringLiteral("How did I sleep this week?")}},
    {QStringLiteral("You slept **7 h 12 min** on most nights, a little more than the week before.\n\n"
                    "- Bedtime moved `23:40` to `23:15`\n- Deep sleep held steady"),
     {QStringLiteral("You slept 7 h 12 min on most nights"), QStringLiteral("Bedtime moved 23:40 to 23:15"),
      QStringLiteral("Deep sleep held steady")}},
    {QStringLiteral("And the week before?"), {QStringLiteral("And the week before?")}},
    {QStringLiteral("The week before you slept **6 h 58 min**, with later bedtimes."),
     {QStringLiteral("The week before you slept 6 h 58 min, with later bedtimes.")}},
};

const QString kThirdQuestion = QStringLiteral("Was it better than last month?");
const QString kThirdAnswer = QStringLiteral("Both months were much alike.");

bool heardWhole(const QString& name, const Turn& turn) {
    for (const QString& part : turn.heard)
        if (!name.contains(part)) return false;
    return !name.contains(QLatin1String("**")) && !name.contains(QLatin1Char('`'));
}

class ChatHeardOnTheBus : public OnTheBus<WindowFixture>, public testing::WithParamInterface<ChatLook> {
protected:
    FakeHttpServer ollamaServer;
    int asked = 0;
    QPalette original = QApplication::palette();

    void SetUp() override {
        OnTheBus<WindowFixture>::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 60))));
        const journey::LocalModel local = journey::localModel(ollamaServer, [this](const HttpRequest&) {
            const QString replies[] = {kTurns[1].text, kTurns[3].text, kThirdAnswer};
            return ollamaReply(replies[std::min(asked++, 2)]);
        });
        ollama = local.models;
        answer = local.answer;
    }

    void TearDown() override {
        OnTheBus<WindowFixture>::TearDown();
        QApplication::setPalette(original);
        settle();
    }

    void start() {
        QApplication::setPalette(GetParam().dark ? darkPalette() : lightPalette());
        make();
        MainWindow& w = open();
        w.resize(GetParam().size);
        ASSERT_TRUE(person::bringToFront(&w));
        ASSERT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, 10000));
        bus->settle();
    }

    Conversation* chat() const { return window->conversation(); }
    QScrollArea* transcript() const { return chat()->findChild<QScrollArea*>(QStringLiteral("transcript")); }
    QWidget* turnText(int i) const {
        const QList<ChatTurn> turns = model->sessions().front().messages;
        MessageRow* row = i < turns.size() ? rowOf(*chat(), turns[i].id) : nullptr;
        if (!row) return nullptr;
        if (auto* bubble = row->findChild<QLabel*>(QStringLiteral("userBubble"))) return bubble;
        return row->findChild<QLabel*>(QStringLiteral("answerText"));
    }
    // Typed into the box and sent with Return: what the bus carried until the
    // answer was stored.
    AtSpiEvents ask(QWidget* field, const QString& question, qsizetype turns) {
        QTest::keyClicks(field, question);
        bus->settle();
        const qsizetype mark = bus->mark();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(settleUntil(
            [&] {
                return model->waitingIDs().isEmpty() && !model->sessions().isEmpty() &&
                       model->sessions().front().messages.size() == turns;
            },
            kAnswerWait));
        bus->settle();
        return bus->since(mark);
    }
    // Whether the news that carries `words` was told once, as a notification
    // a reader speaks as it shows in the window with the keys.
    static bool toldOnce(const AtSpiEvents& heard, const QString& words) {
        int told = 0;
        for (const AtSpiEvent& e : heard.stateChanges(u"showing"))
            if (e.detail1 == 1 && e.source.role == QLatin1String("notification") &&
                e.source.name.contains(words))
                ++told;
        return told == 1;
    }
    // One arrow on a turn: the next turn is heard once, whole.
    void arrowTo(Qt::Key key, int to) {
        SCOPED_TRACE(testing::Message() << (key == Qt::Key_Down ? "Down" : "Up") << " to turn " << to);
        const AtSpiEvents heard = bus->press(key);
        QWidget* text = turnText(to);
        ASSERT_TRUE(text);
        const AtSpiEvents focus = heard.focus();
        ASSERT_EQ(focus.size(), 1) << heard.text();
        EXPECT_EQ(focus.front().object, text) << heard.text();
        EXPECT_TRUE(heardWhole(focus.front().source.name, kTurns[size_t(to)])) << heard.text();
        EXPECT_EQ(QApplication::focusWidget(), text);
    }
};

} // namespace

TEST_P(ChatHeardOnTheBus, AnAnswerIsToldWhereTheKeysAreAndEveryTurnIsReadWhole) {
    start();
    if (HasFatalFailure()) return;
    bus->press(Qt::Key_N, Qt::ControlModifier);
    auto* field = chat()->findChild<QuestionField*>(QStringLiteral("questionField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(settleUntil([&] { return QApplication::focusWidget() == field; }));

    // Each answer is told once while the keyboard stays in the question box.
    const std::pair<int, QString> answers[] = {{1, QStringLiteral("You slept 7 h 12 min")},
                                               {3, QStringLiteral("The week before you slept 6 h 58 min")}};
    for (const auto& [index, opening] : answers) {
        SCOPED_TRACE(opening.toStdString());
        const AtSpiEvents heard = ask(field, kTurns[size_t(index) - 1].text, index + 1);
        EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard stays in the question box";
        EXPECT_TRUE(heard.focus().isEmpty()) << "the reader's focus moves:\n" << heard.text();
        EXPECT_TRUE(toldOnce(heard, opening)) << "no news of the answer where the keyboard is:\n"
                                              << heard.text();
    }

    // Tab round the window from the question box: each turn heard whole, in
    // order; the copy buttons say which answer each copies.
    qsizetype mark = bus->mark();
    for (int i = 0; i < 120 && (i == 0 || QApplication::focusWidget() != field); ++i)
        bus->press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field) << "Tab comes round to the question box";
    const AtSpiEvents walk = bus->since(mark).focus();
    size_t next = 0;
    QStringList copies;
    for (const AtSpiEvent& e : walk) {
        auto* w = qobject_cast<QWidget*>(e.object.data());
        if (!w || !transcript()->isAncestorOf(w)) continue;
        if (next < kTurns.size() && heardWhole(e.source.name, kTurns[next])) ++next;
        if (w->objectName() == QLatin1String("copyAnswer"))
            copies << e.source.name + QStringLiteral(" | ") + e.source.description;
    }
    EXPECT_EQ(next, kTurns.size()) << "turn " << next + 1 << " is not heard whole in its place:\n"
                                   << walk.text();
    ASSERT_EQ(copies.size(), 2) << walk.text();
    EXPECT_NE(copies[0], copies[1]) << "the copy buttons are named alike";
    EXPECT_TRUE(copies[0].contains(QLatin1String("Copy")) && copies[0].contains(answers[0].second))
        << copies[0].toStdString();
    EXPECT_TRUE(copies[1].contains(QLatin1String("Copy")) && copies[1].contains(answers[1].second))
        << copies[1].toStdString();

    // The arrows from the first turn: each in turn, none past the last, and back.
    ASSERT_TRUE(person::tabTo(turnText(0)));
    bus->settle();
    for (int i = 1; i < int(kTurns.size()); ++i)
        arrowTo(Qt::Key_Down, i);
    const AtSpiEvents past = bus->press(Qt::Key_Down);
    EXPECT_TRUE(past.focus().isEmpty()) << past.text();
    for (int i = int(kTurns.size()) - 2; i >= 0; --i)
        arrowTo(Qt::Key_Up, i);

    // An answer that comes while the keyboard reads an earlier turn is told
    // there; the keyboard stays.
    ollamaServer.hold("/api/chat");
    ASSERT_TRUE(person::tabTo(field));
    QTest::keyClicks(field, kThirdQuestion);
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    QWidget* reading = turnText(1);
    ASSERT_TRUE(person::tabTo(reading, true));
    bus->settle();
    mark = bus->mark();
    ollamaServer.release();
    const qsizetype all = qsizetype(kTurns.size()) + 2;
    ASSERT_TRUE(settleUntil(
        [&] { return model->waitingIDs().isEmpty() && model->sessions().front().messages.size() == all; },
        kAnswerWait));
    bus->settle();
    const AtSpiEvents heard = bus->since(mark);
    EXPECT_EQ(QApplication::focusWidget(), reading);
    EXPECT_TRUE(heard.focus().isEmpty()) << heard.text();
    EXPECT_TRUE(toldOnce(heard, kThirdAnswer)) << "no news of the answer on the turn read:\n" << heard.text();

    ASSERT_TRUE(window->isVisible());
    const QList<ChatSession> stored = ChatStore(dir.path(), systemClock()).load().chats;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().messages.size(), all);
}

INSTANTIATE_TEST_SUITE_P(Looks, ChatHeardOnTheBus,
                         testing::Values(ChatLook{"light", false, QSize(1100, 720)},
                                         ChatLook{"dark_smallest", true, QSize(880, 560)}),
                         [](const testing::TestParamInfo<ChatLook>& info) {
                             return std::string(info.param.name);
                         });

} // namespace vitrel::test::chatbus
