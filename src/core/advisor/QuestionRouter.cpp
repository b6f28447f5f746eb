/*
 * Turns a question about measurements into the measures it concerns and the days it covers.
 * decide() takes the measures from MetricTable or, when the table finds none and the text reads as
 * a follow-up, from the topic of the earlier turn. That has to come before window(), whose default
 * depends on whether there is a measure. window() tries one reading after another and stops at the
 * first that answers: a count, a month after "since", a named day, a named month, then loose
 * period words. Only compiled patterns and word lists outlive a call.
 */
#include "advisor/QuestionRouter.h"

#include "common/Keywords.h"
#include "advisor/MetricTable.h"
#include "common/Dates.h"
#include "common/Numbers.h"
#include "common/Regex.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <map>

// Periods are read on the UTC calendar: "this month", "since march" and named
// days are the same whatever the machine's zone. Day walks elsewhere (Days::shift)
// stay local; the two calendars are kept apart on purpose.

namespace vitrel::QuestionRouter {

namespace {

// Upper bound of a counted window, and the value used when a count overflows.
constexpr qint64 kMaxDays = 365;

struct MonthWord {
    const char* word;
    int month;
};

// "may" is missing on purpose: as a word it is mostly the verb, so it has a
// pattern of its own.
constexpr std::array<MonthWord, 23> kMonthWords{{
    {"january", 1}, {"february", 2},  {"march", 3},    {"april", 4},     {"june", 6},      {"july", 7},
    {"august", 8},  {"september", 9}, {"october", 10}, {"november", 11}, {"december", 12}, {"jan", 1},
    {"feb", 2},     {"mar", 3},       {"apr", 4},      {"jun", 6},       {"jul", 7},       {"aug", 8},
    {"sept", 9},    {"sep", 9},       {"oct", 10},     {"nov", 11},      {"dec", 12},
}};

// The position gives the month number (index 0 is january), so the order must stay. "may" belongs
// here, unlike in the table above, because right after "since" it can be taken as the month.
constexpr std::array<const char*, 12> kMonthNames{"january",   "february", "march",    "april",
                                                  "may",       "june",     "july",     "august",
                                                  "september", "october",  "november", "december"};

// Compares exactly three letters. The day patterns in datedSpan capture only that part and let the
// rest of the word run on, so "september" arrives here as "sep".
std::optional<int> monthNumber(QStringView abbreviation) {
    static const std::array<const char*, 12> abbreviations{"jan", "feb", "mar", "apr", "may", "jun",
                                                           "jul", "aug", "sep", "oct", "nov", "dec"};
    for (size_t i = 0; i < abbreviations.size(); ++i)
        if (abbreviation == QLatin1String(abbreviations[i])) return int(i) + 1;
    return std::nullopt;
}

// Zero padding keeps the text order of four-digit years the same as the date order.
QString iso(const QDate& d) {
    return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}

QDate utcToday(const QDateTime& now) {
    return now.toUTC().date();
}

// The year of a month named without one: this year, or last year when the month
// has not come yet.
int yearOfMonth(int month, const QDate& today) {
    // With today in March 2025, "june" gives 2024, while "february" and "march" give 2025: the
    // running month counts as come.
    return month > today.month() ? today.year() - 1 : today.year();
}

std::optional<QString> sinceMonth(const QString& text, const QDateTime& now) {
    static const QRegularExpression since = regex(QStringLiteral("\\bsince\\s+([a-z]+)"));
    if (!since.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = since.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString word = m.captured(1);
    // Only the word right after the first "since" is looked at, and it must be a full month name.
    // In February 2025 "since june" gives "2024-06-01"; "since yesterday" gives nothing and leaves
    // the text to the later readings.
    for (size_t i = 0; i < kMonthNames.size(); ++i) {
        if (word != QLatin1String(kMonthNames[i])) continue;
        const int month = int(i) + 1;
        const int year = yearOfMonth(month, utcToday(now));
        return QString::asprintf("%04d-%02d-01", year, month);
    }
    return std::nullopt;
}

// Serves both word orders: `dayFirst` says whether group 1 holds the day or the month. Group 3
// must be the optional year in either pattern.
std::optional<Span> spanAround(const QRegularExpression& re, bool dayFirst, const QString& text,
                               const QDateTime& now) {
    if (!re.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const std::optional<qint64> day = parseInt64(m.captured(dayFirst ? 1 : 2));
    const std::optional<int> month = monthNumber(m.captured(dayFirst ? 2 : 1));
    // Days above 31 are refused here, before the roll-over below could turn "45 march" into a day
    // in April.
    if (!day || *day < 1 || *day > 31 || !month) return std::nullopt;

    std::optional<qint64> year;
    if (m.hasCaptured(3)) year = parseInt64(m.captured(3));
    if (!year) {
        const QDate today = utcToday(now);
        year = today.year();
        const QDate thisYear = composeDay(today.year(), *month, int(*day));
        // A day still ahead is taken from last year. On 10 January 2025 "20 december" becomes
        // 2024-12-20, so the span runs from 2024-12-13 to 2024-12-27. Today itself has already
        // started and keeps this year.
        if (thisYear.isValid() && thisYear.startOfDay(QTimeZone::utc()) > now) year = today.year() - 1;
    }
    // Impossible days roll over ("31 feb" is early March), as the calendar does.
    const QDate date = composeDay(int(*year), *month, int(*day));
    if (!date.isValid()) return std::nullopt;
    const QDate start = date.addDays(-7);
    const QDate end = date.addDays(7);
    if (!start.isValid() || !end.isValid()) return std::nullopt;
    return Span{iso(start), iso(end)};
}

std::optional<int> explicitYear(const QString& word, const QString& text) {
    // One compiled pattern for each month word, kept per thread so that the map needs no lock.
    thread_local std::map<QString, QRegularExpression> patterns;
    auto it = patterns.find(word);
    if (it == patterns.end()) {
        // The year must follow the word directly or after "of", as in "march of 2023", and lie in
        // 2000 to 2099. A year elsewhere in the question is not tied to the month.
        const QString p = QStringLiteral("\\b") + QRegularExpression::escape(word) +
                          QStringLiteral("\\s+(?:of\\s+)?(20\\d{2})\\b");
        it = patterns.emplace(word, regex(p)).first;
    }
    if (!it->second.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = it->second.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const std::optional<qint64> year = parseInt64(m.captured(1));
    if (!year) return std::nullopt;
    return int(*year);
}

std::optional<Span> namedMonth(const QString& text, const QDateTime& now) {
    static const QRegularExpression may = regex(
        QStringLiteral("\\b(?:in|for|during|of|throughout)\\s+may\\b|\\bmay\\s+(?:of\\s+)?20\\d{2}\\b"));
    const MonthWord* found = nullptr;
    for (const MonthWord& w : kMonthWords) {
        if (!KeywordMatch::contains(text, QLatin1String(w.word))) continue;
        // The longest word wins, because explicitYear searches for this very word: "sep" would
        // miss the year in "september 2023". Equal lengths keep the table order, so "march and
        // april" gives march.
        if (!found || qstrlen(w.word) > qstrlen(found->word)) found = &w;
    }
    static constexpr MonthWord kMay{"may", 5};
    // Tried only when no other month was found, so "in may or june" is read as june.
    if (!found && may.isValid() && may.match(text).hasMatch()) found = &kMay;
    if (!found) return std::nullopt;

    const std::optional<int> explicitY = explicitYear(QLatin1String(found->word), text);
    const int year = explicitY ? *explicitY : yearOfMonth(found->month, utcToday(now));
    const QDate start(year, found->month, 1);
    // Stepping a month on and a day back finds the last day whatever the month's length: February
    // 2024 ends on the 29th.
    const QDate end = start.addMonths(1).addDays(-1);
    if (!start.isValid() || !end.isValid()) return std::nullopt;
    return Span{iso(start), iso(end)};
}

bool containsText(const QString& text, const char* part) {
    return text.contains(QLatin1String(part));
}

} // namespace

// Like the lists below, built on first use and kept for the whole run, so callers may hold the
// reference.
const QStringList& highestWords() {
    static const QStringList w{"highest", "max", "peak", QStringLiteral("najwyższy")};
    return w;
}

const QStringList& lowestWords() {
    static const QStringList w{"lowest", "min", "worst", QStringLiteral("najniższy"), "najgorszy"};
    return w;
}

const QStringList& bestWords() {
    static const QStringList w{"best", "record", "najlepszy", "rekord"};
    return w;
}

const QStringList& historyWords() {
    // "since" is here for questions where no month name follows it: if no other period is named,
    // they get the full window once a measure is known.
    static const QStringList w{"history",
                               "whole",
                               "all",
                               "ever",
                               "since",
                               "earliest",
                               "oldest",
                               "first",
                               "how far back",
                               "historia",
                               QStringLiteral("cała"),
                               "wszystko",
                               "kiedykolwiek",
                               "najstarsz",
                               "najwcze",
                               "pierwsz",
                               "od kiedy"};
    return w;
}

const QStringList& trendWords() {
    static const QStringList w{"trend", "break down", "change", "improving", "getting", "zmiana", "poprawa"};
    return w;
}

// These words only mark a follow-up. window() does not consult them, so they never widen the
// period.
const QStringList& referenceWords() {
    static const QStringList w{"it", "that", "this value", "there", "to", "ten", "tam"};
    return w;
}

std::optional<qint64> namedCount(const QString& text) {
    static const QRegularExpression count = regex(QStringLiteral("(\\d+)\\s*(nights?|days?|weeks?|months?)"));
    if (!count.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = count.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // ASCII digits only: a count in another script's digits is no count.
    const std::optional<qint64> n = parseInt64(m.captured(1));
    if (!n) return std::nullopt;
    const QString unit = m.captured(2);
    const qint64 factor = unit.startsWith(QLatin1String("week"))    ? 7
                          : unit.startsWith(QLatin1String("month")) ? 30
                                                                    : 1;
    qint64 days = 0;
    // A count can fit 64 bits and still overflow once multiplied by 7 or 30; it then counts as the
    // maximum.
    if (__builtin_mul_overflow(*n, factor, &days)) days = kMaxDays;
    // "0 days" becomes 1 and "20 months" (600 days) becomes 365.
    return std::clamp<qint64>(days, 1, kMaxDays);
}

std::optional<Span> datedSpan(const QString& text, const QDateTime& now) {
    static const QRegularExpression dayMonth =
        regex(QStringLiteral("\\b(\\d{1,2})\\s+(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*"
                             "(?:\\s+(\\d{4}))?\\b"));
    static const QRegularExpression monthDay =
        regex(QStringLiteral("\\b(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\\s+(\\d{1,2})"
                             "(?:st|nd|rd|th)?\\b(?:,?\\s+(\\d{4}))?"));
    // The day-first order has priority: "12 march 15" is read as 12 march. "march 2024" matches
    // neither pattern, since "20" is followed by another digit, and is left to namedMonth.
    if (auto s = spanAround(dayMonth, true, text, now)) return s;
    return spanAround(monthDay, false, text, now);
}

// The order of the tests matters. "since march" and "12 march" also contain a month name, so
// namedMonth has to come after both or it would answer with the whole month.
Window window(const QString& text, const std::vector<MetricID>& metrics, const QDateTime& now) {
    if (auto n = namedCount(text)) return Window::last(*n);
    if (auto day = sinceMonth(text, now)) return Window::since(*day);
    if (auto s = datedSpan(text, now)) return Window::between(s->start, s->end);
    if (auto s = namedMonth(text, now)) return Window::between(s->start, s->end);
    // Plain substring tests, longest period first: a text with both "year" and "week" gets 365
    // days. These windows are counts of days, not calendar periods.
    if (containsText(text, "year") || containsText(text, "12 months")) return Window::last(365);
    if (containsText(text, "month")) return Window::last(30);
    if (containsText(text, "week") || containsText(text, "today")) return Window::last(7);
    // Has to precede the word lists: without a measure, "highest" alone does not open the full
    // history.
    if (metrics.empty()) return Window::last(7);
    if (KeywordMatch::any(text, highestWords()) || KeywordMatch::any(text, lowestWords()) ||
        KeywordMatch::any(text, bestWords()) || KeywordMatch::any(text, historyWords()) ||
        KeywordMatch::any(text, trendWords()))
        return Window::full();
    return Window::last(30);
}

namespace {

// Expects lower-case text, as the lists are lower case.
bool isFollowUp(const QString& text) {
    for (const QStringList* list :
         {&highestWords(), &lowestWords(), &bestWords(), &historyWords(), &trendWords(), &referenceWords()})
        if (KeywordMatch::any(text, *list)) return true;
    return false;
}

std::vector<MetricID> carried(const QStringList& topic) {
    std::vector<MetricID> out;
    for (const QString& raw : topic)
        if (auto m = metricID(raw)) out.push_back(*m);
    // More than three measures are dropped altogether, not cut to the first three. Names that
    // metricID does not know are skipped and do not count.
    if (out.empty() || out.size() > 3) return {};
    return out;
}

} // namespace

Decision decide(const QString& question, const std::optional<QStringList>& topic, const QDateTime& now) {
    const QString text = normalizedQuestion(question);
    const std::vector<MetricID> routed = MetricTable::route(question);
    Decision d;
    if (!routed.empty()) {
        // With more than three the list stays empty, and the topic is not consulted either,
        // because the question did name measures. The window then falls back to 7 days unless the
        // text names a period.
        if (routed.size() <= 3) d.metrics = routed;
    } else if (topic && isFollowUp(text)) {
        d.metrics = carried(*topic);
    }
    // Uses the final measures, carried ones included: "and the highest?" after a turn about one
    // measure gets the full window, but without that topic 7 days.
    d.window = window(text, d.metrics, now);
    return d;
}

} // namespace vitrel::QuestionRouter
