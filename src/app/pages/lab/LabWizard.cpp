#include "app/pages/lab/LabWizard.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Divider.h"
#include "app/model/AppModel.h"
#include "app/model/LabPageModel.h"
#include "app/model/LabWizardText.h"
#include "app/pages/lab/LabWidgets.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

// Qualified names: in a unity batch this file sits beside other pages.
namespace WizardText = LabWizardText;

LabWizard::LabWizard(LabPageModel& page, QWidget* parent)
    : QWidget(parent), m_page(page), m_view(opening(page.draft())), m_opening(page.openings()) {
    setObjectName(QStringLiteral("labWizard"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(18);
    rebuild();
}

LabWizard::View LabWizard::opening(const LabDraft& draft) {
    View view;
    if (draft.change) view.kind = draft.change->kind;
    view.builder.load(draft);
    return view;
}

int LabWizard::step() const {
    return m_page.screen().step;
}

void LabWizard::edit(const std::function<void(LabDraft&)>& change) {
    LabDraft next = m_page.draft();
    change(next);
    m_page.setDraft(std::move(next));
}

void LabWizard::selectKind(LabChange::Kind kind) {
    if (m_view.kind == kind) return;
    m_view.kind = kind;
    rebuild();
}

void LabWizard::writeBuilder() {
    const LabChange change = m_view.builder.change();
    const LabCatalog& catalog = m_page.catalog();
    edit([&](LabDraft& d) { d.setChange(change, catalog); });
}

void LabWizard::setBuilderMetric(LabMetric metric) {
    if (m_view.builder.metric == metric) return;
    m_view.builder.metric = metric;
    m_view.builder.resetValue(m_page.catalog());
    writeBuilder();
}

void LabWizard::setBuilderAtLeast(bool atLeast) {
    if (m_view.builder.atLeast == atLeast) return;
    m_view.builder.atLeast = atLeast;
    writeBuilder();
}

void LabWizard::setBuilderValue(double value) {
    if (m_view.builder.value == value) return;
    m_view.builder.value = value;
    writeBuilder();
}

void LabWizard::prepare() {
    const int current = step();
    if (current == 2 && m_shownStep != 2) {
        const LabCatalog& catalog = m_page.catalog();
        edit([&](LabDraft& d) { d.fillSince(catalog); });
    }
    if (current == 1 && m_view.kind == LabChange::Kind::measure &&
        m_view.builder.sync(m_page.draft(), m_page.catalog()))
        writeBuilder();
    m_shownStep = current;
}

void LabWizard::fitRow() {
    if (!m_row || !m_content || !m_plan) return;
    // The width the page's column offers: the view's, less what stands beside
    // the wizard (the page's margins).
    int available = width();
    if (QScrollArea* area = scrollArea(); area && area->widget())
        available = area->viewport()->width() - std::max(0, area->widget()->width() - width());
    const int needed = m_content->minimumSizeHint().width() + m_row->spacing() + kPlanWidth;
    // Where the step and the plan card do not fit side by side, the card goes
    // under the step, as wide as it: nothing is cut off or scrolls sideways.
    const bool side = available >= needed;
    const auto direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() == direction) return;
    m_row->setDirection(direction);
    if (side) {
        m_plan->setFixedWidth(kPlanWidth);
        m_row->setAlignment(m_plan, Qt::AlignTop);
    } else {
        // Unaligned and free to widen: a column gives it the height of the width it gets.
        m_plan->setMinimumWidth(0);
        m_plan->setMaximumWidth(QWIDGETSIZE_MAX);
        m_row->setAlignment(m_plan, {});
    }
}

void LabWizard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRow();
}

bool LabWizard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) fitRow();
    return QWidget::eventFilter(watched, event);
}

QScrollArea* LabWizard::scrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

void LabWizard::rebuild() {
    if (m_rebuilding) return;
    m_rebuilding = true;
    // Keep the keyboard where it was: the same control in the new drawing.
    QWidget* focused = focusWidget();
    const bool hadFocus = focused && isAncestorOf(focused);
    const QString focusName = hadFocus ? focused->objectName() : QString();
    const QString focusLabel = hadFocus ? focused->accessibleName() : QString();
    // A control clicked shows no ring drawn again either; one reached with Tab keeps it.
    const bool focusShown = hadFocus && kit::focusShows(focused);
    // The focus waits on the wizard while the controls are replaced: a hidden
    // control with the focus hands it to the next one, and the scroll area
    // would scroll that one (the step's last buttons) into view.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    QScrollArea* area = scrollArea();
    const int scrolled = area ? area->verticalScrollBar()->value() : 0;
    // And what they clicked (the control with the focus) stays where it stands in the view.
    const int heldAt = hadFocus && inView(area, focused) ? focused->mapTo(area->viewport(), QPoint()).y() : 0;
    // The view's width decides whether the plan card stands beside the step.
    if (area && !m_watching) {
        area->viewport()->installEventFilter(this);
        m_watching = true;
    }
    const int stepBefore = m_shownStep;

    prepare();
    lab::clear(m_layout);
    m_row = nullptr;
    m_content = nullptr;
    m_plan = nullptr;
    m_layout->addWidget(stepsBar());
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(20);
    m_row = row;
    QWidget* content = nullptr;
    switch (step()) {
    case 1:
        content = LabSteps::what(*this, this);
        break;
    case 2:
        content = LabSteps::when(*this, this);
        break;
    case 3:
        content = LabSteps::days(*this, this);
        break;
    default:
        content = LabSteps::check(*this, this);
        break;
    }
    content->setObjectName(QStringLiteral("step%1").arg(std::clamp(step(), 1, 4)));
    m_content = content;
    m_plan = planCard();
    row->addWidget(content, 1, Qt::AlignTop);
    row->addWidget(m_plan, 0, Qt::AlignTop);
    m_layout->addLayout(row);
    m_layout->addWidget(navBar());
    fitRow();
    lab::showAdded(m_layout);

    const bool sameStep = stepBefore == step();
    QWidget* again = nullptr;
    if (hadFocus && sameStep && !focusName.isEmpty())
        for (QWidget* w : findChildren<QWidget*>(focusName))
            if (w->accessibleName() == focusLabel && w->isEnabled()) {
                kit::passFocus(w, focusShown);
                again = w;
                break;
            }
    // A new step starts afresh at its top, the keyboard too: on the tile of
    // the step now shown, which reads as the current one, so a reader hears
    // where they are and the next Tab goes into the step; not on an earlier
    // step's tile (the first control in reading order), nor on the wizard
    // itself, which a reader cannot name and the next key would miss.
    if (hadFocus && !sameStep) {
        QWidget* first = currentTile();
        if (!first) first = kit::firstControl(this);
        if (first) kit::passFocus(first, focusShown);
    }
    if (area) {
        if (sameStep)
            hold(again, heldAt, scrolled);
        else
            hold(nullptr, 0, 0);
    }
    m_rebuilding = false;
}

QWidget* LabWizard::currentTile() const {
    QWidget* tile = findChild<QWidget*>(QStringLiteral("stepButton%1").arg(std::clamp(step(), 1, 4)));
    return tile && tile->isEnabled() ? tile : nullptr;
}

bool LabWizard::inView(const QScrollArea* area, const QWidget* held) const {
    // Once the Lab shows another screen the wizard stands outside the view,
    // unparented and waiting for its deletion: nothing of it maps into the view.
    return area && area->viewport()->isAncestorOf(this) && (!held || isAncestorOf(held));
}

void LabWizard::hold(QWidget* picked, int at, int scrolled) {
    QScrollArea* area = scrollArea();
    if (!area) return;
    const auto place = [this, at, scrolled](QScrollArea* area, QWidget* held) {
        if (!inView(area, held)) return;
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(scrolled);
        // A line above it that now wraps otherwise, say: the view follows it.
        if (held) bar->setValue(bar->value() + held->mapTo(area->viewport(), QPoint()).y() - at);
    };
    place(area, picked);
    // Again once the layouts still waiting in the event loop have run: the
    // scroll area takes the new height of the step only then. By then a
    // start, a saved draft or a cancel may have put another screen in the
    // view, or the page may be gone.
    QMetaObject::invokeMethod(
        this,
        [place, area = QPointer<QScrollArea>(area), held = QPointer<QWidget>(picked),
         wanted = picked != nullptr] {
            // Drawn again since: that drawing holds the view itself.
            if (!area || (wanted && !held)) return;
            place(area, held);
        },
        Qt::QueuedConnection);
}

QWidget* LabWizard::stepsBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("stepsBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Close enough that the four fit the column of the smallest window.
    row->setSpacing(8);
    const QPalette pal = palette();
    const int current = step();
    for (int i = 0; i < int(WizardText::titles.size()); ++i) {
        const int n = i + 1;
        const bool now = n == current;
        auto* item = new lab::Tile(bar);
        item->setObjectName(QStringLiteral("stepButton%1").arg(n));
        // The step on show says so to a reader, as its bold title and filled dot do to the eye.
        item->setAccessibleName(now ? WizardText::titles[i] + QStringLiteral(", the current step")
                                    : WizardText::titles[i]);
        item->setLook(Qt::transparent, Qt::transparent, 0, 6);
        auto* content = new QHBoxLayout(item);
        content->setContentsMargins(2, 2, 6, 2);
        content->setSpacing(7);
        auto* dot = new lab::Dot(
            22, now ? kit::Design::accent(pal) : kit::Design::withOpacity(kit::Design::secondary(pal), 0.15),
            now ? QColor(Qt::white) : kit::Design::primary(pal),
            n < current ? QStringLiteral("\u2713") : QString::number(n), item);
        dot->setObjectName(QStringLiteral("stepBadge"));
        dot->setAccessibleName(n < current ? QStringLiteral("\u2713") : QString::number(n));
        content->addWidget(dot);
        content->addWidget(
            lab::label(WizardText::titles[i],
                       lab::styled(kit::TextStyle::Callout, now ? QFont::DemiBold : QFont::Normal),
                       now ? kit::Design::primary(pal) : kit::Design::secondary(pal), false, item));
        item->finish();
        // Earlier steps go back; the current one takes the keyboard as a
        // step opens and does nothing; later ones wait for this one.
        item->setEnabled(n <= current);
        if (n >= current) item->setCursor(Qt::ArrowCursor);
        connect(item, &lab::Tile::clicked, this, [this, n] { m_page.go(n); });
        row->addWidget(item);
    }
    row->addStretch();
    return bar;
}

QWidget* LabWizard::navBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("navBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const int current = step();
    auto* back = lab::button(WizardText::backTitle(current), bar);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, [this, current] {
        if (current <= 1)
            m_page.cancel();
        else
            m_page.go(current - 1);
    });
    row->addWidget(back);
    row->addStretch();
    const bool can = WizardText::canContinue(current, m_page.draft());
    if (current <= 3) {
        auto* next = lab::prominentButton(WizardText::nextTitle(current), bar);
        next->setObjectName(QStringLiteral("nextButton"));
        next->setEnabled(can);
        connect(next, &QPushButton::clicked, this, [this, current] { m_page.go(current + 1); });
        row->addWidget(next);
    } else {
        auto* draft = lab::button(QStringLiteral("Save as draft"), bar);
        draft->setObjectName(QStringLiteral("saveDraftButton"));
        connect(draft, &QPushButton::clicked, this, [this] { m_page.save(LabExperiment::Status::draft); });
        row->addWidget(draft);
        auto* start = lab::prominentButton(WizardText::startTitle(m_page.draft()), bar);
        start->setObjectName(QStringLiteral("startTestButton"));
        start->setEnabled(can);
        connect(start, &QPushButton::clicked, this, [this] { m_page.save(LabExperiment::Status::running); });
        row->addWidget(start);
    }
    return bar;
}

QWidget* LabWizard::planCard() {
    const LabDraft& draft = m_page.draft();
    const LabCatalog& catalog = m_page.catalog();
    const QPalette pal = palette();
    auto* card = new kit::Card(16, this);
    card->setObjectName(QStringLiteral("planCard"));
    card->setFixedWidth(kPlanWidth);
    QVBoxLayout* column = card->content();
    column->setSpacing(12);
    column->addWidget(lab::label(QStringLiteral("YOUR PLAN SO FAR"),
                                 lab::styled(kit::TextStyle::Caption, QFont::DemiBold),
                                 kit::Design::secondary(pal), false, card));
    auto* question = lab::richLabel(WizardText::smallQuestion(draft), lab::styled(kit::TextStyle::Callout),
                                    kit::Design::primary(pal), std::nullopt, card);
    question->setObjectName(QStringLiteral("planQuestion"));
    column->addWidget(question);
    QLabel* dates = nullptr;
    if (const std::optional<QString> line = WizardText::datesLine(step(), draft))
        dates =
            lab::label(*line, lab::styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, card);
    else
        dates = lab::label(QStringLiteral("Dates come in step 2."), lab::styled(kit::TextStyle::Caption),
                           kit::Design::secondary(pal), true, card);
    dates->setObjectName(QStringLiteral("planDates"));
    column->addWidget(dates);
    column->addWidget(kit::divider(card));
    column->addWidget(lab::label(QStringLiteral("Data check"),
                                 lab::styled(kit::TextStyle::Callout, QFont::DemiBold),
                                 kit::Design::primary(pal), false, card));
    for (const WizardText::Note& note :
         WizardText::dataCheck(draft, catalog, m_page.app().listener().corpus().updatedDate())) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const QColor ink = note.good ? kit::Design::accent(pal) : lab::orange();
        row->addWidget(
            lab::symbol(note.good ? QStringLiteral("checkmark") : QStringLiteral("exclamationmark"), 12, ink,
                        card),
            0, Qt::AlignTop);
        auto* text = lab::label(note.text, lab::styled(kit::TextStyle::Caption), kit::Design::primary(pal),
                                true, card);
        text->setObjectName(note.good ? QStringLiteral("checkGood") : QStringLiteral("checkWarning"));
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return card;
}

} // namespace vitrel
