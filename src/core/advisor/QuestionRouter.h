#pragma once

#include "advisor/MetricID.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vitrel::QuestionRouter {

// The days a question is about. Day texts are "yyyy-MM-dd" of the UTC calendar.
struct Window {
    enum class Kind { last, since, between, full };
    Kind kind = Kind::full;
    qint64 days = 0; // last: 1 to 365
    QString start;   // since, between
    QString end;     // between

    static Window last(qint64 n) { return {Kind::last, n, {}, {}}; }
    static Window since(QString day) { return {Kind::since, 0, std::move(day), {}}; }
    static Window between(QString s, QString e) { return {Kind::between, 0, std::move(s), std::move(e)}; }
    static Window full() { return {}; }
    bool operator==(const Window&) const = default;
};

struct Decision {
    std::vector<MetricID> metrics; // at most three
    Window window;
    bool operator==(const Decision&) const = default;
};

struct Span {
    QString start;
    QString end;
    bool operator==(const Span&) const = default;
};

// Follow-up and end words, English and Polish, all lower case.
const QStringList& highestWords();
const QStringList& lowestWords();
const QStringList& bestWords();
const QStringList& historyWords();
const QStringList& trendWords();
const QStringList& referenceWords();

// The measures and days of a question. `topic` holds the measure names kept with
// the chat's earlier turn; a follow-up that names no measure may carry them over.
Decision decide(const QString& question, const std::optional<QStringList>& topic, const QDateTime& now);

// The window of a normalised question (see normalizedQuestion).
Window window(const QString& text, const std::vector<MetricID>& metrics, const QDateTime& now);

// "last 3 weeks" -> 21, clamped to 1 ... 365.
std::optional<qint64> namedCount(const QString& text);

// Fifteen days centred on one named day ("around 12 march", "march 12th, 2024").
std::optional<Span> datedSpan(const QString& text, const QDateTime& now);

} // namespace vitrel::QuestionRouter
