// Asking a question: from the composer's text to a stored answer, with the
// stops for a missing key and for the first use of a cloud provider, the
// consent sheet's two buttons, and the one consent slot that chat questions,
// Lab sends and report runs share.
#include "app/model/AppModel.h"
#include "app/model/DataGuard.h"
#include "app/model/OnWorker.h"

#include "advisor/AdvisorClient.h"
#include "advisor/AdvisorPrompts.h"
#include "advisor/SliceChip.h"
#include "artifacts/ArtifactDraft.h"
#include "common/Settings.h"
#include "stores/CloudConsent.h"

#include <QPointer>

#include <utility>

namespace vitrel {

namespace {

const QString kOllamaOff = QStringLiteral("Ollama is not running.");

// Trimmed of white space and line breaks at both ends.
QString trimmedText(const QString& text) {
    return text.trimmed();
}

} // namespace

bool AppModel::consentBusy() const {
    return m_pending.has_value() || m_labContinuation.has_value() || m_reportContinuation.has_value();
}

QCoro::Task<> AppModel::sendAsk(std::optional<ContextSelector::DaySpan> span, QString receipt) {
    const QString asked = m_draft;
    const QString question = trimmedText(asked);
    if (question.isEmpty()) co_return;
    finishLoading(); // a question is answered from the stored data, never from none
    // "Forget Everything" or the chat deleted while this waits (a look at the
    // server, the keyring, the payload being made): the question went with the data.
    QPointer<AppModel> self(this);
    DataGuard guard = dataGuard();

    // A server marked off may have been started since: look again first.
    if (!modelReady()) co_await noticeOllama();
    if (!guard.stillStands()) co_return;

    if (m_model.kind() == AdvisorModelKind::Case::Ollama && m_model.ollamaName().isEmpty()) {
        setBanner(m_ollamaNote.value_or(kOllamaOff));
        setBannerChat(chatOnScreen());
        co_return;
    }
    // A model that cannot answer now: the question stays in the composer,
    // never shown as asked. The chat already says why (the model's note) and
    // what to do about it, for as long as the model is not ready.
    if (!modelReady()) co_return;

    QUuid sessionID;
    if (const auto onScreen = chatOnScreen())
        sessionID = *onScreen;
    else
        sessionID = newChat();
    if (m_waitingIDs.contains(sessionID) || m_preparing.contains(sessionID)) co_return;
    guard = guard.forChat(sessionID);

    QList<ChatTurn> history;
    if (const ChatSession* c = chat(sessionID)) history = c->messages;
    std::optional<QStringList> topic;
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (it->role == QLatin1String("user")) {
            topic = it->topic;
            break;
        }
    }

    // The model is fixed here: what the person agrees to below is sending
    // this text to this provider, whatever is chosen afterwards.
    const AdvisorModelKind model = m_model;
    ContextSelector::Request request;
    request.question = question;
    request.pack = model.pack();
    request.topic = topic;
    request.now = m_clock();
    request.maxChars = model.sliceBudget();
    request.span = span;
    request.receipt = receipt;

    if (const std::optional<QString> provider = model.keyAccount()) {
        // The keyring may take a moment; meanwhile this chat counts as busy.
        m_preparing.insert(sessionID);
        const bool hasKey = co_await m_keychain->has(*provider);
        if (!guard.stillStands()) {
            if (self) m_preparing.remove(sessionID);
            co_return;
        }
        if (!hasKey) {
            m_preparing.remove(sessionID);
            setShowKeyField(true);
            setBanner(kAddKeyBanner);
            setBannerChat(sessionID);
            Q_EMIT news(kAddKeyBanner);
            co_return;
        }
        if (!CloudConsent::allows(*m_settings, *provider)) {
            // The sheet shows the exact payload, so it is made first.
            const std::shared_ptr<bool> alive = m_alive;
            Prepared prepared = co_await prepare(request, question, history);
            if (!*alive) co_return;
            m_preparing.remove(sessionID);
            // Nothing made from forgotten data goes on the consent sheet.
            if (!guard.stillStands()) co_return;
            // One consent at a time: with another send on the sheet, the
            // question stays in the composer to be asked again.
            if (consentBusy()) co_return;
            PendingSend send;
            send.id = QUuid::createUuid();
            send.sessionID = sessionID;
            send.question = question;
            send.context = std::move(prepared.context);
            send.payload = std::move(prepared.payload);
            send.provider = *provider;
            send.model = model;
            send.guard = guard;
            setPending(std::move(send));
            co_return;
        }
        m_preparing.remove(sessionID);
    }

    // The question shows at once; its data slice is made off the window's
    // thread and filled in before the model is called.
    if (m_draft == asked) setDraft(QString());
    if (!chat(sessionID)) co_return;
    const QUuid turnID = postQuestion(sessionID, question, nullptr);
    const std::shared_ptr<bool> alive = m_alive;
    Prepared prepared = co_await prepare(request, question, history);
    if (!*alive) co_return;
    if (!guard.stillStands()) {
        // Forgotten or deleted meanwhile: nothing is asked for it.
        m_waitingIDs.remove(sessionID);
        Q_EMIT waitingIDsChanged();
        co_return;
    }
    fillSlice(sessionID, turnID, prepared.context);
    co_await answer(sessionID, question, std::move(prepared.context), std::move(prepared.payload), model,
                    std::move(guard));
}

QCoro::Task<AppModel::Prepared> AppModel::prepare(ContextSelector::Request request, QString question,
                                                  QList<ChatTurn> history) {
    const quint64 revision = m_listener->libraryRevision();
    // The snapshot the boards share, when already read; else the worker reads it.
    const bool haveData = m_phoneData && m_phoneDataRevision == revision;
    PhoneDataPtr data = haveData ? m_phoneData : PhoneDataPtr();
    PhoneLibrary library = haveData ? PhoneLibrary() : m_listener->library();
    struct Worked {
        Prepared prepared;
        PhoneDataPtr data;
    };
    // Named, not a temporary of the await: GCC 12 destroys those twice.
    auto work = [request, question, history, data, library = std::move(library),
                 corpus = m_listener->corpus()]() mutable {
        const PhoneDataPtr records = data ? data : PhoneData::make(std::move(library));
        SelectedContext context = ContextSelector::selectFromSnapshot(request, corpus, *records, request.now);
        QString payload = AdvisorClient::userPayload(context.text, question, history);
        return Worked{{std::move(context), std::move(payload)}, records};
    };
    const std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<Worked> task = onWorker(std::move(work));
    Worked worked = co_await std::move(task);
    if (!*alive) co_return std::move(worked.prepared);
    // The records read here serve the boards and the next question too, unless
    // the library changed meanwhile or another reader got there first.
    if (m_listener->libraryRevision() == revision && (!m_phoneData || m_phoneDataRevision != revision)) {
        PhoneData::releaseElsewhere(std::exchange(m_phoneData, worked.data));
        m_phoneDataRevision = revision;
    }
    co_return std::move(worked.prepared);
}

QUuid AppModel::postQuestion(const QUuid& sessionID, const QString& question,
                             const SelectedContext* context) {
    ChatSession* c = chat(sessionID);
    if (!c) return {};
    m_waitingIDs.insert(sessionID);
    Q_EMIT waitingIDsChanged();
    if (m_bannerChat == sessionID) {
        setBanner(std::nullopt);
        setBannerChat(std::nullopt);
    }

    const QString stamp = nowStamp();
    ChatTurn turn;
    turn.id = QUuid::createUuid();
    turn.role = QStringLiteral("user");
    turn.content = question;
    turn.createdAt = stamp;
    if (context) {
        turn.chip = context->chip;
        turn.sent = context->text;
        if (!context->topic.isEmpty()) turn.topic = context->topic;
    }
    c->messages.append(turn);
    c->updatedAt = stamp;
    c->title = ChatStore::title(c->messages);
    Q_EMIT sessionsChanged();
    touch(sessionID);
    saveChats();
    return turn.id;
}

void AppModel::fillSlice(const QUuid& sessionID, const QUuid& turnID, const SelectedContext& context) {
    ChatSession* c = chat(sessionID);
    if (!c) return;
    for (ChatTurn& turn : c->messages) {
        if (turn.id != turnID) continue;
        turn.chip = context.chip;
        turn.sent = context.text;
        if (!context.topic.isEmpty()) turn.topic = context.topic;
        Q_EMIT sessionsChanged();
        saveChats();
        return;
    }
}

QCoro::Task<> AppModel::send(QUuid sessionID, QString question, SelectedContext context, QString payload,
                             AdvisorModelKind model, DataGuard guard) {
    if (!guard.stillStands()) co_return;
    postQuestion(sessionID, question, &context);
    co_await answer(std::move(sessionID), std::move(question), std::move(context), std::move(payload),
                    std::move(model), std::move(guard));
}

QCoro::Task<> AppModel::answer(QUuid sessionID, QString question, SelectedContext context, QString payload,
                               AdvisorModelKind model, DataGuard guard) {
    QPointer<AppModel> self(this);
    // Everything forgotten or the chat deleted during a wait: its question is
    // gone, so nothing more is sent, shown or kept of it.
    const auto dropped = [&] {
        if (guard.stillStands()) return false;
        if (self) {
            m_waitingIDs.remove(sessionID);
            Q_EMIT waitingIDsChanged();
        }
        return true;
    };
    const QDateTime now = m_clock();
    const std::optional<QDateTime> sentAt = m_listener->corpus().updatedDate();
    AdvisorRequest request;
    request.system = AdvisorPrompts::system(
        model.isCloud() ? AdvisorPrompts::Rung::Cloud : AdvisorPrompts::Rung::Guarded, now, sentAt);
    request.user = payload;
    request.minimalSystem = AdvisorPrompts::system(AdvisorPrompts::Rung::Minimal, now, sentAt);

    std::optional<QString> key;
    if (const auto provider = model.keyAccount()) {
        key = co_await m_keychain->get(*provider);
        if (dropped()) co_return;
    }

    const AdvisorResult<AdvisorAnswer> result =
        co_await callAnswer(std::move(request), model, std::move(key), guard);
    if (dropped()) co_return;
    if (result) {
        const AdvisorAnswer& answer = result.value();
        if (ChatSession* again = chat(sessionID)) {
            for (auto it = again->messages.rbegin(); it != again->messages.rend(); ++it) {
                if (it->role == QLatin1String("user") && it->content == question) {
                    it->sent = answer.sent;
                    it->chip = SliceChip::label(context.chip, answer.sent);
                    break;
                }
            }
            Q_EMIT sessionsChanged();
        }
        const ArtifactDraft::Split split = ArtifactDraft::split(answer.reply);
        if (ChatSession* again = chat(sessionID)) {
            ChatTurn reply;
            reply.id = QUuid::createUuid();
            reply.role = QStringLiteral("assistant");
            reply.content = split.prose.isEmpty() ? answer.reply : split.prose;
            reply.createdAt = nowStamp();
            again->messages.append(reply);
            again->updatedAt = reply.createdAt;
            Q_EMIT sessionsChanged();
            touch(sessionID);
        }
    } else {
        setBanner(result.error().description());
        setBannerChat(sessionID);
    }
    m_waitingIDs.remove(sessionID);
    Q_EMIT waitingIDsChanged();
    saveChats();
}

QCoro::Task<AdvisorResult<AdvisorAnswer>> AppModel::callAnswer(AdvisorRequest request, AdvisorModelKind model,
                                                               std::optional<QString> key, DataGuard guard) {
    if (!guard.stillStands()) co_return AdvisorClient::dataGone();
    if (m_answer) co_return co_await m_answer(std::move(request), std::move(model), std::move(key));
    // Named, not a temporary of the await: GCC 12 destroys a closure made in a
    // statement that awaits twice, and the guard's weak reference to the model
    // would be dropped once too often.
    AdvisorClient::StillStands stillStands = [guard] { return guard.stillStands(); };
    co_return co_await AdvisorClient::answer(std::move(request), std::move(model), std::move(key), m_services,
                                             std::move(stillStands));
}

void AppModel::confirmPending() {
    if (!m_pending) return;
    const PendingSend pending = *m_pending;
    // A sheet of data that went meanwhile sends nothing and allows nothing.
    if (pending.guard && !pending.guard->stillStands()) {
        cancelPending();
        return;
    }
    CloudConsent::allow(*m_settings, pending.provider);

    if (pending.report) {
        auto wait = std::exchange(m_reportContinuation, std::nullopt);
        setPending(std::nullopt);
        if (wait) {
            Q_EMIT reportContinuationChanged();
            wait->resume(true);
        }
        return;
    }

    if (!pending.lab) {
        setPending(std::nullopt);
        setDraft(QString());
        setPlace(Place::chat(pending.sessionID));
        setActiveID(pending.sessionID);
        // Exactly the payload the sheet showed, to the model it named.
        (void)send(pending.sessionID, pending.question, pending.context, pending.payload, pending.model,
                   pending.guard.value_or(dataGuard().forChat(pending.sessionID)));
        return;
    }

    if (pending.lab->extraKey) CloudConsent::allow(*m_settings, *pending.lab->extraKey);
    auto wait = std::exchange(m_labContinuation, std::nullopt);
    setPending(std::nullopt);
    if (wait) Q_EMIT labContinuationChanged();
    // The reply comes back to the waiting Lab operation once the model answered.
    [](AppModel* self, LabConsent lab, AdvisorModelKind model, std::optional<DataGuard> guard,
       std::optional<ConsentWait<std::optional<QString>>> wait) -> QCoro::Task<> {
        std::optional<QString> reply =
            co_await self->runLab(lab.user, lab.system, lab.question, model, guard);
        if (wait) wait->resume(std::move(reply));
    }(this, *pending.lab, pending.model, pending.guard, std::move(wait));
}

void AppModel::cancelPending() {
    setPending(std::nullopt);
}

void AppModel::dropFallenConsent() {
    if (m_pending && m_pending->guard && !m_pending->guard->stillStands()) cancelPending();
}

void AppModel::setPending(std::optional<PendingSend> value) {
    // A wait whose send leaves the sheet without Send is answered "no": no
    // operation is ever left suspended on a sheet that is gone.
    auto lab = std::exchange(m_labContinuation, std::nullopt);
    auto report = std::exchange(m_reportContinuation, std::nullopt);
    m_pending = std::move(value);
    Q_EMIT pendingChanged();
    if (lab) {
        Q_EMIT labContinuationChanged();
        lab->resume(std::nullopt);
    }
    if (report) {
        Q_EMIT reportContinuationChanged();
        report->resume(false);
    }
}

ConsentWait<bool> AppModel::waitForReportConsent(PendingSend send) {
    ConsentWait<bool> wait;
    if (consentBusy()) {
        wait.resume(false);
        return wait;
    }
    send.report = true;
    send.lab.reset();
    setPending(std::move(send));
    m_reportContinuation = wait;
    Q_EMIT reportContinuationChanged();
    return wait;
}

ConsentWait<std::optional<QString>> AppModel::waitForLabConsent(PendingSend send) {
    ConsentWait<std::optional<QString>> wait;
    if (consentBusy() || !send.lab) {
        wait.resume(std::nullopt);
        return wait;
    }
    send.report = false;
    setPending(std::move(send));
    m_labContinuation = wait;
    Q_EMIT labContinuationChanged();
    return wait;
}

QCoro::Task<bool> AppModel::saveKey() {
    const std::optional<QString> provider = m_model.keyAccount();
    if (!provider) co_return false;
    const QString key = trimmedText(m_keyDraft);
    if (key.isEmpty()) co_return false;
    const Result<void> saved = co_await m_keychain->set(key, *provider);
    if (!saved) {
        // Never shown as saved: the key row and its text stay, with the reason.
        setBanner(saved.error());
        setBannerChat(chatOnScreen());
        Q_EMIT news(saved.error());
        co_return false;
    }
    setKeyDraft(QString());
    setShowKeyField(false);
    setBanner(std::nullopt);
    co_return true;
}

} // namespace vitrel
