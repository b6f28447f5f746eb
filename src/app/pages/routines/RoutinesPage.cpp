#include "app/pages/routines/RoutinesPage.h"

#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusKeeper.h"
#include "app/kit/keys/FocusPlace.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/keys/TabOrder.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Buttons.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/EmptyState.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/Layouts.h"
#include "app/kit/widgets/Panel.h"
#include "app/kit/widgets/ReadyMark.h"
#include "app/kit/widgets/Tile.h"
#include "app/kit/widgets/VitrelWash.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/model/RoutinesModel.h"
#include "app/pages/routines/RoutineEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel {

namespace {

QLabel* sectionHeader(const QString& text, QWidget* parent) {
    QLabel* l = kit::label(text, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                           kit::Design::secondary(parent->palette()), false, parent);
    l->setContentsMargins(8, 10, 8, 2);
    return l;
}

// "New routine": room around its words, and no arrow for its menu.
QString newRoutineSheet() {
    return QStringLiteral(
        "QToolButton { padding: 12px; } QToolButton::menu-indicator { image: none; width: 0; }");
}

} // namespace

RoutinesPage::RoutinesPage(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_routines(model.feature<RoutinesModel>()) {
    setObjectName(QStringLiteral("routinesPage"));
    setWindowTitle(QStringLiteral("Routines"));
    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* front = new QWidget(this);
    auto* row = new QHBoxLayout(front);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The list, with the menu pinned under it.
    auto* listColumn = new QWidget(front);
    listColumn->setObjectName(QStringLiteral("routineListColumn"));
    listColumn->setFixedWidth(kListWidth);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    auto* scroll = new QScrollArea(listColumn);
    scroll->setObjectName(QStringLiteral("routineListScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    kit::followKeyboardFocus(scroll);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("routineList"));
    m_list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(8, 4, 8, 8);
    m_rows->setSpacing(2);
    scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false); // the wash shows through
    listLayout->addWidget(scroll, 1);
    m_new = new QToolButton(listColumn);
    m_new->setObjectName(QStringLiteral("newRoutine"));
    m_new->setText(QStringLiteral("New routine"));
    m_new->setIcon(kit::symbolIcon(QStringLiteral("plus")));
    m_new->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_new->setPopupMode(QToolButton::InstantPopup);
    m_new->setAutoRaise(true);
    m_new->setFont(kit::textFont(kit::TextStyle::Body));
    // Its style sheet keeps the palette it was polished with: the text
    // follows the look, and reads on the wash, through its tone.
    kit::setTone(m_new, kit::Tone::Primary);
    m_new->setCursor(Qt::PointingHandCursor);
    m_new->setMenu(new QMenu(m_new));
    m_new->menu()->setObjectName(QStringLiteral("newRoutineMenu"));
    listLayout->addWidget(m_new, 0, Qt::AlignLeft);
    // Room for its ring at the window's edge.
    listLayout->addSpacing(kit::kFocusRoom);
    m_new->setStyleSheet(newRoutineSheet());
    row->addWidget(listColumn);

    auto* line = new kit::Panel(kit::Design::line(palette()), 0, front);
    line->setFixedWidth(1);
    row->addWidget(line);

    auto* detail = new QWidget(front);
    detail->setObjectName(QStringLiteral("routineDetail"));
    m_detail = new QVBoxLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    row->addWidget(detail, 1);

    stack->addWidget(front);
    auto* wash = new kit::VitrelWash(this);
    stack->addWidget(wash);
    stack->setCurrentWidget(front);
    wash->lower();

    connect(&m_model, &AppModel::reportBookChanged, this, [this] {
        showList();
        showDetail(false);
    });
    connect(&m_model, &AppModel::readyReportsChanged, this, &RoutinesPage::showList);
    connect(&m_model, &AppModel::selectedRoutineIDChanged, this, [this] {
        showSelection();
        showDetail(false);
    });
    // The editor's copy holds what was set before everything was forgotten:
    // a new editor reads the routine as it is stored now.
    connect(&m_model, &AppModel::everythingForgotten, this, [this] {
        m_editorID.reset();
        m_editor = nullptr;
        m_empty = nullptr;
        showDetail(false);
    });
    showList();
    showDetail(false);
}

std::vector<RoutinesPage::Row> RoutinesPage::rows() const {
    std::vector<Row> out;
    for (const ReportRoutine& r : m_model.routines())
        out.push_back({r.id, r.name, m_routines.subtitle(r), r.builtIn, m_model.readyReport(r.id)});
    // The built-in section first, each section in stored order.
    std::stable_partition(out.begin(), out.end(), [](const Row& r) { return r.builtIn; });
    return out;
}

void RoutinesPage::showList() {
    std::vector<Row> next = rows();
    if (next == m_shownRows && !m_tiles.empty()) return showSelection();
    // The keyboard on a row stays on that routine's row made anew.
    kit::FocusKeeper keeper(m_list);
    m_shownRows = std::move(next);
    m_tiles.clear();
    kit::clear(m_rows);
    const auto own =
        std::find_if(m_shownRows.begin(), m_shownRows.end(), [](const Row& r) { return !r.builtIn; });
    m_rows->addWidget(sectionHeader(QStringLiteral("Built in"), m_list));
    for (auto it = m_shownRows.begin(); it != m_shownRows.end(); ++it) {
        if (it == own) m_rows->addWidget(sectionHeader(QStringLiteral("Yours"), m_list));
        auto* tile = new kit::Tile(m_list);
        tile->setObjectName(QStringLiteral("routineRow-") + it->id);
        tile->setProperty("routineID", it->id);
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(8, 3 + 2, 8, 3 + 2);
        lines->setSpacing(2);
        QLabel* name = kit::label(it->name, kit::textFont(kit::TextStyle::Body, QFont::DemiBold),
                                  kit::Design::primary(palette()), true, tile);
        name->setObjectName(QStringLiteral("routineRowName"));
        lines->addWidget(name);
        auto* subtitle = new kit::ClampedLabel(1, tile);
        subtitle->setFont(kit::textFont(kit::TextStyle::Caption));
        subtitle->setFullText(it->subtitle);
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        subtitle->setObjectName(QStringLiteral("routineRowSubtitle"));
        lines->addWidget(subtitle);
        QString spoken = it->name + QStringLiteral(", ") + it->subtitle;
        if (it->ready) spoken += QStringLiteral(", ") + kit::ReadyMark::text().toLower();
        tile->setAccessibleName(spoken);
        tile->finish();
        tile->installEventFilter(this);
        connect(tile, &QAbstractButton::clicked, this, [this, id = it->id] { m_routines.select(id); });
        m_tiles.push_back(tile);
        m_rows->addWidget(tile);
        if (it->ready) addReadyLine(*it);
    }
    if (own == m_shownRows.end()) {
        m_rows->addWidget(sectionHeader(QStringLiteral("Yours"), m_list));
        QLabel* hint = kit::label(QStringLiteral("Duplicate a built-in routine to make your own."),
                                  kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(palette()),
                                  true, m_list);
        hint->setObjectName(QStringLiteral("routinesYoursHint"));
        hint->setContentsMargins(8, 2, 8, 2);
        m_rows->addWidget(hint);
    }
    m_rows->addStretch(1);
    kit::showAdded(m_rows);
    // The rows made anew go before "New routine" under them, and the list before the editor.
    kit::tabInLayoutOrder(this);
    fillMenu();
    showSelection();
}

// Under the row of a routine whose report waits: the mark, and the report's
// own way in, a Tab stop of its own after the row.
void RoutinesPage::addReadyLine(const Row& row) {
    auto* line = new QWidget(m_list);
    line->setObjectName(QStringLiteral("routineReady-") + row.id);
    auto* items = new QHBoxLayout(line);
    items->setContentsMargins(8, 2, 8, 6);
    items->setSpacing(10);
    items->addWidget(new kit::ReadyMark(line), 0, Qt::AlignVCenter);
    QPushButton* open = kit::linkButton(QStringLiteral("Open report \u203a"), line);
    open->setObjectName(QStringLiteral("routineOpenReady"));
    open->setAccessibleName(QStringLiteral("Open report: ") + row.name);
    open->setCursor(Qt::PointingHandCursor);
    // Return opens it as Space does: a link, not a form's button.
    open->setAutoDefault(true);
    connect(open, &QPushButton::clicked, this,
            [this, run = *row.ready] { m_model.navigate(Place::report(run)); });
    items->addWidget(open, 0, Qt::AlignVCenter);
    items->addStretch(1);
    m_rows->addWidget(line);
}

void RoutinesPage::showSelection() {
    const QPalette pal = palette();
    const std::optional<ReportRoutine> shown = m_routines.shown();
    for (kit::Tile* tile : m_tiles) {
        const bool selected = shown && tile->property("routineID").toString() == shown->id;
        tile->setLook(selected ? kit::Design::selection(pal) : QColor(Qt::transparent), Qt::transparent, 0,
                      6);
        tile->setProperty("selected", selected);
        // The page opened for a routine ("Edit routine") takes the keyboard on its row.
        kit::markCurrent(tile, selected);
        auto* name = tile->findChild<QLabel*>(QStringLiteral("routineRowName"));
        auto* subtitle = tile->findChild<QLabel*>(QStringLiteral("routineRowSubtitle"));
        // On the selection's fill the words take the selection's ink.
        const QColor fill = kit::Design::selection(pal);
        if (name)
            kit::setInk(name, selected
                                  ? kit::TextInk::onSelection(kit::Design::primary(pal), fill, name->font())
                                  : kit::Design::primary(pal));
        if (subtitle)
            kit::setInk(subtitle, selected
                                      ? kit::TextInk::onSelection(kit::Design::withOpacity(Qt::white, 0.85),
                                                                  fill, subtitle->font())
                                      : kit::Design::secondary(pal));
    }
}

void RoutinesPage::fillMenu() {
    QMenu* menu = m_new->menu();
    menu->clear();
    for (const ReportRoutine& r : m_routines.builtInRows()) {
        QAction* item = menu->addAction(QStringLiteral("From ") + r.name);
        connect(item, &QAction::triggered, this, [this, id = r.id] { m_model.duplicateRoutine(id); });
    }
}

void RoutinesPage::showDetail(bool rebuild) {
    const std::optional<ReportRoutine> shown = m_routines.shown();
    const std::optional<QString> id = shown ? std::optional<QString>(shown->id) : std::nullopt;
    // The same routine keeps its editor and the editor its copy.
    if (!rebuild && id == m_editorID && (m_editor || m_empty)) return;
    std::optional<ReportRoutine> draft = shown;
    if (rebuild && m_editor && id == m_editorID) draft = m_editor->draft();
    // The keyboard in the editor stays on the control made in its place.
    const kit::FocusKeeper keeper(m_detail->parentWidget());
    kit::clear(m_detail);
    m_editor = nullptr;
    m_empty = nullptr;
    m_editorID = id;
    QWidget* host = m_detail->parentWidget();
    if (draft) {
        m_editor = new RoutineEditor(m_routines, *draft, host);
        m_detail->addWidget(m_editor);
    } else {
        m_empty = new kit::EmptyState(QStringLiteral("text.badge.checkmark"),
                                      QStringLiteral("Pick a routine"), QString(), 0, host);
        m_empty->setObjectName(QStringLiteral("routinesEmpty"));
        m_detail->addWidget(m_empty);
    }
    kit::showAdded(m_detail);
    kit::tabInLayoutOrder(this);
}

void RoutinesPage::moveSelection(const QObject* from, int by) {
    if (m_tiles.empty()) return;
    // From the row the keyboard is on, which Tab may have taken past the selected one.
    const auto on = std::find(m_tiles.begin(), m_tiles.end(), from);
    const QString current = on != m_tiles.end()  ? (*on)->property("routineID").toString()
                            : m_routines.shown() ? m_routines.shown()->id
                                                 : QString();
    int at = -1;
    for (int i = 0; i < int(m_tiles.size()); ++i)
        if (m_tiles[size_t(i)]->property("routineID").toString() == current) at = i;
    const int next = at < 0 ? 0 : std::clamp(at + by, 0, int(m_tiles.size()) - 1);
    kit::Tile* tile = m_tiles[size_t(next)];
    tile->setFocus();
    m_routines.select(tile->property("routineID").toString());
}

bool RoutinesPage::eventFilter(QObject* watched, QEvent* event) {
    // Up and down move through the list from the focused row (the scroll
    // area would take them to scroll).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            moveSelection(watched, key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RoutinesPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    // A style sheet keeps the palette its widget was polished with: "New
    // routine" would light under the pointer in the old look's face (a light
    // one in the dark look, under light words). Polished again in the new one.
    m_new->setStyleSheet(QString());
    m_new->setStyleSheet(newRoutineSheet());
    // Colours are set when the parts are made: make them again in the new look.
    m_shownRows.clear();
    showList();
    showDetail(true);
}

QWidget* makeRoutinesPage(const Place&, AppModel& model, QWidget* parent) {
    return new RoutinesPage(model, parent);
}

} // namespace vitrel
