/*
 * Builds the short guidance shown while a test runs and spots day notes that speak of sickness or
 * travel. The guidance comes from one pass over the result's days, which tallies the with days up
 * to today and the reasons why some were not counted.
 */
#include "lab/LabSteward.h"

#include "common/Regex.h"
#include "common/Text.h"
#include "lab/LabText.h"

#include <map>

namespace vitrel::LabSteward {

namespace {

// A reason that cost only one or two days gets no line.
constexpr qint64 reasonLineFrom = 3;

} // namespace

const std::array<QString, 8>& leaveOutWords() {
    static const std::array<QString, 8> words{QStringLiteral("sick"),      QStringLiteral("ill"),
                                              QStringLiteral("illness"),   QStringLiteral("fever"),
                                              QStringLiteral("poisoning"), QStringLiteral("travel"),
                                              QStringLiteral("flight"),    QStringLiteral("away")};
    return words;
}

QStringList lines(const LabExperiment& test, const LabResult& result, const QString& today) {
    QStringList out;
    std::map<QString, qint64, TextLess> reasons; // text order breaks ties
    qint64 elapsed = 0, counted = 0;
    for (const LabDay& d : result.days) {
        // Dates in yyyy-MM-dd form sort as text in calendar order. Today itself is still included.
        if (d.part != LabPart::with || textLess(today, d.date)) continue;
        if (d.state.state == LabDayState::Case::notCounted) ++reasons[d.state.reason];
        if (d.state.state != LabDayState::Case::toCome) ++elapsed;
        if (d.state.state == LabDayState::Case::counted) ++counted;
    }
    const std::pair<const QString, qint64>* top = nullptr;
    // The strict comparison keeps the first of equal counts, so with two reasons at 4 days each
    // the one earlier in text order wins.
    for (const auto& r : reasons)
        if (!top || r.second > top->second) top = &r;
    if (top && top->second >= reasonLineFrom) {
        // This reason is reworded to name the test's own change; any other is quoted with its
        // first letter lowered.
        const QString wording = top->first.toLower().contains(QStringLiteral("was not logged"))
                                    ? lowercasedFirst(test.change.label) + QStringLiteral(" was not logged")
                                    : lowercasedFirst(top->first);
        out.append(QString::number(top->second) + QStringLiteral(" with-days were not counted because ") +
                   wording + QStringLiteral("."));
    }
    // A not-counted day also counts as elapsed, so at this point no reason line has been added and
    // the list is empty.
    if (elapsed == 0) return out;
    out.append(QString::number(counted) + QStringLiteral(" of ") + QString::number(test.withDays) +
               QStringLiteral(" with-days counted, ") + QString::number(elapsed) +
               QStringLiteral(" days in."));
    // Fires when fewer than half of the elapsed days counted: 5 of 11 adds the line (11 > 10), 5
    // of 10 does not.
    if (elapsed > 2 * counted) out.append(QStringLiteral("At this rate the with side stays short of 10."));
    return out;
}

bool noteSuggestsLeaveOut(const QString& text) {
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> p;
        // The word boundaries keep "ill" from matching inside "still". They also keep it from
        // matching "illness", which is why that word has its own entry.
        for (const QString& word : leaveOutWords())
            p.push_back(regex(QStringLiteral("\\b") + word + QStringLiteral("\\b")));
        return p;
    }();
    const QString lowered = text.toLower();
    for (const QRegularExpression& p : patterns)
        if (p.isValid() && p.match(lowered).hasMatch()) return true;
    return false;
}

} // namespace vitrel::LabSteward
