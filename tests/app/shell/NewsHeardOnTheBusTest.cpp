// News that comes on its own time (an answer, a report ready, a send that
// needs a key, a save that failed), heard on the desktop's accessibility bus
// as a screen reader hears it, in the real main window driven by keys, with
// the keyboard in the chat, in the sidebar or on another page: each is heard
// once, as a notification a reader speaks as it shows, named by its words,
// and the keyboard stays where it was. A new chat made after an answer was
// told hears nothing of it. The light look at the default size, the dark one
// at the smallest.
#include "HeldModelJourney.h"
#include "ReaderSteps.h"

#include "app/chat/ComposerParts.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/reader/ReaderNews.h"
#include "support/AtSpiBus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <ostream>
#include <string>

namespace vitrel::test::news {
namespace {

using person::settle;
using person::settleUntil;

// Where the keyboard is as the news comes.
enum class Where { chat, sidebar, page };

const char* nameOf(Where where) {
    switch (where) {
    case Where::chat:
        return "chat";
    case Where::sidebar:
        return "sidebar";
    case Where::page:
        return "page";
    }
    return "";
}

struct LookAndPlace {
    ReaderLook look;
    Where where;
};

void PrintTo(const LookAndPlace& p, std::ostream* out) {
    *out << p.look.name << ", the keyboard in the " << nameOf(p.where);
}

const QString kAnswer = QStringLiteral("Much as usual.");
const QString kQuestion = QStringLiteral("How did I sleep?");

// The notifications a reader heard show, by their names as read over the bus.
QStringList notificationsHeard(const AtSpiEvents& heard) {
    QStringList out;
    for (const AtSpiEvent& e : heard.stateChanges(u"showing"))
        if (e.detail1 == 1 && e.source.role == QLatin1String("notification")) out << e.source.name;
    return out;
}

// Whether any event heard carries `words`, in what a reader read of its
// object or in its own text.
bool anyCarries(const AtSpiEvents& heard, const QString& words) {
    for (const AtSpiEvent& e : heard)
        if (e.source.name.contains(words) || e.source.description.contains(words) || e.text.contains(words))
            return true;
    return false;
}

template <typename Base> class NewsFixture : public OnTheBus<HeldModelJourney>, public Base {
protected:
    MainWindow& startIn(const ReaderLook& look) {
        MainWindow& w = start(nightsCutLastMonth(now.date()), false, look.dark);
        w.resize(look.size);
        settle();
        return w;
    }

    QuestionField* field() const { return shown<QuestionField>(QStringLiteral("questionField")); }
    QTreeWidget* sidebarList() const { return window->sidebar()->list(); }

    // A new chat by its key, the question typed and sent by Return while the
    // model holds its answer: the keyboard is in the question box.
    void askHeld(const QString& question) {
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(settleUntil([&] { return field() && QApplication::focusWidget() == field(); }))
            << "the new chat's question box takes the keys";
        ollamaServer.hold("/api/chat");
        const qsizetype before = ollamaServer.held();
        QTest::keyClicks(field(), question);
        QTest::keyClick(field(), Qt::Key_Return);
        ASSERT_TRUE(settleUntil([&] { return ollamaServer.held() > before; }, kHeldWait))
            << "the question is asked";
        settle();
    }

    // The keyboard taken where the person goes, by keys and clicks: the chat's
    // question box, the sidebar's list, or the first control of Home.
    void keysTo(Where where) {
        switch (where) {
        case Where::chat:
            if (!field() || !field()->isVisible()) {
                QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
                settle();
            }
            ASSERT_TRUE(person::tabTo(field()));
            break;
        case Where::sidebar:
            ASSERT_TRUE(person::tabTo(sidebarList(), true));
            break;
        case Where::page: {
            click(QStringLiteral("home"));
            settle();
            QWidget* first = kit::firstControl(window->currentPage());
            ASSERT_TRUE(first) << "Home has a control to reach";
            ASSERT_TRUE(person::tabTo(first));
            break;
        }
        }
        settle();
    }

    // What a reader heard while `step` let the model's held answer go and
    // the app took it in, until `done`: each notification once, the
    // keyboard not moved.
    template <typename Done> AtSpiEvents heardAsHeldAnswersGo(Done done) {
        QWidget* keys = QApplication::focusWidget();
        EXPECT_TRUE(keys) << "the keyboard is somewhere";
        const AtSpiEvents heard = bus->hearOn([&] {
            ollamaServer.release();
            EXPECT_TRUE(settleUntil(done, kHeldWait)) << "the app takes in what the model wrote";
            settle();
        });
        EXPECT_EQ(QApplication::focusWidget(), keys) << "the keyboard stays where it was";
        EXPECT_TRUE(heard.focus().isEmpty()) << "the reader's focus moves:\n" << heard.text();
        return heard;
    }
};

class NewsOnTheBus : public NewsFixture<testing::WithParamInterface<ReaderLook>> {};
class ReportNewsOnTheBus : public NewsFixture<testing::WithParamInterface<LookAndPlace>> {};
class KeyNewsOnTheBus : public NewsFixture<testing::WithParamInterface<LookAndPlace>> {};

} // namespace

// An answer is told once wherever the keyboard is: in its chat's question
// box, in the sidebar, on another page and in a new chat's box (naming the
// chat it came to where that is not the one on show). A new chat made by its
// key after an answer was told hears nothing of it.
TEST_P(NewsOnTheBus, AnAnswerIsToldOnceWhereverTheKeyboardIsAndANewChatHearsNoOldAnswer) {
    startIn(GetParam());
    const QString here = QStringLiteral("Answer 1 is ready: ") + kAnswer;
    const QString elsewhere =
        QStringLiteral("Answer 1 is ready in \u201c%1\u201d: %2").arg(kQuestion, kAnswer);
    const std::pair<Where, QString> places[] = {
        {Where::chat, here}, {Where::sidebar, here}, {Where::page, elsewhere}};
    for (const auto& [where, told] : places) {
        SCOPED_TRACE(nameOf(where));
        askHeld(kQuestion);
        keysTo(where);
        const AtSpiEvents heard = heardAsHeldAnswersGo([&] { return model->waitingIDs().isEmpty(); });
        EXPECT_EQ(notificationsHeard(heard), QStringList{told}) << heard.text();
        for (const AtSpiEvent& e : heard.stateChanges(u"showing"))
            if (e.source.role == QLatin1String("notification")) {
                EXPECT_TRUE(e.source.error.isEmpty()) << e.line().toStdString();
                EXPECT_TRUE(e.source.has(u"showing")) << e.line().toStdString();
            }

        if (where != Where::chat) continue;
        // Ctrl+N right after: the question box of the new chat is heard as
        // it is, with no word of the answer told in the chat before.
        const AtSpiEvents anew = bus->press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), field()) << "the keyboard stays in the question box";
        ASSERT_FALSE(anew.focus().isEmpty()) << "the new chat's box is told:\n" << anew.text();
        EXPECT_EQ(anew.focus().last().object, field()) << anew.text();
        EXPECT_FALSE(anyCarries(anew, QStringLiteral("is ready"))) << anew.text();
        EXPECT_TRUE(notificationsHeard(anew).isEmpty()) << anew.text();
        EXPECT_TRUE(bus->read(field()).description.isEmpty()) << "the box keeps no old news";
    }

    // Asked in one chat, the keyboard in a new chat's box as the answer comes.
    askHeld(QStringLiteral("And last week?"));
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), field());
    const AtSpiEvents heard = heardAsHeldAnswersGo([&] { return model->waitingIDs().isEmpty(); });
    EXPECT_EQ(notificationsHeard(heard),
              QStringList{QStringLiteral("Answer 1 is ready in \u201cAnd last week?\u201d: ") + kAnswer})
        << heard.text();
    EXPECT_TRUE(kit::newsShown(window.get()).size() == 1) << "the news is one notification";

    // The next key ends it: nothing is left to be told again.
    const AtSpiEvents next = bus->press(Qt::Key_Tab);
    EXPECT_TRUE(kit::newsShown(window.get()).isEmpty());
    EXPECT_FALSE(anyCarries(next, QStringLiteral("is ready"))) << next.text();
    ASSERT_TRUE(window->isVisible());
}

// A cloud model with no key: Return in the question box asks the keyring,
// which takes its time (an unlock prompt), while the person goes on to the
// sidebar or another page or stays; as the keyring answers that there is no
// key, the send tells once, where the keyboard is then, that a key is needed.
TEST_P(KeyNewsOnTheBus, ASendThatNeedsAKeyIsToldWhereverTheKeyboardIs) {
    const LookAndPlace p = GetParam();
    startIn(p.look);
    model->setModel(AdvisorModelKind::anthropic());
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(settleUntil([&] { return field() && QApplication::focusWidget() == field(); }));
    QTest::keyClicks(field(), kQuestion);
    keyring->hold();
    // Every read held is let go before the keyring goes, however the test ends.
    const auto letGo = qScopeGuard([this] { keyring->release(); });
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return keyring->held() > 0; }, kHeldWait)) << "the send asks the keyring";
    settle();
    keysTo(p.where);
    ASSERT_FALSE(model->showKeyField()) << "nothing is told before the keyring answers";
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys);
    const AtSpiEvents heard = bus->hearOn([&] {
        keyring->release();
        EXPECT_TRUE(settleUntil([&] { return model->showKeyField(); }, kHeldWait));
        settle();
    });
    EXPECT_EQ(QApplication::focusWidget(), keys) << "the keyboard stays where it was";
    EXPECT_EQ(notificationsHeard(heard), QStringList{AppModel::kAddKeyBanner}) << heard.text();
    EXPECT_TRUE(heard.focus().isEmpty()) << heard.text();
    if (p.where == Where::chat) {
        EXPECT_TRUE(shown<QLineEdit>(QStringLiteral("keyField"))) << "the key field shows";
    }
    ASSERT_TRUE(window->isVisible());
}

// "Run now", then elsewhere as the model writes: the report's mark is told
// as it appears, and so is the save of the run that failed; each once, the
// keyboard where it was.
TEST_P(ReportNewsOnTheBus, AReportReadyAndAFailedSaveAreToldWhereTheKeyboardIs) {
    const LookAndPlace p = GetParam();
    startIn(p.look);
    holdRunNow();
    if (HasFatalFailure()) return;
    const QString month = monthInReview();
    // The reports' file cannot be written: a folder stands in its place.
    const QString reports = path(QStringLiteral("reports.json"));
    QFile::remove(reports);
    ASSERT_TRUE(QDir().mkpath(reports + QStringLiteral("/in-the-way")));
    if (p.where == Where::sidebar) {
        // Away from the routine by a click in the sidebar, which keeps the keys.
        click(QStringLiteral("home"));
        settle();
    }
    keysTo(p.where);
    ASSERT_FALSE(model->showsRoutine(month)) << "the report waits behind its mark";
    const AtSpiEvents heard = heardAsHeldAnswersGo([&] { return model->readyReport(month).has_value(); });
    ASSERT_TRUE(model->saveMessage());
    const QStringList told = notificationsHeard(heard);
    EXPECT_EQ(told.count(QStringLiteral("Report ready: Month in review")), 1) << heard.text();
    EXPECT_EQ(told.count(*model->saveMessage()), 1) << heard.text();
    EXPECT_EQ(told.size(), 2) << heard.text();
    ASSERT_TRUE(window->isVisible());
    QDir(reports).removeRecursively();
}

INSTANTIATE_TEST_SUITE_P(Looks, NewsOnTheBus, testing::ValuesIn(kReaderLooks), readerLookName);

namespace {

// Each look with the keyboard in each place.
const LookAndPlace kLooksAndPlaces[] = {{kReaderLooks[0], Where::chat},    {kReaderLooks[0], Where::sidebar},
                                        {kReaderLooks[0], Where::page},    {kReaderLooks[1], Where::chat},
                                        {kReaderLooks[1], Where::sidebar}, {kReaderLooks[1], Where::page}};

std::string lookAndPlaceName(const testing::TestParamInfo<LookAndPlace>& info) {
    return std::string(info.param.look.name) + "_" + nameOf(info.param.where);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Looks, ReportNewsOnTheBus, testing::ValuesIn(kLooksAndPlaces), lookAndPlaceName);
INSTANTIATE_TEST_SUITE_P(Looks, KeyNewsOnTheBus, testing::ValuesIn(kLooksAndPlaces), lookAndPlaceName);

} // namespace vitrel::test::news
