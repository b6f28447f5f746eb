/*
 * Turns findings into a short ranked list of lines. Signatures are compared with the baseline's
 * previous map, not its current one, so a line keeps its new mark until the findings change again.
 * Sorting comes before trimming, so the limit drops the lowest ranked lines.
 */
#include "home/Brief.h"

#include "common/Text.h"

#include <algorithm>

namespace vitrel {

int Brief::order(const QString& id) {
    if (id == QLatin1String("sentinel")) return 0;
    if (id == QLatin1String("night")) return 1;
    if (id == QLatin1String("recovery")) return 2;
    if (id == QLatin1String("hrv")) return 3;
    if (id.startsWith(QLatin1String("anomaly"))) return 4;
    return 5;
}

std::optional<Brief> Brief::make(const std::vector<Finding>& findings, const BriefBaseline& baseline) {
    const std::map<QString, QString> previous = BriefBaseline::canonical(baseline.previous);
    std::vector<Line> lines;
    for (const Finding& f : findings) {
        const auto seen = previous.find(textKey(f.id));
        const bool changed = seen == previous.end() || seen->second != textKey(f.signature);
        // This relies on the severities being declared in rising order.
        const bool urgent = f.severity >= Finding::Severity::notice;
        const bool freshDay =
            (f.id == QLatin1String("night") || f.id == QLatin1String("recovery")) && changed;
        if ((!urgent && !freshDay) || f.text.isEmpty()) continue;
        lines.push_back({f.id, f.area, f.text, f.question, f.severity, changed});
    }
    if (lines.empty()) return std::nullopt;
    // The sort is stable, so two anomalies of equal severity and newness stay in the order they
    // were found.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.severity != b.severity) return a.severity > b.severity;
        if (a.isNew != b.isNew) return a.isNew;
        return order(a.id) < order(b.id);
    });
    if (lines.size() > maxLines) lines.resize(maxLines);
    return Brief{std::move(lines)};
}

} // namespace vitrel
