// Chats on the app model: making, deleting and reordering them while the
// window's selection stays where it is, the chat on screen, the suggested
// questions, and the lookups a page is made from.
#include "app/model/AppModel.h"

#include "common/Dates.h"
#include "artifacts/ArtifactStore.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace vitrel {

QString AppModel::nowStamp() const {
    return utcStamp(m_clock());
}

ChatSession* AppModel::chat(const QUuid& id) {
    for (ChatSession& s : m_sessions)
        if (s.id == id) return &s;
    return nullptr;
}

void AppModel::saveChats() {
    // A chat is kept from its first question on: a new chat nobody wrote in
    // is not worth a row after a restart.
    QList<ChatSession> asked = m_sessions;
    asked.removeIf([](const ChatSession& s) { return s.messages.isEmpty(); });
    // A failed save is dropped: memory keeps the change, the file its last state.
    (void)m_chats->save(asked);
}

void AppModel::raiseLock() {
    ++m_selectionLocks;
    Q_EMIT selectionLocksChanged();
}

void AppModel::releaseLockLater() {
    // The next turn of the event loop; the context object drops it with the model.
    QTimer::singleShot(0, this, [this] { setSelectionLocks(std::max(0, m_selectionLocks - 1)); });
}

QUuid AppModel::newChat() {
    // The new chat made last is still empty: it is the new chat, on screen or
    // left for another page, so asking again brings it back rather than
    // adding a second empty row (none of them is stored).
    const auto empty = std::find_if(m_sessions.begin(), m_sessions.end(), [this](const ChatSession& s) {
        return m_newChatID && s.id == *m_newChatID && s.messages.isEmpty();
    });
    if (empty != m_sessions.end()) {
        const QUuid id = empty->id;
        if (m_place == Place::chat(id) && empty == m_sessions.begin()) {
            setActiveID(id);
            // Shown again as a new chat is: its row comes into view in the sidebar.
            Q_EMIT placeChanged();
            return id;
        }
        raiseLock();
        if (empty != m_sessions.begin()) {
            ChatSession moved = m_sessions.takeAt(empty - m_sessions.begin());
            moved.createdAt = nowStamp();
            moved.updatedAt = moved.createdAt;
            m_sessions.prepend(std::move(moved));
            Q_EMIT sessionsChanged();
        }
        setPlace(Place::chat(id));
        setActiveID(id);
        releaseLockLater();
        reloadArtifacts();
        saveChats();
        return id;
    }

    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.title = QStringLiteral("New chat");
    chat.createdAt = nowStamp();
    chat.updatedAt = chat.createdAt;

    m_newChatID = chat.id;
    raiseLock();
    m_sessions.prepend(chat);
    m_sessions = ChatStore::capped(std::move(m_sessions));
    Q_EMIT sessionsChanged();
    setPlace(Place::chat(chat.id));
    setActiveID(chat.id);
    releaseLockLater();
    reloadArtifacts();
    saveChats();
    return chat.id;
}

void AppModel::deleteChat(const QUuid& id) {
    QList<ChatSession> kept = m_sessions;
    kept.removeIf([&](const ChatSession& s) { return s.id == id; });
    setSessions(std::move(kept));

    if (m_place == Place::chat(id)) {
        if (!m_sessions.isEmpty()) {
            setPlace(Place::chat(m_sessions.front().id));
            setActiveID(m_sessions.front().id);
        } else {
            setPlace(Place::training());
            setActiveID(std::nullopt);
        }
    }

    ArtifactStore pages(m_dataFolder, m_clock);
    ArtifactStore::Loaded loaded = pages.load();
    noteStoreProblem(loaded.error);
    const qsizetype removed =
        loaded.pages.removeIf([&](const AdvisorArtifact& a) { return a.sessionID == id; });
    (void)pages.save(loaded.pages);

    reloadArtifacts();
    saveChats();
    if (removed > 0) Q_EMIT pagesRemoved();
    // A question of the chat waiting on the consent sheet goes with it, unasked.
    dropFallenConsent();
}

const ChatSession* AppModel::active() const {
    if (!m_activeID) return nullptr;
    for (const ChatSession& s : m_sessions)
        if (s.id == *m_activeID) return &s;
    return nullptr;
}

std::optional<QUuid> AppModel::chatOnScreen() const {
    const auto has = [&](const QUuid& id) {
        return std::any_of(m_sessions.begin(), m_sessions.end(), [&](const ChatSession& s) { return s.id == id; });
    };
    if (m_place.isChat() && has(m_place.chatID())) return m_place.chatID();
    if (m_activeID && has(*m_activeID)) return m_activeID;
    return std::nullopt;
}

void AppModel::keepingSelection(const std::function<void()>& body) {
    raiseLock();
    const Place place = m_place;
    const std::optional<QUuid> activeID = m_activeID;
    body();
    setPlace(place);
    setActiveID(activeID);
    releaseLockLater();
}

void AppModel::touch(const QUuid& id) {
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const ChatSession& s) { return s.id == id; });
    if (it == m_sessions.end() || it == m_sessions.begin()) return;
    const qsizetype index = it - m_sessions.begin();
    keepingSelection([&] {
        ChatSession moved = m_sessions.takeAt(index);
        m_sessions.prepend(std::move(moved));
        m_sessions = ChatStore::capped(std::move(m_sessions));
        Q_EMIT sessionsChanged();
    });
}

QStringList AppModel::suggestedQuestions() {
    return suggestionsFrom(boards().findings());
}

QStringList AppModel::suggestionsFrom(const std::vector<Finding>& findings) {
    std::vector<Finding> kept;
    for (const Finding& f : findings) {
        if (f.severity > Finding::Severity::info || f.id == QLatin1String("night") ||
            f.id == QLatin1String("recovery"))
            kept.push_back(f);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Finding& a, const Finding& b) { return a.severity > b.severity; });
    QStringList all;
    for (const Finding& f : kept)
        all.append(f.question);
    all.append(kFixedQuestions);
    QStringList out;
    for (const QString& q : all) {
        if (!out.contains(q)) out.append(q);
        if (out.size() == 4) break;
    }
    return out;
}

AppModel::Slice AppModel::slice(const ChatTurn& question) const {
    if (question.sent && !question.sent->isEmpty()) return {*question.sent, false};
    ContextSelector::Request request;
    request.question = question.content;
    request.pack = m_model.pack();
    request.topic = question.topic;
    request.now = m_clock();
    request.maxChars = m_model.sliceBudget();
    const SelectedContext context =
        ContextSelector::selectFromSnapshot(request, m_listener->corpus(), questionData(), request.now);
    if (context.text.isEmpty()) return {QStringLiteral("Nothing was sent."), true};
    return {context.text, true};
}

std::optional<AppModel::Source> AppModel::source(const QUuid& answerID) const {
    for (const ChatSession& chat : m_sessions) {
        const QList<ChatTurn>& turns = chat.messages;
        qsizetype index = -1;
        for (qsizetype i = 0; i < turns.size(); ++i) {
            if (turns[i].id == answerID) {
                index = i;
                break;
            }
        }
        if (index < 0) continue;
        if (turns[index].role != QLatin1String("assistant") || index == 0) return std::nullopt;
        for (qsizetype i = index - 1; i >= 0; --i) {
            if (turns[i].role == QLatin1String("user")) return Source{turns[i], turns[index], chat.id};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

const PhoneDataPtr& AppModel::phoneData() const {
    if (!m_phoneData || m_phoneDataRevision != m_listener->libraryRevision()) {
        PhoneData::releaseElsewhere(std::exchange(m_phoneData, PhoneData::make(m_listener->library())));
        m_phoneDataRevision = m_listener->libraryRevision();
    }
    return m_phoneData;
}

} // namespace vitrel
