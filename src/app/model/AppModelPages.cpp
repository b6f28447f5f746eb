// Pages from chat answers: when an answer may become a page, the one page task,
// artifacts.json with at most 20 pages per chat, and the ticks of checkboxes.
#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "app/model/Place.h"

#include "common/Settings.h"
#include "common/Text.h"
#include "artifacts/ArtifactStore.h"
#include "artifacts/PageBuilder.h"
#include "stores/CloudConsent.h"

#include <QPointer>

namespace vitrel {

bool AppModel::asksForPage(const QString& text) {
    static const QStringList keywords{
        QStringLiteral("chart"),  QStringLiteral("graph"), QStringLiteral("plot"),
        QStringLiteral("page"),   QStringLiteral("report"), QStringLiteral("visual"),
        QStringLiteral("trend"),  QStringLiteral("compare"), QStringLiteral("table"),
    };
    const QString lower = text.toLower();
    for (const QString& k : keywords)
        if (lower.contains(k)) return true;
    return false;
}

bool AppModel::canMakePage(const ChatTurn& turn) const {
    if (turn.role != QLatin1String("assistant")) return false;
    if (turn.artifactID) return false;
    const std::optional<Source> pair = source(turn.id);
    if (!pair) return false;
    if (!asksForPage(pair->question.content) && graphemeCount(turn.content) < 160) return false;
    return PageBuilder::canBuild(slice(pair->question).text);
}

QCoro::Task<> AppModel::makePage(QUuid answerID) {
    if (m_pagingTurnID) co_return;
    const std::optional<Source> pair = source(answerID);
    if (!pair) co_return;
    const QString sliceText = slice(pair->question).text;
    const QUuid sessionID = pair->session;
    setPagingTurnID(answerID);
    co_await pageTask(sliceText, pair->question.content, pair->reply.content, pair->question.chip, m_model,
                      sessionID, answerID);
}

QCoro::Task<> AppModel::pageTask(QString slice, QString question, QString reply, std::optional<QString> chip,
                                 AdvisorModelKind model, QUuid sessionID, QUuid answerID) {
    // The page is made of the chat's question and answer: once everything is
    // forgotten or the chat deleted, during any wait, no further call is made
    // and no page is stored.
    const DataGuard guard = dataGuard().forChat(sessionID);
    QPointer<AppModel> self(this);
    const auto dropped = [&] {
        if (guard.stillStands()) return false;
        if (self) setPagingTurnID(std::nullopt);
        return true;
    };
    // Words from a model only where it may be used without asking: never a
    // consent sheet for a page.
    bool ask = false;
    std::optional<QString> key;
    switch (model.kind()) {
    case AdvisorModelKind::Case::Apple:
        break;
    case AdvisorModelKind::Case::Ollama:
        ask = true;
        break;
    case AdvisorModelKind::Case::Anthropic:
    case AdvisorModelKind::Case::OpenAI:
    case AdvisorModelKind::Case::Gemini: {
        const QString provider = model.keyAccount().value_or(QString());
        if (CloudConsent::allows(*m_settings, provider)) {
            const bool hasKey = co_await m_keychain->has(provider);
            if (dropped()) co_return;
            if (hasKey) {
                ask = true;
                key = co_await m_keychain->get(provider);
                if (dropped()) co_return;
            }
        }
        break;
    }
    }

    std::optional<PageBuilder::Narrative> narrative;
    if (ask) {
        AdvisorRequest request;
        request.system = PageBuilder::narrativePrompt;
        request.user = AdvisorClient::userPayload(slice, PageBuilder::narrativeQuestion(question, reply), {});
        const AdvisorResult<AdvisorAnswer> answer =
            co_await callAnswer(std::move(request), model, std::move(key), guard);
        if (answer) narrative = PageBuilder::parseNarrative(answer.value().reply);
    }

    // "Forget Everything" or the chat's deletion came while the model wrote:
    // no page of the forgotten chat.
    if (dropped()) co_return;
    const std::optional<ArtifactSpec> spec = PageBuilder::build(question, reply, slice, chip, narrative);
    if (spec) {
        const QUuid pageID = storeArtifact(*spec, sessionID);
        if (ChatSession* c = chat(sessionID)) {
            for (ChatTurn& turn : c->messages) {
                if (turn.id != answerID) continue;
                turn.artifactID = pageID;
                Q_EMIT sessionsChanged();
                saveChats();
                break;
            }
        }
        reloadArtifacts();
        // Its window opens by itself only while its chat is on screen: a
        // person typing elsewhere keeps the keyboard, and the answer's
        // "Open page" waits for them.
        if (m_place == Place::chat(sessionID)) setPageToOpen(pageID);
    }
    setPagingTurnID(std::nullopt);
}

QUuid AppModel::storeArtifact(const ArtifactSpec& spec, const QUuid& session) {
    ArtifactStore store(m_dataFolder, m_clock);
    ArtifactStore::Loaded loaded = store.load();
    noteStoreProblem(loaded.error);
    QList<AdvisorArtifact> pages = std::move(loaded.pages);
    const AdvisorArtifact page = newArtifact(session, spec, m_clock());
    pages.append(page);

    QList<QUuid> ofSession;
    for (const AdvisorArtifact& a : pages)
        if (a.sessionID == session) ofSession.append(a.id);
    const bool evicting = ofSession.size() > kPagesPerChat;
    if (evicting) {
        const QList<QUuid> oldest = ofSession.first(ofSession.size() - kPagesPerChat);
        pages.removeIf([&](const AdvisorArtifact& a) { return a.sessionID == session && oldest.contains(a.id); });
    }
    // A failed save is dropped: nothing here shows an error.
    (void)store.save(pages);
    if (evicting) Q_EMIT pagesRemoved();
    return page.id;
}

void AppModel::reloadArtifacts() {
    // The file is read even with no active chat, so an unreadable one is set
    // aside and reported at start-up rather than at the first page.
    ArtifactStore store(m_dataFolder, m_clock);
    ArtifactStore::Loaded loaded = store.load();
    noteStoreProblem(loaded.error);
    QList<AdvisorArtifact> pages;
    if (m_activeID) {
        for (AdvisorArtifact& a : loaded.pages)
            if (a.sessionID == *m_activeID) pages.append(std::move(a));
    }
    setArtifacts(std::move(pages));
}

std::optional<AdvisorArtifact> AppModel::artifact(const QUuid& id) const {
    ArtifactStore store(m_dataFolder, m_clock);
    for (const AdvisorArtifact& a : store.load().pages)
        if (a.id == id) return a;
    return std::nullopt;
}

void AppModel::setArtifactCheck(const QUuid& pageID, const QString& check, bool on) {
    // The id comes from the page's script: only the page's own checkbox ids are kept.
    if (!isCheckboxId(check)) return;
    ArtifactStore store(m_dataFolder, m_clock);
    ArtifactStore::Loaded loaded = store.load();
    noteStoreProblem(loaded.error);
    bool found = false;
    for (AdvisorArtifact& a : loaded.pages) {
        if (a.id != pageID) continue;
        a.checks.insert(check, on);
        found = true;
        break;
    }
    if (!found) return;
    (void)store.save(loaded.pages);

    QList<AdvisorArtifact> shown = m_artifacts;
    for (AdvisorArtifact& a : shown)
        if (a.id == pageID) a.checks.insert(check, on);
    setArtifacts(std::move(shown));
}

} // namespace vitrel
