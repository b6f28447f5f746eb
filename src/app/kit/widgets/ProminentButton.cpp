#include "app/kit/widgets/ProminentButton.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/ReadableShade.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/keys/Busy.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QPushButton>
#include <QString>

namespace vitrel::kit {

namespace {

constexpr const char* kProminent = "prominentButton";
// A disabled button's fill: the accent at this strength over what lies under it.
constexpr double kDimmedFill = 0.4;

// A busy one (`kit::setBusy`) is filled as a disabled one: a press on it does nothing.
QString sheetFor(const QColor& accent, bool busy) {
    const QColor dimmed = Design::withOpacity(accent, kDimmedFill);
    return QStringLiteral(
               "QPushButton { background: %1; border: none; border-radius: 6px; padding: 5px 14px; }"
               "QPushButton:disabled { background: rgba(%2, %3, %4, %5); }")
        .arg(busy ? QStringLiteral("rgba(%1, %2, %3, %4)")
                        .arg(dimmed.red())
                        .arg(dimmed.green())
                        .arg(dimmed.blue())
                        .arg(dimmed.alphaF())
                  : accent.name())
        .arg(dimmed.red())
        .arg(dimmed.green())
        .arg(dimmed.blue())
        .arg(dimmed.alphaF());
}

// The fill and the words of a prominent button for the look it is shown in
// and what lies under it: the fill by its style sheet, the words by its
// palette (enabled white, disabled the dimmed fill's own hue moved just far
// enough to read on it as dimmed words do).
void apply(QPushButton* button) {
    // The look from the application's palette: the button's own takes its
    // style sheet's fill as its window colour.
    const QPalette look = QApplication::palette();
    // The accent's shade that white text reads on (a little darker in the dark look).
    const QColor accent = Design::selection(look);
    const bool busy = kit::isBusy(button);
    const QString sheet = sheetFor(accent, busy);
    if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
    const QColor under = InkOnFill::groundUnder(button, look.color(QPalette::Window));
    const QColor dimmedFill = Design::blended(Design::withOpacity(accent, kDimmedFill), under);
    // Its words still legible, yet plainly weaker than an enabled one's
    // (white on the accent, 4.5:1 and more), as the desktop's disabled
    // buttons show theirs.
    const QColor dimmedWords = kit::readableShade(dimmedFill, dimmedFill, kit::ShadeNeed::dimmedWord);
    const QColor words = busy ? dimmedWords : QColor(Qt::white);
    const QPalette& pal = button->palette();
    bool same = pal.color(QPalette::Disabled, QPalette::ButtonText) == dimmedWords;
    for (auto group : {QPalette::Active, QPalette::Inactive})
        same = same && pal.color(group, QPalette::ButtonText) == words;
    if (same) return;
    QPalette next = pal;
    for (auto group : {QPalette::Active, QPalette::Inactive})
        next.setColor(group, QPalette::ButtonText, words);
    next.setColor(QPalette::Disabled, QPalette::ButtonText, dimmedWords);
    button->setPalette(next);
}

// Keeps each prominent button's look: again on a change of look, of its
// enabled or busy state, and as it is painted (what lies under it may have changed).
class ProminentKeeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::EnabledChange:
        case QEvent::DynamicPropertyChange:
            if (auto* button = qobject_cast<QPushButton*>(watched)) apply(button);
            break;
        default:
            break;
        }
        return false;
    }
};

ProminentKeeper& keeper() {
    static auto* k = new ProminentKeeper;
    return *k;
}

} // namespace

void makeProminent(QPushButton* button) {
    if (!button) return;
    if (!button->property(kProminent).toBool()) {
        button->setProperty(kProminent, true);
        button->installEventFilter(&keeper());
    }
    apply(button);
}

} // namespace vitrel::kit
