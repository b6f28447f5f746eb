/*
 * Finds which devices recorded the nights behind a sleep result and puts that into a sentence. The
 * nightSources overloads all end in one map from night key to cleaned device name; make looks up
 * each counted day in it and tallies the devices, in total and per side; line words the tallies
 * with their caveats. Devices are told apart by name alone, so the map given to make should hold
 * names that went through device, or two spellings of one device count as two.
 */
#include "lab/LabReceiptRecord.h"

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Text.h"

#include <QStringList>

#include <algorithm>

namespace vitrel {

namespace {

const QString& nightsKey = PhoneData::nightsKey;

bool isSleep(LabMetric metric) {
    return group(metric) == QStringLiteral("Sleep");
}

QString afterFirst(const QString& text, const QString& mark) {
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.mid(at + mark.size());
}

// Goes through LabSource::main so that a side's main device follows the same tie rule as the whole
// result's; empty counts give nothing.
std::optional<QString> mainOf(const std::map<QString, qint64>& counts) {
    return LabSource{counts, {}, {}}.main();
}

} // namespace

QString LabSource::device(const QString& name) {
    QString s = name;
    // A no-break space becomes a plain one first, because the marks searched for below end in a
    // plain space and would miss it otherwise.
    s.replace(QChar(0x00A0), QChar(u' '));
    // The possessive is looked for before the outer blanks go, so a name that
    // is nothing but one ("Anna’s ") leaves no device name at all.
    s = afterFirst(s, QStringLiteral("\u2019s "));
    // Works on what the curly form left, so a name that holds both forms loses both.
    s = afterFirst(s, QStringLiteral("'s "));
    return trimWhitespace(s);
}

std::map<QString, QString> LabSource::nightSources(const PhoneNights& nights) {
    std::map<QString, QString> out;
    for (const auto& [key, night] : nights.asSent) {
        if (!night.source) continue;
        const QString name = device(*night.source);
        // A name that cleans to nothing is left out like a missing source; make then treats the
        // night as one without a known device.
        if (!name.isEmpty()) out.insert_or_assign(key, name);
    }
    return out;
}

std::map<QString, QString> LabSource::nightSources(const PhoneLibrary& library) {
    // Only the nights' key is read: no whole snapshot for it.
    const auto it = library.find(nightsKey);
    return nightSources(it == library.end() ? PhoneNights() : PhoneNights::read(it->second));
}

namespace {

// A type of its own for the derived value, since PhoneData::derived is asked by type and a bare
// map would not say which one is meant.
struct SnapshotNightSources {
    std::map<QString, QString> byNight;
};

} // namespace

const std::map<QString, QString>& LabSource::nightSources(const PhoneData& data) {
    return data.derived<SnapshotNightSources>([&data] { return SnapshotNightSources{nightSources(data.nights)}; })
        .byNight;
}

std::optional<LabSource> LabSource::make(LabMetric metric, const LabResult& result,
                                         const std::map<QString, QString>& nightSources) {
    if (!isSleep(metric)) return std::nullopt;
    const LocalZone zone;
    std::map<QString, qint64> devices;
    std::map<LabPart, std::map<QString, qint64>> perPart;
    for (const LabDay& day : result.days) {
        if (day.state.state != LabDayState::Case::counted || !day.value) continue;
        // The night that ends on the morning the metric is read.
        const auto source = nightSources.find(Days::shift(day.date, lagDays(metric), zone));
        // A counted day without a known device adds to no tally, so the devices may sum to less
        // than the `counted` given to line: 12 and 5 of 20 nights leave 3 unnamed.
        if (source == nightSources.end()) continue;
        ++devices[source->second];
        ++perPart[day.part][source->second];
    }
    if (devices.empty()) return std::nullopt;
    // A side without any known night gets an empty map from operator[], so its main device stays
    // unset and switched() is false.
    return LabSource{devices, mainOf(perPart[LabPart::without]), mainOf(perPart[LabPart::with])};
}

QString LabSource::line(LabMetric metric, qint64 counted) const {
    const auto top = main();
    if (!top) return {};
    const QString unit = isSleep(metric) ? QStringLiteral("nights") : QStringLiteral("days");
    QString text = label(metric) + QStringLiteral(" from ") + *top + QStringLiteral(" on ") +
                   QString::number(devices.at(*top)) + QStringLiteral(" of ") + QString::number(counted) +
                   QChar(u' ') + unit;
    std::vector<std::pair<QString, qint64>> others;
    for (const auto& [name, n] : devices)
        if (name != *top) others.emplace_back(name, n);
    // Same order as main uses: more days first, then scalarLess on the name, so the sentence does
    // not change between runs.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return scalarLess(a.first, b.first);
    });
    if (!others.empty()) {
        QStringList parts;
        for (const auto& [name, n] : others)
            parts.append(name + QStringLiteral(" on ") + QString::number(n));
        text += QStringLiteral(", ") + parts.join(QStringLiteral(", "));
    }
    text += QChar(u'.');
    if (switched())
        text += QStringLiteral(" Days without were mostly from ") + *withoutMain +
                QStringLiteral(" and days with mostly from ") + *withMain +
                QStringLiteral(". A device change can move this number on its own.");
    if (metric == LabMetric::deep || metric == LabMetric::awake || metric == LabMetric::rem)
        text += QStringLiteral(" Sleep stages from a wearable are estimates.");
    return text;
}

} // namespace vitrel
