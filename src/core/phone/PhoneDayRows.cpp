#include "phone/PhoneDayRows.h"

#include "common/Json.h"
#include "common/Text.h"

#include <QJsonArray>

#include <iterator>
#include <map>

namespace vitrel::PhoneDayRows {

std::vector<DayRow> merge(const QJsonValue& history, const QJsonValue& summaries) {
    // Every element of each date, in the order written.
    std::map<QString, std::vector<QJsonObject>, TextLess> byDate;
    for (const QJsonValue* source : {&history, &summaries}) {
        const auto array = json::objectArray(*source);
        if (!array) continue;
        for (const QJsonValue& v : *array) {
            QJsonObject element = v.toObject();
            const QJsonValue date = element.value(QLatin1String("date"));
            if (!date.isString()) continue;
            byDate.try_emplace(byDate.end(), textKey(date.toString()))->second.push_back(std::move(element));
        }
    }
    // A member's value is the one of the last element that has it: start from
    // the last element and add only what the earlier ones hold alone, which
    // spares rewriting the row member by member.
    std::vector<DayRow> rows;
    rows.reserve(byDate.size());
    for (auto& [date, elements] : byDate) {
        DayRow row = std::move(elements.back());
        for (auto e = std::next(elements.rbegin()); e != elements.rend(); ++e)
            for (auto it = e->constBegin(); it != e->constEnd(); ++it)
                if (!row.contains(it.key())) row.insert(it.key(), it.value());
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace vitrel::PhoneDayRows
