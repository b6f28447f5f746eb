// Arbitrary key texts through the phone records reader. Whatever the text, the
// reader must not fail, and it must agree with the text path on whether the
// text is JSON at all: a record family is empty exactly when the text path
// finds no array (or object) of the right shape.
#include "common/Json.h"
#include "phone/PhoneData.h"

#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace vitrel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const QString keys[] = {PhoneData::eventsKey, PhoneData::supplementItemsKey,
                                   PhoneData::supplementIntakesKey, PhoneData::workoutsKey,
                                   PhoneData::nightsKey,         PhoneData::recoveryKey,
                                   QStringLiteral("@history/daily_v1")};
    const QString& key = keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)];
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const auto snapshot = PhoneData::make(PhoneLibrary{{key, text}});

    const auto parsed = json::parse(text.toUtf8());
    check(bool(parsed) == !snapshot->value(key).isUndefined());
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
        }
    }
    return 0;
}
