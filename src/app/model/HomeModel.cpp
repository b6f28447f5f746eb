/*
 * Holds the Home page's state and turns its actions into calls on the app model. View, layers and
 * hidden brief live in the settings: a setter only writes there, and the settings' change signal
 * comes back to raise this model's own signal. The picked area is the one value kept in memory.
 * Boards, brief and report cards are asked of the app model on each call, while the static
 * functions decide from their arguments alone.
 */
#include "app/model/HomeModel.h"

#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "common/Settings.h"

#include <QStringList>

namespace vitrel {

HomeModel::HomeModel(AppModel& model) : FeatureModel(model) {
    // These signals depend on the stored key and not on the setters, so a change written to the
    // settings elsewhere reaches the page too. The layer test matches a prefix, so every key from
    // layerKey() has to keep starting with it.
    connect(&app().settings(), &Settings::changed, this, [this](const QString& key) {
        if (key == kViewKey) Q_EMIT viewChanged();
        if (key == kHiddenBriefKey) Q_EMIT hiddenBriefChanged();
        if (key.startsWith(QLatin1String("home.layers."))) Q_EMIT layersChanged();
    });
    connect(&app(), &AppModel::placeChanged, this, [this] {
        // Moving between other pages raises no signal, because setSelected() returns early when
        // nothing was picked.
        if (app().place().kind() != Place::Kind::home) setSelected(std::nullopt);
    });
}

QString HomeModel::rawValue(View view) {
    return view == View::day ? QStringLiteral("day") : QStringLiteral("map");
}

HomeModel::View HomeModel::viewFromRaw(const QString& raw) {
    // Reading the setting can't fail: a missing or unknown text falls back to the map, so a new
    // view needs its text both here and in rawValue().
    return raw == QLatin1String("day") ? View::day : View::map;
}

HomeModel::View HomeModel::view() const {
    return viewFromRaw(app().settings().string(kViewKey));
}

void HomeModel::setView(View view) {
    // No signal is raised here; viewChanged() follows from the settings' own change signal, and
    // raising it here as well would announce one change twice.
    app().settings().setString(kViewKey, rawValue(view));
}

QString HomeModel::hiddenBrief() const {
    return app().settings().string(kHiddenBriefKey);
}

void HomeModel::setHiddenBrief(const QString& signature) {
    app().settings().setString(kHiddenBriefKey, signature);
}

QString HomeModel::layerKey(Layer layer) {
    switch (layer) {
    case Layer::logged:
        return QStringLiteral("home.layers.logged");
    case Layer::sleep:
        return QStringLiteral("home.layers.sleep");
    case Layer::heart:
        return QStringLiteral("home.layers.heart");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new layer lacks a key.
    return {};
}

bool HomeModel::showsLayer(Layer layer) const {
    return app().settings().boolValue(layerKey(layer), true);
}

void HomeModel::setLayer(Layer layer, bool on) {
    app().settings().setBool(layerKey(layer), on);
}

void HomeModel::setSelected(std::optional<HomeBoard::Kind> kind) {
    // Picking the same area again stays silent, and so does clearing an empty pick.
    if (m_selected == kind) return;
    m_selected = kind;
    Q_EMIT selectedChanged();
}

const HomeBoard& HomeModel::home() {
    return app().boards().home();
}

const RhythmBoard& HomeModel::rhythm() {
    return app().boards().rhythm();
}

const HealthBoard& HomeModel::health() {
    return app().boards().health();
}

QDateTime HomeModel::now() const {
    return app().clock()();
}

std::optional<Brief> HomeModel::brief() {
    // The brief is made anew from the current findings and the baseline, then dropped if its
    // signature equals the stored one. Hiding therefore deletes nothing; it only changes what this
    // filter lets through.
    return visibleBrief(Brief::make(app().boards().findings(), app().briefBaseline()), hiddenBrief());
}

std::vector<ReportRun> HomeModel::reportCards() const {
    return app().reportBook().homeCards(app().clock()());
}

void HomeModel::hideBrief(const Brief& brief) {
    setHiddenBrief(signature(brief));
}

void HomeModel::ask(const QString& question) {
    (void)app().newChat();
    // sendAsk() is not given the question, so the text has to be in the draft before the call, and
    // the new chat has to exist before both.
    app().setDraft(question);
    (void)app().sendAsk(std::nullopt, QString());
}

void HomeModel::open(const Place& place) {
    if (app().selectionLocks() >= 1) return;
    app().setPlace(place);
}

void HomeModel::openNight(const std::optional<QString>& night) {
    // The night is set before the page changes, so the Sleep page finds it already in place when
    // it opens.
    app().setSelectedNightDate(night);
    open(Place::sleep());
}

void HomeModel::openSession(const QString& sessionID) {
    app().setSelectedSessionID(sessionID);
    open(Place::training());
}

bool HomeModel::isEmpty(const HomeBoard& home, const RhythmBoard& rhythm) {
    return home.isEmpty() && rhythm.date.isEmpty();
}

QString HomeModel::question(View view) {
    return view == View::day ? QStringLiteral("How does my daily rhythm look, and what is pulling it off?")
                             : QStringLiteral("How was my week overall, and what should I focus on?");
}

const HomeBoard::Area* HomeModel::shownArea(const HomeBoard& home, std::optional<HomeBoard::Kind> selected) {
    // The pick can outlive its area: if a rebuilt board no longer has it, area() gives null and
    // the default is shown, while the pick itself stays stored.
    if (selected)
        if (const HomeBoard::Area* picked = home.area(*selected)) return picked;
    return home.defaultArea();
}

QString HomeModel::signature(const Brief& brief) {
    QStringList pieces;
    // Lines "a" with text "x" and "b" with text "y" give "a:x|b:y". A changed text, id or order of
    // lines gives another signature, which brings a hidden brief back.
    for (const auto& line : brief.lines)
        pieces.append(line.id + u':' + line.text);
    return pieces.join(u'|');
}

std::optional<Brief> HomeModel::visibleBrief(std::optional<Brief> brief, const QString& hidden) {
    // The first test must come before the signature, which reads through the optional.
    if (!brief || brief->lines.empty()) return std::nullopt;
    if (signature(*brief) == hidden) return std::nullopt;
    return brief;
}

QString HomeModel::areaQuestion(HomeBoard::Kind kind) {
    using K = HomeBoard::Kind;
    // Each kind has its own wording and there is no default, so a new kind needs a case here and
    // in areaPlace().
    switch (kind) {
    case K::Sleep:
        return QStringLiteral("How was my sleep this week compared with my usual, and what changed?");
    case K::Recovery:
        return QStringLiteral(
            "How well am I recovering this week? Look at HRV, resting heart rate, and recovery scores.");
    case K::Nutrition:
        return QStringLiteral("How did I eat this week? Look at calories, protein, and caffeine.");
    case K::Mind:
        return QStringLiteral("How were my mood and stress this week, and what seems to help?");
    case K::Activity:
        return QStringLiteral("How active was I this week compared with my usual?");
    case K::Training:
        return QStringLiteral("How did my training go this week? Is the load right for my recovery?");
    case K::Body:
        return QStringLiteral("How are my weight and body composition trending?");
    case K::Light:
        return QStringLiteral("How much daylight did I get this week, and how does it relate to my sleep?");
    }
    return {};
}

std::optional<Place> HomeModel::areaPlace(HomeBoard::Kind kind) {
    using K = HomeBoard::Kind;
    switch (kind) {
    case K::Sleep:
    case K::Recovery:
        return Place::sleep();
    case K::Nutrition:
        return Place::nutrition();
    case K::Activity:
    case K::Training:
        return Place::training();
    case K::Body:
        return Place::bmi();
    case K::Mind:
    case K::Light:
        return std::nullopt;
    }
    return std::nullopt;
}

QString HomeModel::areaPageName(HomeBoard::Kind kind) {
    // The name follows from areaPlace(), so sleep and recovery both give "Sleep", and an area
    // without a page gives an empty name. A new target page there also needs a case below, or its
    // name stays empty.
    const auto place = areaPlace(kind);
    if (!place) return {};
    switch (place->kind()) {
    case Place::Kind::sleep:
        return QStringLiteral("Sleep");
    case Place::Kind::nutrition:
        return QStringLiteral("Nutrition");
    case Place::Kind::training:
        return QStringLiteral("Training");
    case Place::Kind::bmi:
        return QStringLiteral("BMI");
    default:
        return {};
    }
}

} // namespace vitrel
