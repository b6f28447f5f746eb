/*
 * Filters, groups and selects training sessions for a list and the detail beside it. The filter is
 * held here and the selected id in the app model; keepSelection brings the two together by running
 * the board's sessions through types, effectiveFilter, shown and keptSelection. The lists hold
 * pointers into the board's sessions, so they are good only until the board is rebuilt.
 */
#include "app/model/TrainingModel.h"

#include "app/model/AppModel.h"

#include <QHash>
#include <QSet>

namespace vitrel {

TrainingModel::TrainingModel(AppModel& model) : FeatureModel(model) {}

const HealthBoard& TrainingModel::board() {
    return app().boards().health();
}

void TrainingModel::setFilter(const QString& filter) {
    if (m_filter != filter) {
        m_filter = filter;
        Q_EMIT filterChanged();
    }
    // Runs even when the filter is unchanged, because the sessions may have changed since;
    // appeared() relies on this.
    keepSelection();
}

void TrainingModel::appeared() {
    setFilter(kAll);
}

void TrainingModel::select(const QString& id) {
    app().setSelectedSessionID(id);
}

void TrainingModel::keepSelection() {
    const std::vector<TrainingSession>& sessions = board().sessions;
    // m_filter itself is left alone, so a kind that returns with later data is filtered on again.
    const auto list = shown(sessions, effectiveFilter(m_filter, types(sessions)));
    app().setSelectedSessionID(keptSelection(list, app().selectedSessionID()));
}

const TrainingSession* TrainingModel::selected() {
    // Searches the whole board, not the filtered list.
    return find(board().sessions, app().selectedSessionID());
}

void TrainingModel::ask(const QString& question) {
    (void)app().newChat();
    // sendAsk is not given the question, which reaches it through the draft, so this has to come
    // first.
    app().setDraft(question);
    (void)app().sendAsk(std::nullopt, QString());
}

QStringList TrainingModel::types(const std::vector<TrainingSession>& sessions) {
    QStringList out;
    // The set only answers whether a name was met; the list keeps the order.
    QSet<QString> seen;
    for (const TrainingSession& s : sessions) {
        if (seen.contains(s.name)) continue;
        seen.insert(s.name);
        out << s.name;
    }
    return out;
}

QString TrainingModel::effectiveFilter(const QString& filter, const QStringList& types) {
    return types.contains(filter) ? filter : kAll;
}

std::vector<const TrainingSession*> TrainingModel::shown(const std::vector<TrainingSession>& sessions,
                                                         const QString& filter) {
    std::vector<const TrainingSession*> out;
    out.reserve(sessions.size());
    const bool all = filter == kAll;
    for (const TrainingSession& s : sessions)
        if (all || s.name == filter) out.push_back(&s);
    return out;
}

std::vector<TrainingModel::Month> TrainingModel::months(const std::vector<const TrainingSession*>& shown) {
    std::vector<Month> out;
    QHash<QString, size_t> index; // looked up only; the order is the vector's
    for (const TrainingSession* s : shown) {
        const QString key = s->monthKey();
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            // out.size() before the push is the new month's position. Positions are kept, not
            // pointers, because push_back may move the months.
            it = index.insert(key, out.size());
            out.push_back({key, {}, 0});
        }
        Month& m = out[*it];
        m.sessions.push_back(s);
        m.minutes += s->minutes;
    }
    return out;
}

std::optional<QString> TrainingModel::keptSelection(const std::vector<const TrainingSession*>& shown,
                                                    const std::optional<QString>& selected) {
    if (selected)
        for (const TrainingSession* s : shown)
            if (s->id == *selected) return selected;
    if (shown.empty()) return std::nullopt;
    return shown.front()->id;
}

const TrainingSession* TrainingModel::find(const std::vector<TrainingSession>& sessions,
                                           const std::optional<QString>& id) {
    if (!id) return nullptr;
    for (const TrainingSession& s : sessions)
        if (s.id == *id) return &s;
    return nullptr;
}

} // namespace vitrel
