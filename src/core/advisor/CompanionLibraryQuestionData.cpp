/*
 * Collects the library records that one question calls for and joins them with line breaks.
 * `questionData` runs a fixed sequence of parts, each switched on by words in the question or by a
 * field group from the caller, and a part without data adds nothing. A single gate, built from the
 * snapshot and `now`, serves both the activity log and the prose search. The prose excerpt has to
 * come last, since it is given the text of all the parts before it.
 */
#include "advisor/CompanionLibrary.h"

#include "common/Keywords.h"
#include "advisor/ProseSearch.h"

#include "common/Numbers.h"
#include "common/Text.h"

#include <algorithm>

namespace vitrel::CompanionLibrary {

namespace {

const QString kLogHeading = QStringLiteral(
    "ACTIVITY LOG (workouts, sauna and other sessions, caffeine, check-ins, everything logged)");

struct Topic {
    QStringList words;
    QStringList keys;
};

// The words are in lower case to fit the lowered question. The table is built on the first call,
// and its order is the order in which the records appear.
const std::vector<Topic>& topics() {
    static const std::vector<Topic> table{
        {{"caffeine", "coffee", "espresso"}, {"@caffeine_presets/v1"}},
        {{"stress"}, {"@stress/v1"}},
        {{"report", "longevity"}, {"@longevitySignals/snapshot.v1", "@longevitySignals/history.v1"}},
        {{"body vision", "physique"}, {"@bodyVision/state_v1"}},
        {{"battery"}, {"@bodyBattery/seeds_v1"}},
        {{"alarm"}, {"@smartAlarm/v1"}},
        {{"allergy", "allergies", "allergic", "pollen", "hay fever"}, {"@macAdvisor/allergies"}},
    };
    return table;
}

const QStringList& mealWords() {
    static const QStringList words{"meal", "nutrition", "food", "ate", "eating", "calorie"};
    return words;
}

const QStringList& medicationWords() {
    static const QStringList words{"medication", "medicine", "drug", "pill", "supplement", "meds"};
    return words;
}

// The key on its own line, then its text, when the library has a text for it.
void addKeyed(QStringList& lines, const PhoneData& data, const QString& key, qsizetype limit) {
    // `clip` decides for both lines: an absent, blank, "null" or "{}" record leaves out its key as
    // well. The limit applies to the text alone, not to the key.
    if (auto text = clip(data.text(key), limit)) lines << key << *text;
}

QStringList topical(const QString& question, const PhoneData& library) {
    const QString q = question.toLower();
    QStringList lines;
    // The topics do not exclude one another: a question about stress and coffee gets the caffeine
    // record and then the stress record.
    for (const Topic& topic : topics())
        if (KeywordMatch::any(q, topic.words))
            for (const QString& key : topic.keys)
                addKeyed(lines, library, key, 2500);
    if (KeywordMatch::any(q, mealWords())) {
        addKeyed(lines, library, QStringLiteral("@nutrition/mealIndex"), 1500);
        static const QString mealPrefix = QStringLiteral("@nutrition/meal/");
        std::vector<QString> keys;
        // The library map is ordered, so the keys that share the prefix lie together. The walk
        // starts at the first of them and stops at the first key without it, leaving the rest of
        // the library unread.
        for (auto it = library.library.lower_bound(mealPrefix);
             it != library.library.end() && it->first.startsWith(mealPrefix); ++it)
            keys.push_back(it->first);
        std::stable_sort(keys.begin(), keys.end(), textLess);
        // Takes the last twelve keys in `textLess` order: of 15 keys, indexes 3 to 14. The size is
        // tested before the subtraction because an unsigned difference below zero would wrap to a
        // huge index.
        for (size_t i = keys.size() > 12 ? keys.size() - 12 : 0; i < keys.size(); ++i)
            addKeyed(lines, library, keys[i], 600);
    }
    return lines;
}

// A span selects rows by date, both ends included. Otherwise the last `nights` rows are taken,
// which counts rows and not calendar days and relies on the newest rows being at the end.
QStringList sleepStages(const std::vector<DayRow>& rows, qint64 nights, const std::optional<DaySpan>& span) {
    std::vector<const DayRow*> chosen;
    if (span) {
        for (const DayRow& row : rows)
            if (!textLess(row.date, span->start) && !textLess(span->end, row.date)) chosen.push_back(&row);
    } else {
        // The clamp turns a negative count into 0 and an excessive one into all rows, so the start
        // index below cannot wrap. With 10 rows and 3 nights the loop runs from 7 to 9.
        const size_t keep = size_t(std::clamp<qint64>(nights, 0, qint64(rows.size())));
        for (size_t i = rows.size() - keep; i < rows.size(); ++i)
            chosen.push_back(&rows[i]);
    }
    QStringList lines;
    for (const DayRow* row : chosen) {
        const DaySleep& sleep = row->sleep;
        QStringList parts;
        for (const auto& [field, label] :
             {std::pair{&DaySleep::deepMinutes, "Deep "}, std::pair{&DaySleep::remMinutes, "REM "},
              std::pair{&DaySleep::coreMinutes, "Core "}, std::pair{&DaySleep::awakeMinutes, "Awake "}})
            if (const auto& v = sleep.*field)
                if (auto r = roundedInt(*v)) parts << QLatin1String(label) + QString::number(*r) + u'm';
        // A day without any stage value gets no line, so no bare date appears.
        if (parts.isEmpty()) continue;
        lines << row->date + QStringLiteral(" | ") + parts.join(QStringLiteral(" | "));
    }
    return lines;
}

bool has(const std::vector<FieldGroup>& groups, FieldGroup g) {
    return std::find(groups.begin(), groups.end(), g) != groups.end();
}

} // namespace

QString questionData(const QString& question, const std::vector<FieldGroup>& groups, qint64 nights,
                     const PhoneData& data, bool prose, const std::optional<DaySpan>& span,
                     const QDateTime& now) {
    const AIGate gate(data, now);
    const QString q = question.toLower();
    QStringList lines;

    if (auto log = activityLogOf(data, question, nights, gate, span, now)) lines << kLogHeading << *log;
    lines << topical(question, data);
    // This block is added without its key, unlike the records that go through `addKeyed`.
    if (KeywordMatch::any(q, medicationWords()))
        if (auto block = clip(data.text(QStringLiteral("@macAdvisor/medications")), 2500)) lines << *block;
    if (has(groups, FieldGroup::sleep)) lines << sleepStages(data.dayRows(), nights, span);
    if (has(groups, FieldGroup::bioAge))
        for (const QString& key : {QStringLiteral("@bioage/snapshot.v2"), QStringLiteral("@bioAge/result"),
                                   QStringLiteral("@bioage/trend.v2")})
            addKeyed(lines, data, key, 3000);
    if (q.contains(QLatin1String("recovery")) || q.contains(QLatin1String("strain")))
        addKeyed(lines, data, QStringLiteral("@recovery/scores_v1"), 3000);
    if (has(groups, FieldGroup::hrv)) addKeyed(lines, data, QStringLiteral("@hrv/nights_v1"), 3000);
    // The excerpt receives the lines gathered so far, so a part added after this point would be
    // unknown to the prose search.
    if (prose)
        if (auto excerpt = ProseSearch::excerpt(question, data, gate, lines.join(u'\n'))) lines << *excerpt;
    return lines.join(u'\n');
}

} // namespace vitrel::CompanionLibrary
