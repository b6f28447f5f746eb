#include "app/kit/reader/ButtonFaces.h"

#include "app/kit/keys/Busy.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/PartArrows.h"
#include "app/kit/reader/ButtonFace.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/widgets/Buttons.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/ClickableCard.h"
#include "app/kit/widgets/Tile.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <utility>

namespace vitrel::kit {

namespace {

// On a disclosure: whether what it opens is open.
constexpr char kDisclosure[] = "vitrelDisclosureOpen";
// On a segment of a row a person picks one of.
constexpr char kSegment[] = "vitrelSegment";
// On a part a person reads, a stop of its own.
constexpr char kWhole[] = "vitrelReadWhole";

// Joined as a reader pauses between them: after a sentence's own stop, a
// space; else a comma.
QString joined(const QStringList& words) {
    QString out;
    for (const QString& word : words) {
        if (!out.isEmpty())
            out += QStringLiteral(".!?\u2026:;,").contains(out.back()) ? QStringLiteral(" ")
                                                                       : QStringLiteral(", ");
        out += word;
    }
    return out;
}

// What a part of a card says: a label its text (a picture alone says
// nothing), a mark what a reader calls it.
QString wordOf(QWidget* part) {
    const auto* label = qobject_cast<const QLabel*>(part);
    if (!label) {
        const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(part);
        return face ? face->text(QAccessible::Name) : QString();
    }
    if (label->text().isEmpty()) return {};
    // A label cut to fit is named by its whole text.
    if (!label->accessibleName().isEmpty()) return label->accessibleName();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

void collectWords(const QWidget* card, const QLayout* layout, QStringList& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QLayout* inner = item->layout()) {
            collectWords(card, inner, out);
            continue;
        }
        QWidget* w = item->widget();
        if (!w || !w->isVisibleTo(card) || (w->focusPolicy() & Qt::TabFocus)) continue;
        if (!qobject_cast<QLabel*>(w) && w->layout()) {
            collectWords(card, w->layout(), out);
            continue;
        }
        QString word = wordOf(w).simplified();
        // A link's chevron is a mark, not a word.
        if (word.endsWith(QChar(0x203A))) word = word.chopped(1).trimmed();
        if (!word.isEmpty()) out << word;
    }
}

bool isCard(const QWidget* w) {
    if (qobject_cast<const Tile*>(w)) return !isOption(w);
    return qobject_cast<const Card*>(w) && (w->focusPolicy() & Qt::TabFocus);
}

// The sentences of `word`, each without its closing stop.
QStringList sentencesOf(const QString& word) {
    static const QString stops = QStringLiteral(".!?\u2026");
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= word.size(); ++i) {
        const bool end =
            i == word.size() || (stops.contains(word[i]) && (i + 1 == word.size() || word[i + 1].isSpace()));
        if (!end) continue;
        const QString sentence = word.mid(from, i - from).trimmed();
        if (!sentence.isEmpty()) out << sentence;
        from = i + 1;
    }
    return out;
}

// The words a card says, each once: a word said before it, or said whole as
// a sentence of another word (a chart's title and its source inside the
// summary of the line drawn, say), is not said again.
QStringList saidOnce(const QStringList& words) {
    QList<QStringList> sentences;
    for (const QString& word : words)
        sentences << sentencesOf(word);
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        bool again = out.contains(words[i]);
        for (qsizetype j = 0; !again && j < words.size(); ++j)
            again = words[j].size() > words[i].size() && sentences[j].contains(words[i]);
        if (!again) out << words[i];
    }
    return out;
}

// The name of a card read whole: the name it was given, else the words it
// shows in reading order; and its description: the one it was given, else
// the words it shows beyond its given name. Each word is said once. Nothing
// where Qt's own is read.
std::optional<QString> wholeText(const QWidget* card, QAccessible::Text t) {
    const QString given = card->accessibleName();
    if (t == QAccessible::Name) return given.isEmpty() ? joined(saidOnce(shownWords(card))) : given;
    if (t != QAccessible::Description || !card->accessibleDescription().isEmpty() || given.isEmpty())
        return std::nullopt;
    QStringList beyond;
    for (const QString& word : saidOnce(shownWords(card)))
        if (!given.contains(word)) beyond << word;
    return joined(beyond);
}

// A card or tile that takes the focus: the button it is, named by what it
// shows. A tile a person turns on and off (a chip) is the check box it is,
// checked while it is on: Qt asks for a tile's face as soon as it is named,
// which may be before it is made checkable, so the face looks each time.
class CardFace : public QAccessibleWidget {
public:
    explicit CardFace(QWidget* card) : QAccessibleWidget(card, QAccessible::Button) {}

    QAccessible::Role role() const override {
        return checkable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        const std::optional<QString> whole = wholeText(widget(), t);
        return whole ? *whole : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            s.pressed = button->isDown();
            s.checkable = button->isCheckable();
            s.checked = button->isCheckable() && button->isChecked();
        }
        return s;
    }
    // Pressed (or turned on and off) as Space does it; and, as every control
    // that takes the keyboard, given the keyboard by a reader or by voice
    // control.
    QStringList actionNames() const override {
        return QStringList{checkable() ? toggleAction() : pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action != pressAction() && action != toggleAction()) return QAccessibleWidget::doAction(action);
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) return button->click();
        // A card does what Space does on it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool checkable() const {
        const auto* button = qobject_cast<const QAbstractButton*>(widget());
        return button && button->isCheckable();
    }
};

// A part a person reads, a stop of its own: the text it shows, read whole,
// as a chat's turn is. Pressed, it does nothing.
class ReadingFace : public QAccessibleWidget {
public:
    explicit ReadingFace(QWidget* part) : QAccessibleWidget(part, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const std::optional<QString> whole = wholeText(widget(), t);
        return whole ? *whole : QAccessibleWidget::text(t);
    }
};

// A disclosure: a button that expands, expanded while what it opens is open.
class DisclosureFace : public ButtonFace {
public:
    explicit DisclosureFace(QAbstractButton* toggle) : ButtonFace(toggle, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = ButtonFace::state();
        s.expandable = true;
        s.expanded = button()->property(kDisclosure).toBool();
        s.collapsed = !s.expanded;
        return s;
    }
};

// A segment of a row a person picks one of: a radio button.
class SegmentFace : public ButtonFace {
public:
    explicit SegmentFace(QAbstractButton* segment) : ButtonFace(segment, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = ButtonFace::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
};

} // namespace

// Asked about every object a reader looks at, the web view's own parts too
// (some of them half made or half gone): nothing but the class's name is
// read until it names one of ours. A button is answered for at the class of
// Qt's it is (ours add none of their own), a card at the kit's.
QAccessibleInterface* buttonFaces(const QString& className, QObject* object) {
    if (!object) return nullptr;
    if (className == QLatin1String("QToolButton") || className == QLatin1String("QPushButton") ||
        className == QLatin1String("QAbstractButton")) {
        auto* button = static_cast<QAbstractButton*>(object);
        if (button->property(kDisclosure).isValid()) return new DisclosureFace(button);
        if (button->property(kSegment).toBool()) return new SegmentFace(button);
        // Qt's own face knows nothing of a busy button.
        if (mayBeBusy(button)) return new ButtonFace(button, QAccessible::Button);
        return nullptr;
    }
    // A part read whole that no class of Qt's or ours answers for first.
    if (className == QLatin1String("QWidget")) {
        auto* w = static_cast<QWidget*>(object);
        return w->property(kWhole).toBool() ? new ReadingFace(w) : nullptr;
    }
    // The clickable card is a button by its class: Qt keeps the first face
    // it makes for a control, and a card may be named or shown before it is
    // a Tab stop.
    if (className == QLatin1String(ClickableCard::staticMetaObject.className())) {
        auto* card = static_cast<QWidget*>(object);
        if (card->property(kWhole).toBool()) return new ReadingFace(card);
        return new CardFace(card);
    }
    if (className != QLatin1String(Card::staticMetaObject.className()) &&
        className != QLatin1String(Tile::staticMetaObject.className()))
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (w->property(kWhole).toBool()) return new ReadingFace(w);
    return isCard(w) ? new CardFace(w) : nullptr;
}

namespace {

// A face made for `w` before it was marked gives way to the rule's.
template <typename Face> void renewFace(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (face && !dynamic_cast<Face*>(face))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

// Whether `segment` is the one chosen: checked, or a card a reader hears
// as the option chosen (its row is made anew for each pick).
bool segmentChosen(QAbstractButton* segment) {
    if (segment->isChecked()) return true;
    if (!isOption(segment)) return false;
    const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(segment);
    return face && face->state().checked;
}

// A row of segments: one Tab stop, on the chosen segment; arrows pick along it.
class SegmentRow : public QObject {
public:
    SegmentRow(const QList<QAbstractButton*>& segments, QObject* parent) : QObject(parent) {
        for (QAbstractButton* segment : segments) {
            m_segments << segment;
            segment->setProperty(kSegment, true);
            // A card picked as one of a few reads so already.
            if (!isOption(segment)) renewFace<SegmentFace>(segment);
            connect(segment, &QAbstractButton::toggled, this, &SegmentRow::placeTabStop);
        }
        // A button of a group makes itself the group's Tab stop as it takes
        // the focus (a reader's "move here" on a segment not chosen): the
        // stop goes back to the chosen one once it has.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            for (const QPointer<QAbstractButton>& segment : std::as_const(m_segments))
                if (segment && segment == now) return placeTabStop();
        });
        placeTabStop();
        // Picked first, then focused, as a radio group moves: the reader
        // lands on a segment that already says it is the one chosen.
        new PartArrows(
            QList<QWidget*>(segments.cbegin(), segments.cend()), PartArrows::Keys::allFour,
            [](QWidget* next) {
                auto* segment = static_cast<QAbstractButton*>(next);
                if (!segmentChosen(segment)) segment->click();
            },
            this);
    }

private:
    void placeTabStop() {
        QAbstractButton* stop = nullptr;
        for (QAbstractButton* segment : std::as_const(m_segments))
            if (segment && !stop && segmentChosen(segment)) stop = segment;
        for (QAbstractButton* segment : std::as_const(m_segments))
            if (segment && !stop) stop = segment;
        for (QAbstractButton* segment : std::as_const(m_segments))
            if (segment) segment->setFocusPolicy(segment == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }

    QList<QPointer<QAbstractButton>> m_segments;
};

} // namespace

QStringList shownWords(const QWidget* card) {
    QStringList out;
    if (const QLayout* layout = card->layout()) collectWords(card, layout, out);
    return out;
}

void readWhole(QWidget* part) {
    part->setProperty(kWhole, true);
    part->setFocusPolicy(Qt::StrongFocus);
    PartArrows::markPart(part);
    renewFace<ReadingFace>(part);
}

void nameDisclosure(QAbstractButton* toggle, bool open) {
    const QVariant was = toggle->property(kDisclosure);
    toggle->setProperty(kDisclosure, open);
    if (!was.isValid()) return renewFace<DisclosureFace>(toggle);
    if (was.toBool() == open) return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(toggle, changed);
    tellReader(event);
}

void pickOneOf(const QList<QAbstractButton*>& segments) {
    if (segments.isEmpty()) return;
    new SegmentRow(segments, segments.front());
}

} // namespace vitrel::kit
