// The chat heard as a screen reader hears it, in the real main window by
// keys, the answers coming from a local model server on 127.0.0.1 (a fake
// one) through the app's own client, as the desktop's accessibility bus
// carries it: an answer that arrives is told where the keyboard is, and the
// keyboard stays there; each turn, the question and the answer (its
// Markdown as plain text), is a stop read whole and in order, by Tab and by
// the arrows, shown in the view with its ring; the buttons under each answer
// say which answer they act on. In the light look at the default size and
// the dark one at the smallest; pictures of a focused turn are saved for a
// look.
#include "JourneySteps.h"
#include "PersonInput.h"
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/ReaderBus.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/MessageRow.h"
#include "app/kit/keys/FocusRing.h"
#include "stores/ChatStore.h"
#include "support/FakeHttpServer.h"
#include "support/LabHistory.h"

#include <QAccessible>
#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QPointer>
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

namespace vitrel::test::chatreader {
namespace {

using journey::ollamaReply;
using journey::rowOf;
using person::bringToFront;
using person::press;
using person::settle;
using person::settleUntil;
using person::tabTo;

// Long enough for a reply from the local server on a busy machine, in the
// sanitizer build too.
constexpr int kAnswerWait = 20'000;

struct Look {
    const char* name;
    bool dark;
    QSize size;
};

void PrintTo(const Look& look, std::ostream* out) {
    *out << look.name;
}

// A turn as the person wrote it, or as the model answered it in Markdown,
// and what a reader must hear of it: its first words and its last, with no
// Markdown mark.
struct Said {
    QString text;
    QStringList heard;
};

QString nights(int count) {
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << QStringLiteral(
                     "Night %1: you slept **7 h %2 min**, a little more than the night before, and "
                     "your deep sleep held steady while the time you went to bed moved earlier "
                     "by about a quarter of an hour.")
                     .arg(i)
                     .arg(10 + i);
    return parts.join(QStringLiteral("\n\n"));
}

const std::vector<Said> kTurns = {
    {QStringLiteral("How did I sleep this week?"), {QStringLiteral("How did I sleep this week?")}},
    {QStringLiteral("You slept **7 h 12 min** on most nights, a little more than the week before.\n\n"
                    "- Bedtime moved `23:40` to `23:15`\n- Deep sleep held steady"),
     {QStringLiteral("You slept 7 h 12 min on most nights"), QStringLiteral("Bedtime moved 23:40 to 23:15"),
      QStringLiteral("Deep sleep held steady")}},
    {QStringLiteral("And night by night?"), {QStringLiteral("And night by night?")}},
    // Taller than the view at either size.
    {nights(14),
     {QStringLiteral("Night 1: you slept 7 h 11 min"), QStringLiteral("Night 14: you slept 7 h 24 min")}},
};

// A third exchange, asked while the keyboard reads an earlier turn.
const QString kThirdQuestion = QStringLiteral("Was it better than last month?");
const QString kThirdAnswer = QStringLiteral("Both months were much alike.");

// What was heard, a line each, the long names of answers cut short.
std::string brief(const QList<Heard>& heard) {
    QStringList out;
    for (const Heard& h : heard) {
        const QString line = ReaderBus::line(h);
        out << (line.size() > 200 ? line.left(200) + QStringLiteral("\u2026") : line);
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

// Whether the event is news told to a reader: a notification that shows,
// and the words it is named by.
bool toldAsNews(const Heard& h, const QString& words) {
    if (h.type != QAccessible::ObjectShow || !h.name.contains(words)) return false;
    QAccessibleInterface* face = h.object ? QAccessible::queryAccessibleInterface(h.object) : nullptr;
    return face && face->role() == QAccessible::Notification;
}

// Whether a reader heard `name` for the turn: all of it, and no Markdown mark.
bool heardWhole(const QString& name, const Said& turn) {
    for (const QString& part : turn.heard)
        if (!name.contains(part)) return false;
    return !name.contains(QLatin1String("**")) && !name.contains(QLatin1Char('`'));
}

class ChatReaderJourneyTest : public WindowFixture, public testing::WithParamInterface<Look> {
protected:
    FakeHttpServer ollamaServer;
    int asked = 0;
    std::optional<ReaderBus> bus;
    QPalette original = QApplication::palette();

    void SetUp() override {
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 60))));
        const journey::LocalModel local = journey::localModel(ollamaServer, [this](const HttpRequest&) {
            // The answers in turn.
            const QString replies[] = {kTurns[1].text, kTurns[3].text, kThirdAnswer};
            return ollamaReply(replies[std::min(asked++, 2)]);
        });
        ollama = local.models;
        answer = local.answer;
    }

    void TearDown() override {
        WindowFixture::TearDown();
        bus.reset();
        QApplication::setPalette(original);
        settle();
    }

    // The app as it starts in the look, the local model found, a reader listening.
    void start(const Look& look) {
        QApplication::setPalette(look.dark ? darkPalette() : lightPalette());
        make();
        MainWindow& w = open();
        w.resize(look.size);
        ASSERT_TRUE(bringToFront(&w));
        ASSERT_TRUE(QTest::qWaitFor([this] { return model->modelReady(); }, 10000))
            << "the local model is found";
        settle();
        bus.emplace();
    }

    Conversation* chat() const { return window->conversation(); }
    QScrollArea* transcript() const { return chat()->findChild<QScrollArea*>(QStringLiteral("transcript")); }
    // The text of the turn's row, the question's bubble or the answer.
    QWidget* turnText(int i) const {
        const QList<ChatTurn> turns = model->sessions().front().messages;
        MessageRow* row = i < turns.size() ? rowOf(*chat(), turns[i].id) : nullptr;
        if (!row) return nullptr;
        if (auto* bubble = row->findChild<QLabel*>(QStringLiteral("userBubble"))) return bubble;
        return row->findChild<QLabel*>(QStringLiteral("answerText"));
    }

    // The question typed into the box and sent with Return; what a reader
    // heard from then until its answer was stored.
    QList<Heard> ask(QWidget* field, const QString& question, qsizetype turns) {
        QTest::keyClicks(field, question);
        const qsizetype mark = bus->mark();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(settleUntil(
            [&] {
                return model->waitingIDs().isEmpty() && !model->sessions().isEmpty() &&
                       model->sessions().front().messages.size() == turns;
            },
            kAnswerWait))
            << "the answer to \"" << question.toStdString() << "\" is stored";
        settle();
        return bus->since(mark);
    }

    // Where the turn stands in the conversation's view: whole, or from its
    // top when it is taller than the view. Empty when it shows so.
    QString outOfView(QWidget* text) const {
        QWidget* view = transcript()->viewport();
        const QRect at(text->mapTo(view, QPoint()), text->size());
        if (at.height() <= view->height() ? view->rect().contains(at)
                                          : at.top() >= 0 && at.top() < view->height() / 4)
            return {};
        return QStringLiteral("%1 px tall at %2 in a view of %3 px")
            .arg(at.height())
            .arg(at.top())
            .arg(view->height());
    }

    // One arrow key on a turn: the next turn is heard, once, takes the
    // keyboard and shows it, in view.
    void arrowTo(Qt::Key key, int to) {
        SCOPED_TRACE(testing::Message() << (key == Qt::Key_Down ? "Down" : "Up") << " to turn " << to);
        const qsizetype mark = bus->mark();
        press(key);
        const QList<Heard> heard = bus->focusSince(mark);
        QWidget* text = turnText(to);
        ASSERT_TRUE(text);
        ASSERT_EQ(heard.size(), 1) << brief(heard);
        EXPECT_EQ(heard.front().object.data(), static_cast<QObject*>(text)) << brief({heard.front()});
        EXPECT_TRUE(heardWhole(heard.front().name, kTurns[size_t(to)])) << brief({heard.front()});
        EXPECT_EQ(QApplication::focusWidget(), text);
        EXPECT_TRUE(kit::focusShows(text)) << "the turn shows its ring";
        const QString cut = outOfView(text);
        EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
    }
};

} // namespace

TEST_P(ChatReaderJourneyTest, AnAnswerIsToldWhereTheKeysAreAndEveryTurnIsReadWholeInOrder) {
    const Look look = GetParam();
    start(look);
    // A new chat by its key: the question box takes the keys.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    auto* field = chat()->findChild<QuestionField*>(QStringLiteral("questionField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(settleUntil([&] { return QApplication::focusWidget() == field; }));

    // Each answer is told where the keyboard is, and the keyboard stays there.
    const std::pair<int, QString> answers[] = {{1, QStringLiteral("You slept 7 h 12 min")},
                                               {3, QStringLiteral("Night 1: you slept 7 h 11 min")}};
    for (const auto& [index, opening] : answers) {
        SCOPED_TRACE(opening.toStdString());
        const QList<Heard> heard = ask(field, kTurns[size_t(index) - 1].text, index + 1);
        EXPECT_EQ(QApplication::focusWidget(), field) << "the keyboard stays in the question box";
        int told = 0;
        for (const Heard& h : heard) {
            if (h.type == QAccessible::Focus) ADD_FAILURE() << "the reader's focus moves: " << brief({h});
            told += toldAsNews(h, QStringLiteral("Answer %1 is ready: ").arg((index + 1) / 2) + opening);
        }
        EXPECT_EQ(told, 1) << "the answer is told once where the keyboard is; heard:\n" << brief(heard);
        EXPECT_TRUE(field->accessibleDescription().isEmpty()) << "the box keeps no news of its own";
    }

    // Tab round the window from the question box: the turns are heard whole
    // and in order; the copy buttons say which answer each copies.
    qsizetype mark = bus->mark();
    for (int i = 0; i < 120 && (i == 0 || QApplication::focusWidget() != field); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field) << "Tab comes round to the question box";
    const QList<Heard> walk = bus->focusSince(mark);
    size_t next = 0;
    QStringList copies;
    for (const Heard& h : walk) {
        auto* w = qobject_cast<QWidget*>(h.object.data());
        if (!w || !transcript()->isAncestorOf(w)) continue;
        if (next < kTurns.size() && heardWhole(h.name, kTurns[next])) ++next;
        if (w->objectName() == QLatin1String("copyAnswer"))
            copies << h.name + QStringLiteral(" | ") + h.description;
    }
    EXPECT_EQ(next, kTurns.size()) << "turn " << next + 1 << " is not heard whole in its place; heard:\n"
                                   << brief(walk);
    ASSERT_EQ(copies.size(), 2) << brief(walk);
    EXPECT_NE(copies[0], copies[1]) << "the copy buttons are named alike";
    EXPECT_TRUE(copies[0].contains(QLatin1String("Copy")) && copies[0].contains(answers[0].second))
        << copies[0].toStdString();
    EXPECT_TRUE(copies[1].contains(QLatin1String("Copy")) && copies[1].contains(answers[1].second))
        << copies[1].toStdString();

    // The arrows from the first turn: each turn in turn, none past the last,
    // and back.
    ASSERT_TRUE(tabTo(turnText(0)));
    for (int i = 1; i < int(kTurns.size()); ++i)
        arrowTo(Qt::Key_Down, i);
    mark = bus->mark();
    press(Qt::Key_Down);
    EXPECT_TRUE(bus->focusSince(mark).isEmpty()) << brief(bus->since(mark));
    EXPECT_EQ(QApplication::focusWidget(), turnText(int(kTurns.size()) - 1))
        << "Down past the last turn stays";
    for (int i = int(kTurns.size()) - 2; i >= 0; --i)
        arrowTo(Qt::Key_Up, i);

    // Each turn focused, as a person sees it.
    for (int i = 1; i < int(kTurns.size()); ++i) {
        arrowTo(Qt::Key_Down, i);
        person::saveShot(window.get(),
                         QStringLiteral("chat-reader/turn-%1-%2").arg(i + 1).arg(QLatin1String(look.name)));
    }

    // An answer that comes while the keyboard reads an earlier turn is told
    // there; the keyboard and the turn stay where they are.
    ollamaServer.hold("/api/chat");
    ASSERT_TRUE(tabTo(field));
    QTest::keyClicks(field, kThirdQuestion);
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    QWidget* reading = turnText(1);
    ASSERT_TRUE(tabTo(reading, true));
    mark = bus->mark();
    ollamaServer.release();
    const qsizetype all = qsizetype(kTurns.size()) + 2;
    ASSERT_TRUE(settleUntil(
        [&] { return model->waitingIDs().isEmpty() && model->sessions().front().messages.size() == all; },
        kAnswerWait));
    settle();
    const QList<Heard> heard = bus->since(mark);
    EXPECT_EQ(QApplication::focusWidget(), reading);
    EXPECT_TRUE(bus->focusSince(mark).isEmpty()) << brief(heard);
    const QString cut = outOfView(reading);
    EXPECT_TRUE(cut.isEmpty()) << "the turn read goes out of view: " << cut.toStdString();
    int told = 0;
    for (const Heard& h : heard)
        told += toldAsNews(h, QStringLiteral("Answer 3 is ready: ") + kThirdAnswer);
    EXPECT_EQ(told, 1) << "the answer is told once while the turn is read; heard:\n" << brief(heard);
    // The news is gone the next time the turn takes the keyboard.
    arrowTo(Qt::Key_Down, 2);
    mark = bus->mark();
    arrowTo(Qt::Key_Up, 1);
    const QList<Heard> back = bus->focusSince(mark);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_TRUE(back.front().description.isEmpty()) << brief(back);

    // The app lives, and the chat is stored whole.
    ASSERT_TRUE(window->isVisible());
    const QList<ChatSession> stored = ChatStore(dir.path(), systemClock()).load().chats;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().messages.size(), all);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ChatReaderJourneyTest,
    testing::Values(Look{"light", false, QSize(1100, 720)}, Look{"dark_smallest", true, QSize(880, 560)},
                    Look{"light_smallest", false, QSize(880, 560)}, Look{"dark", true, QSize(1100, 720)}),
    [](const testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

} // namespace vitrel::test::chatreader
