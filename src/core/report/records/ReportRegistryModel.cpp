#include "report/records/ReportRegistry.h"

#include "advisor/AIGate.h"
#include "common/Text.h"

#include <algorithm>
#include <set>

// The registry as a model may see it: the data gate and the aliases.
namespace vitrel {

namespace {

// A category text is allowed when every comma-separated piece is: a piece
// naming a gate category needs its switch on, any other piece never blocks.
bool allowed(const QString& categories, const AIGate& gate) {
    const QStringList pieces = categories.split(u',', Qt::SkipEmptyParts);
    return std::all_of(pieces.begin(), pieces.end(), [&](const QString& piece) {
        const auto category = AIGate::category(piece);
        return !category || gate.on(*category);
    });
}

bool allowed(const std::optional<QString>& categories, const AIGate& gate) {
    return !categories || allowed(*categories, gate);
}

QString replacedAll(QString text, const std::vector<std::pair<QString, QString>>& aliases) {
    for (const auto& [key, value] : aliases)
        text.replace(key, value, Qt::CaseSensitive);
    return text;
}

} // namespace

ReportRegistry ReportRegistry::forModel(const AIGate& gate) const {
    ReportRegistry out;
    std::set<QString> kept;
    for (const auto& f : facts)
        if (allowed(f.category, gate)) {
            out.facts.push_back(f);
            kept.insert(f.id);
        }
    for (const auto& s : series)
        if (allowed(s.category, gate)) out.series.push_back(s);
    for (const auto& p : pairs)
        if (kept.count(p.left) && kept.count(p.right) && kept.count(p.delta)) out.pairs.push_back(p);
    out.actions = actions;
    if (events) {
        out.events.emplace();
        for (const auto& e : *events)
            if (allowed(e.category(), gate)) out.events->push_back(e);
    }
    return out;
}

ReportRegistry ReportRegistry::forModel(const PhoneLibrary& library, const QDateTime& now) const {
    return forModel(AIGate(library, now));
}

namespace {

// Longest key first; keys of one length keep the map's (text) order, so the
// result is the same on every run.
std::vector<std::pair<QString, QString>> longestFirst(const std::map<QString, QString>& aliases) {
    // An empty key would match between every two characters; it names nothing.
    std::vector<std::pair<QString, QString>> ordered;
    for (const auto& entry : aliases)
        if (!entry.first.isEmpty()) ordered.push_back(entry);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return graphemeCount(a.first) > graphemeCount(b.first);
    });
    return ordered;
}

} // namespace

ReportRegistry ReportRegistry::aliased(const std::optional<std::map<QString, QString>>& aliases) const {
    if (!aliases || aliases->empty()) return *this;
    const auto ordered = longestFirst(*aliases);
    ReportRegistry out = *this;
    for (auto& f : out.facts) {
        f.label = replacedAll(f.label, ordered);
        f.display = replacedAll(f.display, ordered);
    }
    return out;
}

QString ReportRegistry::aliasedText(const QString& text, const std::optional<std::map<QString, QString>>& aliases) {
    if (!aliases || aliases->empty()) return text;
    return replacedAll(text, longestFirst(*aliases));
}

} // namespace vitrel
