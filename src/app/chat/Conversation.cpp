/*
 * Keeps one chat on screen in step with the app model. The header, transcript and composer are
 * built once; after that, model signals run the refresh methods for the parts they affect. What
 * the person types or picks goes into the model and comes back as such a signal. Turn rows are
 * reused while their ids still match the chat and rebuilt otherwise. A follow state, shared by
 * follow(), keepFollowing() and the scroll bar's handlers, says where the view is heading while
 * the layout settles, and it ends when the person scrolls or takes the keyboard to a turn.
 */
#include "app/chat/Conversation.h"

#include "app/chat/ComposerParts.h"
#include "app/chat/ConversationText.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/PartArrows.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/reader/ReaderNews.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/Layouts.h"
#include "app/kit/widgets/Spinner.h"
#include "app/kit/widgets/VitrelWash.h"
#include "app/model/AppModel.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vitrel {

namespace {

// The rounded box around the question field and the send button, with a soft shadow.
class InputBox : public QWidget {
public:
    explicit InputBox(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("inputBox")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A widget cannot paint outside its rectangle, so these insets hold the widest shadow
        // layer, i = 4, exactly: 4 - 4 = 0 at the sides, 2 + 2 - 4 = 0 at the top and 6 - 2 - 4 =
        // 0 at the bottom. A larger shadow needs larger insets.
        const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -6);
        // The faint layers overlap, so the shadow is darkest beside the box and fades outwards.
        // The radius grows with each layer to keep the corners parallel.
        for (int i = 4; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(box.translated(0, 2).adjusted(-i, -i, i, i), 14 + i, 14 + i);
            p.fillPath(shadow, QColor(0, 0, 0, 3));
        }
        QPainterPath shape;
        shape.addRoundedRect(box, 14, 14);
        p.fillPath(shape, kit::Design::card(palette()));
        QPainterPath border;
        border.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 13.75, 13.75);
        p.strokePath(border, QPen(kit::Design::line(palette()), 0.5));
    }
};

// A column at most `width` wide, centred in whatever width it is given.
QWidget* centred(QWidget* inner, int width, QWidget* parent) {
    // Stretch 100 against 1 on either side gives the inner widget nearly all the width until it
    // meets its maximum; the sides then share what is left. At 1000 wide with a maximum of 700,
    // each side gets 150.
    auto* outer = new QWidget(parent);
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    inner->setMaximumWidth(width);
    inner->setSizePolicy(QSizePolicy::Expanding, inner->sizePolicy().verticalPolicy());
    row->addWidget(inner, 100);
    row->addStretch(1);
    return outer;
}

// The result points at a session held by the model, so callers look it up again on each call
// instead of keeping it. Null means no session has this id; the callers then show an untitled,
// empty chat or do nothing.
const ChatSession* findChat(const AppModel& model, const QUuid& id) {
    for (const auto& s : model.sessions())
        if (s.id == id) return &s;
    return nullptr;
}

} // namespace

Conversation::Conversation(AppModel& model, const PageHost& host, QWidget* parent)
    : QWidget(parent), m_model(model), m_host(host) {
    setObjectName(QStringLiteral("conversation"));
    auto* wash = new kit::VitrelWash(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(wash);
    auto* column = new QVBoxLayout(wash);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildTranscript(), 1);
    column->addWidget(buildComposer());

    connect(&m_model, &AppModel::sessionsChanged, this, [this] {
        refreshTurns();
        refreshEmptyState();
    });
    // Whether sending is possible depends on the waiting chats as well, so the send button is
    // settled along with the progress circle.
    connect(&m_model, &AppModel::waitingIDsChanged, this, [this] {
        refreshWaiting();
        refreshComposer();
    });
    connect(&m_model, &AppModel::pagingTurnIDChanged, this, [this] {
        for (MessageRow* row : m_rows)
            row->refreshActions();
    });
    connect(&m_model, &AppModel::draftChanged, this, &Conversation::refreshDraft);
    // The braced list needs its signals to be of one type; a signal with other arguments has to be
    // connected on its own.
    for (auto signal :
         {&AppModel::bannerChanged, &AppModel::bannerChatChanged, &AppModel::showKeyFieldChanged,
          &AppModel::keyDraftChanged, &AppModel::appleNoteChanged, &AppModel::ollamaNoteChanged})
        connect(&m_model, signal, this, &Conversation::refreshComposer);
    connect(&m_model, &AppModel::modelChanged, this, [this] {
        refreshModelMenu();
        refreshComposer();
    });
    connect(&m_model, &AppModel::ollamaModelsChanged, this, [this] {
        refreshModelMenu();
        refreshComposer();
    });
    connect(&m_model, &AppModel::artifactsChanged, this, &Conversation::refreshPages);
    connect(&m_model.listener(), &SessionListener::corpusChanged, this, &Conversation::refreshEmptyState);
    // Whether an answer can become a page depends on the data too (it may
    // load after the chat is shown).
    connect(&m_model, &AppModel::boardInputsChanged, this, [this] {
        refreshEmptyState();
        for (MessageRow* row : m_rows)
            row->refreshActions();
    });
    // The first fill. The turns, the empty state and the progress circle are left to setChat(),
    // which brings the chat's id.
    refreshDraft();
    refreshModelMenu();
    refreshPages();
    refreshComposer();
}

QWidget* Conversation::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("conversationHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 10, 14, 6);
    m_titleLabel = new QLabel(header);
    m_titleLabel->setObjectName(QStringLiteral("chatTitle"));
    m_titleLabel->setFont(kit::textFont(kit::TextStyle::Headline));
    // Plain text, so characters that look like markup in a title are shown as they are.
    m_titleLabel->setTextFormat(Qt::PlainText);
    // An ignored width keeps a long title from setting the window's minimum width: the label takes
    // what the button beside it leaves.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_titleLabel, 1);
    m_pages = new QToolButton(header);
    m_pages->setObjectName(QStringLiteral("pagesButton"));
    m_pages->setText(QStringLiteral("Pages"));
    m_pages->setIcon(kit::symbolIcon(QStringLiteral("doc.text.image")));
    m_pages->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pages->setToolTip(QStringLiteral("Pages made in this chat"));
    m_pages->setPopupMode(QToolButton::InstantPopup);
    m_pages->setAutoRaise(true);
    // setMenu() does not take ownership, so the button is also made the menu's parent. The refresh
    // methods clear and refill this one menu rather than replace it.
    m_pages->setMenu(new QMenu(m_pages));
    m_pages->menu()->setObjectName(QStringLiteral("pagesMenu"));
    row->addWidget(m_pages);
    return header;
}

QWidget* Conversation::buildTranscript() {
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("transcript"));
    // What a reader hears around the turns. The turns are the stops, and the
    // view follows the keyboard among them.
    m_scroll->setAccessibleName(QStringLiteral("Conversation"));
    kit::followKeyboardFocus(m_scroll);
    // Up and Down go from turn to turn, as between a report's parts.
    new kit::PartArrows(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* column = new QWidget(content);
    // The column holds, in order, the empty state at index 0, the turn rows, the progress circle,
    // a one-pixel widget and a stretch. refreshTurns() inserts rows by index, so the empty state
    // must stay first, even while it is hidden.
    m_turns = new QVBoxLayout(column);
    m_turns->setContentsMargins(32, 28, 32, 16);
    m_turns->setSpacing(26);

    m_empty = new QWidget(column);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 48, 0, 0);
    empty->setSpacing(18);
    auto* intro = new QVBoxLayout;
    intro->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Ask about your health data"), m_empty);
    heading->setObjectName(QStringLiteral("emptyHeading"));
    heading->setFont(kit::textFont(kit::TextStyle::Title2, QFont::DemiBold));
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setWordWrap(true);
    m_emptyText->setTextFormat(Qt::PlainText);
    kit::setTone(m_emptyText, kit::Tone::Secondary);
    intro->addWidget(heading);
    intro->addWidget(m_emptyText);
    empty->addLayout(intro);
    m_chips = new QWidget(m_empty);
    m_chips->setObjectName(QStringLiteral("suggestions"));
    m_chipGrid = new QGridLayout(m_chips);
    m_chipGrid->setContentsMargins(0, 0, 0, 0);
    m_chipGrid->setSpacing(10);
    empty->addWidget(m_chips);
    m_turns->addWidget(m_empty);

    m_waiting = new kit::Spinner(16, column);
    m_waiting->setObjectName(QStringLiteral("waitingIndicator"));
    auto* waitingRow = new QHBoxLayout;
    waitingRow->setContentsMargins(2, 0, 0, 0);
    waitingRow->addWidget(m_waiting);
    waitingRow->addStretch(1);
    m_turns->addLayout(waitingRow);
    auto* anchor = new QWidget(column);
    anchor->setObjectName(QStringLiteral("bottom"));
    anchor->setFixedHeight(1);
    m_turns->addWidget(anchor);
    m_turns->addStretch(1);

    outer->addWidget(centred(column, kColumnWidth, content));
    m_scroll->setWidget(content);
    // setWidget() makes the content paint the window colour; the wash shows through instead.
    content->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Animating the bar's value sends valueChanged but not actionTriggered, which is how the
    // handlers below tell the person's scrolling from this one.
    m_scrollAnimation = new QPropertyAnimation(bar, "value", this);
    m_scrollAnimation->setDuration(500);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Rows get their heights only as the layout settles (wrapped text last,
    // once the scroll bar has taken its width): each new range moves the view
    // to where it is going again.
    connect(bar, &QScrollBar::rangeChanged, this, &Conversation::keepFollowing);
    // The person's own scrolling (wheel, keys, the bar, a Tab to an older
    // turn) leaves the view where they put it.
    connect(bar, &QScrollBar::actionTriggered, this, [this] {
        m_follow = Follow::none;
        m_scrollAnimation->stop();
    });
    // The view's own moves arrive here too: m_following marks those made inside keepFollowing(),
    // and the running state those of the animation. Any other change of value ends the following.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (!m_following && m_scrollAnimation->state() != QAbstractAnimation::Running)
            m_follow = Follow::none;
    });
    // So does the keyboard taken to a turn, while the view still moves.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only focus that lands inside the transcript's content counts. Moving to the composer, or
        // focus leaving the application, keeps the following as it is.
        if (!now || !m_scroll->widget() || !m_scroll->widget()->isAncestorOf(now)) return;
        m_follow = Follow::none;
        m_scrollAnimation->stop();
    });
    return m_scroll;
}

QWidget* Conversation::buildComposer() {
    auto* composer = new QWidget(this);
    composer->setObjectName(QStringLiteral("composer"));
    auto* column = new QVBoxLayout(composer);
    column->setContentsMargins(32, 8, 32, 16);
    column->setSpacing(8);

    column->addWidget(buildWayForward(composer));

    m_bannerRow = new QWidget(composer);
    auto* bannerRow = new QHBoxLayout(m_bannerRow);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->setSpacing(6);
    auto* bannerIcon = new QLabel(m_bannerRow);
    bannerIcon->setPixmap(kit::symbolIcon(QStringLiteral("exclamationmark.circle")).pixmap(14, 14));
    bannerIcon->setAlignment(Qt::AlignTop);
    m_banner = new QLabel(m_bannerRow);
    m_banner->setObjectName(QStringLiteral("chatBanner"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setWordWrap(true);
    m_banner->setFont(kit::textFont(kit::TextStyle::Callout));
    kit::setTone(m_banner, kit::Tone::Secondary);
    bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
    bannerRow->addWidget(m_banner, 1);
    column->addWidget(m_bannerRow);

    m_keyRow = new QWidget(composer);
    m_keyRow->setObjectName(QStringLiteral("keyRow"));
    auto* keyRow = new QHBoxLayout(m_keyRow);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(8);
    m_key = new QLineEdit(m_keyRow);
    m_key->setObjectName(QStringLiteral("keyField"));
    m_key->setEchoMode(QLineEdit::Password);
    auto* saveKey = new QPushButton(QStringLiteral("Save key"), m_keyRow);
    saveKey->setObjectName(QStringLiteral("saveKey"));
    keyRow->addWidget(m_key, 1);
    keyRow->addWidget(saveKey);
    // textEdited, unlike textChanged, is silent for setText(), so refreshComposer() can fill the
    // field without sending the value back to the model.
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setKeyDraft(text); });
    // The save runs as a task whose end is not acted on here: the key row changes only when a
    // model signal runs refreshComposer().
    auto save = [this] { QCoro::connect(m_model.saveKey(), this, [] {}); };
    connect(m_key, &QLineEdit::returnPressed, this, save);
    connect(saveKey, &QPushButton::clicked, this, save);
    column->addWidget(m_keyRow);

    auto* box = new InputBox(composer);
    auto* boxRow = new QHBoxLayout(box);
    // Each 4 is the gap between the widget's edge and the outline InputBox paints; the 14 and the
    // 6 are the space inside that outline.
    boxRow->setContentsMargins(4 + 14, 2, 4 + 6, 6);
    boxRow->setSpacing(8);
    m_field = new QuestionField(box);
    m_send = new SendButton(box);
    boxRow->addWidget(m_field, 1, Qt::AlignBottom);
    auto* sendColumn = new QVBoxLayout;
    sendColumn->setContentsMargins(0, 0, 0, 4);
    sendColumn->addWidget(m_send);
    boxRow->addLayout(sendColumn);
    boxRow->setAlignment(sendColumn, Qt::AlignBottom);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // True while refreshDraft() fills the field. Without this test, that write would be sent
        // back to the model as if the person had typed it.
        if (m_syncingDraft) return;
        m_model.setDraft(m_field->toPlainText());
    });
    // Return asks whatever the send button says: the model itself skips a
    // blank draft and a chat that is already waiting.
    connect(m_field, &QuestionField::submitted, this, &Conversation::send);
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        // Asked again at the click, since the button's enabled state dates from the last refresh.
        if (canSend()) send();
    });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut works only while the keyboard is in this widget or one of its children, so
    // other parts of the window can use the same keys.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (canSend()) send();
    });
    column->addWidget(box);

    auto* modelRow = new QHBoxLayout;
    modelRow->setContentsMargins(4, 0, 0, 0);
    modelRow->setSpacing(8);
    m_modelMenu = new QToolButton(composer);
    m_modelMenu->setObjectName(QStringLiteral("modelMenu"));
    m_modelMenu->setToolTip(QStringLiteral("The model that answers"));
    kit::nameValueControl(m_modelMenu, QStringLiteral("Model"));
    m_modelMenu->setPopupMode(QToolButton::InstantPopup);
    m_modelMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_modelMenu->setAutoRaise(true);
    m_modelMenu->setFont(kit::textFont(kit::TextStyle::Caption));
    // As with the pages menu, the button is the parent because setMenu() does not own the menu.
    m_modelMenu->setMenu(new QMenu(m_modelMenu));
    m_modelMenu->menu()->setObjectName(QStringLiteral("modelChoices"));
    // Opening the menu looks for a local server started since the last look.
    connect(m_modelMenu->menu(), &QMenu::aboutToShow, this, [this] { (void)m_model.noticeOllama(); });
    m_modelNote = new kit::ClampedLabel(1, composer);
    m_modelNote->setObjectName(QStringLiteral("modelNote"));
    m_modelNote->setFont(kit::textFont(kit::TextStyle::Caption));
    kit::setTone(m_modelNote, kit::Tone::Secondary);
    modelRow->addWidget(m_modelMenu);
    modelRow->addWidget(m_modelNote, 1);
    column->addLayout(modelRow);
    return centred(composer, kColumnWidth, this);
}

void Conversation::focusComposer() {
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void Conversation::setChat(const QUuid& id) {
    const bool changed = id != m_chat;
    // Another chat, or this one again from another place: either opens at its newest turn.
    const bool opening = changed || !isVisible();
    m_chat = id;
    // Rows belong to one chat. With none left, refreshTurns() sees nothing that differs and simply
    // adds the new chat's turns.
    if (changed) {
        for (MessageRow* row : m_rows)
            delete row;
        m_rows.clear();
    }
    // Another chat's turns are new rows but not new messages, so they start no animated scroll;
    // the jump at the end of this method places the view instead.
    refreshTurns(!changed);
    refreshEmptyState();
    refreshComposer();
    refreshWaiting();
    refreshPages();
    // Last, because it reads positions that the refreshes above can shift. Setting the same chat
    // again while it is visible skips this and leaves the scroll position alone.
    if (opening) follow(Follow::end, nullptr, false);
}

QString Conversation::title() const {
    const ChatSession* chat = findChat(m_model, m_chat);
    return chat ? chat->title : QStringLiteral("New chat");
}

// Worked out afresh from the model on each call. The button does not follow it by itself: a change
// to the draft, the waiting chats or the model's readiness must lead to a setEnabled(canSend()).
bool Conversation::canSend() const {
    return ConversationText::canSend(m_model.draft(), m_model.waitingIDs().contains(m_chat),
                                     m_model.modelReady());
}

QWidget* Conversation::buildWayForward(QWidget* parent) {
    // Inset like the input box's own outline, so the two line up.
    auto* wrapper = new QWidget(parent);
    wrapper->setObjectName(QStringLiteral("wayForward"));
    auto* inset = new QHBoxLayout(wrapper);
    inset->setContentsMargins(4, 0, 4, 0);
    auto* card = new kit::Card(12, wrapper);
    inset->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_wayForwardText = new QLabel(card);
    m_wayForwardText->setObjectName(QStringLiteral("wayForwardText"));
    m_wayForwardText->setTextFormat(Qt::PlainText);
    m_wayForwardText->setWordWrap(true);
    m_wayForwardText->setFont(kit::textFont(kit::TextStyle::Callout));
    auto* open = new QPushButton(QStringLiteral("Choose a Model\u2026"), card);
    open->setObjectName(QStringLiteral("chooseModel"));
    connect(open, &QPushButton::clicked, this, [this] {
        // The host may leave this callback unset; the click then does nothing.
        if (m_host.openModelSettings) m_host.openModelSettings();
    });
    row->addWidget(m_wayForwardText, 1);
    row->addWidget(open, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    // The wrapper is kept, not the card, so that hiding it takes the inset away as well.
    m_wayForward = wrapper;
    return wrapper;
}

void Conversation::send() {
    // The question is not passed along: it is the model's draft, which is why a suggestion sets
    // the draft before it calls this.
    QCoro::connect(m_model.sendAsk(std::nullopt, QString()), this, [] {});
}

void Conversation::refreshTurns(bool followNewTurns) {
    const ChatSession* chat = findChat(m_model, m_chat);
    const QList<ChatTurn> turns = chat ? chat->messages : QList<ChatTurn>();
    // Rows can stay only if their ids are the start of the new list. With rows for A and B, the
    // list A, B, C keeps both and adds one; A, C or A alone deletes both and builds the list anew.
    bool same = turns.size() >= qsizetype(m_rows.size());
    for (size_t i = 0; same && i < m_rows.size(); ++i)
        same = m_rows[i]->turn().id == turns[qsizetype(i)].id;
    // The keyboard on a turn's button stays on its new drawing.
    std::optional<kit::FocusKeeper> keeper;
    if (!same) {
        // Made while the focused button still exists. It is declared outside this block so that it
        // lives until the method returns, when the new rows are in place.
        keeper.emplace(this);
        for (MessageRow* row : m_rows)
            delete row;
        m_rows.clear();
    }
    // Taken after a possible rebuild, so it is 0 then, and the difference from the final size is
    // the number of rows added below.
    const size_t before = m_rows.size();
    // The keyboard on a turn keeps it in view: what comes since waits below.
    QWidget* focus = QApplication::focusWidget();
    const bool reading = focus && std::any_of(m_rows.cbegin(), m_rows.cend(), [focus](const MessageRow* row) {
                             return row->isAncestorOf(focus);
                         });
    // Kept rows still get their turn again, since its content may have changed under the same id.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setTurn(turns[qsizetype(i)]);
    for (qsizetype i = qsizetype(m_rows.size()); i < turns.size(); ++i) {
        auto* row = new MessageRow(turns[i], m_host);
        kit::PartArrows::markPart(row->turnText());
        // Rows go after the empty state and before the progress circle.
        m_turns->insertWidget(1 + int(i), row);
        m_rows.push_back(row);
    }
    // Needs the full list of rows, so it comes after the last insertion.
    numberTurns();
    // A new turn's buttons go with it in the transcript, before the composer.
    if (m_rows.size() != before) kit::tabInLayoutOrder(this);
    // Only turns added to an otherwise unchanged list are followed; a rebuild starts no scroll of
    // its own. The person's own question brings the view to the end, while an answer is followed
    // by its top so that it can be read from its start.
    if (followNewTurns && same && m_rows.size() != before && !reading) {
        MessageRow* newest = m_rows.back();
        if (MessageText::isUserTurn(newest->turn()))
            follow(Follow::end, nullptr, true);
        else
            follow(Follow::answer, newest, true);
    }
    const QString t = title();
    // The last title is remembered so that titleChanged goes out only for a real change, although
    // this method runs on each change of the sessions.
    if (t != m_title) {
        m_title = t;
        m_titleLabel->setText(t);
        Q_EMIT titleChanged(t);
    }
}

void Conversation::refreshEmptyState() {
    const ChatSession* chat = findChat(m_model, m_chat);
    const bool empty = !chat || chat->messages.isEmpty();
    m_empty->setVisible(empty);
    // While hidden, the text and the suggestions are left as they were; they are brought up to
    // date by the next call that finds the chat empty.
    if (!empty) return;
    const bool hasDays = !m_model.listener().corpus().days.empty();
    m_emptyText->setText(ConversationText::emptyExplanation(hasDays));
    const QStringList questions = hasDays ? m_model.suggestedQuestions() : QStringList();
    m_chips->setVisible(hasDays);
    // This method runs on several signals, so the chips are rebuilt only when the questions
    // differ. Without data the list is empty, which removes the chips.
    if (questions == m_chipQuestions) return;
    m_chipQuestions = questions;
    // The keyboard on a suggestion stays on the one in its place.
    const kit::FocusKeeper keeper(m_chips);
    // takeAt() hands over only the layout item. The chip would stay a child of m_chips, still on
    // screen, so both are deleted.
    while (QLayoutItem* item = m_chipGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < questions.size(); ++i) {
        auto* chip = new SuggestionChip(questions[i], m_chips);
        connect(chip, &QPushButton::clicked, this, [this, q = questions[i]] {
            m_model.setDraft(q);
            send();
        });
        // Two chips to a row: 0 and 1 fill the first row, 2 and 3 the second, and an odd last one
        // sits in the left column.
        m_chipGrid->addWidget(chip, int(i / 2), int(i % 2));
    }
    m_chipGrid->setColumnStretch(0, 1);
    m_chipGrid->setColumnStretch(1, 1);
    // New widgets join the end of the tab order, so without this the chips would come after the
    // composer.
    kit::tabInLayoutOrder(this);
}

// Questions and answers are counted apart: question, answer, question, answer are numbered 1, 1,
// 2, 2. tellOutcome() counts answers the same way, so the number it announces matches the row's.
void Conversation::numberTurns() {
    int questions = 0;
    int answers = 0;
    for (MessageRow* row : m_rows)
        row->setNumber(MessageText::isUserTurn(row->turn()) ? ++questions : ++answers);
}

void Conversation::refreshWaiting() {
    m_waiting->setVisible(m_model.waitingIDs().contains(m_chat));
    // Any chat's wait that ended is news, wherever the person went meanwhile.
    const QSet<QUuid> ended = m_awaited - m_model.waitingIDs();
    // Compared with the set kept from the last call: A and B before and only B now means that A
    // ended. The new set is stored before anything is told, so a nested call would not announce
    // the same end twice.
    m_awaited = m_model.waitingIDs();
    for (const QUuid& id : ended)
        tellOutcome(id);
}

void Conversation::tellOutcome(const QUuid& id) {
    const ChatSession* chat = findChat(m_model, id);
    if (!chat || chat->messages.isEmpty()) return;
    const ChatTurn& last = chat->messages.back();
    // The last turn shows how the wait ended. An answer there is announced; if it is still the
    // person's question, the banner is told instead, provided it is about this chat, and otherwise
    // nothing is said. This relies on the answer being stored before the id leaves the waiting
    // set.
    if (!MessageText::isUserTurn(last)) {
        const auto answers = std::count_if(chat->messages.cbegin(), chat->messages.cend(),
                                           [](const ChatTurn& t) { return !MessageText::isUserTurn(t); });
        // Told in the chat on show it needs no name; elsewhere it says which.
        const bool here = id == m_chat && isVisible();
        kit::tellNews(MessageText::answerReady(int(answers), MessageText::plainAnswer(last.content),
                                               here ? QString() : chat->title));
    } else if (m_model.banner() && m_model.bannerChat() == id) {
        kit::tellNews(*m_model.banner());
    }
}

void Conversation::refreshDraft() {
    // The usual case while typing, since the draft came from this field. Filling it again would
    // move the cursor and clear the undo history, so only the button is settled.
    if (m_field->toPlainText() == m_model.draft()) {
        m_send->setEnabled(canSend());
        return;
    }
    m_syncingDraft = true;
    m_field->setPlainText(m_model.draft());
    // setPlainText() leaves the cursor at the start; a draft put in from elsewhere is continued at
    // its end.
    m_field->moveCursor(QTextCursor::End);
    m_syncingDraft = false;
    m_send->setEnabled(canSend());
}

void Conversation::refreshComposer() {
    // The key is asked for by a cloud model without one; a model that needs
    // none (the local one, chosen since) has no use for the field or the ask.
    const bool needsKey = m_model.model().keyAccount().has_value();
    // The model's banner shows here only if it is about this chat, and a request for a key only
    // while the chosen model needs one. After a switch from a cloud model to a local one, that
    // request may still be in the model, but the row is hidden.
    const bool ownBanner = m_model.banner() && m_model.bannerChat() && *m_model.bannerChat() == m_chat &&
                           (needsKey || *m_model.banner() != AppModel::kAddKeyBanner);
    m_bannerRow->setVisible(ownBanner);
    m_banner->setText(ownBanner ? *m_model.banner() : QString());
    m_keyRow->setVisible(m_model.showKeyField() && needsKey);
    const QString keyName = m_model.model().menuTitle() + QStringLiteral(" API key");
    m_key->setPlaceholderText(keyName);
    // A reader reads no placeholder.
    m_key->setAccessibleName(keyName);
    // Written only on a difference: setText() moves the cursor to the end, which would disturb
    // typing in the middle of the key.
    if (m_key->text() != m_model.keyDraft()) m_key->setText(m_model.keyDraft());
    const auto note = ConversationText::modelNote(m_model.model(), m_model.onDeviceOffered(),
                                                  m_model.appleNote(), m_model.ollamaNote());
    m_modelNote->setVisible(note.has_value());
    m_modelNote->setFullText(note.value_or(QString()));
    const bool ready = m_model.modelReady();
    m_wayForward->setVisible(!ready);
    if (!ready) m_wayForwardText->setText(ConversationText::wayForward(!m_model.ollamaModels().isEmpty()));
    m_send->setEnabled(canSend());
}

void Conversation::refreshModelMenu() {
    const AdvisorModelKind current = m_model.model();
    // An on-device model this computer lacks is no choice: the menu asks for one.
    const bool offered = m_model.offers(current);
    m_modelMenu->setText(offered ? current.menuTitle() : QStringLiteral("Choose a model"));
    m_modelMenu->setIcon(kit::symbolIcon(
        ConversationText::modelSymbol(offered ? current : AdvisorModelKind::ollama(QString()))));
    QMenu* menu = m_modelMenu->menu();
    // Built anew each time, because the choices depend on the models found and on whether an
    // on-device one is offered.
    menu->clear();
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    QAction* label = menu->addSection(QStringLiteral("Model"));
    label->setEnabled(false);
    for (const auto& choice :
         ConversationText::modelChoices(m_model.ollamaModels(), m_model.onDeviceOffered())) {
        if (choice.separatorBefore) menu->addSeparator();
        QAction* item = menu->addAction(choice.title);
        item->setCheckable(true);
        // If the current model is not among the choices, no item is ticked.
        item->setChecked(choice.kind == current);
        group->addAction(item);
        // The kind is copied into the handler, since the choice lives only for this pass of the
        // loop.
        connect(item, &QAction::triggered, this, [this, kind = choice.kind] { m_model.chooseModel(kind); });
    }
}

void Conversation::refreshPages() {
    QMenu* menu = m_pages->menu();
    menu->clear();
    for (const auto& page : m_model.artifacts()) {
        QAction* item = menu->addAction(page.title);
        // The click opens nothing itself: it hands the page's id to the model.
        connect(item, &QAction::triggered, this, [this, id = page.id] { m_model.setPageToOpen(id); });
    }
    // With no pages the button is disabled, so it never opens an empty menu.
    m_pages->setEnabled(!m_model.artifacts().isEmpty());
}

void Conversation::follow(Follow what, MessageRow* answer, bool animated) {
    // A running scroll still heads for the old target. Stopping it first makes keepFollowing()
    // start a fresh one from where the bar is now.
    m_scrollAnimation->stop();
    m_follow = what;
    m_followed = answer;
    m_followAnimated = animated;
    // Rows just added show, and take their places, before their place is read.
    kit::showAdded(m_turns);
    keepFollowing();
    // Once more after the layouts still waiting in the event loop: a view
    // that is not shown yet lays out when it is.
    QMetaObject::invokeMethod(this, &Conversation::keepFollowing, Qt::QueuedConnection);
}

void Conversation::keepFollowing() {
    if (m_follow == Follow::none) return;
    // An answer whose row is no longer there has no place to scroll to, so the following ends.
    if (m_follow == Follow::answer && !m_followed) {
        m_follow = Follow::none;
        return;
    }
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // The end, unless that leaves the answer's top above the view.
    int target = bar->maximum();
    // With a maximum of 900, an answer whose top is at 700 gives 700 and sits at the upper edge of
    // the view; one at 850 in a short transcript with a maximum of 800 gives 800. A row that is
    // not visible or not in this view keeps the bar where it is, within the range.
    if (m_follow == Follow::answer)
        // Only an answer still shown in this view maps into it (a queued call
        // may come after the turns were replaced).
        target = m_followed->isVisible() && m_scroll->widget() && m_scroll->widget()->isAncestorOf(m_followed)
                     ? std::min(target, m_followed->mapTo(m_scroll->widget(), QPoint()).y())
                     : std::min(bar->value(), target); // placed once shown
    // The bar reports a new value while it is being set, and the valueChanged handler would take
    // that for the person's scrolling and end the following. This flag covers the moves made
    // below.
    m_following = true;
    if (!m_followAnimated) {
        m_scrollAnimation->stop();
        bar->setValue(target);
    } else if (m_scrollAnimation->state() == QAbstractAnimation::Running) {
        // The range changed during the scroll. Only the end moves, so the animation keeps its
        // remaining time instead of starting over with each row that settles.
        m_scrollAnimation->setEndValue(target);
    } else if (bar->value() != target) {
        // An animation keeps the start value of its last run, so it is set to the bar's present
        // place each time.
        m_scrollAnimation->setStartValue(bar->value());
        m_scrollAnimation->setEndValue(target);
        m_scrollAnimation->start();
    }
    m_following = false;
}

} // namespace vitrel
