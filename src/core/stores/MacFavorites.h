#pragma once

#include "common/Clock.h"
#include "common/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

// A meal favourite made on this computer; also sent to the phone in "ok" replies.
struct MacFavorite {
    QString id;
    QString summary;
    double calories = 0;
    double protein = 0;
    double carbs = 0;
    double fat = 0;
    std::optional<double> satFat;
    std::optional<double> sodium;
    std::optional<double> fiber;
    std::optional<double> sugar;
    QString createdAt;

    QJsonObject object() const;
    bool operator==(const MacFavorite&) const = default;
};

// The texts of the new-meal form.
struct MacMealDraft {
    QString name;
    QString calories;
    QString protein;
    QString carbs;
    QString fat;
    QString satFat;
    QString sodium;
    QString fiber;
    QString sugar;
    bool operator==(const MacMealDraft&) const = default;
};

// One form field read: a number of zero or more, nothing typed, or not a number.
struct Amount {
    enum class Kind { Value, Blank, Invalid };
    Kind kind = Kind::Blank;
    double value = 0;

    static Amount of(double v) { return Amount{Kind::Value, v}; }
    static Amount blank() { return Amount{Kind::Blank, 0}; }
    static Amount invalid() { return Amount{Kind::Invalid, 0}; }
    bool operator==(const Amount&) const = default;
};

namespace MacFavorites {

inline QString fileName() {
    return QStringLiteral("mac-favorites.json");
}

Amount amount(const QString& text);
double calories(double protein, double carbs, double fat);
std::optional<MacFavorite> favorite(const MacMealDraft& draft, const QDateTime& now);

struct Loaded {
    std::vector<MacFavorite> favorites;
    QString error; // set when an unreadable file was moved aside
};
// A missing file is an empty list. A file that cannot be read as a list of
// objects is moved aside (never overwritten later) and reported.
Loaded load(const QString& path, const Clock& clock);
Result<void> save(const std::vector<MacFavorite>& list, const QString& path, const Clock& clock);

std::optional<QString> mergedJson(const std::optional<QString>& phone, const std::vector<MacFavorite>& mac);
QByteArray okLine(const std::vector<MacFavorite>& favorites);

} // namespace MacFavorites

} // namespace vitrel
