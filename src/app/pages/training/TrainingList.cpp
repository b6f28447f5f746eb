/*
 * Shows the board's sessions as a flat list of month headers and workouts, with a type filter
 * above, and keeps its selection in step with the app's. rebuild() carries data from the board
 * through the filter into TrainingListRows, and the delegate paints each row from the model's
 * roles. Selection runs both ways: a new current row goes to TrainingModel::select(), and a change
 * in the app model returns through syncSelection(). m_syncing marks the changes the list makes
 * itself, so they aren't sent back as choices of the user.
 */
#include "app/pages/training/TrainingList.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/symbols/Symbols.h"
#include "app/model/AppModel.h"
#include "app/pages/training/TrainingText.h"
#include "app/pages/training/TrainingWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vitrel {

namespace {

constexpr int kInset = 8;      // the inset list's margin around its rows
constexpr int kRowHeight = 40; // 28-point icon, 3 points above and below, room to breathe
constexpr int kHeaderHeight = 30;

} // namespace

// ---- Rows ----

TrainingListRows::TrainingListRows(QObject* parent) : QAbstractListModel(parent) {}

// Flattens the months into one run of rows: months with 2 and 1 sessions give a header at 0,
// sessions at 1 and 2, a header at 3 and a session at 4. The reset makes the view drop its
// selection, so syncSelection() has to run afterwards, as rebuild() does.
void TrainingListRows::setMonths(const std::vector<TrainingModel::Month>& months) {
    beginResetModel();
    m_rows.clear();
    for (const TrainingModel::Month& month : months) {
        m_rows.push_back(
            {true, month.key, TrainingText::monthTitle(month.key), TrainingText::monthDetail(month), {}, {}});
        for (const TrainingSession* s : month.sessions)
            m_rows.push_back({false, s->id, s->name, TrainingText::subtitle(*s),
                              kit::HealthFormat::duration(s->minutes), kit::HealthFormat::symbol(s->name)});
    }
    endResetModel();
}

int TrainingListRows::rowOf(const QString& id) const {
    // Headers are passed over because their id is a month key, not the id of a session.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].header && m_rows[i].id == id) return int(i);
    return -1;
}

int TrainingListRows::rowCount(const QModelIndex& parent) const {
    // A valid parent means a question about the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrainingListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || size_t(index.row()) >= m_rows.size()) return {};
    const Row& r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.title;
    case Qt::AccessibleTextRole:
        // A screen reader gets in one string what the delegate paints in separate places; a header
        // has no duration to add.
        return r.header ? r.title + QStringLiteral(", ") + r.subtitle
                        : r.title + QStringLiteral(", ") + r.subtitle + QStringLiteral(", ") + r.duration;
    case IdRole:
        return r.id;
    case SubtitleRole:
        return r.subtitle;
    // A header keeps its count and total time in `subtitle`, so this role reads the same field as
    // SubtitleRole.
    case DetailRole:
        return r.subtitle;
    case DurationRole:
        return r.duration;
    case SymbolRole:
        return r.symbol;
    case HeaderRole:
        return r.header;
    default:
        return {};
    }
}

Qt::ItemFlags TrainingListRows::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // A month header is neither chosen nor stopped on by the arrow keys.
    if (m_rows[size_t(index.row())].header) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- Delegate ----

QSize TrainingRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    Q_UNUSED(option);
    // No width of its own: every row is as wide as the list.
    return {0, index.data(TrainingListRows::HeaderRole).toBool() ? kHeaderHeight : kRowHeight};
}

// Lays a session row out from both ends: the icon's circle at the left, the duration at the right,
// and the name over the subtitle in what remains. The painter is shared between rows, so its state
// is saved first and restored on both ways out.
void TrainingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = option.palette;
    // The inset is taken off both sides, so a row 300 wide is painted 284 wide.
    const QRect r = option.rect.adjusted(kInset, 0, -kInset, 0);
    // The rows lie on the page's wash (through the list's clear base).
    const auto onWash = [&](const QRect& at, const QFont& font, const QColor& ink) {
        p->setFont(font);
        p->setPen(kit::TextInk::inRow(option.widget, at, ink, font, Qt::transparent, false));
    };
    if (index.data(TrainingListRows::HeaderRole).toBool()) {
        // The 8 points off the top push the words towards the sessions below: of a header's 30
        // points the lower 22 hold text. Title and detail share this rectangle, one aligned left
        // and the other right.
        const QRect text = r.adjusted(6, 8, -6, 0);
        onWash(text, kit::textFont(kit::TextStyle::Subheadline, QFont::Bold), kit::Design::secondary(pal));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        onWash(text, kit::textFont(kit::TextStyle::Caption), kit::Design::secondary(pal));
        p->drawText(text, Qt::AlignRight | Qt::AlignVCenter,
                    index.data(TrainingListRows::DetailRole).toString());
        p->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath shape;
    // One point off the top and bottom leaves a gap of 2 between the filled shapes of neighbouring
    // rows.
    shape.addRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 6, 6);
    // Selection wins over hover; rowFill below follows the same order, so the ink is chosen for
    // the fill that is really there.
    if (selected)
        p->fillPath(shape, kit::Design::selection(pal));
    else if (hovered)
        p->fillPath(shape, kit::Design::fill(pal));
    // Drawn after the fill, with the same rectangle and radius, so that the focus mark isn't
    // covered.
    if (option.state & QStyle::State_HasFocus)
        kit::drawRowFocus(*p, QRectF(r).adjusted(0, 1, 0, -1), 6, selected, pal);

    // On the selection's fill the words turn white, each as strong as it
    // reads there; elsewhere they read on the wash, or the hover's tint over it.
    const QColor rowFill = selected  ? kit::Design::selection(pal)
                           : hovered ? kit::Design::fill(pal)
                                     : QColor(Qt::transparent);
    const auto word = [&](const QRect& at, const QFont& font, const QColor& ink) {
        p->setFont(font);
        p->setPen(kit::TextInk::inRow(option.widget, at, ink, font, rowFill, selected));
    };
    const QColor primary = kit::Design::primary(pal);
    const QColor secondary = kit::Design::secondary(pal);
    // The centre less half of 28 puts the circle in the middle of the row's height.
    const QRect circle(r.left() + 6, r.center().y() - 14, 28, 28);
    p->setPen(Qt::NoPen);
    p->setBrush(selected ? QColor::fromRgbF(1, 1, 1, 0.2f) : kit::Design::fill(pal));
    p->drawEllipse(circle);
    const QIcon icon = kit::symbolIcon(index.data(TrainingListRows::SymbolRole).toString());
    icon.paint(p, QRect(circle.center().x() - 7, circle.center().y() - 7, 14, 14));

    const QFont durationFont = kit::textFont(kit::TextStyle::Callout);
    const QString duration = index.data(TrainingListRows::DurationRole).toString();
    // The duration is measured first because it is never shortened; the name and subtitle give way
    // to it.
    const int durationWidth = QFontMetrics(durationFont).horizontalAdvance(duration);
    const int textLeft = circle.right() + 11;
    // For a list row from x = 0, 300 wide, and a duration 50 wide: the inset row ends at 291, the
    // text runs from 52 to 229 and the duration starts at 235, which leaves 6 points between them.
    const int textRight = r.right() - 6 - durationWidth - 6;
    const QFont nameFont = kit::textFont(kit::TextStyle::Body, QFont::Medium);
    const QFont subFont = kit::textFont(kit::TextStyle::Caption);
    const QFontMetrics nm(nameFont);
    const QFontMetrics sm(subFont);
    // Centres the two text lines as one block: with heights 17 and 14 and the 1-point gap the
    // block is 32 high, so it starts 16 above the centre.
    const int top = r.center().y() - (nm.height() + 1 + sm.height()) / 2;
    const QRect nameAt(textLeft, top, textRight - textLeft, nm.height());
    word(nameAt, nameFont, primary);
    p->drawText(nameAt, Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRight - textLeft));
    const QRect subtitleAt(textLeft, top + nm.height() + 1, textRight - textLeft, sm.height());
    word(subtitleAt, subFont, secondary);
    p->drawText(subtitleAt, Qt::AlignLeft | Qt::AlignVCenter,
                sm.elidedText(index.data(TrainingListRows::SubtitleRole).toString(), Qt::ElideRight,
                              textRight - textLeft));
    const QRect durationAt(r.right() - 6 - durationWidth, r.top(), durationWidth, r.height());
    word(durationAt, durationFont, secondary);
    p->drawText(durationAt, Qt::AlignRight | Qt::AlignVCenter, duration);
    p->restore();
}

// ---- The list ----

TrainingList::TrainingList(TrainingModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("trainingList"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("trainingFilterBar"));
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(14, 8, 14, 8);
    m_filter = new QComboBox(m_bar);
    m_filter->setObjectName(QStringLiteral("trainingFilter"));
    kit::nameValueControl(m_filter, QStringLiteral("Type"));
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated reports a choice by the user, not an index set from code, so filling the box
    // doesn't set the filter again. The separator carries no data and is ignored.
    connect(m_filter, &QComboBox::activated, this, [this](int i) {
        const QVariant value = m_filter->itemData(i);
        if (value.isValid()) m_model.setFilter(value.toString());
    });
    bar->addWidget(m_filter);
    bar->addStretch(1);
    m_count = TrainingWidgets::label(QString(), kit::TextStyle::Caption, kit::Tone::Secondary, m_bar);
    m_count->setObjectName(QStringLiteral("trainingCount"));
    bar->addWidget(m_count);
    column->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("trainingSessions"));
    m_view->setAccessibleName(QStringLiteral("Workouts"));
    kit::drawsOwnFocus(m_view);
    m_view->setFrameShape(QFrame::NoFrame);
    // Headers are 30 high and sessions 40; with uniform sizes the view would take one row's height
    // for all of them.
    m_view->setUniformItemSizes(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, the pointer is reported only while a button is held, and the delegate's
    // hover fill depends on those moves.
    m_view->setMouseTracking(true);
    m_view->setAttribute(Qt::WA_Hover);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not paint a ground of its own, or the page's wash would be hidden behind
    // the rows.
    m_view->viewport()->setAutoFillBackground(false);
    // A clear base set through the palette, not a style sheet: a style sheet
    // would pin the palette the rows are drawn with, and they would keep the
    // old colours when the desktop switches between light and dark.
    m_view->setPalette(kit::Design::clearBase());
    m_rows = new TrainingListRows(m_view);
    m_view->setModel(m_rows);
    m_view->setItemDelegate(new TrainingRowDelegate(m_view));
    // This has to come after setModel(), which gives the view a new selection model; setting a
    // model again later would leave this connection on the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    // The order of the pages matters: the list is page 0 and the empty view page 1, and rebuild()
    // and showsEmptyState() use those numbers.
    m_body->addWidget(m_view);
    auto* empty = TrainingWidgets::emptyView(
        QStringLiteral("figure.run"), QStringLiteral("No workouts yet"),
        QStringLiteral("Workouts arrive with the next send from the iPhone."), m_body);
    empty->setObjectName(QStringLiteral("trainingListEmpty"));
    m_body->addWidget(empty);
    column->addWidget(m_body, 1);

    // A new filter or selection is followed from here, but not a new board: TrainingPage calls
    // rebuild() for that. The first rebuild() must stay last, as it touches the widgets made
    // above.
    connect(&m_model, &TrainingModel::filterChanged, this, &TrainingList::rebuild);
    connect(&m_model.app(), &AppModel::selectedSessionIDChanged, this, &TrainingList::syncSelection);
    rebuild();
}

bool TrainingList::showsEmptyState() const {
    return m_body->currentIndex() == 1;
}

void TrainingList::rebuild() {
    // The types come from all sessions of the board, not from the filtered ones, so choosing one
    // type doesn't remove the others from the box.
    const std::vector<TrainingSession>& sessions = m_model.board().sessions;
    const QStringList types = TrainingModel::types(sessions);
    // From here on the effective filter is used, not the stored one, so the rows, the count and
    // the box agree.
    const QString filter = TrainingModel::effectiveFilter(m_model.filter(), types);
    const auto shown = TrainingModel::shown(sessions, filter);
    // Keeps a change of the current row during the reset from being taken for a choice.
    m_syncing = true;
    m_rows->setMonths(TrainingModel::months(shown));
    m_syncing = false;
    fillFilter(types, filter);
    // With fewer than two types there is nothing to choose between, so the whole bar goes, the
    // count with it.
    m_bar->setVisible(types.size() >= 2);
    m_count->setText(QString::number(qint64(shown.size())));
    // The empty view stands for a board without sessions, not for a filter that leaves none.
    m_body->setCurrentIndex(sessions.empty() ? 1 : 0);
    syncSelection();
}

void TrainingList::fillFilter(const QStringList& types, const QString& filter) {
    // Clearing and refilling moves the box's current index; the blocker keeps those signals in
    // until the function ends.
    const QSignalBlocker block(m_filter);
    m_filter->clear();
    m_filter->addItem(TrainingText::filterTitle(TrainingModel::kAll), TrainingModel::kAll);
    m_filter->insertSeparator(1);
    for (const QString& type : types)
        m_filter->addItem(type, type);
    // The separator takes index 1, so types start at 2. A filter that isn't in the box gives -1,
    // which becomes 0, the entry for all workouts.
    m_filter->setCurrentIndex(std::max(0, m_filter->findData(filter)));
}

void TrainingList::syncSelection() {
    const auto& id = m_model.app().selectedSessionID();
    const int row = id ? m_rows->rowOf(*id) : -1;
    m_syncing = true;
    // This happens without a selection and also when the filter hides the selected session; the
    // app's selection is left as it is.
    if (row < 0) {
        // clear() drops the current index as well as the highlight. If it stayed, a later click on
        // that row would change nothing and select nothing.
        m_view->selectionModel()->clear();
    } else {
        const QModelIndex index = m_rows->index(row);
        // This sets off onCurrentChanged() at once, and m_syncing makes it return.
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // Before the list has its size, scrolling would only hide the first header.
        if (m_view->isVisible() && m_view->viewport()->height() > 0) m_view->scrollTo(index);
    }
    m_syncing = false;
}

// Follows the current row rather than clicks, so the arrow keys select a session just as the mouse
// does.
void TrainingList::onCurrentChanged(const QModelIndex& current) {
    if (m_syncing || !current.isValid() || current.data(TrainingListRows::HeaderRole).toBool()) return;
    m_model.select(current.data(TrainingListRows::IdRole).toString());
}

} // namespace vitrel
