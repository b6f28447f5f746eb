// Arbitrary key texts through the phone records reader. Whatever the text, the
// reader must not fail; the records must agree with the text's shape as Qt
// reads it (a record family is empty exactly when Qt finds no array, or
// object, of the right shape); and with every reader made to take its Qt
// path, the same text must give the same records, day rows, boards and
// findings. Texts of the keys the AI gate filters go through the gate's
// snapshot, whose records must be those its own texts read back to.
#include "advisor/AIGate.h"
#include "common/Json.h"
#include "health/HealthBoard.h"
#include "home/Findings.h"
#include "home/HomeBoard.h"
#include "home/RhythmBoard.h"
#include "phone/PhoneData.h"

#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

#include <QTimeZone>

#include <cstdlib>

using namespace vitrel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

QString utf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The snapshot of a library with every reader on its Qt path.
std::shared_ptr<const PhoneData> qtPathSnapshot(const PhoneLibrary& library) {
    const json::QtPathOnly forced;
    auto data = PhoneData::make(library);
    (void)data->dayRows();
    (void)data->chats();
    return data;
}

// Two day-history texts: the rows, then every board that reads them.
void dayRows(FuzzedDataProvider& in) {
    const std::string history = in.ConsumeRandomLengthString();
    const std::string summaries = in.ConsumeRemainingBytesAsString();
    const PhoneLibrary library{{PhoneDayRows::historyKey, utf8(history)},
                               {PhoneDayRows::summariesKey, utf8(summaries)}};
    const auto snapshot = PhoneData::make(library);
    const std::vector<DayRow>& rows = snapshot->dayRows();
    check(rows == PhoneDayRows::read(library));
    const auto qtPath = qtPathSnapshot(library);
    check(rows == qtPath->dayRows());

    static const QDateTime now(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
    const AdvisorCorpus corpus;
    const HealthBoard health = HealthBoard::make(corpus, *snapshot, rows, now);
    const HomeBoard home = HomeBoard::make(corpus, *snapshot, rows, health.sessions, health.vo2, health.profile);
    const RhythmBoard rhythm = RhythmBoard::make(*snapshot, rows, health.nights, health.sessions);
    check(health == HealthBoard::make(corpus, library, now));
    const HealthBoard qtHealth = HealthBoard::make(corpus, *qtPath, qtPath->dayRows(), now);
    check(health == qtHealth);
    check(home == HomeBoard::make(corpus, *qtPath, qtPath->dayRows(), qtHealth.sessions, qtHealth.vo2,
                                  qtHealth.profile));
    check(rhythm == RhythmBoard::make(*qtPath, qtPath->dayRows(), qtHealth.nights, qtHealth.sessions));
}

// The findings of one key's text over a few days around the generated ones,
// from both paths' records.
void findings(const PhoneData& snapshot, const PhoneData& qtPath) {
    for (const QDate day : {QDate(2026, 3, 28), QDate(2026, 12, 14)}) {
        const QDateTime now(day, QTime(8, 0), QTimeZone::utc());
        check(Findings::fromData(snapshot, now, QTimeZone::utc()) == Findings::fromData(qtPath, now, QTimeZone::utc()));
    }
}

// One text of a key the gate filters, under switches drawn from the input.
void gate(FuzzedDataProvider& in) {
    static const QString keys[] = {PhoneDayRows::historyKey, PhoneDayRows::summariesKey, PhoneData::eventsKey};
    const QString& key = keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
    const uint8_t off = in.ConsumeIntegral<uint8_t>();
    QString switches = QStringLiteral("{");
    for (size_t i = 0; i < 8; ++i)
        switches += QStringLiteral("\"") + AIGate::rawValue(AIGate::allCategories()[i]) + QStringLiteral("\":") +
                    ((off >> i) & 1 ? QStringLiteral("false,") : QStringLiteral("true,"));
    switches += QStringLiteral("\"medications\":true}");
    const PhoneLibrary library{{key, utf8(in.ConsumeRemainingBytesAsString())},
                               {QStringLiteral("@settings/aiEnabledCategories"), switches}};
    static const QDateTime now(QDate(2026, 12, 14), QTime(8, 0), QTimeZone::utc());
    const PhoneData data = PhoneData::read(library);
    const AIGate g(data, now);
    const PhoneLibrary texts = g.library(library);
    const PhoneDataPtr snapshot = g.snapshot(data);
    check(snapshot->library == texts);
    const PhoneData reread = PhoneData::read(texts);
    check(*snapshot == reread);
    check(snapshot->dayRows() == reread.dayRows());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        dayRows(in);
        return 0;
    }
    static const QString keys[] = {PhoneData::eventsKey, PhoneData::supplementItemsKey,
                                   PhoneData::supplementIntakesKey, PhoneData::workoutsKey,
                                   PhoneData::nightsKey,         PhoneData::recoveryKey,
                                   QStringLiteral("@history/daily_v1"), PhoneMeals::favoritesKey,
                                   PhoneMeals::mealIndexKey,     PhoneMeals::reactionsKey,
                                   PhoneMeals::hungerKey,        PhoneNightNotes::key,
                                   PhoneSettings::nutritionBaselineKey, PhoneSettings::hydrationGoalKey,
                                   PhoneSettings::genderKey,     PhoneData::chatsKey,
                                   PhoneData::memoryKey,         PhoneData::insightsKey,
                                   PhoneData::sentinelKey,       PhoneData::anomaliesKey,
                                   PhoneData::hrvNightsKey,      PhoneData::correlationsKey,
                                   PhoneData::commitmentListKey, PhoneData::commitmentComplianceKey};
    const size_t pick = in.ConsumeIntegralInRange<size_t>(0, std::size(keys));
    if (pick == std::size(keys)) {
        gate(in);
        return 0;
    }
    const QString& key = keys[pick];
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const auto snapshot = PhoneData::make(PhoneLibrary{{key, text}});

    const auto parsed = json::parse(text.toUtf8());
    check(snapshot->text(key) == text); // the key's text stays as sent, whatever its records
    const bool objects = parsed && json::objectArray(*parsed).has_value();
    if (key == PhoneData::eventsKey) {
        check(objects || snapshot->events.entries.empty());
        if (objects) check(snapshot->events.entries.size() == size_t(parsed->toArray().size()));
    }
    if (key == PhoneData::supplementIntakesKey) {
        check(objects || snapshot->supplements.intakes.empty());
        if (objects) check(snapshot->supplements.intakes.size() == size_t(parsed->toArray().size()));
    }
    if (key == PhoneData::workoutsKey && (!parsed || !parsed->isObject())) check(snapshot->workouts.summaries.empty());
    if (key == PhoneData::nightsKey && (!parsed || !parsed->isObject())) check(snapshot->nights.nights.empty());
    if (key == PhoneData::recoveryKey) {
        check(parsed || snapshot->recoveries.mornings.empty());
        if (parsed && parsed->isObject()) {
            size_t objectMembers = 0;
            const QJsonObject top = parsed->toObject();
            for (auto it = top.begin(); it != top.end(); ++it)
                if (it.value().isObject()) ++objectMembers;
            check(snapshot->recoveries.mornings.size() == objectMembers);
            check(snapshot->recoveries.mornings.size() + snapshot->recoveries.others.size() == size_t(top.size()));
        }
    }
    // Both paths read the same records: the key's own family, and the
    // families read from the library as a whole.
    const auto qtPath = qtPathSnapshot(snapshot->library);
    check(*snapshot == *qtPath);
    check(snapshot->chats() == qtPath->chats());
    check(snapshot->dayRows() == qtPath->dayRows());
    if (key == PhoneData::chatsKey) {
        check(objects || snapshot->chats().sessions.empty());
        if (objects) check(snapshot->chats().sessions.size() == size_t(parsed->toArray().size()));
    }
    if (key == PhoneData::sentinelKey)
        check(snapshot->sentinel.days.size() == (parsed && parsed->isObject() ? size_t(parsed->toObject().size()) : 0));
    if (key == PhoneData::anomaliesKey)
        check(snapshot->anomalies.items.size() == (objects ? size_t(parsed->toArray().size()) : 0));
    if (key == PhoneData::commitmentListKey)
        check(snapshot->commitments.list.size() == (objects ? size_t(parsed->toArray().size()) : 0));
    findings(*snapshot, *qtPath);
    return 0;
}
