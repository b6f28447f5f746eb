// The chat's view as a person meets it, in the default and the smallest
// window: a chat opened from the sidebar shows its newest turn, and a new
// answer shows whole where it fits the view, else from its top; none of it
// under the composer. The answers are long prose whose height is known only
// once the layout has wrapped it. Pictures in light and dark are saved for a look.
#include "WindowFixture.h"

#include "app/Palettes.h"
#include "app/chat/ComposerParts.h"
#include "app/chat/Conversation.h"
#include "support/LabHistory.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// An answer of `paragraphs` paragraphs of a few wrapped lines each, and a list.
QString longAnswer(int paragraphs) {
    QStringList parts;
    for (int i = 1; i <= paragraphs; ++i)
        parts << QStringLiteral("Night %1: you slept **7 h %2 min**, a little more than the week before, and "
                                "your deep sleep held steady while the time you went to bed moved earlier "
                                "by about a quarter of an hour on most evenings.")
                     .arg(i)
                     .arg(10 + i);
    parts << QStringLiteral("- Bedtime moved `23:40` \u2192 `23:15`\n- Deep sleep held steady");
    return parts.join(QStringLiteral("\n\n"));
}

class ChatScrollTest : public WindowFixture {
protected:
    QString reply;
    QPalette original = QApplication::palette();

    void SetUp() override {
        onDeviceReady = true; // the scripted answers stand for a model that can answer
        answer = [this](AdvisorRequest, AdvisorModelKind,
                        std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            co_return AdvisorAnswer{reply, QString(), QString()};
        };
        // Days to answer from: the answers offer to make a page.
        ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), 60))));
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QApplication::setPalette(original);
    }

    // A chat of `pairs` questions, each with an answer of a few paragraphs.
    static ChatSession history(const QString& title, int pairs) {
        ChatSession c = chatNamed(title);
        for (int i = 0; i < pairs; ++i)
            c.messages << turn(QStringLiteral("user"), QStringLiteral("And night %1?").arg(i + 1))
                       << turn(QStringLiteral("assistant"), longAnswer(2));
        return c;
    }
    QScrollArea* transcript() const {
        return window->conversation()->findChild<QScrollArea*>(QStringLiteral("transcript"));
    }
    QScrollBar* bar() const { return transcript()->verticalScrollBar(); }
    // Until the view stands still: the scroll's animation and the layouts done.
    void still() const {
        auto* animation = window->conversation()->findChild<QAbstractAnimation*>();
        ASSERT_TRUE(animation);
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }, 3000));
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
    void save(const QString& name) const {
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("chat"));
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
    // The same window in light and in dark.
    void saveBoth(const QString& name) {
        save(name + QStringLiteral("-light"));
        QApplication::setPalette(darkPalette());
        still();
        save(name + QStringLiteral("-dark"));
        QApplication::setPalette(original);
        still();
    }
};

const QSize kWindows[] = {QSize(1100, 720), QSize(880, 560)};

} // namespace

TEST_F(ChatScrollTest, AChatOpenedFromTheSidebarOpensAtItsNewestTurn) {
    make().setSessions({history(QStringLiteral("First"), 5), history(QStringLiteral("Second"), 4)});
    const QUuid first = model->sessions()[0].id;
    const QUuid second = model->sessions()[1].id;
    MainWindow& w = open();
    for (const QSize& size : kWindows) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        w.resize(size);
        // From a page, from another chat, and back from a page to the chat left at its top.
        const struct {
            const char* from;
            QUuid chat;
        } ways[] = {{"sleep", first}, {"", second}, {"", first}, {"home", first}};
        for (const auto& way : ways) {
            SCOPED_TRACE(way.from);
            if (*way.from) click(QString::fromLatin1(way.from));
            click(SidebarKey::chat(way.chat));
            still();
            ASSERT_EQ(w.conversation()->chat(), way.chat);
            ASSERT_GT(bar()->maximum(), 0) << "the chat is longer than its view";
            EXPECT_EQ(bar()->value(), bar()->maximum());
            bar()->setValue(0); // read from the start, then leave
        }
    }
}

TEST_F(ChatScrollTest, ANewAnswerShowsWholeOrFromItsTop) {
    make().setSessions({history(QStringLiteral("Sleep"), 3)});
    const QUuid chat = model->sessions()[0].id;
    MainWindow& w = open();
    for (const QSize& size : kWindows)
        for (const int paragraphs : {2, 14}) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << ", " << paragraphs << " paragraphs");
            w.resize(size);
            click(SidebarKey::chat(chat));
            still();
            reply = longAnswer(paragraphs);
            model->setDraft(QStringLiteral("How did I sleep this week?"));
            auto* send = w.conversation()->findChild<SendButton*>(QStringLiteral("sendButton"));
            ASSERT_TRUE(send && send->isEnabled());
            const qsizetype turns = model->sessions()[0].messages.size();
            QTest::mouseClick(send, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return model->waitingIDs().isEmpty() && model->sessions()[0].messages.size() == turns + 2;
                },
                5000));
            still();

            const QString id = model->sessions()[0].messages.back().id.toString(QUuid::WithoutBraces);
            MessageRow* row = nullptr;
            for (MessageRow* r : w.conversation()->findChildren<MessageRow*>())
                if (r->property("turnID").toString() == id) row = r;
            ASSERT_TRUE(row);
            QWidget* view = transcript()->viewport();
            const QRect shown(row->mapTo(view, QPoint()), row->size());
            // The transcript ends where the composer starts: nothing it shows lies under it.
            auto* composer = w.conversation()->findChild<QWidget*>(QStringLiteral("composer"));
            ASSERT_TRUE(composer);
            EXPECT_LE(view->mapTo(&w, QPoint(0, view->height())).y(), composer->mapTo(&w, QPoint()).y());
            if (paragraphs == 2) {
                ASSERT_LE(row->height(), view->height()) << "the short answer fits the view";
                EXPECT_TRUE(view->rect().contains(shown))
                    << "the answer shows whole: " << shown.top() << " to " << shown.bottom() << " of "
                    << view->height();
                // Its actions too: the copy button always, and "Make a page" where offered.
                for (const char* name : {"copyAnswer", "makePage"}) {
                    auto* action = row->findChild<QWidget*>(QString::fromLatin1(name));
                    ASSERT_TRUE(action);
                    if (!action->isVisible()) continue;
                    EXPECT_TRUE(view->rect().contains(QRect(action->mapTo(view, QPoint()), action->size())))
                        << name;
                }
            } else {
                ASSERT_GT(row->height(), view->height()) << "the long answer is taller than the view";
                EXPECT_EQ(shown.top(), 0) << "the answer shows from its top";
            }
            if (paragraphs == 14)
                saveBoth(QStringLiteral("long-answer-%1x%2").arg(size.width()).arg(size.height()));
        }
}
