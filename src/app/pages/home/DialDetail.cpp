/*
 * Turns a spot of the dial into a small popover. The static functions choose the symbol, time,
 * facts, link and question from plain board data, and the constructor calls them once and lays out
 * the results as header, facts and buttons. Sessions and nights are looked up as pointers into the
 * health board and used only during construction; what the buttons need later is stored as ids and
 * text. A missing mark means last night throughout.
 */
#include "app/pages/home/DialDetail.h"

#include "app/kit/format/ClockText.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"
#include "app/model/HomeModel.h"
#include "app/pages/home/HomeParts.h"
#include "common/Numbers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrel {

using namespace HomeParts;

QString DialDetail::symbol(const std::optional<MarkKind>& kind) {
    if (!kind) return QStringLiteral("moon.fill");
    switch (*kind) {
    case MarkKind::Workout:
        return QStringLiteral("figure.run");
    case MarkKind::Session:
        return QStringLiteral("flame.fill");
    case MarkKind::Caffeine:
        return QStringLiteral("cup.and.saucer.fill");
    case MarkKind::Alcohol:
        return QStringLiteral("wineglass.fill");
    case MarkKind::Checkin:
        return QStringLiteral("face.smiling");
    case MarkKind::Sunlight:
        return QStringLiteral("sun.max.fill");
    case MarkKind::Other:
        return QStringLiteral("circle.fill");
    case MarkKind::Asleep:
        return QStringLiteral("moon.fill");
    case MarkKind::Awake:
        return QStringLiteral("sunrise.fill");
    }
    // Reached only by a value outside the enumerators above. Leaving out a default case lets the
    // compiler warn when a new kind is not handled.
    return QStringLiteral("circle.fill");
}

// Names the single row that facts() builds from a mark's detail. Asleep and Awake share one label
// because both belong to the same sleep.
QString DialDetail::factLabel(MarkKind kind) {
    switch (kind) {
    case MarkKind::Workout:
        return QStringLiteral("Workout");
    case MarkKind::Session:
        return QStringLiteral("Session");
    case MarkKind::Caffeine:
        return QStringLiteral("Caffeine");
    case MarkKind::Alcohol:
        return QStringLiteral("Alcohol");
    case MarkKind::Checkin:
        return QStringLiteral("Check-in");
    case MarkKind::Sunlight:
        return QStringLiteral("Daylight");
    case MarkKind::Other:
        return QStringLiteral("Logged");
    case MarkKind::Asleep:
    case MarkKind::Awake:
        return QStringLiteral("Sleep");
    }
    return QStringLiteral("Logged");
}

// The result points into health.sessions, so it is valid only while that list stays unchanged. It
// is null without a mark, for a mark that carries no session id, and when no session has that id.
const TrainingSession* DialDetail::sessionOf(const HealthBoard& health, const std::optional<Mark>& mark) {
    if (!mark || !mark->sessionID) return nullptr;
    for (const auto& session : health.sessions)
        if (session.id == *mark->sessionID) return &session;
    return nullptr;
}

// Also points into the board, with the same limit on its lifetime. The first night with the rhythm
// board's date is taken; null means no date is set or no night matches it.
const SleepNight* DialDetail::nightOf(const HealthBoard& health, const RhythmBoard& rhythm) {
    if (!rhythm.nightDate) return nullptr;
    for (const auto& night : health.nights)
        if (night.date == *rhythm.nightDate) return &night;
    return nullptr;
}

QString DialDetail::when(const RhythmBoard& rhythm, const std::optional<Mark>& mark) {
    if (mark) {
        QString text = kit::ClockText::clock(mark->hour);
        // A duration below one minute, or none at all, shows the start time alone instead of a
        // range with two equal ends.
        if (mark->minutes && *mark->minutes >= 1)
            text += u'\u2013' + kit::ClockText::clock(mark->hour + *mark->minutes / 60);
        if (mark->before) text += QStringLiteral(" \u00B7 yesterday");
        return text;
    }
    // Last night has no mark of its own, so its times come from the first Asleep and the first
    // Awake mark on the board. If either is missing the text stays empty, and half a range is
    // never shown.
    const Mark* asleep = nullptr;
    const Mark* awake = nullptr;
    for (const auto& m : rhythm.marks) {
        if (!asleep && m.kind == MarkKind::Asleep) asleep = &m;
        if (!awake && m.kind == MarkKind::Awake) awake = &m;
    }
    if (!asleep || !awake) return {};
    return kit::ClockText::clock(asleep->hour) + u'\u2013' + kit::ClockText::clock(awake->hour);
}

// The order of the cases matters: no mark means the night's facts, a found session replaces the
// mark's own detail, and the detail is used only when there is no session. An empty list is a
// valid result, for which addFacts() adds no grid.
std::vector<DialDetail::Fact> DialDetail::facts(const std::optional<Mark>& mark,
                                                const TrainingSession* session, const SleepNight* night) {
    if (!mark) return sleepFacts(night);
    if (session) {
        std::vector<Fact> rows{
            {QStringLiteral("Duration"), QString::number(session->minutes) + QStringLiteral(" min")}};
        // Distances of 0.1 km or less are left out, as they would say nothing useful once rounded
        // to one decimal.
        if (session->distanceKm && *session->distanceKm > 0.1)
            rows.push_back(
                {QStringLiteral("Distance"), fixed(*session->distanceKm, 1) + QStringLiteral(" km")});
        // The maximum is only an addition to the average, so a session with a maximum but no
        // average gets no heart rate row.
        if (session->avgHr) {
            QString hr = QString::number(*session->avgHr) + QStringLiteral(" bpm");
            if (session->maxHr) hr += QStringLiteral(" \u00B7 max ") + QString::number(*session->maxHr);
            rows.push_back({QStringLiteral("Average heart rate"), hr});
        }
        if (session->activeKcal)
            rows.push_back({QStringLiteral("Active energy"),
                            QString::number(*session->activeKcal) + QStringLiteral(" kcal")});
        if (session->rpe)
            rows.push_back(
                {QStringLiteral("Effort"), QString::number(*session->rpe) + QStringLiteral(" of 10")});
        return rows;
    }
    if (!mark->detail.isEmpty()) return {{factLabel(mark->kind), mark->detail}};
    return {};
}

// Adds a row only for a value the night has, so the number of rows varies from night to night. A
// null night gives no rows.
std::vector<DialDetail::Fact> DialDetail::sleepFacts(const SleepNight* night) {
    if (!night) return {};
    std::vector<Fact> rows;
    if (night->hours) rows.push_back({QStringLiteral("Asleep"), kit::ClockText::hm(*night->hours)});
    if (night->deep)
        rows.push_back({QStringLiteral("Deep"), QString::number(*night->deep) + QStringLiteral(" min")});
    if (night->rem)
        rows.push_back({QStringLiteral("REM"), QString::number(*night->rem) + QStringLiteral(" min")});
    if (night->awakenings)
        rows.push_back({QStringLiteral("Awakenings"), QString::number(*night->awakenings)});
    // Rounding can yield no integer; the row then stays and shows the placeholder for a missing
    // value in front of the unit.
    if (night->resting) {
        const auto bpm = roundedInt(*night->resting);
        rows.push_back(
            {QStringLiteral("Resting heart rate"),
             (bpm ? QString::number(*bpm) : kit::HealthFormat::missing()) + QStringLiteral(" bpm")});
    }
    if (night->recovery)
        rows.push_back({QStringLiteral("Recovery"), QString::number(night->recovery->score) +
                                                        QStringLiteral(" \u00B7 ") + night->recovery->label});
    return rows;
}

// Decides whether the popover gets an "Open" button and where it leads. For last night it is
// enough that some night exists, even if the one drawn was not found. A workout needs its session,
// because openLink() opens the training page by session id. Marks of the other kinds, Session
// included, get no link.
std::optional<DialDetail::Link> DialDetail::link(const std::optional<Mark>& mark,
                                                 const TrainingSession* session, const SleepNight* night,
                                                 bool anyNights) {
    if (!mark) {
        if (night || anyNights) return Link{QStringLiteral("Sleep"), Target::sleep};
        return std::nullopt;
    }
    if (mark->kind == MarkKind::Caffeine || mark->kind == MarkKind::Alcohol)
        return Link{QStringLiteral("Nutrition"), Target::nutrition};
    if (mark->kind == MarkKind::Workout && session) return Link{QStringLiteral("Training"), Target::training};
    return std::nullopt;
}

// The title is put in lower case because it stands inside a sentence: "Run" at 18:05 becomes "How
// did my run at 18:05 go, and how does it fit my week?"
QString DialDetail::question(const std::optional<Mark>& mark) {
    if (!mark) return QStringLiteral("How did I sleep last night, and what shaped it?");
    const QString at = QStringLiteral(" at ") + kit::ClockText::clock(mark->hour);
    if (mark->kind == MarkKind::Workout)
        return QStringLiteral("How did my ") + mark->title.toLower() + at +
               QStringLiteral(" go, and how does it fit my week?");
    return QStringLiteral("I logged ") + mark->title.toLower() + at +
           QStringLiteral(". How might it affect my day and sleep?");
}

// ---- The popover ----

namespace {

// The kind's symbol in white on a disc of its colour.
class Badge : public QWidget {
public:
    Badge(QString symbol, QColor color, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_color(color) {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(0, 0, 28, 28));
        // The symbol is half the disc's size and centred: (28 − 14) / 2 leaves 7 on each side.
        kit::paintSymbol(p, m_symbol, QRectF(7, 7, 14, 14), Qt::white);
    }

private:
    QString m_symbol;
    QColor m_color;
};

} // namespace

// As a popup the dialog closes on a click outside it, and closing also deletes it. It must
// therefore be created with new, and callers must not rely on their pointer once it has closed.
// The model is held by reference and has to outlive the dialog.
DialDetail::DialDetail(const RhythmBoard& rhythm, std::optional<Mark> mark, HomeModel& model, QWidget* parent)
    : QDialog(parent, Qt::Popup), m_mark(std::move(mark)), m_nightDate(rhythm.nightDate), m_model(model) {
    setObjectName(QStringLiteral("dialDetail"));
    setAttribute(Qt::WA_DeleteOnClose);
    const HealthBoard& health = model.health();
    const TrainingSession* session = sessionOf(health, m_mark);
    const SleepNight* night = nightOf(health, rhythm);
    // Keeps the id and not the pointer, since the board's sessions may have been replaced by the
    // time a button is clicked.
    if (session) m_sessionID = session->id;
    // The link has to be set before addActions() runs, which reads it to decide on the buttons.
    m_link = link(m_mark, session, night, !health.nights.empty());
    m_question = question(m_mark);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    setMinimumWidth(240);
    addHeader(column, rhythm);
    addFacts(column, facts(m_mark, session, night));
    addActions(column);
}

void DialDetail::addHeader(QVBoxLayout* column, const RhythmBoard& rhythm) {
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // Without a mark the badge takes the deep sleep colour, matching the moon that symbol()
    // returns for last night.
    const QColor color = m_mark ? kit::HomeColor::mark(m_mark->kind) : kit::HealthFormat::deep();
    header->addWidget(new Badge(symbol(m_mark ? std::optional(m_mark->kind) : std::nullopt), color, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* title = new kit::InkLabel(m_mark ? m_mark->title : QStringLiteral("Last night"),
                                    kit::textFont(kit::TextStyle::Headline), primaryInk(), this);
    title->setObjectName(QStringLiteral("dialDetailTitle"));
    titles->addWidget(title);
    auto* time =
        new kit::InkLabel(when(rhythm, m_mark), kit::textFont(kit::TextStyle::Caption), secondaryInk(), this);
    time->setObjectName(QStringLiteral("dialDetailWhen"));
    // when() can return an empty text; a minimum of one line height keeps the header the same size
    // in that case.
    time->setMinimumHeight(time->fontMetrics().height());
    titles->addWidget(time);
    header->addLayout(titles, 1);
    column->addLayout(header);
}

void DialDetail::addFacts(QVBoxLayout* column, const std::vector<Fact>& facts) {
    if (facts.empty()) return;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(5);
    int row = 0;
    for (const auto& fact : facts) {
        auto* label =
            new kit::InkLabel(fact.label, kit::textFont(kit::TextStyle::Callout), secondaryInk(), this);
        auto* value = new kit::InkLabel(fact.value, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold),
                                        primaryInk(), this);
        // The object name is made from the label, as in "dialFact-Duration", so rewording a label
        // also changes the name the value can be found by.
        value->setObjectName(QStringLiteral("dialFact-") + fact.label);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // Column 2 holds nothing and takes the spare width, which keeps labels and values together on
    // the left.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
}

void DialDetail::addActions(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (m_link) {
        auto* open = new QPushButton(kit::symbolIcon(QStringLiteral("arrow.up.right")),
                                     QStringLiteral("Open ") + m_link->name, this);
        open->setObjectName(QStringLiteral("dialDetailOpen"));
        open->setDefault(true);
        connect(open, &QPushButton::clicked, this, &DialDetail::openLink);
        row->addWidget(open);
    }
    auto* ask =
        new QPushButton(kit::symbolIcon(QStringLiteral("sparkles")), QStringLiteral("Ask Advisor"), this);
    ask->setObjectName(QStringLiteral("dialDetailAsk"));
    // With a link, "Open" is the default button for Enter. An auto-default button would take that
    // role over on gaining focus, so this one gets the property only when it stands alone.
    ask->setAutoDefault(!m_link);
    connect(ask, &QPushButton::clicked, this, &DialDetail::ask);
    row->addWidget(ask);
    row->addStretch(1);
    column->addLayout(row);
}

// Connected only when a link exists, so m_link can be read without a check. All members needed are
// copied to locals first: close() sets off the dialog's deletion, and the model call after it may
// change pages, so nothing of the dialog is touched from then on.
void DialDetail::openLink() {
    const auto target = m_link->target;
    HomeModel& model = m_model;
    const auto night = m_nightDate;
    const auto session = m_sessionID;
    close();
    switch (target) {
    case Target::sleep:
        model.openNight(night);
        break;
    case Target::nutrition:
        model.open(Place::nutrition());
        break;
    case Target::training:
        // link() offers training only with a session found, and the constructor stored its id in
        // that case. The test keeps an empty id from being read should the two ever differ.
        if (session) model.openSession(*session);
        break;
    }
}

// Follows the same order as openLink(): copy the question and the model reference, close, then act
// without using the dialog again.
void DialDetail::ask() {
    HomeModel& model = m_model;
    const QString question = m_question;
    close();
    model.ask(question);
}

} // namespace vitrel
