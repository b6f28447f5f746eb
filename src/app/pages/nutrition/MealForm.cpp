/*
 * Builds the new-meal dialog and keeps it in step with what is typed. The constructor lays out
 * nine text fields and connects their textEdited signals to refresh(), which collects the texts
 * with draft() and asks MealFormRules for the hint, the invalid-number warning and whether a
 * favourite can be made. The hint's button goes through useEstimate(), which writes into the
 * calories field and refreshes again. save() works the favourite out afresh, hands it to the
 * callback and then accepts the dialog. The texts live in the fields themselves; m_useValue holds
 * the number the hint offers at the moment.
 */
#include "app/pages/nutrition/MealForm.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/ProminentButton.h"
#include "app/pages/nutrition/NutritionParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

using namespace nutrition;

namespace {

// The rounded field background behind a text field and its unit.
Plate* fieldPanel(QWidget* parent) {
    return new Plate(
        10, [](const QPalette& p) { return kit::Design::fill(p); }, parent);
}

// Makes a line edit without frame, focus ring or base colour of its own, so that the plate behind
// it shows as the field.
QLineEdit* plainEdit(const QString& name, const QFont& font, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setFont(font);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(pal);
    // Its words lie on the plate, not on a field's usual base.
    kit::TextInk::keepField(edit);
    return edit;
}

} // namespace

// The clock must be callable from the start, because the refresh() that ends this constructor
// already calls it. onSave may be empty, since save() tests it first.
MealForm::MealForm(OnSave onSave, Clock clock, QWidget* parent)
    : QDialog(parent), m_onSave(std::move(onSave)), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("mealForm"));
    setWindowTitle(QStringLiteral("New meal"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);

    auto* head = new QVBoxLayout;
    head->setSpacing(4);
    head->addWidget(text(QStringLiteral("New meal"), kit::textFont(kit::TextStyle::Title2, QFont::DemiBold),
                         primary(), this));
    auto* sub = text(QStringLiteral("Saved as a favourite on this computer. It is not added to a day."),
                     kit::TextStyle::Callout, secondary(), this);
    sub->setWordWrap(true);
    head->addWidget(sub);
    layout->addLayout(head);

    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(6);
    nameBox->addWidget(text(QStringLiteral("Name"), kit::TextStyle::Caption, secondary(), this));
    auto* namePanel = fieldPanel(this);
    auto* nameRow = new QHBoxLayout(namePanel);
    nameRow->setContentsMargins(12, 12, 12, 12);
    m_name = plainEdit(QStringLiteral("mealName"), kit::textFont(kit::TextStyle::Title3), namePanel);
    m_name->setPlaceholderText(QStringLiteral("Oats with milk"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    nameRow->addWidget(m_name);
    nameBox->addWidget(namePanel);
    layout->addLayout(nameBox);

    // The grid belongs to no widget yet, so numberField() is given the parent separately. That
    // parent must be the widget whose layout the grid ends up in: the dialog here, m_moreBox for
    // the optional nutrients.
    auto* main = twoColumnGrid();
    m_calories = numberField(QStringLiteral("Calories"), QStringLiteral("kcal"),
                             QStringLiteral("mealCalories"), nullptr, this, main, 0, 0);
    m_protein = numberField(QStringLiteral("Protein"), QStringLiteral("g"), QStringLiteral("mealProtein"),
                            new nutrition::Dot(7, macroInk(QStringLiteral("protein"))), this, main, 0, 1);
    m_carbs = numberField(QStringLiteral("Carbs"), QStringLiteral("g"), QStringLiteral("mealCarbs"),
                          new nutrition::Dot(7, macroInk(QStringLiteral("carbs"))), this, main, 1, 0);
    m_fat = numberField(QStringLiteral("Fat"), QStringLiteral("g"), QStringLiteral("mealFat"),
                        new nutrition::Dot(7, macroInk(QStringLiteral("fat"))), this, main, 1, 1);
    layout->addLayout(main);

    m_hintRow = new QWidget(this);
    m_hintRow->setObjectName(QStringLiteral("mealHintRow"));
    auto* hintLine = new QHBoxLayout(m_hintRow);
    hintLine->setContentsMargins(0, 0, 0, 0);
    hintLine->setSpacing(8);
    m_hint = text(QString(), kit::TextStyle::Callout, secondary(), m_hintRow, QStringLiteral("mealHint"));
    m_hint->setWordWrap(true);
    hintLine->addWidget(m_hint, 1, Qt::AlignBaseline);
    m_use = new QPushButton(m_hintRow);
    m_use->setObjectName(QStringLiteral("mealUse"));
    m_use->setFlat(true);
    // Push buttons in a QDialog are auto-default, so with focus here Enter would press this one.
    // Turned off, here and on Cancel, Enter stays with the default button.
    m_use->setAutoDefault(false);
    m_use->setFont(kit::textFont(kit::TextStyle::Callout, QFont::DemiBold));
    m_use->setCursor(Qt::PointingHandCursor);
    QPalette link = m_use->palette();
    link.setColor(QPalette::ButtonText, kit::Design::accent(palette()));
    m_use->setPalette(link);
    connect(m_use, &QPushButton::clicked, this, &MealForm::useEstimate);
    hintLine->addWidget(m_use, 0, Qt::AlignBaseline);
    layout->addWidget(m_hintRow);

    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("mealMore"));
    m_more->setText(QStringLiteral("Saturated fat, fiber, sugar, sodium"));
    m_more->setFont(kit::textFont(kit::TextStyle::Callout, QFont::Medium));
    m_more->setAutoRaise(true);
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setArrowType(Qt::RightArrow);
    m_more->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px 0; }"));
    layout->addWidget(m_more);
    m_moreBox = new QWidget(this);
    m_moreBox->setObjectName(QStringLiteral("mealMoreBox"));
    auto* moreGrid = twoColumnGrid();
    moreGrid->setContentsMargins(0, 8, 0, 0);
    m_moreBox->setLayout(moreGrid);
    m_satFat = numberField(QStringLiteral("Saturated fat"), QStringLiteral("g"), QStringLiteral("mealSatFat"),
                           nullptr, m_moreBox, moreGrid, 0, 0);
    m_fiber = numberField(QStringLiteral("Fiber"), QStringLiteral("g"), QStringLiteral("mealFiber"), nullptr,
                          m_moreBox, moreGrid, 0, 1);
    m_sugar = numberField(QStringLiteral("Sugar"), QStringLiteral("g"), QStringLiteral("mealSugar"), nullptr,
                          m_moreBox, moreGrid, 1, 0);
    m_sodium = numberField(QStringLiteral("Sodium"), QStringLiteral("mg"), QStringLiteral("mealSodium"),
                           nullptr, m_moreBox, moreGrid, 1, 1);
    // An explicit hide survives the dialog's own show(), so the box stays folded until m_more is
    // clicked. Its fields exist all the same, and draft() reads them whether the box is open or
    // closed.
    m_moreBox->hide();
    layout->addWidget(m_moreBox);
    kit::nameDisclosure(m_more, false);
    connect(m_more, &QToolButton::clicked, this, [this] {
        // The box itself holds the state, so there is no separate flag to keep in step with it.
        const bool open = !isMoreOpen();
        m_more->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_moreBox->setVisible(open);
        kit::nameDisclosure(m_more, open);
        // Toggling edits no text and so does not run refresh(), which otherwise fits the height.
        adjustSize();
    });

    m_invalid = text(MealFormRules::invalidSentence(), kit::TextStyle::Caption, secondary(), this,
                     QStringLiteral("mealInvalid"));
    layout->addWidget(m_invalid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("mealCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_add = new QPushButton(QStringLiteral("Add to favourites"), this);
    m_add->setObjectName(QStringLiteral("mealSave"));
    // Enter in a text field presses this button; while refresh() keeps it disabled, the key saves
    // nothing.
    m_add->setDefault(true);
    // The kit's prominent face: the accent itself, not a style's lighter
    // shade of it as a button colour, under white words that read on it.
    kit::makeProminent(m_add);
    connect(m_add, &QPushButton::clicked, this, &MealForm::save);
    buttons->addWidget(m_add);
    layout->addLayout(buttons);

    // Runs after the last field is made, so the four in the hidden box are found as well; a field
    // created below this loop would not refresh the form. textEdited fires for typing but not for
    // setText(), which is why useEstimate() calls refresh() itself.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, &MealForm::refresh);
    // Sets the starting state. With nothing typed the macros add up to 0, so the hint row begins
    // hidden.
    refresh();
}

// Stacks a caption row over a plate that holds the edit and its unit, puts the stack into the grid
// cell and returns the edit, which stays owned by its panel. A null tint means no dot before the
// caption.
QLineEdit* MealForm::numberField(const QString& title, const QString& unit, const QString& name,
                                 QWidget* tint, QWidget* parent, QGridLayout* grid, int row, int column) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* label = new QHBoxLayout;
    label->setSpacing(6);
    if (tint) {
        // The dots are created without a parent, so this is where they get an owner.
        tint->setParent(box);
        label->addWidget(tint, 0, Qt::AlignVCenter);
    }
    label->addWidget(text(title, kit::TextStyle::Caption, secondary(), box), 0, Qt::AlignVCenter);
    label->addStretch(1);
    layout->addLayout(label);
    auto* panel = fieldPanel(box);
    auto* value = new QHBoxLayout(panel);
    value->setContentsMargins(12, 10, 12, 10);
    value->setSpacing(6);
    QLineEdit* edit = plainEdit(name, kit::textFont(kit::TextStyle::Title3), panel);
    edit->setPlaceholderText(QStringLiteral("0"));
    // The caption is a separate label with no tie to the edit, so a screen reader gets the title
    // from here.
    edit->setAccessibleName(title);
    value->addWidget(edit, 1, Qt::AlignBaseline);
    // A caption's thin strokes land too light on the plate: the unit is a size up.
    value->addWidget(text(unit, kit::TextStyle::Subheadline, secondary(), panel), 0, Qt::AlignBaseline);
    layout->addWidget(panel);
    grid->addWidget(box, row, column);
    return edit;
}

// Filled by position, in an order that differs from the grid: sodium comes before fiber and sugar.
// All nine values are strings, so a swapped pair would still compile and end up in the wrong
// nutrient.
MacMealDraft MealForm::draft() const {
    return MacMealDraft{m_name->text(),   m_calories->text(), m_protein->text(),
                        m_carbs->text(),  m_fat->text(),      m_satFat->text(),
                        m_sodium->text(), m_fiber->text(),    m_sugar->text()};
}

// isHidden() tells whether the box itself was hidden. isVisible() would also be false while the
// dialog is not on screen, even with the box unfolded.
bool MealForm::isMoreOpen() const {
    return !m_moreBox->isHidden();
}

// Derives hint, warning and button state from one draft, so that they agree with one another.
void MealForm::refresh() {
    const MacMealDraft d = draft();
    const auto hint = MealFormRules::macroLine(d);
    m_hintRow->setVisible(hint.has_value());
    m_hint->setText(hint ? hint->text : QString());
    // Replaced on each run, so the button cannot offer a number from earlier texts. Blank calories
    // give a hint without a value, and the button is then hidden while the sentence stays.
    m_useValue = hint ? hint->use : std::nullopt;
    m_use->setVisible(m_useValue.has_value());
    if (m_useValue) m_use->setText(QStringLiteral("Use ") + QString::number(*m_useValue));
    m_invalid->setVisible(MealFormRules::hasInvalidNumber(d));
    m_add->setEnabled(MealFormRules::draftMeal(d, m_clock()).has_value());
    // A line that comes or goes changes the sheet's height: it grows with
    // them, so the hint never pushes the warning out of sight.
    if (layout() && isVisible() && height() != layout()->totalHeightForWidth(width())) adjustSize();
}

// With 370 on offer the field becomes 370, and refresh() then finds it equal to the estimate and
// takes the hint away.
void MealForm::useEstimate() {
    if (!m_useValue) return;
    m_calories->setText(QString::number(*m_useValue));
    refresh();
}

// Works the favourite out again, as this slot is public and can be called while the button is
// disabled. Texts that make no favourite leave the dialog open. The time used is that of saving,
// not of the last edit.
void MealForm::save() {
    const auto favourite = MealFormRules::draftMeal(draft(), m_clock());
    if (!favourite) return;
    if (m_onSave) m_onSave(*favourite);
    accept();
}

// Focus is set one turn of the event loop later, after the show has been handled. The timer is
// bound to this form, so the call is dropped if the form is destroyed first.
void MealForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Unless the form was closed again before the next turn.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_name) m_name->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace vitrel
