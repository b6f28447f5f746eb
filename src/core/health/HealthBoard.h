#pragma once

#include "common/Days.h"
#include "common/LocalZone.h"
#include "common/Text.h"
#include "health/BodyReport.h"
#include "health/HealthRows.h"
#include "health/MetricPoint.h"
#include "health/NutritionBoard.h"
#include "health/PersonProfile.h"
#include "health/SleepNights.h"
#include "health/TrainingSessions.h"
#include "phone/Corpus.h"
#include "phone/PhoneData.h"
#include "phone/PhoneLibrary.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QTime>

#include <map>
#include <optional>
#include <vector>

namespace vitrel {

// Day rows by their date text; canonically equal dates are one key.
using DayRowsByDate = std::map<QString, DayRow, TextLess>;

// The computed record layer of the health pages: sessions, nights, the metric
// series, the profile, the body report and the nutrition board, all derived
// from the corpus and the phone library. Never stored; rebuilt whole by `make`.
struct HealthBoard {
    std::vector<TrainingSession> sessions; // newest first
    std::vector<MetricPoint> vo2;          // each series ascending by date, one point a day
    std::vector<MetricPoint> bmi;
    std::vector<MetricPoint> weight;
    std::vector<MetricPoint> bodyFat;
    std::vector<SleepNight> nights; // newest first
    PersonProfile profile;
    std::optional<BodyReport> body;
    NutritionBoard nutrition;

    bool operator==(const HealthBoard&) const = default;

    static HealthBoard empty() { return HealthBoard{}; }

    // The whole board, the one way the app builds it. The library is taken as
    // given (the Mac's meal favourites already merged in); `now` sets the
    // profile's age and the nutrition board's today.
    static HealthBoard make(const AdvisorCorpus& corpus, const PhoneLibrary& library,
                            const QDateTime& now);
    // The same from the phone's records, which a caller may keep between
    // builds (a change of day rebuilds from the same texts).
    static HealthBoard make(const AdvisorCorpus& corpus, const PhoneData& data, const QDateTime& now);
    // The same from the phone's records and its merged day rows, which the
    // home and rhythm boards of the same rebuild read too.
    static HealthBoard make(const AdvisorCorpus& corpus, const PhoneData& data, const std::vector<DayRow>& rows,
                            const QDateTime& now);

    // The days the pages show for a build at `now`: the real days up to
    // tomorrow. The board leaves out every record under another key, and
    // the boards built beside it read the same.
    static Days::Shown shownAt(const QDateTime& now, const LocalZone& zone);

    // The corpus days completed with the day rows' measures (what the Lab reads).
    static std::vector<AdvisorDay> mergedDaily(const AdvisorCorpus& corpus, const PhoneLibrary& library);
    // The corpus days (a later one of the same date wins), each measure it lacks
    // filled from the day row of its date, plus a new day for each row with
    // no corpus day; ascending by date. Rows under the empty date are ignored.
    static std::vector<AdvisorDay> mergedDays(const AdvisorCorpus& corpus, const DayRowsByDate& summaries);
    // The same from a snapshot's own rows, whose measures are read once.
    static std::vector<AdvisorDay> mergedDays(const AdvisorCorpus& corpus, const PhoneData& data);

    // "Up 1.5kg across 2 readings", "Steady across 3 readings"; nothing under two points.
    static std::optional<QString> trend(const std::vector<MetricPoint>& points, double flat,
                                        const QString& suffix);
    // "Underweight", "Healthy", "Overweight" or "Obese".
    static QString band(double bmi);

    // A JSON number as a Double, or true/false as 1/0; texts are never parsed.
    static std::optional<double> num(const QJsonValue& value);
    // `num` rounded half away from zero; absent when it does not fit 64 bits.
    static std::optional<qint64> integer(const QJsonValue& value);
    // `integer` of an object's "value" member (a workout's heart-rate recovery).
    static std::optional<qint64> hrr(const QJsonValue& value);

    // "HH:mm" of an instant in local time; for a text that is no instant, the
    // up to five characters after its first "T"; otherwise the empty text.
    static QString clock(const QString& text);
    // The same through a build's zone.
    static QString clock(const QString& text, const LocalZone& zone);
    // "HH:mm" of a local time of day.
    static QString clockOf(const QTime& local);
    // Local day key, a space and `clock`; for a text that is no instant, its
    // first 16 characters with every "T" turned into a space.
    static QString localStamp(const QString& text);

private:
    // A whole number within 0.05, else one decimal.
    static QString format(double x);
    // `clock` of a text that is no instant.
    static QString clockOfText(const QString& text);
};

} // namespace vitrel
