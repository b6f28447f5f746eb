#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QEvent;

namespace vitrel::kit {

// The arrow keys between the parts of what a person reads or picks one part
// at a time: a report's cards and rows, a chat's turns, a row of segments.
// Up and Down take the keyboard from the part it is on to the part before or
// after it, past a part hidden or disabled, as Shift+Tab and Tab give it (its
// ring shows, a scrolling area brings it into view). At either end the
// keyboard stays where it is: the arrows never wrap round to the other end,
// nor move on as Tab does out of the parts, so a reader hears no move. A key
// pressed with a modifier (the keypad's aside) is left alone.
class PartArrows : public QObject {
    Q_OBJECT
public:
    // The arrows that move: Up and Down, or all four (a row a person picks
    // along, where Left goes back as Up does and Right on as Down does).
    enum class Keys { upDown, allFour };

    // `part` is one of its area's parts (a card, a row, a turn).
    static void markPart(QWidget* part);

    // `area` is read part by part: its parts are the controls in it marked
    // so, in Tab's order. Up and Down on a part, or on a button in the area
    // (where they would move as Tab does), go to the part before or after it.
    // Controls that use the arrows themselves keep them: a field, a list, a
    // row of its own (below) or a button of a group. While the area shows
    // no part, every control in it keeps its own arrows.
    explicit PartArrows(QWidget* area);

    // `parts`, in this order, are a row of their own (the segments of a row a
    // person picks one of): the `keys` on one of them go along the row,
    // whatever takes Tab. Coming to a part, `arrive` runs first (a segment is
    // picked); when that makes the part anew, the keyboard goes to the one
    // made in its place. The rule lives as long as `parent`.
    PartArrows(const QList<QWidget*>& parts, Keys keys, std::function<void(QWidget*)> arrive,
               QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the arrows on `w`, a control in the area, are the area's.
    bool takesArrows(const QWidget* w) const;
    // What the arrows go along as it stands, in order, `from` among it: the
    // area's Tab stops, or the row's parts. Empty when `from` is not one of
    // the controls whose arrows are the rule's.
    QList<QWidget*> stopsAround(QWidget* from) const;
    void land(QWidget* part, int step) const;

    QPointer<QWidget> m_area;
    QList<QPointer<QWidget>> m_parts;
    Keys m_keys = Keys::upDown;
    std::function<void(QWidget*)> m_arrive;
};

} // namespace vitrel::kit
