#pragma once

#include "advisor/ChatMarkdown.h"
#include "stores/ChatSession.h"

#include <QLabel>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QTextDocument;
class QToolButton;

namespace vitrel {

namespace kit {
class Spinner;
} // namespace kit

// What a row asks of the app model about pages made from answers.
struct PageHost {
    std::function<std::optional<QUuid>()> pagingTurnID;
    std::function<bool(const ChatTurn&)> canMakePage;
    std::function<void(QUuid)> makePage;
    std::function<void(QUuid)> openPage; // asks the window to open the page
    // Opens an address in the default browser; only http and https reach it.
    std::function<void(const QUrl&)> openLink;
    // Opens Settings at the model choice (the chat's way forward when the
    // chosen model cannot answer).
    std::function<void()> openModelSettings;
};

namespace MessageText {

// A turn is the person's only when its role is exactly "user".
bool isUserTurn(const ChatTurn& turn);
// The answer's prose without its page-spec block, or the whole content when
// the prose is empty.
QString answerText(const QString& content);
// The formatted answer as a document: built run by run (no HTML is read from
// the model's text), 3 px between lines.
void fill(QTextDocument& document, const ChatMarkdown::RichText& text, const QPalette& palette);
// Only web links open, and only on a click.
bool opensLink(const QUrl& url);

// What a reader hears of a turn and of what acts on it. `number` counts the
// person's questions, or the answers, from 1 in the chat (0: none given);
// `plain` is the turn's text as a reader gets it (an answer's Markdown as
// plain text).
// The turn itself, read whole: "Question 2: …", "Answer 2: …".
QString turnName(bool user, int number, const QString& plain);
// Its first words, cut between words at about 60 characters.
QString opening(const QString& plain);
// Which turn a button acts on: "Answer 2: " and its first words.
QString turnOfButtons(bool user, int number, const QString& plain);
// An answer's text as a reader gets it: its Markdown as plain text.
QString plainAnswer(const QString& content);
// What a reader is told, wherever the keyboard is, as an answer arrives: in
// the chat on show, or with the title of the `chat` it came to.
QString answerReady(int number, const QString& plain, const QString& chat = QString());

enum class PageSlot { Open, Making, Make, None };
PageSlot pageSlot(const ChatTurn& turn, const std::optional<QUuid>& pagingTurnID, bool canMakePage);

} // namespace MessageText

// The person's question: plain text in a tinted bubble, at most 520 wide.
class Bubble : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;
    explicit Bubble(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One turn of a chat in the transcript.
class MessageRow : public QWidget {
    Q_OBJECT
public:
    MessageRow(const ChatTurn& turn, PageHost host, QWidget* parent = nullptr);

    const ChatTurn& turn() const { return m_turn; }
    // The turn's text, a stop of its own that a reader reads whole: the
    // question's bubble or the answer.
    QLabel* turnText() const { return m_text; }
    // The turn's text as a reader gets it.
    const QString& plainText() const { return m_plain; }
    // Its place among the chat's questions, or its answers, from 1.
    void setNumber(int number);
    // Redraws for a changed turn (an answer that got its page) or a changed
    // paging state.
    void setTurn(const ChatTurn& turn);
    void refreshActions();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildUser();
    void buildAnswer();
    void renderAnswer();
    void nameForReader();

    ChatTurn m_turn;
    PageHost m_host;
    QString m_plain;
    int m_number = 0;
    QLabel* m_text = nullptr;
    QPushButton* m_openPage = nullptr;
    QWidget* m_making = nullptr;
    QPushButton* m_makePage = nullptr;
    QToolButton* m_copy = nullptr;
};

} // namespace vitrel
