/*
 * Drives the main window and a scripted phone through one session: pairing, a corpus arriving,
 * then a suggested question asked and answered. The phone talks to the model's listener, and the
 * window is checked after each step; only the answer is canned. The steps depend on their order,
 * as the chips are looked up after the corpus is acknowledged and the chat after a chip is
 * clicked. The saved images are compared with nothing.
 */
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "app/chat/PairingFooter.h"
#include "app/kit/format/SyncTime.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "support/Printers.h"
#include "support/TestPhone.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// The raw string spans two lines; simplified() folds the line break and indent into one space, so
// the message holds no newline.
const QByteArray kCorpusLine = QByteArray(R"({"type":"corpus","schema":1,"profile":"Runner","days":[
    {"date":"2026-12-12","steps":9000,"sleepHours":7.2},{"date":"2026-12-13","steps":8000,"sleepHours":6.4}]})")
                                   .simplified();

class EndToEndTest : public WindowFixture {
protected:
    void SetUp() override {
        onDeviceReady = true; // the scripted answers stand for a model that can answer
        // Ignores its arguments, so every question gets this same text. Its heading, bold, list
        // and link put each of these into the saved chat images.
        answer = [](AdvisorRequest, AdvisorModelKind,
                    std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            co_return AdvisorAnswer{
                QStringLiteral("## Your week\n\nYou slept **6 h 48 min** a night, 20 min less than "
                               "the week before.\n\n- Steps held near 8,500\n- Bedtime drifted "
                               "later\n\nMore in [the sleep guide](https://example.org/sleep)."),
                QString(), QString()};
        };
    }

    QString footerStatus() const {
        return window->findChild<kit::ClampedLabel*>(QStringLiteral("pairingStatus"))->fullText();
    }

    // A failed ASSERT here returns from save() alone: the test is marked failed but runs on. The
    // image lands beside the test binary, replacing one of the same name.
    void save(const char* name) {
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(
            image.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
    }
};

} // namespace

// The phone pairs and sends over TLS on this machine; the window follows.
TEST_F(EndToEndTest, APhoneSendReachesTheFooterTheChatAndTheRoutines) {
    MainWindow& w = open();
    w.resize(1100, 720);
    SessionListener& listener = model->listener();
    ASSERT_NE(listener.port(), 0);
    auto* code = w.findChild<QLabel*>(QStringLiteral("pairingCode"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), PairingFooter::groupedCode(listener.pairingCode()));
    EXPECT_EQ(footerStatus(), QStringLiteral("Waiting for iPhone"));

    w.sidebar()->newChatAction()->trigger();
    // Lets the events queued by the new chat run before its label is looked up.
    QTest::qWait(0);
    auto* emptyText = w.conversation()->findChild<QLabel*>(QStringLiteral("emptyText"));
    EXPECT_TRUE(emptyText->text().startsWith(QStringLiteral("Nothing from the iPhone yet.")));
    save("main-empty.png");

    TestPhone phone(listener.pairingCode());
    ASSERT_TRUE(phone.connectTo(listener.port()));
    phone.send("{\"type\":\"hello\",\"schema\":1,\"code\":\"" + listener.pairingCode().toUtf8() + "\"}");
    ASSERT_FALSE(phone.readLine().isEmpty());
    EXPECT_EQ(footerStatus(), QStringLiteral("Paired"));
    phone.send(kCorpusLine);
    EXPECT_EQ(phone.readLine(), QByteArray("{\"type\":\"ok\"}"));

    const QString stamp = listener.corpus().updatedAt;
    ASSERT_FALSE(stamp.isEmpty());
    // Built from the listener's own stamp and the model's clock, so the expected text holds
    // whatever the time of the run.
    EXPECT_EQ(footerStatus(), QStringLiteral("Corpus received \u00B7 Last sync ") +
                                  kit::SyncTime::when(stamp, model->clock()()));
    EXPECT_EQ(afterSyncPasses, 1);
    EXPECT_TRUE(emptyText->text().startsWith(QStringLiteral("Each question sends only")));
    auto chips = w.conversation()->findChildren<SuggestionChip*>();
    ASSERT_EQ(chips.size(), 4);
    save("main-suggestions.png");

    // A suggested question is asked at once and names the chat in the sidebar.
    const QString question = chips.front()->text();
    chips.front()->click();
    // Two messages are the question and its answer, which may arrive later, hence the wait of up
    // to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->sessions().front().messages.size() == 2; }, 5000));
    const ChatSession& chat = model->sessions().front();
    QTreeWidgetItem* row = w.sidebar()->item(SidebarKey::chat(chat.id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(0), chat.title);
    EXPECT_NE(chat.title, QStringLiteral("New chat"));
    EXPECT_EQ(chat.messages.front().content, question);
    EXPECT_EQ(w.windowTitle(), chat.title);
    QCoreApplication::processEvents(); // the layout passes the answer asked for
    save("main-chat.png");

    // The same window after the desktop turns dark.
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application, so it is put back at the end for tests that
    // follow in this process.
    QApplication::setPalette(darkPalette());
    QCoreApplication::processEvents(); // the polish and layout passes the palette asked for
    save("main-chat-dark.png");
    QApplication::setPalette(light);
}
