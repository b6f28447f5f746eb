// Which model a start begins with where the on-device model is missing, when
// the local server is looked at again, and a question that shows at once.
#include "ModelFixture.h"

#include "support/Printers.h"

#include <QTest>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class ModelChoiceTest : public ModelFixture {
protected:
    int looks = 0;
    AdvisorResult<QStringList> listed = AdvisorError(QStringLiteral("Ollama is not running."));

    void SetUp() override {
        ollama = [this]() -> QCoro::Task<AdvisorResult<QStringList>> {
            ++looks;
            co_return AdvisorResult<QStringList>(listed);
        };
    }
};

} // namespace

TEST_F(ModelChoiceTest, WithoutAnOnDeviceModelTheFirstListedOllamaModelAnswers) {
    const QStringList two{QStringLiteral("llama3.2:3b"), QStringLiteral("qwen3:8b")};
    const struct {
        const char* name;
        bool onDevice;
        std::optional<QString> savedDefault;
        bool pickedInMenu; // the person chose the on-device model in the chat's menu first
        QStringList servers;
        AdvisorModelKind expected;
    } rows[] = {
        {"nothing saved, no on-device model: Ollama's first model", false, std::nullopt, false, two,
         AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b"))},
        {"the server lists nothing: the on-device model stays, with its note", false, std::nullopt, false, {},
         AdvisorModelKind::apple()},
        {"a saved on-device model this computer lacks counts as none", false, QStringLiteral("apple"), false,
         two, AdvisorModelKind::ollama(QStringLiteral("llama3.2:3b"))},
        {"a saved on-device model wins where there is one", true, QStringLiteral("apple"), false, two,
         AdvisorModelKind::apple()},
        {"a saved cloud default wins", false, QStringLiteral("gemini"), false, two, AdvisorModelKind::gemini()},
        {"an on-device model that can answer stays", true, std::nullopt, false, two, AdvisorModelKind::apple()},
        {"the person's own pick stays", false, std::nullopt, true, two, AdvisorModelKind::apple()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        settings = Settings::inMemory();
        if (row.savedDefault) settings->setString(AppModel::kDefaultModelKey, *row.savedDefault);
        onDeviceReady = row.onDevice;
        listed = row.servers;
        AppModel& m = make();
        if (row.pickedInMenu) m.chooseModel(AdvisorModelKind::apple());
        wait(m.refreshOllama());
        EXPECT_EQ(m.model(), row.expected);
        // The default everything else uses is the same model, whatever the chat picked.
        if (!row.pickedInMenu) {
            EXPECT_EQ(m.effectiveDefault(), row.expected);
        }
        EXPECT_EQ(m.modelReady(), !(row.expected == AdvisorModelKind::apple() && !row.onDevice));
        // Nothing is ever saved by the choice itself.
        EXPECT_EQ(settings->contains(AppModel::kDefaultModelKey), row.savedDefault.has_value());
    }
}

TEST_F(ModelChoiceTest, TheServerIsLookedAtAgainOnlyWhenMarkedOffAndNotTooOften) {
    AppModel& m = make();
    wait(m.refreshOllama());
    ASSERT_EQ(looks, 1);
    ASSERT_TRUE(m.ollamaMarkedOff());

    // Within a few seconds of the last look: no new look.
    now = now.addSecs(AppModel::kOllamaLookInterval - 1);
    wait(m.noticeOllama());
    EXPECT_EQ(looks, 1);

    // Later: a new look, which finds the server.
    now = now.addSecs(2);
    listed = QStringList{QStringLiteral("mistral")};
    wait(m.noticeOllama());
    EXPECT_EQ(looks, 2);
    EXPECT_FALSE(m.ollamaMarkedOff());
    EXPECT_EQ(m.model(), AdvisorModelKind::ollama(QStringLiteral("mistral")));

    // A server that answers is not asked again, however long it has been.
    now = now.addSecs(600);
    wait(m.noticeOllama());
    EXPECT_EQ(looks, 2);
}

TEST_F(ModelChoiceTest, AQuestionShowsBeforeItsDataSliceIsMade) {
    onDeviceReady = true;
    answer = [](AdvisorRequest, AdvisorModelKind, std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        co_return AdvisorAnswer{QStringLiteral("Fine."), QString(), QStringLiteral("sent data")};
    };
    AppModel& m = make();
    m.setDraft(QStringLiteral("How did I sleep this week?"));
    auto task = m.sendAsk();
    // Still inside the click that sent it: the question is there, the
    // composer empty and the chat waiting; the slice comes from a worker.
    ASSERT_EQ(m.sessions().size(), 1);
    ASSERT_EQ(m.sessions().front().messages.size(), 1);
    EXPECT_EQ(m.sessions().front().messages.front().content, QStringLiteral("How did I sleep this week?"));
    EXPECT_TRUE(m.draft().isEmpty());
    EXPECT_TRUE(m.waitingIDs().contains(m.sessions().front().id));

    wait(std::move(task));
    ASSERT_EQ(m.sessions().front().messages.size(), 2);
    EXPECT_EQ(m.sessions().front().messages.front().sent, QStringLiteral("sent data"));
    EXPECT_TRUE(m.waitingIDs().isEmpty());
}

TEST_F(ModelChoiceTest, AnOllamaModelWhoseServerIsOffKeepsTheQuestion) {
    onDeviceReady = true;
    int asked = 0;
    answer = [&asked](AdvisorRequest, AdvisorModelKind,
                      std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
        ++asked;
        co_return AdvisorAnswer{QStringLiteral("Fine."), QString(), QString()};
    };
    AppModel& m = make();
    m.chooseModel(AdvisorModelKind::ollama(QStringLiteral("llama3")));
    wait(m.refreshOllama());
    const QUuid chat = m.newChat();
    m.setDraft(QStringLiteral("Sleep?"));
    now = now.addSecs(AppModel::kOllamaLookInterval + 1);
    wait(m.sendAsk());
    EXPECT_EQ(looks, 2) << "sending looked again first";
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(m.sessions().front().messages.isEmpty());
    EXPECT_EQ(m.draft(), QStringLiteral("Sleep?"));
    EXPECT_FALSE(m.waitingIDs().contains(chat));
}
