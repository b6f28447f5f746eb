/*
 * Maps a free sentence to one change and one metric of the catalogue. match() does it locally by
 * looking for labels in the sentence; read() sends the request() text to a model through the given
 * callback and hands the reply to parse(). Both ways yield only entries the catalogue offers, so a
 * result can be used without a further lookup.
 */
#include "lab/LabDescribe.h"

#include "common/Json.h"
#include "common/Text.h"

#include <algorithm>

namespace vitrel::LabDescribe {

namespace {

// Longest label first, so a label holding a shorter one takes its text first.
template <typename T, typename Label> std::vector<T> longestFirst(std::vector<T> items, Label label) {
    // The sort is stable, so labels of equal length keep their catalogue order.
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return graphemeCount(label(a)) > graphemeCount(label(b));
    });
    return items;
}

// Whether the lowered label occurs in the text; every occurrence is blanked.
bool take(QString& text, const QString& label) {
    if (!text.contains(label)) return false;
    // With the labels "late caffeine" and "caffeine", the sentence "late caffeine" is used up by
    // the longer one, so only one change is found. The space keeps the text on either side from
    // joining into a new match.
    text.replace(label, QStringLiteral(" "));
    return true;
}

} // namespace

const QString system = QStringLiteral("Pick one change and one number from the list. Return only JSON: ") +
                       QStringLiteral(R"({"change":"<id>","metric":"<id>"})") +
                       QStringLiteral(". Use an id from the list. If none fit, return ") +
                       QStringLiteral(R"({"change":"","metric":""})") + QStringLiteral(".");

Match match(const QString& sentence, const LabCatalog& catalog) {
    QString text = sentence.toLower();
    std::vector<LabChange> changes;
    const auto choices =
        longestFirst(catalog.changes(), [](const LabChoice* c) -> const QString& { return c->change.label; });
    for (const LabChoice* c : choices) {
        const QString label = c->change.label.toLower();
        // Labels under three graphemes would turn up inside ordinary words. Changes are taken
        // before metrics, so words used by a change label can no longer name a metric.
        if (graphemeCount(label) >= 3 && take(text, label)) changes.push_back(c->change);
    }
    std::vector<LabMetric> metrics;
    const auto numbers =
        longestFirst(catalog.metrics, [](const LabMetricChoice& c) { return label(c.metric); });
    for (const LabMetricChoice& c : numbers)
        if (take(text, label(c.metric).toLower())) metrics.push_back(c.metric);

    Match m;
    // Each half is filled on its own: one change with two metrics still gives the change, while
    // the match stays ambiguous.
    if (changes.size() == 1) m.change = changes.front();
    if (metrics.size() == 1) m.metric = metrics.front();
    m.ambiguous = !(changes.size() == 1 && metrics.size() == 1);
    return m;
}

std::optional<Pick> parse(const QString& reply, const LabCatalog& catalog) {
    const auto object = json::bracedObject(reply);
    if (!object) return std::nullopt;
    const QJsonValue change = object->value(QLatin1String("change"));
    const QJsonValue metricText = object->value(QLatin1String("metric"));
    if (!change.isString() || !metricText.isString()) return std::nullopt;
    const auto metric = labMetric(metricText.toString());
    if (!metric) return std::nullopt;
    // A metric name that is known in general is not enough; the catalogue must offer it.
    if (std::none_of(catalog.metrics.begin(), catalog.metrics.end(),
                     [&](const LabMetricChoice& c) { return c.metric == *metric; }))
        return std::nullopt;
    // The pick carries the catalogue's own change, so its key and label never come from the reply.
    // An empty change id matches nothing, since each id contains a colon.
    for (const LabChoice* c : catalog.changes())
        if (c->id() == change.toString()) return Pick{c->change, *metric};
    return std::nullopt;
}

QString request(const QString& sentence, const LabCatalog& catalog) {
    QStringList changes, numbers;
    for (const LabChoice* c : catalog.changes())
        changes.append(c->id() + QLatin1Char(' ') + c->change.label);
    for (const LabMetricChoice& c : catalog.metrics)
        numbers.append(rawValue(c.metric) + QLatin1Char(' ') + label(c.metric));
    return QStringLiteral("Changes:\n") + changes.join(QLatin1Char('\n')) + QStringLiteral("\n\nNumbers:\n") +
           numbers.join(QLatin1Char('\n')) + QStringLiteral("\n\nSentence: ") + sentence;
}

// The parameters are taken by value because the coroutine may be suspended at the model call, and
// the catalogue is needed again afterwards to check the reply.
QCoro::Task<std::optional<Pick>> read(QString sentence, LabCatalog catalog, Ask ask) {
    const std::optional<QString> reply = co_await ask(system, request(sentence, catalog));
    if (!reply) co_return std::nullopt;
    co_return parse(*reply, catalog);
}

} // namespace vitrel::LabDescribe
