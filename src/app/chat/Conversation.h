#pragma once

#include "app/chat/MessageRow.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vitrel {

class AppModel;
namespace kit {
class ClampedLabel;
class Spinner;
} // namespace kit
class QuestionField;
class SendButton;

// The detail column for a chat: its turns (or the introduction with suggested
// questions while it has none), a progress circle while the model answers,
// and the composer with the chat's banner, the key row, the question field
// and the model menu. Everything is read from the app model and every action
// is a call into it.
class Conversation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    Conversation(AppModel& model, const PageHost& host, QWidget* parent = nullptr);

    // Shows another chat (an id no chat has: "New chat", empty, composer live).
    void setChat(const QUuid& id);
    const QUuid& chat() const { return m_chat; }
    // The chat's title, or "New chat".
    QString title() const;
    bool canSend() const;
    // Puts the typing into the question field (a new chat is asked in at once).
    void focusComposer();

Q_SIGNALS:
    void titleChanged(const QString& title);

private:
    QWidget* buildHeader();
    QWidget* buildTranscript();
    QWidget* buildComposer();
    void refreshTurns(bool followNewTurns = true);
    void refreshEmptyState();
    void refreshComposer();
    void refreshModelMenu();
    void refreshPages();
    void refreshDraft();
    void refreshWaiting();
    void numberTurns();
    // A reader hears how the wait for a chat's answer ended (the answer, or
    // why none came) wherever the keyboard is.
    void tellOutcome(const QUuid& id);
    void send();
    // Where the transcript's view goes while its rows get their heights: the
    // end, or a new answer (whole when it fits, else from its top). It keeps
    // going there as the layout settles, until the person scrolls.
    enum class Follow { none, end, answer };
    void follow(Follow what, MessageRow* answer, bool animated);
    void keepFollowing();
    QWidget* buildWayForward(QWidget* parent);

    AppModel& m_model;
    PageHost m_host;
    QUuid m_chat;
    QString m_title;

    QLabel* m_titleLabel = nullptr;
    QToolButton* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_turns = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_chips = nullptr;
    QGridLayout* m_chipGrid = nullptr;
    QStringList m_chipQuestions;
    kit::Spinner* m_waiting = nullptr;
    std::vector<MessageRow*> m_rows;
    QPropertyAnimation* m_scrollAnimation = nullptr;
    Follow m_follow = Follow::none;
    QPointer<MessageRow> m_followed;
    bool m_followAnimated = false;
    bool m_following = false; // the view is being moved by the follow itself
    QSet<QUuid> m_awaited;    // the chats waiting for their answers, as last seen

    QWidget* m_wayForward = nullptr;
    QLabel* m_wayForwardText = nullptr;
    QLabel* m_banner = nullptr;
    QWidget* m_bannerRow = nullptr;
    QWidget* m_keyRow = nullptr;
    QLineEdit* m_key = nullptr;
    QuestionField* m_field = nullptr;
    SendButton* m_send = nullptr;
    QToolButton* m_modelMenu = nullptr;
    kit::ClampedLabel* m_modelNote = nullptr;
    bool m_syncingDraft = false;
};

} // namespace vitrel
